// The dialog the unit tests give the commands: it records every call in order as one line of
// text, answers questions from a script, presses PC keys when their conditions hold and stops
// long work when told to.
//
//   "ATTENTION message / second"  (" / words" after it when there are words)
//   "ADVISE question"   "TRACE line"   "WAIT text"   "WAIT END"   "PANEL" (status changed)
//   "COMM ON", "COMM OFF" (and DISK, FORM, PRINT)   "KEY" (a key read)   "STOP" (a stop given)
//
// Progress is counted, not logged (a transfer reports it hundreds of times).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/dialog.h"

namespace test_dialog {

constexpr int kEnterKey = 13;
constexpr int kEscKey = 27;

class RecordingDialog final : public base::Dialog {
 public:
  // A PC key: pressed once `when` holds (always, without one); read as `code`.
  struct Key {
    std::function<bool()> when;
    int code = kEnterKey;
  };

  std::vector<std::string> log;
  // The answers to the questions, in order. A question with none left fails the test and is
  // answered Cancel.
  std::deque<bool> answers;
  // The keys still to be pressed, in order. A key read with none left is Esc.
  std::deque<Key> keys;
  // Asked at every cancel_requested (none: never stop). Once it says stop, "STOP" is logged.
  std::function<bool()> stop_when;
  // Any call logged fails the test at once (for work that must say nothing).
  bool expect_silence = false;

  int cancel_checks = 0;
  int progress_calls = 0;
  std::uint32_t done = 0;  // the last progress report
  std::uint32_t total = 0;

  RecordingDialog() = default;
  // A dialog that fails the test when anything is said.
  static RecordingDialog silent();

  // A PC key pressed once `when` holds, after the keys before it have been read.
  void press_when(std::function<bool()> when, int code = kEnterKey) {
    keys.push_back({std::move(when), code});
  }

  void attention(std::string_view message, std::string_view second,
                 std::string_view words) override;
  bool advise(std::string_view question) override;
  void trace(std::string_view line) override;
  void progress(std::uint32_t done, std::uint32_t total) override;
  void indicator(base::Indicator kind, bool on) override;
  void status_changed() override;
  bool cancel_requested() override;
  bool key_pressed() override;
  int read_key() override;

  // The questions asked and the ATTENTION boxes shown ("message / second[ / words]"), in
  // order.
  std::vector<std::string> questions() const;
  std::vector<std::string> attentions() const;
  // Where an entry first (last) sits in the log; -1 when it is not there.
  int index(std::string_view entry) const;
  int last_index(std::string_view entry) const;

 protected:
  void wait_begin(std::string_view text) override;
  void wait_end() override;

 private:
  void note(std::string entry);
};

}  // namespace test_dialog
