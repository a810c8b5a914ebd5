// The terminal as a whole: starting and ending the screen, the size rule, the attribute
// tables, the cursor, the bell and drawing everything that changed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "base/status.h"

namespace kit {

// The program draws an 80 x 25 screen at the top-left of a terminal at least that big.
constexpr int kScreenRows = 25;
constexpr int kScreenCols = 80;

constexpr Status kScreenTooSmall = 0x0702;  // the terminal has fewer than 80 x 25 cells
constexpr Status kNoTerminal = 0x0703;      // the terminal could not be started (TERM unknown, or
                                            // it cannot address the cursor)

// "This terminal has 70 columns and 20 rows; arv needs at least 80 x 25." and the like.
std::string too_small_message(int cols, int rows);
// One line on how to give this terminal more rows (tmux, screen, the Linux console, a window).
std::string enlarge_hint();
// "This terminal (TERM=dumb) cannot move the cursor; ...": for one without cursor addressing.
std::string no_cursor_message();

// Starts the screen (raw keys, no echo, keypad on, Esc answered within about 40 ms, cursor
// off) and clears it. A terminal of the xterm family that is too small is first asked for
// 80 x 25 (CSI 8 ; rows ; cols t); when it stays too small, `message` adds enlarge_hint(). Fails
// with kNoTerminal or kScreenTooSmall, leaving the terminal as it was; `message` then says why (for
// the caller to print on stderr).
Status init_screen(std::string& message);

// Where a screen is drawn when it is not the program's own terminal: the kit's tests draw on
// a terminal of a named type and a fixed size whose output goes to a file.
struct Terminal {
  std::string type;          // the terminfo entry; empty: $TERM
  std::FILE* out = nullptr;  // null: stdout
  std::FILE* in = nullptr;   // null: stdin
  int rows = 0;              // 0: the size the terminal reports
  int cols = 0;
};
Status init_screen(std::string& message, const Terminal& terminal);
// Ends the screen and gives the terminal back in its normal state, cursor shown.
void end_screen();
bool screen_running();

// Draws every window that changed (panels in their stacking order) at once.
void refresh();
// Redraws the whole terminal from scratch (after garbage, or a resize).
void redraw_all();
// Called after a resize that left the terminal big enough, before the screen is redrawn.
void on_resize(std::function<void()> hook);

void cursor(bool on);

// Bell on input errors (a refused character in a field): on by default.
void set_bell(bool on);
bool bell_enabled();
// Rings the bell when it is enabled.
void error_bell();

// Logical attributes. Every window and line names a logical index; two tables map it to a PC
// text attribute (low nibble foreground, bit 3 bright; bits 4-6 background; bit 7 blink):
//   index  mono  colour  used for
//   1      0x07  0x07    normal text
//   2      0x70  0x70    MENU indicator, box prompts, the highlighted menu item, input areas
//   3      0x0F  0x0F    bright text
//   4      0x8F  0x4F    DISK, COMM and PRNT indicators
//   17     0x07  0x03    the two foot lines
//   25     0x70  0x30    FORM indicator
//   30     0x0F  0x47    message lines, alerts, LOOK and VIEW indicators
namespace attr {
constexpr int kNormal = 1;
constexpr int kInverse = 2;
constexpr int kBright = 3;
constexpr int kActivity = 4;
constexpr int kFoot = 17;
constexpr int kFormIndicator = 25;
constexpr int kAlert = 30;
constexpr int kCount = 32;  // logical indexes run from 0 to kCount - 1
}  // namespace attr

// Chooses the table: colour only when asked for and the terminal has colours.
void use_colour(bool want);
bool colour_in_use();
// True when the terminal can show colours (the display is "in a colour text mode").
bool terminal_has_colour();
// Sets (or adds) one entry of both tables.
void set_logical(int index, std::uint8_t mono, std::uint8_t colour);
// The PC attribute the active table gives a logical index (0x07 for an unknown index).
std::uint8_t pc_attribute(int logical);

// The curses rendition of a PC attribute: a colour pair plus A_BOLD for a bright foreground
// and A_BLINK for bit 7; on a terminal without colours, A_REVERSE for a lit background.
// PC colour numbers swap bits 0 and 2 against curses' (PC 1 is blue, curses 1 is red).
unsigned long curses_attr(std::uint8_t pc);
// The same for a logical index through the active table.
unsigned long logical_attr(int logical);

// Pure parts of the mapping, for tests: curses colour of a PC colour (0-7), and the colour
// pair number used for a curses foreground and background (pair 0 is light grey on black).
int curses_colour(int pc_colour);
int pair_number(int curses_fg, int curses_bg);

}  // namespace kit
