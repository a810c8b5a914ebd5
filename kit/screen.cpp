#include "kit/screen.h"

#include <curses.h>
#include <fcntl.h>
#include <panel.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#include "kit/detail.h"
#include "kit/keys.h"

namespace kit {

namespace {

struct Tables {
  std::array<std::uint8_t, attr::kCount> mono{};
  std::array<std::uint8_t, attr::kCount> colour{};
  Tables() {
    mono.fill(0x07);
    colour.fill(0x07);
    auto set = [&](int i, std::uint8_t m, std::uint8_t c) {
      mono[i] = m;
      colour[i] = c;
    };
    set(attr::kNormal, 0x07, 0x07);
    set(attr::kInverse, 0x70, 0x70);
    set(attr::kBright, 0x0F, 0x0F);
    set(attr::kActivity, 0x8F, 0x4F);
    set(attr::kFoot, 0x07, 0x03);
    set(attr::kFormIndicator, 0x70, 0x30);
    set(attr::kAlert, 0x0F, 0x47);
  }
};

Tables& tables() {
  static Tables t;
  return t;
}

SCREEN* g_screen = nullptr;
int g_generation = 1;
bool g_colour = false;      // the colour table is in use
bool g_has_colour = false;  // the terminal has colours (and they were started)
bool g_bell = true;
std::function<void()> g_resize_hook;

}  // namespace

std::string too_small_message(int cols, int rows) {
  char text[160];
  std::snprintf(text, sizeof text,
                "This terminal has %d columns and %d rows; arv needs at least %d x %d.", cols, rows,
                kScreenCols, kScreenRows);
  return text;
}

namespace detail {
int g_winch_pipe[2] = {-1, -1};
void on_winch(int) {
  const int saved = errno;
  if (g_winch_pipe[1] >= 0) {
    const char c = 'w';
    [[maybe_unused]] ssize_t n = ::write(g_winch_pipe[1], &c, 1);
  }
  errno = saved;
}
void keys_start();
void keys_stop();
}  // namespace detail

Status init_screen(std::string& message) {
  return init_screen(message, Terminal{});
}

Status init_screen(std::string& message, const Terminal& terminal) {
  if (g_screen) return kOk;
  // The kit handles SIGWINCH itself (ncurses installs its own only when none is there), so
  // that a terminal made too small never truncates the windows.
  if (detail::g_winch_pipe[0] < 0 && ::pipe2(detail::g_winch_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
    detail::g_winch_pipe[0] = detail::g_winch_pipe[1] = -1;
  struct sigaction sa {};
  sa.sa_handler = detail::on_winch;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &sa, nullptr);

  // The terminal's own size, not LINES/COLUMNS from the environment.
  use_tioctl(TRUE);
  SCREEN* s = newterm(terminal.type.empty() ? nullptr : terminal.type.c_str(),
                      terminal.out ? terminal.out : stdout, terminal.in ? terminal.in : stdin);
  if (!s) {
    const char* term = terminal.type.empty() ? std::getenv("TERM") : terminal.type.c_str();
    message = std::string("Cannot start the terminal (TERM=") + (term ? term : "") + ").";
    return kNoTerminal;
  }
  set_term(s);
  if (terminal.rows > 0 && terminal.cols > 0) resize_term(terminal.rows, terminal.cols);
  if (LINES < kScreenRows || COLS < kScreenCols) {
    message = too_small_message(COLS, LINES);
    endwin();
    delscreen(s);
    return kScreenTooSmall;
  }
  g_screen = s;
  ++g_generation;
  raw();
  noecho();
  nonl();
  set_escdelay(40);
  curs_set(0);
  g_has_colour = has_colors() && start_color() == OK && COLORS >= 8 && COLOR_PAIRS >= 64;
  if (g_has_colour) {
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < 8; ++fg) {
        const int p = pair_number(fg, bg);
        if (p) init_pair(static_cast<short>(p), static_cast<short>(fg), static_cast<short>(bg));
      }
  }
  g_colour = false;
  detail::keys_start();
  wbkgdset(stdscr, ' ' | logical_attr(attr::kNormal));
  werase(stdscr);
  wnoutrefresh(stdscr);
  doupdate();
  return kOk;
}

void end_screen() {
  if (!g_screen) return;
  detail::keys_stop();
  detail::release_all_windows();
  curs_set(1);
  endwin();
  delscreen(g_screen);
  g_screen = nullptr;
  ++g_generation;
}

int detail::screen_generation() {
  return g_generation;
}

bool screen_running() {
  return g_screen != nullptr;
}

namespace {
int g_cursor_row = 0, g_cursor_col = 0;
}
void detail::set_cursor_at(int row, int col) {
  g_cursor_row = row;
  g_cursor_col = col;
}

void refresh() {
  if (!g_screen) return;
  update_panels();
  // The panels leave the cursor where the top window had it; put it where the kit wants it.
  wmove(newscr, g_cursor_row, g_cursor_col);
  doupdate();
}

void redraw_all() {
  if (!g_screen) return;
  touchwin(stdscr);
  wnoutrefresh(stdscr);
  for (PANEL* p = panel_above(nullptr); p; p = panel_above(p)) touchwin(panel_window(p));
  clearok(curscr, TRUE);
  refresh();
}

void on_resize(std::function<void()> hook) {
  g_resize_hook = std::move(hook);
}

namespace detail {
void run_resize_hook() {
  if (g_resize_hook) g_resize_hook();
}
}  // namespace detail

void cursor(bool on) {
  if (g_screen) curs_set(on ? 1 : 0);
}

void set_bell(bool on) {
  g_bell = on;
}
bool bell_enabled() {
  return g_bell;
}
void error_bell() {
  if (g_bell && g_screen) beep();
}

void use_colour(bool want) {
  g_colour = want && g_has_colour;
}
bool colour_in_use() {
  return g_colour;
}
bool terminal_has_colour() {
  return g_has_colour;
}

void set_logical(int index, std::uint8_t mono, std::uint8_t colour) {
  if (index < 0 || index >= attr::kCount) return;
  tables().mono[index] = mono;
  tables().colour[index] = colour;
}

std::uint8_t pc_attribute(int logical) {
  if (logical < 0 || logical >= attr::kCount) return 0x07;
  return g_colour ? tables().colour[logical] : tables().mono[logical];
}

int curses_colour(int pc_colour) {
  pc_colour &= 7;
  return (pc_colour & 2) | ((pc_colour & 1) << 2) | ((pc_colour & 4) >> 2);
}

// Pair 0 is the terminal's default, light grey on black; every other foreground and
// background of the eight colours has its own pair.
int pair_number(int curses_fg, int curses_bg) {
  return curses_bg * 8 + (7 - curses_fg);
}

unsigned long curses_attr(std::uint8_t pc) {
  const int fg = pc & 0x07;
  const bool bright = pc & 0x08;
  const int bg = (pc >> 4) & 0x07;
  const bool blink = pc & 0x80;
  unsigned long a = A_NORMAL;
  if (bright) a |= A_BOLD;
  if (blink) a |= A_BLINK;
  if (g_has_colour) {
    a |= COLOR_PAIR(pair_number(curses_colour(fg), curses_colour(bg)));
  } else if (bg != 0) {
    a |= A_REVERSE;  // a lit background: the only way a monochrome terminal shows it
  }
  return a;
}

unsigned long logical_attr(int logical) {
  return curses_attr(pc_attribute(logical));
}

}  // namespace kit
