#include "kit/screen.h"

#include <curses.h>
#include <fcntl.h>
#include <panel.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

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

namespace {
// True when the environment variable is there and not empty (tmux and screen set theirs).
bool env_set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}
}  // namespace

std::string enlarge_hint() {
  if (env_set("TMUX")) {
    return "In tmux, make the pane taller (tmux resize-pane -y 25), then start arv again.";
  }
  if (env_set("STY")) {
    return "In screen, make the region taller (Ctrl-A :resize 25), then start arv again.";
  }
  const char* term = std::getenv("TERM");
  if (term && std::string_view(term) == "linux") {
    return "On the console, give it 25 rows (stty rows 25 cols 80), then start arv again.";
  }
  return "Make the terminal window at least 80 x 25, then start arv again.";
}

std::string no_cursor_message() {
  const char* term = std::getenv("TERM");
  return std::string("This terminal (TERM=") + (term ? term : "") +
         ") cannot move the cursor; arv needs a screen terminal such as xterm, linux or vt220.";
}

namespace detail {
extern int g_winch_pipe[2];  // written by the SIGWINCH handler, below
}

namespace {

// The terminal's size as the kernel has it for standard output.
bool terminal_size(int& rows, int& cols) {
  winsize ws{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) {
    return false;
  }
  rows = ws.ws_row;
  cols = ws.ws_col;
  return true;
}

// Terminals of the xterm family (xterm itself, and those that call themselves xterm) take a
// new window size when asked; tmux, screen, the Linux console and the VT terminals do not,
// and are not asked.
bool resizes_on_request() {
  const char* term = std::getenv("TERM");
  if (!term || env_set("TMUX") || env_set("STY")) return false;
  return std::string_view(term).starts_with("xterm");
}

constexpr int kResizeWaitMs = 1500;  // how long a terminal may take to answer the request

// Asks the terminal for at least the program's size (CSI 8 ; rows ; cols t) and waits, up to
// kResizeWaitMs, for the SIGWINCH that says it has one. `rows` and `cols` are the size after.
void ask_for_size(int& rows, int& cols) {
  char request[32];
  const int n = std::snprintf(request, sizeof request, "\x1b[8;%d;%dt", std::max(rows, kScreenRows),
                              std::max(cols, kScreenCols));
  if (::write(STDOUT_FILENO, request, static_cast<std::size_t>(n)) != n) return;
  if (detail::g_winch_pipe[0] < 0) return;
  using std::chrono::steady_clock;
  const auto deadline = steady_clock::now() + std::chrono::milliseconds(kResizeWaitMs);
  while (rows < kScreenRows || cols < kScreenCols) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady_clock::now());
    if (left.count() <= 0) return;
    pollfd p{detail::g_winch_pipe[0], POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[64];
    while (::read(detail::g_winch_pipe[0], buf, sizeof buf) > 0) {
    }
    if (!terminal_size(rows, cols)) return;
  }
}

// The current terminal's description has cursor addressing and is not a hard-copy one.
bool addresses_cursor() {
  const char* cup = tigetstr("cup");
  const bool has_cup = cup != nullptr && cup != reinterpret_cast<char*>(-1);
  return has_cup && tigetflag("hc") <= 0;
}
// libpanel gives each screen a panel of its own beneath all others (for stdscr), makes it
// with the screen's first panel and never frees it, not even in delscreen(). Under
// AddressSanitizer that block is found at the start and freed once the screen has gone, so
// that the leak check at exit reports any panel the program forgot and nothing else. Other
// builds leave it, as every program on panels does: a curses library built to free it itself
// would otherwise free it twice.
#if defined(__SANITIZE_ADDRESS__)
#define ARV_FREES_GROUND_PANEL 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ARV_FREES_GROUND_PANEL 1
#endif
#endif

PANEL* g_ground_panel = nullptr;

