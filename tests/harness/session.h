// End-to-end screen tests: a program (the real arv binary by default) runs in a
// pseudo-terminal of a given size, TERM and working directory; keys are sent as that
// terminal sends them (their bytes come from the terminfo entry of the TERM set for the
// program); the screen is read back through a terminal emulator (libvterm).
//
//   auto s = harness::Session::start({.term = "linux"});
//   ASSERT_TRUE(s.wait_for("Command:"));
//   s.press(harness::Key::F1);
//   EXPECT_TRUE(s.wait_for(" HELP SCREEN "));
//
// Waits return as soon as the screen shows the state (or at the deadline, printing the whole
// screen on stderr); nothing sleeps a fixed time. The tests' build of arv marks every wait for
// a key (app/key_wait_marks.h), so the harness knows when it has answered every key sent:
//
//   s.keys("9");
//   ASSERT_TRUE(s.wait_idle());  // the answer to "9" is on the screen, whatever it is
//   EXPECT_EQ(s.screen().find("Sorry"), std::string::npos);
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace harness {

using namespace std::chrono_literals;

enum class Key {
  Enter,
  Esc,
  Tab,
  ShiftTab,
  Backspace,
  Delete,
  Insert,
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PgUp,
  PgDn,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  Find,
  Select,  // the VT220's keys where a PC keyboard has Home and End
};
// "F1", "PgUp", ...
const char* key_name(Key key);

// The bytes a terminal of type `term` sends for a key, from its terminfo entry; empty when
// the terminal has no such key. Enter is "\r", Esc "\x1b", Tab "\t".
std::string key_bytes(const std::string& term, Key key);

struct Options {
  std::string program;            // path of the program; empty: the arv binary of this build
  std::vector<std::string> args;  // arguments after the program name
  std::string term = "xterm";
  int rows = 25;
  int cols = 80;
  std::string cwd;  // working directory; empty: a fresh temporary directory, removed at the end
  std::vector<std::pair<std::string, std::string>> env;  // added to (or replacing) the
                                                         // environment of the test
  std::chrono::milliseconds timeout = 20s;               // default deadline of every wait
  bool data_files = false;  // copy the shipped data files into cwd before the start
  // The emulator ignores the VT100 line-drawing set (SO, SI, ESC ( 0, ESC ) 0), as the Linux
  // console does in UTF-8 mode: borders then show as lines only when the program sends them
  // as Unicode characters.
  bool utf8_console = false;
  // The emulator honours the xterm window-size request (CSI 8 ; rows ; cols t) as xterm
  // does: the terminal takes that size and the program gets SIGWINCH. Otherwise the request
  // is only recorded (size_requests).
  bool window_ops = false;
  // Every wait, once its state shows, reads on until the program waits for a key again (or,
  // while it is busy, has been quiet for a moment; see wait_until). Benchmarks, which time the
  // moment a state shows, turn it off.
  bool settle_after_wait = true;
  // The program marks each wait for a key when ARV_TEST_IDLE is set, as arv-test does; the
  // harness then sets it. False for a program that does not (kitdemo, shelldemo, the
  // installed arv): wait_idle() then falls back to settle().
  bool waits_marked = true;
};

// One screen cell as the emulator holds it.
struct Cell {
  std::string text;  // the character (UTF-8), " " for an empty cell
  int fg = 7;        // palette index 0-15 (8-15: bright), -1 default
  int bg = 0;        // palette index 0-15, -1 default
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool underline = false;
};

class Session {
 public:
  static Session start(Options options);
  Session(Session&&) noexcept;
  Session& operator=(Session&&) noexcept;
  ~Session();  // ends the program if it still runs (SIGTERM, then SIGKILL)

  // --- input ----------------------------------------------------------------------------
  // Types text as it stands (one byte per character, no key translation).
  Session& keys(std::string_view text);
  // Sends a named key `times` times, using the bytes of the session's TERM. Fails the
  // test loudly (message on stderr, exception) when the terminal has no such key.
  Session& press(Key key, int times = 1);
  // True when the session's TERM has the key.
  bool has_key(Key key) const;
  // Raw bytes, for anything else.
  Session& send(std::string_view bytes);
  // The menu path: for each name, waits for it on row 0, moves the highlight there (Home,
  // then Right as often as needed) and presses Enter.
  Session& open(std::initializer_list<std::string_view> items);
  template <typename... Names>
  Session& open(Names... names) {
    return open({std::string_view(names)...});
  }
  // Waits for the start-up title box prompt and presses Enter to close it.
  Session& dismiss_title();

  // --- the screen -----------------------------------------------------------------------
  // All of it: rows joined by '\n', trailing blanks kept (cols characters per row).
  std::string screen();
  std::string row(int r);
  // len characters from row, col.
  std::string text(int r, int c, int len);
  Cell cell(int r, int c);
  std::pair<int, int> cursor();  // row, col
  bool cursor_visible();
  // Whether the program has switched to the terminal's alternate screen and not back.
  bool alternate_screen();
  // Whether the terminal is in the mode a shell expects (lines with echo, output processed):
  // true before a curses program starts and after it gives the terminal back, also once the
  // program has ended.
  bool line_mode();
  int rows() const;
  int cols() const;
  // How often the program has rung the bell so far.
  int bell_count();
  // The screen with a frame of row numbers, for failure messages.
  std::string dump();

  // --- waiting --------------------------------------------------------------------------
  // Until the text shows anywhere on the screen.
  bool wait_for(std::string_view text);
  bool wait_for(std::string_view text, std::chrono::milliseconds deadline);
  // Until the text shows at row, col.
  bool wait_for_at(int r, int c, std::string_view text);
  bool wait_for_at(int r, int c, std::string_view text, std::chrono::milliseconds deadline);
  // Until the text is nowhere on the screen.
  bool wait_gone(std::string_view text);
  bool wait_gone(std::string_view text, std::chrono::milliseconds deadline);
  // Until a predicate on the session holds. `what` describes it in the failure message. Every
  // wait, once its state shows, also reads what the program writes straight after, so that a
  // redraw in several steps is read whole: until the program marks that it waits for a key
  // with every key sent answered, or, while it is busy, until it has been quiet for 10 ms
  // (250 ms at most).
  bool wait_until(const std::function<bool(Session&)>& ok, std::string_view what);
  bool wait_until(const std::function<bool(Session&)>& ok, std::string_view what,
                  std::chrono::milliseconds deadline);
  // Until the program has answered every key sent so far and waits for the next one, for
  // checks that something did NOT happen. A sync key goes after the keys (the program counts
  // it and hands it to no screen), and the wait ends at the program's mark that it has read it.
  // False at the deadline or when the program has ended. Without Options::waits_marked, the
  // same as settle().
  bool wait_idle();
  bool wait_idle(std::chrono::milliseconds deadline);
  // Every window-size request (rows, cols) the program has sent so far.
  std::vector<std::pair<int, int>> size_requests();
  // Reads whatever the program has written, without waiting.
  void pump();
  // Reads until the program has written nothing for `quiet` (bounded by the deadline); for
  // checks that something did NOT happen, in a program that does not mark its waits.
  void settle(std::chrono::milliseconds quiet = 150ms);

  // --- the process ----------------------------------------------------------------------
  // Changes the terminal size (the program gets SIGWINCH) and the emulator's.
  void resize(int rows, int cols);
  // Waits for the program to end; its exit status (128 + signal when killed), or -1 at the
  // deadline.
  int wait_exit();
  int wait_exit(std::chrono::milliseconds deadline);
  bool running();
  pid_t pid() const;
  const std::string& cwd() const;
  const std::string& term() const;

  struct Impl;

 private:
  explicit Session(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The arv binary of this build.
std::string arv_binary();
// A fresh empty directory under the system's temporary directory; the caller removes it
// (remove_tree) or lets a Session own it.
std::string make_temp_dir();
void remove_tree(const std::string& path);
// Copies the shipped data files (arv.hlp, arv.chl, arv.clr, as far as they exist in the
// build's data directory) into `dir`.
void copy_data_files(const std::string& dir);

}  // namespace harness
