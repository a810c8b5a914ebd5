// The dialog of base/dialog.h on the command line, for one command on one port:
//
//   - a message is a line of its own ("COM2: Unable to communicate with radio.  RC1_init(0105)"),
//     and what a failure means a second line under it; both are also kept, in order, for the
//     command's result, each marked when it was told as a failure (its trace line first);
//   - a question is answered from the command line (--yes: OK; otherwise Cancel, so that
//     nothing a question guards happens unasked), and the line says which;
//   - the wait box's text is a line, and its progress a line at each quarter of the work, or
//     handed to whoever draws it (the fleet's board redrawn in place);
//   - there is no keyboard: no key is ever pressed, a key read is Esc, and the work is stopped
//     only through `stop` (set by a signal handler, say).
//
// Each port of a fleet has its own LineDialog on its own thread. Nothing in one is shared but
// the output stream, and each message goes to it in one locked write, so that the lines of
// ports working at once never mix.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/dialog.h"

namespace cli {

class LineDialog final : public base::Dialog {
 public:
  struct Options {
    std::FILE* out = stderr;  // none: nothing is written, the messages are only kept
    std::string label;        // put before every line as "LABEL: " (the port); empty: nothing
    bool yes = false;         // the answer to every question: true OK, false Cancel
    bool quiet = false;       // no wait texts and no progress lines
    // Takes the progress instead of the lines, when given.
    std::function<void(std::uint32_t done, std::uint32_t total)> on_progress;
    const std::atomic<bool>* stop = nullptr;  // true: the work in progress is to stop
  };
  struct Message {
    std::string message, second, words;
    bool failure = false;  // told as a failure: its trace line came first
    bool operator==(const Message&) const = default;
  };

  explicit LineDialog(Options options);

  // Every ATTENTION message so far, in order.
  const std::vector<Message>& messages() const { return messages_; }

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

 protected:
  void wait_begin(std::string_view text) override;
  void wait_end() override;

 private:
  // Adds one line, with the label, to `text`.
  void add_line(std::string& text, std::string_view line) const;
  // Writes whole lines to the output in one go.
  void write(const std::string& text) const;

  Options options_;
  std::vector<Message> messages_;
  int quarters_told_ = 0;  // of the work in the wait box now up
  bool traced_ = false;    // a failure's trace line came: its message follows
};

}  // namespace cli