// Makes the screen's own panel now (with a panel that goes again at once) and returns it.
PANEL* find_ground_panel() {
#if defined(ARV_FREES_GROUND_PANEL) && !NCURSES_OPAQUE_PANEL
  WINDOW* w = newwin(1, 1, 0, 0);
  if (!w) return nullptr;
  PANEL* ground = nullptr;
  if (PANEL* p = new_panel(w)) {
    // The only panel of the program: what lies below it is the screen's own.
    if (panel_below(p) == nullptr) ground = p->below;
    del_panel(p);
  }
  delwin(w);
  return ground;
#else
  return nullptr;
#endif
}

}  // namespace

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
void keys_screen_changing();  // keys.cpp: the keys typed so far came before this screen
bool terminal_described();    // terminfo_entry.cpp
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

  // A terminal too small for the screen is asked to grow where it can, before curses starts.
  if (int rows = 0, cols = 0; !terminal.out && terminal_size(rows, cols) &&
                              (rows < kScreenRows || cols < kScreenCols) && resizes_on_request()) {
    ask_for_size(rows, cols);
  }
  // The terminal's own size, not LINES/COLUMNS from the environment.
  use_tioctl(TRUE);
  SCREEN* s = newterm(terminal.type.empty() ? nullptr : terminal.type.c_str(),
                      terminal.out ? terminal.out : stdout, terminal.in ? terminal.in : stdin);
  if (!s) {
    // Curses refuses a hard-copy terminal it knows as it refuses one it does not know.
    if (detail::terminal_described()) {
      message = no_cursor_message();
    } else {
      const char* term = terminal.type.empty() ? std::getenv("TERM") : terminal.type.c_str();
      message = std::string("Cannot start the terminal (TERM=") + (term ? term : "") + ").";
    }
    return kNoTerminal;
  }
  set_term(s);
  // A terminal that cannot put the cursor where it is told (dumb, hard-copy) cannot show a
  // screen of windows at all.
  if (!addresses_cursor()) {
    message = no_cursor_message();
    endwin();
    delscreen(s);
    return kNoTerminal;
  }
  if (terminal.rows > 0 && terminal.cols > 0) resize_term(terminal.rows, terminal.cols);
  if (LINES < kScreenRows || COLS < kScreenCols) {
    message = too_small_message(COLS, LINES) + "\n" + enlarge_hint();
    endwin();
    delscreen(s);
    return kScreenTooSmall;
  }
  g_screen = s;
  ++g_generation;
  raw();
  noecho();
  nonl();
  // Every update is drawn whole: curses would otherwise stop one half-way when a key is
  // waiting, and the rest would show only at the next change, as keys are read without a
  // refresh.
  typeahead(-1);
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
  g_ground_panel = find_ground_panel();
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
  std::free(g_ground_panel);  // nothing of curses refers to it once its screen has gone
  g_ground_panel = nullptr;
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

namespace {
// True when the next doupdate() changes what the terminal shows. Curses marks every line a
// window redraw touched, even with the same text, so the touched lines are compared cell by
// cell with what the terminal shows now: a screen drawn again unchanged is no change.
// Reading a cell moves a window's cursor, and curscr's cursor is where curses believes the
// terminal's cursor is: both are put back before doupdate().
bool screen_changes() {
  int new_y = 0, new_x = 0, cur_y = 0, cur_x = 0;
  getyx(newscr, new_y, new_x);
  getyx(curscr, cur_y, cur_x);
  const int cols = getmaxx(newscr);
  bool changes = false;
  for (int y = 0; y < getmaxy(newscr) && !changes; ++y) {
    if (!is_linetouched(newscr, y)) continue;
    for (int x = 0; x < cols && !changes; ++x) {
      changes = mvwinch(newscr, y, x) != mvwinch(curscr, y, x);
    }
  }
  wmove(newscr, new_y, new_x);
  wmove(curscr, cur_y, cur_x);
  return changes;
}
}  // namespace

void refresh() {
  if (!g_screen) return;
  update_panels();
  // The panels leave the cursor where the top window had it; put it where the kit wants it.
  wmove(newscr, g_cursor_row, g_cursor_col);
  if (screen_changes()) detail::keys_screen_changing();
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
