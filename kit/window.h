// Text windows on ncurses panels. A window is defined once (top row, left column, rows,
// columns, border, title, logical attribute) and then shown on top, hidden, cleared and
// written to; it keeps its contents while hidden. Rows and columns given to write() count
// from 0 inside the border (a bordered window of 10 rows has rows 0 to 7).
#pragma once

#include <string>
#include <string_view>

namespace kit {

struct WindowSpec {
  int top = 0;
  int left = 0;
  int rows = 1;
  int cols = 80;
  bool border = false;
  std::string title;  // drawn centred on the top border (bordered windows only)
  int attr = 1;       // logical attribute of the window's background and text
};

class Window {
 public:
  Window();  // an empty 1 x 1 window at 0,0; define() before use
  explicit Window(const WindowSpec& layout);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  // Moving hands over the curses window and panel; a window moved from may only be destroyed
  // or assigned to. Assigning removes the window assigned to from the screen.
  Window(Window&& other) noexcept;
  Window& operator=(Window&& other) noexcept;

  // Gives the window a new place, size, border, title or attribute; the contents are cleared.
  void define(const WindowSpec& layout);
  // Moves and resizes; keeps border, title and attribute; the contents are cleared.
  void place(int top, int left, int rows, int cols);
  void set_title(std::string_view title);
  void set_attr(int logical);

  void show();  // on top of every other window
  void hide();  // does nothing when hidden
  bool shown() const;

  // Blanks the inside (border and title stay).
  void clear();
  // Writes text at row and column inside the border; col -1 centres it on the row. Text that
  // would pass the right edge is cut. attr -1 uses the window's attribute.
  void write(int row, int col, std::string_view text, int attr = -1);
  // printf-style write at row and column (col -1 centres).
  void print(int row, int col, const char* format, ...) __attribute__((format(printf, 4, 5)));
  // Blanks one inside row.
  void clear_row(int row);
  // Places the terminal cursor at row and column inside the border (seen when the cursor is on
  // and this window is on top).
  void move_cursor(int row, int col);

  const WindowSpec& layout() const { return layout_; }
  // The inside: rows and columns that write() accepts.
  int inner_rows() const;
  int inner_cols() const;
  // Screen position of inside row 0, column 0.
  int screen_row(int row) const;
  int screen_col(int col) const;

  // The window's text at an inside row, for the kit's own tests.
  std::string row_text(int row) const;

  // Forms decide with this whether moving on past the last field accepts (see Form).
  bool accept_past_last = false;

  struct Impl;  // the curses window and panel
  Impl* impl() const { return impl_; }

 private:
  void redraw_frame();
  // Makes the curses window when the running screen has none for it yet (the screen it was
  // made on has ended); false while no screen runs.
  bool ready();
  WindowSpec layout_;
  Impl* impl_ = nullptr;
};

}  // namespace kit
