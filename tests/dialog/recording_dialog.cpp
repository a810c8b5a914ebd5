/*
 * Stands in for the user in tests by turning dialog calls into log lines and taking replies from
 * scripted queues. Whatever is logged passes through note(), the one place where a silent dialog
 * reports a failure. Progress, key polling and cancel checks without a stop bypass it, so they are
 * allowed even in silence. The query methods at the end only search the log.
 */
#include "tests/dialog/recording_dialog.h"

#include <gtest/gtest.h>

namespace test_dialog {
namespace {

const char* indicator_name(base::Indicator kind) {
  switch (kind) {
    case base::Indicator::Comm:
      return "COMM";
    case base::Indicator::Disk:
      return "DISK";
    case base::Indicator::Form:
      return "FORM";
    case base::Indicator::Print:
      return "PRINT";
  }
  return "?";
}

// The prefix is cut off, its trailing blank included: "ADVISE Save?" yields "Save?".
std::vector<std::string> entries_after(const std::vector<std::string>& log,
                                       std::string_view prefix) {
  std::vector<std::string> found;
  for (const std::string& entry : log) {
    if (entry.starts_with(prefix)) found.push_back(entry.substr(prefix.size()));
  }
  return found;
}

}  // namespace

RecordingDialog RecordingDialog::silent() {
  RecordingDialog dialog;
  dialog.expect_silence = true;
  return dialog;
}

void RecordingDialog::note(std::string entry) {
  // ADD_FAILURE does not end the test, so the entry is logged all the same. It must be streamed
  // before the move below empties it.
  if (expect_silence) ADD_FAILURE() << "said: " << entry;
  log.push_back(std::move(entry));
}

void RecordingDialog::attention(std::string_view message, std::string_view second,
                                std::string_view words) {
  std::string entry = "ATTENTION ";
  // The separator is written even when `second` is empty; only `words` can be left out.
  entry.append(message).append(" / ").append(second);
  if (!words.empty()) entry.append(" / ").append(words);
  note(std::move(entry));
}

bool RecordingDialog::advise(std::string_view question) {
  // Logged before the answers are looked at, so a question without an answer is in the log too.
  note("ADVISE " + std::string(question));
  if (answers.empty()) {
    ADD_FAILURE() << "unexpected question: " << question;
    return false;
  }
  const bool answer = answers.front();
  answers.pop_front();
  return answer;
}

void RecordingDialog::trace(std::string_view line) {
  note("TRACE " + std::string(line));
}

void RecordingDialog::wait_begin(std::string_view text) {
  note("WAIT " + std::string(text));
}

void RecordingDialog::wait_end() {
  note("WAIT END");
}

void RecordingDialog::progress(std::uint32_t done_now, std::uint32_t total_now) {
  ++progress_calls;
  done = done_now;
  total = total_now;
}

void RecordingDialog::indicator(base::Indicator kind, bool on) {
  note(std::string(indicator_name(kind)) + (on ? " ON" : " OFF"));
}

void RecordingDialog::status_changed() {
  note("PANEL");
}

bool RecordingDialog::cancel_requested() {
  ++cancel_checks;
  // An empty std::function throws when called, hence the test first. The condition is asked once
  // per check, so it may count its own calls.
  const bool stop = stop_when && stop_when();
  if (stop) note("STOP");
  return stop;
}

bool RecordingDialog::key_pressed() {
  // Only the front key counts: a later key whose condition already holds waits its turn. Polling
  // neither logs nor removes anything.
  return !keys.empty() && (!keys.front().when || keys.front().when());
}

// Takes the front key without asking its condition again.
int RecordingDialog::read_key() {
  note("KEY");
  if (keys.empty()) return kEscKey;
  const int code = keys.front().code;
  keys.pop_front();
  return code;
}

std::vector<std::string> RecordingDialog::questions() const {
  return entries_after(log, "ADVISE ");
}

std::vector<std::string> RecordingDialog::attentions() const {
  return entries_after(log, "ATTENTION ");
}

// Matches the whole entry, prefix word included, not a part of it.
int RecordingDialog::index(std::string_view entry) const {
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (log[i] == entry) return static_cast<int>(i);
  }
  return -1;
}

int RecordingDialog::last_index(std::string_view entry) const {
  // Compares before it decrements, so index 0 is visited, the unsigned counter does not wrap
  // inside the loop, and an empty log gives -1.
  for (std::size_t i = log.size(); i-- > 0;) {
    if (log[i] == entry) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace test_dialog
