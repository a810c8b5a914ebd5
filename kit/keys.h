// Key codes as the program sees them: an ordinary key is its character code, an extended key
// a negative number, the scan code a PC keyboard reports for it. Every screen compares keys
// against these names only.
#pragma once

#include <functional>
#include <string>

namespace kit {

namespace key {
constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kEnter = 13;
constexpr int kEsc = 27;

constexpr int kShiftTab = -15;
constexpr int kF1 = -59;  // help
constexpr int kF2 = -60;  // choice list
constexpr int kF3 = -61;
constexpr int kF4 = -62;
constexpr int kF5 = -63;
constexpr int kF6 = -64;
constexpr int kF7 = -65;
constexpr int kF8 = -66;
constexpr int kF9 = -67;
constexpr int kF10 = -68;  // accept
constexpr int kHome = -71;
constexpr int kUp = -72;
constexpr int kPgUp = -73;
constexpr int kLeft = -75;
constexpr int kRight = -77;
constexpr int kEnd = -79;
constexpr int kDown = -80;
constexpr int kPgDn = -81;
constexpr int kInsert = -82;
constexpr int kDelete = -83;

// Not a key: read_key_for() returns it when its wait ran out.
constexpr int kNone = -1000;
}  // namespace key

// Waits for the next key (blocking; poll(2) underneath, never a spin). A terminal resize is
// handled inside: the screen is laid out and redrawn, and a terminal smaller than 80 x 25
// shows a notice until it is enlarged; no key is returned for it.
int read_key();
// As read_key, but gives up after `ms` milliseconds and returns key::kNone.
int read_key_for(int ms);
// True when a key waits to be read (typed ahead or pushed back).
bool key_waiting();
// Puts a key back so that the next read_key returns it (a message that leaves its key for
// the form, for instance). Keys pushed back are read in the order pushed.
void push_key(int code);
// Drops every key typed ahead or pushed back.
void flush_keys();
// Drops the keys typed before the screen last changed: a key typed while the screen still
// showed something else (a transfer's progress, the box before) answers nothing on the
// screen now. Keys typed since the last change, and keys pushed back, stay. Every message box
// and every menu bar a command returns to calls it before it reads a key.
void flush_typeahead();

// Keys from somewhere other than the terminal: the kit's tests play a script through it.
// Keys pushed back still come first; flush_keys() leaves the source alone.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // The next key. `ms` is the wait read_key_for() was given, -1 for read_key(), which
  // cannot return without a key; with a wait, key::kNone says that none came in time.
  virtual int next(int ms) = 0;
  // True when next() would return a key at once.
  virtual bool waiting() = 0;
};
// Reads keys from `source` (not owned) in place of the terminal; nullptr: the terminal again.
void set_key_source(KeySource* source);

// Waits for keys told of, for a test harness that must know when the program has answered
// every key it was sent. `sync_key` (bytes no terminal sends for a key) is read as a sync:
// counted, and handed to no screen. `waiting` runs just before each wait for a key that has
// no key typed ahead, with the number of syncs read so far: once it reports a sync, every key
// sent before that sync has been answered and the screen shows the answer. Set before the
// screen starts; an empty report (the default) turns it off.
struct KeyWaitReport {
  std::string sync_key;
  std::function<void(unsigned long syncs)> waiting;
};
void report_key_waits(KeyWaitReport report);

// The kit code for a value ncurses' getch() returned (KEY_F(1), KEY_PPAGE, 0x7F, '\r', ...).
// Codes that have no meaning here come back unchanged.
int from_curses(int ch);
// A short name for messages and tests: "F1", "PgUp", "Enter", "A", "Ctrl-E".
std::string key_name(int code);

// Every terminal lacks some key; these control keys do the same job everywhere (the help
// text "*KEYS" lists them):
//   Ctrl-A  Home        Ctrl-E  End         Ctrl-P  Shift-Tab (previous field)
//   Ctrl-R  PgUp        Ctrl-N  PgDn        Ctrl-D  Delete
// from_curses() already maps them, so screens never see them as characters.

}  // namespace kit
