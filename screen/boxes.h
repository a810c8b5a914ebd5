// The shell's boxes and activity indicators, for every command to talk to the user with.
//
//   UI_attention("Unable to communicate with radio.", trace());   // waits for a key
//   if (!UI_advise("Overwrite existing file?")) return kStay;     // Cancel: false
//   {
//     screen::PleaseWait wait("Downloading to radio ...");          // box up until scope ends
//     screen::Indicator comm(screen::IndicatorKind::Comm);           // "COMM" in the corner
//     ...
//   }
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace screen {

// The activity indicators, by the numbers callers of UI_indicator use. Each owns a 1 x 4
// window at row 0, column 76; showing one puts it on top of the others, hiding it reveals the
// one below. Kind 1 is the PLEASE WAIT box.
enum class IndicatorKind : int {
  Form = 0,        // a form or the FILE NAME FORM is up
  PleaseWait = 1,  // a long operation runs (the box, with its text)
  Menu = 3,        // the main menu runs
  Disk = 4,        // a file is read or written
  Comm = 5,        // the radio is being talked to
  Look = 6,        // an ATTENTION or PLEASE ADVISE box waits for the user
  Print = 7,       // a report is printed
  View = 8,        // a report is browsed
};

// Defines the indicator windows and the three boxes (start-up step 7). The boxes and
// indicators also make themselves on first use.
void UI_init_indicators();

// The ATTENTION box: line 1 and line 2 (empty: a blank row) with the prompt; returns after any
// key. Line 3, when given, says in plain words what a failure means, under line 2.
void UI_attention(std::string_view line1, std::string_view line2 = {}, std::string_view line3 = {});
// The PLEASE ADVISE box with the question and a Cancel / OK choice (Cancel first; Esc does
// nothing). True for OK.
bool UI_advise(std::string_view question);
// Shows (on) or hides an indicator; for PleaseWait, `text` is the box's line. Hiding one that is
// not shown does nothing.
void UI_indicator(IndicatorKind kind, bool on, std::string_view text = {});
bool indicator_shown(IndicatorKind kind);

// An indicator shown (on top) for the life of the object. One that was already shown when the
// object was made stays shown afterwards, so nested users (a Disposition bar inside the main
// menu, both showing MENU) do not take it away from the outer one.
class Indicator {
 public:
  explicit Indicator(IndicatorKind kind);
  ~Indicator();
  Indicator(const Indicator&) = delete;
  Indicator& operator=(const Indicator&) = delete;

 private:
  IndicatorKind kind_;
  bool was_shown_ = false;
};

// The PLEASE WAIT box for the life of the object. Rows 3 to 7 of its inside are free for
// whatever the operation wants to show while it runs (progress, counts).
class PleaseWait {
 public:
  explicit PleaseWait(std::string_view text);
  ~PleaseWait();
  PleaseWait(const PleaseWait&) = delete;
  PleaseWait& operator=(const PleaseWait&) = delete;
  // Replaces the text of one inside row (centred, attribute 30 unless told) and draws it.
  void line(int row, std::string_view text, int attr = -1);
};

// Box geometry: every box grows in four steps, one 18.2 Hz tick each, from a 5 x 5 box at
// row 9, column 37 to its final place.
struct Rect {
  int top = 0, left = 0, rows = 0, cols = 0;
  bool operator==(const Rect&) const = default;
};
constexpr Rect kGrowStart{9, 37, 5, 5};
constexpr Rect kMessageBox{5, 10, 10, 60};  // ATTENTION, PLEASE ADVISE, PLEASE WAIT
constexpr Rect kTitleBox{5, 10, 9, 59};
// The four rectangles the box is shown at: the start, the start plus one and two integer
// quarters of the difference (each of top, left, rows and columns), then the final place.
struct GrowSteps {
  Rect step[4];
};
GrowSteps grow_steps(const Rect& start, const Rect& final_place);

// A message line cut into rows of at most `width` columns, broken at the last blank that fits
// (or hard at `width` when a word is longer), so that nothing a box says is lost at its
// border. A line that fits is one row, unchanged.
std::vector<std::string> wrap_text(std::string_view text, int width);

// What the grow animation waits between steps: `ticks` of the 18.2 Hz clock. Tests replace it.
void set_tick_wait(void (*wait)(int ticks));
void wait_ticks(int ticks);

}  // namespace screen
