#include "kit/keys.h"

#include <curses.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <string>

#include "base/signals.h"
#include "kit/detail.h"
#include "kit/screen.h"

namespace kit {

namespace detail {
extern int g_winch_pipe[2];
void run_resize_hook();
}  // namespace detail

namespace {

std::deque<int> g_pushed;   // keys put back, read first
std::deque<int> g_queue;    // keys read ahead of the screens
std::size_t g_before = 0;   // how many keys at the front of g_queue came before the last screen
WINDOW* g_input = nullptr;  // never drawn: reading from it never repaints anything
KeySource* g_source = nullptr;
KeyWaitReport g_report;
unsigned long g_syncs = 0;  // syncs of g_report read so far

// What curses returns for g_report's sync key: far above its own key codes and the codes it
// gives the extended keys of a terminal description.
constexpr int kSyncCode = 0x7000;

constexpr int ctrl(char c) {
  return c & 0x1F;
}

// Sequences that terminals send for keys their terminfo entry may not name (an emulator
// that claims to be a vt220 still sends its own Home and End, for instance).
struct ExtraKey {
  const char* seq;
  int code;
};
constexpr ExtraKey kExtraKeys[] = {
    {"\033[H", KEY_HOME}, {"\033OH", KEY_HOME}, {"\033[1~", KEY_HOME},  {"\033[7~", KEY_HOME},
    {"\033[F", KEY_END},  {"\033OF", KEY_END},  {"\033[4~", KEY_END},   {"\033[8~", KEY_END},
    {"\033[Z", KEY_BTAB}, {"\033[3~", KEY_DC},  {"\033[5~", KEY_PPAGE}, {"\033[6~", KEY_NPAGE},
};

void drain() {
  wtimeout(g_input, 0);
  for (;;) {
    const int ch = wgetch(g_input);
    if (ch == ERR) break;
    if (ch == kSyncCode && !g_report.sync_key.empty()) {
      ++g_syncs;
      continue;
    }
    const int code = from_curses(ch);
    if (code != key::kNone) g_queue.push_back(code);
  }
}

bool size_now(int& rows, int& cols) {
  winsize ws{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0) return false;
  rows = ws.ws_row;
  cols = ws.ws_col;
  return true;
}

// Tells the report that the program now waits for a key.
void tell_waiting() {
  if (g_report.waiting) g_report.waiting(g_syncs);
}

// Writes straight to the terminal while it is too small for the screen: curses is told
// nothing, so none of its windows is ever cut down to the small size.
void show_too_small(int rows, int cols) {
  if (const char* cl = tigetstr(const_cast<char*>("clear")); cl && cl != (char*)-1) putp(cl);
  std::fflush(stdout);
  const std::string text = too_small_message(cols, rows) + "\r\nPlease enlarge it.";
  [[maybe_unused]] ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
}

// Moves the terminal's cursor to where curses believes it is (after writing behind its back).
void put_cursor_back() {
  int row = 0, col = 0;
  getyx(curscr, row, col);
  const char* cup = tigetstr(const_cast<char*>("cup"));
  if (!cup || cup == reinterpret_cast<char*>(-1)) return;
  if (const char* move = tiparm(cup, row, col)) putp(move);
  std::fflush(stdout);
}

// After SIGWINCH: a big enough terminal gets the whole screen redrawn; a smaller one a notice
// until it is enlarged (keys typed meanwhile are dropped).
void handle_resize() {
  char buf[64];
  while (::read(detail::g_winch_pipe[0], buf, sizeof buf) > 0) {
  }
  int rows = 0, cols = 0;
  if (!size_now(rows, cols)) return;
  bool noticed = false;
  while (rows < kScreenRows || cols < kScreenCols) {
    show_too_small(rows, cols);
    noticed = true;
    base::end_if_signalled();
    tell_waiting();
    pollfd p[3] = {{detail::g_winch_pipe[0], POLLIN, 0},
                   {STDIN_FILENO, POLLIN, 0},
                   {base::ending_fd(), POLLIN, 0}};
    if (::poll(p, 3, -1) < 0) continue;
    if (p[1].revents & POLLIN) {
      drain();
      g_queue.clear();
      g_before = 0;
    }
    if (p[0].revents & POLLIN) {
      while (::read(detail::g_winch_pipe[0], buf, sizeof buf) > 0) {
      }
      if (!size_now(rows, cols)) return;
    }
  }
  // The notice was written behind curses' back: the cursor is not where curses last put it.
  // Put back there, curses' own moves land where it means them to; otherwise a terminal that
  // is cleared by writing blanks (no background colour erase) gets the first row's blanks
  // where the notice left the cursor, and the top row keeps the notice's tail.
  if (noticed) put_cursor_back();
  resize_term(rows, cols);
  detail::run_resize_hook();
  redraw_all();
}

}  // namespace

namespace detail {
void keys_start() {
  g_input = newwin(1, 1, 0, 0);
  keypad(g_input, TRUE);
  untouchwin(g_input);
  for (const auto& k : kExtraKeys)
    if (key_defined(k.seq) == 0) define_key(k.seq, k.code);
  if (!g_report.sync_key.empty()) define_key(g_report.sync_key.c_str(), kSyncCode);
  g_queue.clear();
  g_pushed.clear();
  g_before = 0;
}
void keys_stop() {
  if (g_input) delwin(g_input);
  g_input = nullptr;
  g_queue.clear();
  g_before = 0;
}
void keys_screen_changing() {
  if (!g_input) return;
  drain();
  g_before = g_queue.size();
}
}  // namespace detail

int from_curses(int ch) {
  switch (ch) {
    case '\r':
    case '\n':
    case KEY_ENTER:
      return key::kEnter;
    case 0x7F:
    case 0x08:
    case KEY_BACKSPACE:
      return key::kBackspace;
    case ctrl('A'):
    case KEY_HOME:
    case KEY_A1:
    case KEY_FIND:
      return key::kHome;
    case ctrl('E'):
    case KEY_END:
    case KEY_C1:
    case KEY_SELECT:
      return key::kEnd;
    case ctrl('P'):
    case KEY_BTAB:
      return key::kShiftTab;
    case ctrl('R'):
    case KEY_PPAGE:
    case KEY_A3:
      return key::kPgUp;
    case ctrl('N'):
    case KEY_NPAGE:
    case KEY_C3:
      return key::kPgDn;
    case ctrl('D'):
    case KEY_DC:
      return key::kDelete;
    case KEY_IC:
      return key::kInsert;
    case KEY_UP:
      return key::kUp;
    case KEY_DOWN:
      return key::kDown;
    case KEY_LEFT:
      return key::kLeft;
    case KEY_RIGHT:
      return key::kRight;
    case KEY_RESIZE:
      return key::kNone;
    default:
      break;
  }
  if (ch >= KEY_F(1) && ch <= KEY_F(10)) return key::kF1 - (ch - KEY_F(1));
  return ch;
}

std::string key_name(int code) {
  switch (code) {
    case key::kBackspace:
      return "Backspace";
    case key::kTab:
      return "Tab";
    case key::kEnter:
      return "Enter";
    case key::kEsc:
      return "Esc";
    case key::kShiftTab:
      return "Shift-Tab";
    case key::kHome:
      return "Home";
    case key::kUp:
      return "Up";
    case key::kPgUp:
      return "PgUp";
    case key::kLeft:
      return "Left";
    case key::kRight:
      return "Right";
    case key::kEnd:
      return "End";
    case key::kDown:
      return "Down";
    case key::kPgDn:
      return "PgDn";
    case key::kInsert:
      return "Insert";
    case key::kDelete:
      return "Delete";
    case key::kNone:
      return "none";
    default:
      break;
  }
  if (code <= key::kF1 && code >= key::kF10) return "F" + std::to_string(key::kF1 - code + 1);
  if (code > 0 && code < 0x20) return std::string("Ctrl-") + static_cast<char>('@' + code);
  if (code >= 0x20 && code < 0x7F) return std::string(1, static_cast<char>(code));
  return "key " + std::to_string(code);
}

int read_key_for(int ms) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
  for (;;) {
    // An ending signal wakes the wait below through its pipe (base/signals.h); the run ends
    // here, before any key typed ahead is handed out.
    base::end_if_signalled();
    if (!g_pushed.empty()) {
      const int k = g_pushed.front();
      g_pushed.pop_front();
      return k;
    }
    if (!g_queue.empty()) {
      const int k = g_queue.front();
      g_queue.pop_front();
      if (g_before > 0) --g_before;
      return k;
    }
    if (g_source) return g_source->next(ms < 0 ? -1 : ms);
    if (!g_input) return ms < 0 ? key::kEsc : key::kNone;  // no screen: nothing to read
    drain();
    if (!g_queue.empty()) continue;
    int wait = -1;
    if (ms >= 0) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      if (left <= 0) return key::kNone;
      wait = static_cast<int>(left);
    }
    if (wait < 0) tell_waiting();
    pollfd p[3] = {{STDIN_FILENO, POLLIN, 0},
                   {detail::g_winch_pipe[0], POLLIN, 0},
                   {base::ending_fd(), POLLIN, 0}};
    const int r = ::poll(p, 3, wait);  // a descriptor of -1 is passed over
    if (r < 0) continue;               // EINTR: a signal, look again
    if (r > 0 && (p[1].revents & POLLIN)) handle_resize();
    if (r > 0 && (p[0].revents & (POLLHUP | POLLERR)) && !(p[0].revents & POLLIN)) {
      // The terminal has gone: end as a hang-up ends a terminal program.
      base::end_by(SIGHUP);
    }
  }
}

int read_key() {
  return read_key_for(-1);
}

bool key_waiting() {
  base::end_if_signalled();  // a loop that polls for keys is a wait for the user too
  if (!g_pushed.empty() || !g_queue.empty()) return true;
  if (g_source) return g_source->waiting();
  if (!g_input) return false;
  drain();
  return !g_queue.empty();
}

void set_key_source(KeySource* source) {
  g_source = source;
}

void push_key(int code) {
  g_pushed.push_back(code);
}

void report_key_waits(KeyWaitReport report) {
  g_report = std::move(report);
  g_syncs = 0;
}

void flush_keys() {
  // Everything typed so far is read and dropped (not discarded unread, so that a sync among it
  // is still counted).
  if (g_input) drain();
  g_pushed.clear();
  g_queue.clear();
  g_before = 0;
}

void flush_typeahead() {
  g_queue.erase(g_queue.begin(), g_queue.begin() + static_cast<std::ptrdiff_t>(g_before));
  g_before = 0;
}

}  // namespace kit
