// The kit's screen inside the test program: an 80 x 25 terminal of a named type whose output
// goes to a file, read back from curses' own record of what the terminal shows, and keys
// played from a script. No pseudo-terminal and no child process, so a test of a window, a bar
// or a form runs in microseconds and a debugger stops in it. Screen flows of the program still
// get their end-to-end tests in a real terminal (tests/harness).
//
//   kit_test::Screen s;                                   // kit::init_screen on 80 x 25 xterm
//   s.keys({kit::key::kRight, kit::key::kEnter});
//   const int chosen = kit::choose_from_bar(bar);        // reads the two keys
//   EXPECT_EQ(s.text(0, 0, 8), "Command:") << s.dump();
//   EXPECT_EQ(s.attr(0, 10), kit::pc_attribute(kit::attr::kInverse));
//
// A blocking read after the last key of the script fails the test with the screen printed
// and throws kit_test::ScriptEnded out of the code under test, so a test never hangs.
#pragma once

#include <cstdio>
#include <deque>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "kit/keys.h"

namespace kit_test {

// Thrown from a key read that the script cannot answer.
struct ScriptEnded : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Options {
  std::string term = "xterm";  // xterm has 8 colours; vt220 has none (the monochrome table)
  bool colour = false;         // kit::use_colour(colour) once the screen runs
  int rows = 25;
  int cols = 80;
};

class Screen {
 public:
  explicit Screen(Options options = {});
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // --- the script: keys handed over one per read, in order -------------------------------
  Screen& keys(std::initializer_list<int> codes);
  // Each character a key ("41" is '4', '1').
  Screen& type(std::string_view text);
  // Runs `step` when the code under test reads its next key after the keys scripted so far:
  // a look at the screen in the middle of a flow.
  Screen& then(std::function<void()> step);
  // Keys and steps not yet used.
  std::size_t left() const { return script_.size(); }

  // --- the terminal as it shows now (after the code's last kit::refresh) -----------------
  // One character per cell: line-drawing characters as '-', '|' and '+' (line() tells them
  // from the same characters written as text).
  std::string row(int r) const;
  std::string text(int r, int c, int n) const;
  std::string screen() const;  // every row, '\n' after each
  // The PC text attribute the cell shows (low nibble foreground, bit 3 bright, bits 4-6
  // background, bit 7 blink): compare with kit::pc_attribute(kit::attr::...).
  int attr(int r, int c) const;
  bool line(int r, int c) const;  // a line-drawing character
  // The first row that holds `text`, or -1.
  int find(std::string_view text) const;
  std::pair<int, int> cursor() const;  // row, column
  bool cursor_visible() const;
  int bells() const;  // bells rung since the screen started
  // Every byte sent to the terminal so far.
  std::string output() const;
  // The rows numbered, for failure messages.
  std::string dump() const;

  int rows() const { return options_.rows; }
  int cols() const { return options_.cols; }

 private:
  struct Source final : kit::KeySource {
    Screen* screen = nullptr;
    int next(int ms) override;
    bool waiting() override;
  };
  using Step = std::variant<int, std::function<void()>>;
  void run_steps();
  [[noreturn]] void ended(const std::string& what);

  Options options_;
  std::FILE* out_ = nullptr;
  std::FILE* in_ = nullptr;
  Source source_;
  std::deque<Step> script_;
  std::string last_keys_;  // names of the last keys handed over, for messages
  int keys_read_ = 0;
  long idle_ms_ = 0;  // time the code waited for keys after the script ran out
  int idle_reads_ = 0;
  bool failed_ = false;
};

}  // namespace kit_test
