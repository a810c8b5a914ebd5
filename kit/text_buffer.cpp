/*
 * Keeps a bounded list of clipped lines and scrolls a window over it. A key becomes a new top
 * line, set_top() clamps it, and draw() repaints and refreshes. The view holds references, so
 * window and buffer must outlive it.
 */
#include "kit/text_buffer.h"

#include "kit/keys.h"
#include "kit/screen.h"
#include "kit/window.h"

namespace kit {

TextBuffer::TextBuffer(std::size_t max_lines, std::size_t width)
    : max_lines_(max_lines), width_(width) {}

bool TextBuffer::append(std::string_view line) {
  if (lines_.size() >= max_lines_) return false;
  lines_.emplace_back(line.substr(0, width_));
  return true;
}

void TextBuffer::clear() {
  lines_.clear();
}

TextView::TextView(Window& window, const TextBuffer& buffer) : window_(window), buffer_(buffer) {}

// With 100 lines and 23 inside rows this gives 77; a window without inside rows counts as one row.
std::size_t TextView::last_top() const {
  const auto rows = static_cast<std::size_t>(window_.inner_rows() > 0 ? window_.inner_rows() : 1);
  return buffer_.size() > rows ? buffer_.size() - rows : 0;
}

void TextView::set_top(std::size_t line) {
  top_ = line > last_top() ? last_top() : line;
}

void TextView::draw() {
  window_.clear();
  for (int r = 0; r < window_.inner_rows(); ++r) {
    const std::size_t i = top_ + static_cast<std::size_t>(r);
    // A buffer cleared since the last set_top() can end before top_; the rows then stay blank.
    if (i >= buffer_.size()) break;
    window_.write(r, 0, buffer_.line(i));
  }
  refresh();
}

bool TextView::scroll_key(int key) {
  // One row less than the window, so 23 rows move by 22 and one line stays in sight.
  const std::size_t page =
      static_cast<std::size_t>(window_.inner_rows() > 1 ? window_.inner_rows() - 1 : 1);
  std::size_t t = top_;
  switch (key) {
    case key::kUp:
    case key::kLeft:
      // The position is unsigned: going below 0 would wrap and land at the end.
      t = t ? t - 1 : 0;
      break;
    case key::kDown:
    case key::kRight:
      // This may pass the end; set_top() pulls it back.
      t = t + 1;
      break;
    case key::kPgUp:
      t = t > page ? t - page : 0;
      break;
    case key::kPgDn:
      t = t + page;
      break;
    case key::kHome:
      t = 0;
      break;
    case key::kEnd:
      t = last_top();
      break;
    default:
      return false;
  }
  set_top(t);
  draw();
  return true;
}

void TextView::browse() {
  draw();
  for (;;) {
    const int k = read_key();
    if (k == key::kEsc) return;
    scroll_key(k);
  }
}

}  // namespace kit
