/*
 * Runs the tone, lamp, display, mute and key tests of the radio over the link. Each command hands
 * RC1_connection a callback that does the sending. The tone, lamp and display commands share
 * sequence_command, which puts up the wait box and supplies the go_on check the sequences call
 * between records. A sequence stops at the first record whose status is not kOk, and of the
 * callbacks here only the key test's shows such a failure to the user.
 */
#include "link/radio_tests.h"

#include <cstdio>

#include "base/menu_code.h"
#include "link/commands.h"
#include "link/connection.h"
#include "link/plain_words.h"

namespace comm {
namespace {

using namespace std::chrono_literals;

// How long the key test waits on the line before it looks at the PC keyboard again.
constexpr auto kKeyPoll = 50ms;

constexpr int kTonePortA = 2;
constexpr int kTonePortB = 3;

// N is deduced from the array reference, so the loop covers the whole table whatever its length.
template <std::size_t N>
void tone_sequence(Link* link, const std::uint8_t (&patterns)[N], int hold_ticks,
                   const AbortCheck& go_on, Status& status) {
  status = kOk;
  for (const std::uint8_t pattern : patterns) {
    RC1_tone(link, pattern, kTonePortA, hold_ticks, status);
    if (status != kOk) return;
    RC1_tone(link, pattern, kTonePortB, hold_ticks, status);
    if (status != kOk) return;
    // An empty go_on means no check. A stop by the user leaves status at kOk, so the caller cannot
    // tell it from a full run.
    if (go_on && !go_on()) return;
  }
}

// Writes one character to every position, the last first; false when a record failed.
bool show_everywhere(Link* link, int positions, std::uint8_t character, Status& status) {
  // Positions count from 1, so 3 sends to 3, 2 and 1, and anything below 1 sends nothing.
  for (int p = positions; p >= 1; --p) {
    RC1_display(link, p, character, status);
    if (status != kOk) return false;
  }
  return true;
}

// A sequence around its PLEASE WAIT box, inside the connection procedure; its failures are
// not shown (the sequence simply stops).
int sequence_command(Workspace& ws, bool with_identification, base::Dialog& dialog,
                     std::string_view wait_text,
                     const std::function<void(Link*, const AbortCheck&)>& run) {
  // With a null pointer the connection is made without an identification block, as beep and DTMF
  // do.
  const std::uint8_t* identification = with_identification ? ws.identification() : nullptr;
  return RC1_connection(ws.link.get(), identification, dialog, [&](Link* l) {
    // Scoped to the callback, so the box lasts as long as the sequence it announces.
    const base::WaitBox box(dialog, wait_text);
    run(l, [&dialog] { return RC1_check_abort(dialog); });
    return base::menu_code::kStay;
  });
}

}  // namespace

bool RC1_check_abort(base::Dialog& dialog) {
  if (!dialog.key_pressed()) return true;
  // Takes the key before asking, or the same press would still be pending at the next check.
  dialog.read_key();
  return dialog.advise(kAbortQuestion);
}

void RC1_beep_seq(Link* link, int hold_ticks, const AbortCheck& go_on, Status& status) {
  tone_sequence(link, kBeepPatterns, hold_ticks, go_on, status);
}

void RC1_dtmf_seq(Link* link, int hold_ticks, const AbortCheck& go_on, Status& status) {
  tone_sequence(link, kDtmfPatterns, hold_ticks, go_on, status);
}

void RC1_lamp_seq(Link* link, int mode, std::uint8_t code, std::uint16_t register_address,
                  int hold_ticks, const AbortCheck& go_on, Status& status) {
  status = kOk;
  // Matters to mode 0 alone; mode 1 ignores both `code` and `register_address` and uses kLampCodes
  // with kLampRegister.
  if (code > 12) code = 0;
  if (mode == 0) {
    RC1_lamp(link, code, register_address, hold_ticks, status);
    return;
  }
  if (mode != 1) return;
  for (const std::uint8_t c : kLampCodes) {
    RC1_lamp(link, c, kLampRegister, hold_ticks, status);
    if (status != kOk) return;
    if (go_on && !go_on()) return;
  }
}

// Two kinds of ending are kept apart. A failed record makes step() return false and the function
// returns at once, without blanking. A stop by the user clears `going` while step() still returns
// true, so the loops end and control falls through to the blanking at the end.
void RC1_display_seq(Link* link, int positions, const AbortCheck& go_on, Status& status) {
  status = kOk;
  const auto check = [&go_on] { return !go_on || go_on(); };
  bool going = true;
  // One character: shown, checked, left up for the pause and checked again.
  const auto step = [&](int n, std::uint8_t character) {
    if (!show_everywhere(link, n, character, status)) return false;
    // Checked before the pause too, so that a stop does not have to sit through it.
    going = check();
    if (going) {
      LINK_wait_ticks(link, kDisplayPause);
      going = check();
    }
    return true;
  };
  for (int c = '0'; c <= '9' && going; ++c) {
    if (!step(positions, static_cast<std::uint8_t>(c))) return;
  }
  for (int c = 'A'; c <= 'F' && going; ++c) {
    if (!step(positions, static_cast<std::uint8_t>(c))) return;
  }
  if (going) {
    if (!show_everywhere(link, positions, '-', status)) return;
    LINK_wait_ticks(link, kDisplayPause);
  }
  if (positions == kNamesPositions) {
    // 64 characters, each held for kDisplayPause; the digits and letters A to F come round a
    // second time here.
    for (int c = 0x20; c <= 0x5F && going; ++c) {
      if (!step(kNamesPositions, static_cast<std::uint8_t>(c))) return;
    }
  }
  // Reached after a full run and after a stop. Status then tells whether the blanking itself went
  // through.
  show_everywhere(link, positions, ' ', status);
}

// At least one row and one waiting line, so that lines_.back() in report() is valid from the
// start.
KeyTestLines::KeyTestLines(int rows) : rows_(rows < 1 ? 1 : rows), lines_{kKeyWaiting} {}

std::string KeyTestLines::text_of(int code) {
  char text[40];
  // The mask keeps the number to two digits, but the name is looked up with the full code. A long
  // name is cut to fit the buffer.
  std::snprintf(text, sizeof text, "%02X - %s  ", static_cast<unsigned>(code) & 0xFFu,
                RC1_key_name(code));
  return text;
}

void KeyTestLines::report(int code) {
  const std::string text = text_of(code);
  std::string& line = lines_.back();
  if (code != kKeyRelease) {
    // The key pressed takes the line; what was there before it (a wait, or an earlier key
    // never released) goes.
    line = text;
    after_ = text.size();
    return;
  }
  // Cuts the line back to the key text and adds the release. With no key before it after_ is 0, so
  // the waiting text goes and the release stands alone.
  line = line.substr(0, after_) + text;
  after_ = 0;
  // Dropping the oldest line before adding one keeps the count within rows_. `line` must not be
  // used from here on, since the vector's changes can invalidate it.
  if (static_cast<int>(lines_.size()) == rows_) lines_.erase(lines_.begin());
  lines_.push_back(kKeyWaiting);
}

void RC1_wfd_key_test(Link* link, base::Dialog& dialog, KeyWindow& window, int window_rows,
                      Status& status) {
  KeyTestLines lines(window_rows);
  window.draw(lines.lines());
  RC1_key_request(link, status);
  bool going = status == kOk;
  while (going && !dialog.key_pressed()) {
    // RC1_read_key is called only once something has arrived. Otherwise the wait is limited to
    // kKeyPoll, so the loop soon looks at the PC keyboard again.
    if (LINK_rx_empty(link)) {
      LINK_wait_event(link, kKeyPoll);
      continue;
    }
    const int code = RC1_read_key(link, status);
    going = status == kOk;
    if (going) {
      lines.report(code);
      window.draw(lines.lines());
    }
  }
  // The loop only polls, so the key that ended it is still to be taken. After a link failure, this
  // wait keeps the window up until the user has seen it.
  dialog.read_key();
  window.close();
}

int mute_command(Workspace& ws, bool mute, base::Dialog& dialog) {
  return RC1_connection(ws.link.get(), nullptr, dialog, [mute](Link* l) {
    Status status = kOk;
    // The argument is inverted: 0 mutes and 1 unmutes.
    RC1_mute(l, mute ? 0 : 1, status);
    return base::menu_code::kStay;
  });
}

int beep_command(Workspace& ws, base::Dialog& dialog) {
  return sequence_command(ws, false, dialog, kBeepWait, [](Link* l, const AbortCheck& go_on) {
    Status status = kOk;
    RC1_beep_seq(l, kSequenceHold, go_on, status);
  });
}

int dtmf_command(Workspace& ws, base::Dialog& dialog) {
  return sequence_command(ws, false, dialog, kDtmfWait, [](Link* l, const AbortCheck& go_on) {
    Status status = kOk;
    RC1_dtmf_seq(l, kSequenceHold, go_on, status);
  });
}

int lamp_command(Workspace& ws, base::Dialog& dialog, const std::function<bool()>& model_gate) {
  // Asked before the connection is opened, so a shut gate sends nothing. An empty gate counts as
  // open.
  if (model_gate && !model_gate()) return base::menu_code::kToTop;
  return sequence_command(ws, true, dialog, kLampWait, [](Link* l, const AbortCheck& go_on) {
    Status status = kOk;
    RC1_lamp_seq(l, 1, 0, kLampRegister, kSequenceHold, go_on, status);
    // The lamps are left in one known state however the sequence ended.
    RC1_lamp_seq(l, 0, kLampFinal, kLampRegister, 0, go_on, status);
  });
}

int display_command(Workspace& ws, base::Dialog& dialog, const std::function<bool()>& model_gate) {
  if (model_gate && !model_gate()) return base::menu_code::kToTop;
  const int positions = radio::RD_names(ws.ident) ? kNamesPositions : kPlainPositions;
  return sequence_command(ws, true, dialog, kDisplayWait,
                          [positions](Link* l, const AbortCheck& go_on) {
                            Status status = kOk;
                            RC1_display_seq(l, positions, go_on, status);
                          });
}

int key_command(Workspace& ws, base::Dialog& dialog, KeyWindow& window, int window_rows) {
  return RC1_connection(ws.link.get(), nullptr, dialog, [&](Link* l) {
    Status status = kOk;
    RC1_wfd_key_test(l, dialog, window, window_rows, status);
    // Reported inside the callback, where the link is at hand for failure_words. The test has
    // already closed its window by then.
    if (status != kOk) {
      dialog.failure(kKeyTestProblem, trace_line("RC1_wfd_key_test", status),
                     failure_words(l, status));
    }
    return base::menu_code::kStay;
  });
}

}  // namespace comm
