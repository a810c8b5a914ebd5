/*
 * Turns dialog calls into labelled lines on one stream and keeps each attention message for the
 * caller. Texts are put together whole with add_line and then handed to write, which locks the
 * stream once for all their lines. Two pieces of state link the calls: trace marks the next
 * attention as a failure, and wait_begin restarts the count of quarters that progress advances.
 */
#include "cli/line_dialog.h"

#include <utility>

#include "kit/keys.h"

namespace cli {
namespace {

// The box texts are padded with blanks to look well centred; a line needs none.
std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

LineDialog::LineDialog(Options options) : options_(std::move(options)) {}

void LineDialog::add_line(std::string& text, std::string_view line) const {
  if (!options_.label.empty()) text.append(options_.label).append(": ");
  text.append(line).push_back('\n');
}

void LineDialog::write(const std::string& text) const {
  if (!options_.out || text.empty()) return;
  // One locked write: another thread's lines go before or after these, never between.
  flockfile(options_.out);
  std::fwrite(text.data(), 1, text.size(), options_.out);
  std::fflush(options_.out);
  funlockfile(options_.out);
}

void LineDialog::attention(std::string_view message, std::string_view second,
                           std::string_view words) {
  // Stored before anything is printed, so a dialog without a stream still keeps it. The mark is
  // cleared right after, so one trace marks one message.
  messages_.push_back({std::string(message), std::string(second), std::string(words), traced_});
  traced_ = false;
  std::string line(message);
  if (!second.empty()) line.append("  ").append(second);
  std::string text;
  add_line(text, line);
  if (!words.empty()) add_line(text, words);
  write(text);
}

bool LineDialog::advise(std::string_view question) {
  std::string text;
  add_line(text, std::string(question) + (options_.yes ? "  OK" : "  Cancel"));
  write(text);
  return options_.yes;
}

// The trace line is the second line of the message that follows, which it marks a failure.
void LineDialog::trace(std::string_view) {
  traced_ = true;
}

void LineDialog::wait_begin(std::string_view text) {
  quarters_told_ = 0;
  if (options_.quiet || options_.on_progress) return;
  std::string line;
  add_line(line, trimmed(text));
  write(line);
}

void LineDialog::wait_end() {}

void LineDialog::progress(std::uint32_t done, std::uint32_t total) {
  if (options_.on_progress) {
    options_.on_progress(done, total);
    return;
  }
  if (options_.quiet || total == 0) return;
  // Widened first, because done * 4 no longer fits 32 bits once done reaches 1 GiB.
  const int quarter = static_cast<int>(std::uint64_t{done} * 4 / total);
  std::string text;
  // Each quarter is told once and the finish is not told at all. A jump tells what it passed: with
  // total 4096 and done 3000, quarter is 2, and the lines for 1024 and 2048 go out in one write.
  for (; quarters_told_ < quarter && quarters_told_ < 3; ++quarters_told_) {
    add_line(text, std::to_string(total / 4 * static_cast<std::uint32_t>(quarters_told_ + 1)) +
                       " of " + std::to_string(total) + " bytes");
  }
  write(text);
}

void LineDialog::indicator(base::Indicator, bool) {}

void LineDialog::status_changed() {}

bool LineDialog::cancel_requested() {
  return options_.stop && options_.stop->load();
}

bool LineDialog::key_pressed() {
  return false;
}

int LineDialog::read_key() {
  return kit::key::kEsc;
}

}  // namespace cli
