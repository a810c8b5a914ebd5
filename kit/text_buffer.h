// A text buffer of a fixed number of fixed-width lines, and a view that browses one in a
// window with the cursor, page, Home and End keys.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

class Window;

class TextBuffer {
 public:
  TextBuffer(std::size_t max_lines, std::size_t width);

  // Adds one line at the end, cut at the width. False (and nothing added) when full.
  bool append(std::string_view line);
  void clear();

  std::size_t size() const { return lines_.size(); }
  bool empty() const { return lines_.empty(); }
  std::size_t max_lines() const { return max_lines_; }
  std::size_t width() const { return width_; }
  const std::string& line(std::size_t i) const { return lines_[i]; }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::size_t max_lines_;
  std::size_t width_;
  std::vector<std::string> lines_;
};

// Shows a buffer in a window from a scroll position: the window's inside rows show the lines
// from top() on.
class TextView {
 public:
  TextView(Window& window, const TextBuffer& buffer);

  void set_top(std::size_t line);  // kept inside the buffer
  std::size_t top() const { return top_; }
  // The last top() that still fills the window (0 for a short buffer).
  std::size_t last_top() const;

  void draw();
  // A scroll key (Up, Down, PgUp, PgDn, Home, End, and Left/Right as Up/Down) moves the view
  // and redraws it: true. Any other key: false, nothing changes.
  bool scroll_key(int key);
  // Draws, then reads keys until Esc; every key that is not a scroll key is ignored.
  void browse();

 private:
  Window& window_;
  const TextBuffer& buffer_;
  std::size_t top_ = 0;
};

}  // namespace kit
