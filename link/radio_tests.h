// The Radio Test menu's Mute and Unmute, Beep, DTMF, Lamp, Display and Key tests: the
// sequences they send over the tone generator, the lamps and the display, the abort check
// between their steps, and the key test that shows what the radio reports. Each test runs
// inside the connection procedure (RC1_connection). The user is reached only through the
// dialog and the KEY TEST window, so every path runs without a terminal, in virtual time, in
// tests; the menu handlers of link/ui give them the screen's.
//
// Every hold and pause is a wait on the link's clock (LINK_wait_ticks); the PC keyboard is
// only ever polled between the steps, never waited on, until the key test ends.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/dialog.h"
#include "link/link.h"
#include "link/workspace.h"

namespace comm {

// The KEY TEST window: draw() shows it (made on first use) with these lines from its first
// row, or draws it again; close() removes it.
class KeyWindow {
 public:
  virtual ~KeyWindow() = default;
  virtual void draw(const std::vector<std::string>& lines) = 0;
  virtual void close() = 0;
};

// The check between the steps of a sequence: true to go on.
using AbortCheck = std::function<bool()>;

constexpr const char* kAbortQuestion = "CANCEL to stop, OK to continue.";
constexpr const char* kBeepWait = " Beep Sequence Test in Progress ... ";
constexpr const char* kDtmfWait = " DTMF Sequence Test in Progress ... ";
constexpr const char* kLampWait = " Lamp Sequence Test in Progress ... ";
constexpr const char* kDisplayWait = " Display Sequence Test in Progress ... ";
constexpr const char* kKeyTestProblem = "Problem with key test.";
constexpr const char* kKeyWaiting = "Waiting ...";

constexpr int kSequenceHold = 9;     // ticks each tone or lamp pattern is held (about 0.5 s)
constexpr int kDisplayPause = 18;    // ticks each display character stays (about 1 s)
constexpr int kNamesPositions = 12;  // a control head that shows names
constexpr int kPlainPositions = 3;   // one that shows channel numbers only
constexpr std::uint8_t kLampFinal = 0x07;

// The patterns in the order they are sent. A DTMF pair is one row bit (0x10, 0x20, 0x40) with
// one column bit (0x01 to 0x08) of the 3-by-4 key matrix.
// clang-format off
constexpr std::uint8_t kBeepPatterns[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40};
constexpr std::uint8_t kDtmfPatterns[] = {0x11, 0x21, 0x41, 0x12, 0x22, 0x42,
                                          0x14, 0x24, 0x44, 0x18, 0x28, 0x48};
constexpr std::uint8_t kLampCodes[]    = {0x00, 0x02, 0x05, 0x06, 0x04, 0x03, 0x01, 0x07, 0x00, 0x0C};
// clang-format on

// If a PC key has been pressed: takes it and asks "CANCEL to stop, OK to continue."; the
// answer. With no key pressed, true.
bool RC1_check_abort(base::Dialog& dialog);

// Each pattern in turn to tone port 2 and then to port 3, held `hold_ticks` and released;
// the abort check after each pattern. A failing record ends the sequence with its status.
void RC1_beep_seq(Link* link, int hold_ticks, const AbortCheck& go_on, Status& status);
void RC1_dtmf_seq(Link* link, int hold_ticks, const AbortCheck& go_on, Status& status);
// Mode 0: the code (above 12 taken as 0) to `register_address`, held and latched as RC1_lamp
// does. Mode 1: each code of kLampCodes to the lamp register, held `hold_ticks` and latched,
// with the abort check after each. Other modes send nothing.
void RC1_lamp_seq(Link* link, int mode, std::uint8_t code, std::uint16_t register_address,
                  int hold_ticks, const AbortCheck& go_on, Status& status);
// "0" to "9", "A" to "F" (each to every position, last first, shown for kDisplayPause with the
// abort check before and after the pause), "-"; on a 12-position display then every character
// from 0x20 to 0x5F the same way; the display blanked at the end, also when the check said
// stop. A failing record ends the sequence at once.
void RC1_display_seq(Link* link, int positions, const AbortCheck& go_on, Status& status);

// The KEY TEST window's lines: each key report is written at the start of the current line,
// and a release after it there, ending the line; the next line then waits for a key. When the
// window is full its lines move up one.
class KeyTestLines {
 public:
  explicit KeyTestLines(int rows);
  // "%02X - %s  ": the code in hexadecimal and its name.
  static std::string text_of(int code);
  void report(int code);
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  int rows_;
  std::vector<std::string> lines_;
  std::size_t after_ = 0;  // the column after the last key text on the current line
};

// The key test: the window with "Waiting ...", T7, then every key the radio reports until a
// PC key is pressed or the link fails; then one PC key (waited for after a failure) and the
// window is closed. The status is that of the last record sent or received.
void RC1_wfd_key_test(Link* link, base::Dialog& dialog, KeyWindow& window, int window_rows,
                      Status& status);

// The tests as commands. Each returns menu code 0, except Lamp and Display when the model
// gate (true when the model number is valid, at once or after asking for one) is shut: -1.
// Each works on the link and identification state of `ws`.
int mute_command(Workspace& ws, bool mute, base::Dialog& dialog);
int beep_command(Workspace& ws, base::Dialog& dialog);
int dtmf_command(Workspace& ws, base::Dialog& dialog);
int lamp_command(Workspace& ws, base::Dialog& dialog, const std::function<bool()>& model_gate);
// 12 positions when the control head shows names (RD_names), else 3.
int display_command(Workspace& ws, base::Dialog& dialog, const std::function<bool()>& model_gate);
// The key test in `window`, `window_rows` lines inside.
int key_command(Workspace& ws, base::Dialog& dialog, KeyWindow& window, int window_rows);

}  // namespace comm
