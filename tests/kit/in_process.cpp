#include "tests/kit/in_process.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "kit/screen.h"

// libpanel keeps one panel per screen for the screen itself and never frees it, not even after
// delscreen(): every screen a test starts would be reported at exit.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libpanel\n";  // libpanel.so or the wide libpanelw.so
}

namespace kit_test {

namespace {

// A long wait for keys that never come is a test stuck in a loop: after the script has run
// out, the code may poll for keys this long (as it asked, in milliseconds) or this often.
constexpr long kIdleLimitMs = 10L * 60 * 1000;
constexpr int kIdleReadLimit = 100000;

// Line-drawing characters (their VT100 letters) as plain text.
char line_as_text(char acs) {
  switch (acs) {
    case 'q':
      return '-';
    case 'x':
      return '|';
    default:
      return '+';
  }
}

// The cell as curses last sent it to the terminal, leaving curses' cursor where it was.
chtype cell_at(int r, int c) {
  int y = 0, x = 0;
  getyx(curscr, y, x);
  const chtype ch = mvwinch(curscr, r, c);
  wmove(curscr, y, x);
  return ch;
}

}  // namespace

Screen::Screen(Options options) : options_(std::move(options)) {
  if (kit::screen_running()) throw std::logic_error("a kit screen is running already");
  out_ = std::tmpfile();
  in_ = std::fopen("/dev/null", "r");
  if (!out_ || !in_) throw std::runtime_error("cannot open the in-memory terminal's files");
  source_.screen = this;
  kit::set_key_source(&source_);
  std::string message;
  const Status st = kit::init_screen(message, {.type = options_.term,
                                               .out = out_,
                                               .in = in_,
                                               .rows = options_.rows,
                                               .cols = options_.cols});
  if (st != kOk) {
    kit::set_key_source(nullptr);
    std::fclose(out_);
    std::fclose(in_);
    throw std::runtime_error("the kit's screen did not start: " + message);
  }
  kit::use_colour(options_.colour);
}

Screen::~Screen() {
  if (!script_.empty() && !failed_ && !::testing::Test::HasFailure()) {
    ADD_FAILURE() << script_.size() << " keys or steps of the script were never used, the "
                  << "first after " << keys_read_ << " keys read\n"
                  << dump();
  }
  kit::end_screen();
  kit::set_key_source(nullptr);
  std::fclose(out_);
  std::fclose(in_);
}

Screen& Screen::keys(std::initializer_list<int> codes) {
  for (int k : codes) script_.emplace_back(k);
  return *this;
}

Screen& Screen::type(std::string_view text) {
  for (unsigned char c : text) script_.emplace_back(static_cast<int>(c));
  return *this;
}

Screen& Screen::then(std::function<void()> step) {
  script_.emplace_back(std::move(step));
  return *this;
}

void Screen::run_steps() {
  while (!script_.empty() && std::holds_alternative<std::function<void()>>(script_.front())) {
    // Taken off first: a step may script more keys.
    std::function<void()> step = std::move(std::get<std::function<void()>>(script_.front()));
    script_.pop_front();
    step();
  }
}

void Screen::ended(const std::string& what) {
  if (!failed_) {
    failed_ = true;
    ADD_FAILURE() << what << " (after " << keys_read_ << " keys from the script"
                  << (last_keys_.empty() ? "" : ", the last: " + last_keys_) << ")\n"
                  << dump();
  }
  throw ScriptEnded(what);
}

int Screen::Source::next(int ms) {
  Screen& s = *screen;
  s.run_steps();
  if (!s.script_.empty()) {
    const int k = std::get<int>(s.script_.front());
    s.script_.pop_front();
    ++s.keys_read_;
    s.last_keys_ += (s.last_keys_.empty() ? "" : " ") + kit::key_name(k);
    if (s.last_keys_.size() > 60)
      s.last_keys_.erase(0, s.last_keys_.find(' ', s.last_keys_.size() - 60) + 1);
    s.idle_ms_ = 0;
    s.idle_reads_ = 0;
    return k;
  }
  if (ms < 0) s.ended("the code waits for a key and the script has none left");
  s.idle_ms_ += ms;
  if (s.idle_ms_ > kIdleLimitMs || ++s.idle_reads_ > kIdleReadLimit) {
    s.ended("the code keeps waiting for keys after the script has run out");
  }
  return kit::key::kNone;
}

bool Screen::Source::waiting() {
  screen->run_steps();
  return !screen->script_.empty();
}

std::string Screen::row(int r) const {
  return text(r, 0, options_.cols);
}

std::string Screen::text(int r, int c, int n) const {
  std::string out;
  for (int i = c; i < c + n; ++i) {
    if (r < 0 || r >= options_.rows || i < 0 || i >= options_.cols) {
      out += ' ';
      continue;
    }
    const chtype ch = cell_at(r, i);
    const char glyph = static_cast<char>(ch & A_CHARTEXT);
    out += (ch & A_ALTCHARSET) ? line_as_text(glyph) : glyph;
  }
  return out;
}

std::string Screen::screen() const {
  std::string out;
  for (int r = 0; r < options_.rows; ++r) out += row(r) + "\n";
  return out;
}

int Screen::attr(int r, int c) const {
  const chtype ch = cell_at(r, c);
  int fg = 7, bg = 0;
  if (kit::terminal_has_colour()) {
    // The kit's pairs: pair_number(fg, bg) = bg * 8 + (7 - fg), in curses colour numbers.
    const int pair = static_cast<int>(PAIR_NUMBER(ch));
    fg = kit::curses_colour(7 - pair % 8);
    bg = kit::curses_colour(pair / 8);
  }
  if (ch & A_REVERSE) std::swap(fg, bg);
  return fg | ((ch & A_BOLD) ? 0x08 : 0) | (bg << 4) | ((ch & A_BLINK) ? 0x80 : 0);
}

bool Screen::line(int r, int c) const {
  return (cell_at(r, c) & A_ALTCHARSET) != 0;
}

int Screen::find(std::string_view what) const {
  for (int r = 0; r < options_.rows; ++r) {
    if (row(r).find(what) != std::string::npos) return r;
  }
  return -1;
}

std::pair<int, int> Screen::cursor() const {
  int y = 0, x = 0;
  getyx(curscr, y, x);
  return {y, x};
}

bool Screen::cursor_visible() const {
  // curs_set answers with the state it replaces; it is put straight back.
  const int was = curs_set(1);
  curs_set(was);
  return was > 0;
}

std::string Screen::output() const {
  std::fflush(out_);
  std::string bytes;
  char buf[4096];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fileno(out_), buf, sizeof buf, at);
    if (n <= 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
    at += n;
  }
  return bytes;
}

int Screen::bells() const {
  const std::string bytes = output();
  return static_cast<int>(std::count(bytes.begin(), bytes.end(), '\a'));
}

std::string Screen::dump() const {
  std::ostringstream out;
  const auto [cr, cc] = cursor();
  out << "screen " << options_.cols << "x" << options_.rows << ", TERM=" << options_.term
      << ", cursor " << cr << "," << cc << (cursor_visible() ? "" : " (hidden)") << "\n    ";
  for (int c = 0; c < options_.cols; ++c) out << (c % 10 == 0 ? char('0' + (c / 10) % 10) : ' ');
  out << "\n    ";
  for (int c = 0; c < options_.cols; ++c) out << char('0' + c % 10);
  out << "\n";
  for (int r = 0; r < options_.rows; ++r) {
    char num[16];
    std::snprintf(num, sizeof num, "%2d |", r);
    out << num << row(r) << "|\n";
  }
  return out.str();
}

}  // namespace kit_test
