// Everything a command asks of the person at the keyboard, in one interface, so that the
// commands of the domain libraries run the same on the screen, on the command line and under
// a test without knowing which:
//
//   attention(message, second, words)  the ATTENTION box: a message, its second line (often a
//                                      trace line) and what a failure means in plain words
//                                      (each may be empty); on the screen it waits for a key
//   failure(message, line, words)      the same, the trace line first put into the trace buffer
//   advise(question)                   the PLEASE ADVISE box: true for OK, false for Cancel
//   trace(line)                        a failure's trace line into the shared trace buffer
//   WaitBox box(dialog, text)          the PLEASE WAIT box with its text, up for the scope
//   progress(done, total)              how far the work inside the wait box has come, in bytes
//   indicator(kind, on)                an activity indicator (COMM while the radio is talked to)
//   status_changed()                   the run's state changed: the status panel is drawn again
//   cancel_requested()                 asked between the steps of long work: true when the user
//                                      wants it stopped (on the screen Esc, then OK)
//   key_pressed(), read_key()          the PC keyboard: whether a key waits (never blocks), and
//                                      the next key as the kit's key code (waits for one)
//
// One dialog serves one command (or one port of a fleet) at a time; it is not shared between
// threads. The screen's implementation is screen::ScreenDialog, the command line's
// cli::LineDialog.
#pragma once

#include <cstdint>
#include <string_view>

namespace base {

// The indicators a command may raise while it works.
enum class Indicator {
  Comm,   // the radio is being talked to
  Disk,   // a file is read or written
  Form,   // a form is up
  Print,  // a report is printed
};

class Dialog {
 public:
  virtual ~Dialog() = default;

  virtual void attention(std::string_view message, std::string_view second = {},
                         std::string_view words = {}) = 0;
  virtual bool advise(std::string_view question) = 0;
  virtual void trace(std::string_view line) = 0;
  virtual void progress(std::uint32_t done, std::uint32_t total) = 0;
  virtual void indicator(Indicator kind, bool on) = 0;
  virtual void status_changed() = 0;
  virtual bool cancel_requested() = 0;
  virtual bool key_pressed() = 0;
  virtual int read_key() = 0;

  // A failure: its trace line goes into the trace buffer and under the message.
  void failure(std::string_view message, std::string_view line, std::string_view words = {}) {
    trace(line);
    attention(message, line, words);
  }

 protected:
  friend class WaitBox;
  // The PLEASE WAIT box with its text; its removal. Only WaitBox opens and closes it, so that
  // every box that goes up comes down.
  virtual void wait_begin(std::string_view text) = 0;
  virtual void wait_end() = 0;
};

// The PLEASE WAIT box for the life of the object.
class WaitBox {
 public:
  WaitBox(Dialog& dialog, std::string_view text) : dialog_(dialog) { dialog_.wait_begin(text); }
  ~WaitBox() { dialog_.wait_end(); }
  WaitBox(const WaitBox&) = delete;
  WaitBox& operator=(const WaitBox&) = delete;

 private:
  Dialog& dialog_;
};

// A dialog that shows nothing and has nobody to answer: every question is answered Cancel,
// no key is ever pressed (a key read is Esc) and nothing is stopped. For work that only ever
// reports failures and whose caller needs no more than the result (a comparison of files, a
// benchmark).
class SilentDialog final : public Dialog {
 public:
  void attention(std::string_view, std::string_view, std::string_view) override {}
  bool advise(std::string_view) override { return false; }
  void trace(std::string_view) override {}
  void progress(std::uint32_t, std::uint32_t) override {}
  void indicator(Indicator, bool) override {}
  void status_changed() override {}
  bool cancel_requested() override { return false; }
  bool key_pressed() override { return false; }
  int read_key() override { return kEscKey; }

 protected:
  void wait_begin(std::string_view) override {}
  void wait_end() override {}

 private:
  static constexpr int kEscKey = 27;  // the kit's code for Esc
};

}  // namespace base
