#include <cstdarg>
#include <cstdio>
#include <set>
#include <utility>

#include "base/text.h"
#include "kit/detail.h"
#include "kit/screen.h"
#include "kit/window.h"

namespace kit {

namespace detail {
void put(WINDOW* win, int y, int x, const std::string& text, int logical) {
  if (!win) return;
  const int maxx = getmaxx(win);
  if (y < 0 || y >= getmaxy(win) || x >= maxx) return;
  std::string t = text;
  if (x < 0) {
    t.erase(0, static_cast<size_t>(-x));
    x = 0;
  }
  if (static_cast<int>(t.size()) > maxx - x) t.resize(static_cast<size_t>(maxx - x));
  const chtype a = static_cast<chtype>(logical_attr(logical));
  wmove(win, y, x);
  for (unsigned char c : t) {
    // 0xFA is the middle dot of the PC character set (the report dump's mark for a byte that
    // is not printable); the terminal draws it as its own bullet. A control byte is a space:
    // curses would draw it as two cells (DEL as "^?") and push the row past the window's edge.
    const chtype ch = c == 0xFA ? ACS_BULLET : (base::control_byte(c) ? ' ' : c);
    waddch(win, ch | a);
  }
}
}  // namespace detail

Window::Window() : Window(WindowSpec{}) {}

namespace {
// Every window's curses side, so that ending the screen can free them all. Never destroyed:
// windows held by other statics may still go after it at exit.
std::set<Window::Impl*>& live() {
  static auto* all = new std::set<Window::Impl*>;
  return *all;
}

// Frees the curses objects while their screen still runs (ending a screen frees the windows
// but not their panels, so end_screen releases every window first).
void release(Window::Impl* impl) {
  if (impl->generation == detail::screen_generation()) {
    if (impl->panel) del_panel(impl->panel);
    if (impl->win) delwin(impl->win);
  }
  impl->panel = nullptr;
  impl->win = nullptr;
  impl->shown = false;
}

// Gives up a window's curses objects and its entry among the live windows.
void discard(Window::Impl* impl) {
  if (!impl) return;
  release(impl);
  live().erase(impl);
  delete impl;
}
}  // namespace

void detail::release_all_windows() {
  for (Window::Impl* impl : live()) release(impl);
}

Window::Window(const WindowSpec& layout) : impl_(new Impl) {
  live().insert(impl_);
  define(layout);
}

Window::~Window() {
  discard(impl_);
}

Window::Window(Window&& other) noexcept
    : accept_past_last(other.accept_past_last),
      layout_(std::move(other.layout_)),
      impl_(std::exchange(other.impl_, nullptr)) {}

// The window taken over replaces this one on the screen: this window's own panel goes.
Window& Window::operator=(Window&& other) noexcept {
  if (this != &other) {
    discard(impl_);
    impl_ = std::exchange(other.impl_, nullptr);
    layout_ = std::move(other.layout_);
    accept_past_last = other.accept_past_last;
  }
  return *this;
}

void Window::define(const WindowSpec& layout) {
  layout_ = layout;
  if (layout_.rows < 1) layout_.rows = 1;
  if (layout_.cols < 1) layout_.cols = 1;
  if (!screen_running()) return;  // kept for when it is placed on a running screen
  const bool was_shown = impl_->shown;
  release(impl_);
  impl_->generation = detail::screen_generation();
  impl_->win = newwin(layout_.rows, layout_.cols, layout_.top, layout_.left);
  impl_->panel = impl_->win ? new_panel(impl_->win) : nullptr;
  if (impl_->panel) hide_panel(impl_->panel);
  impl_->shown = false;
  if (impl_->win) {
    wbkgdset(impl_->win, ' ' | static_cast<chtype>(logical_attr(layout_.attr)));
    werase(impl_->win);
  }
  redraw_frame();
  if (was_shown) show();
}

void Window::place(int top, int left, int rows, int cols) {
  WindowSpec s = layout_;
  s.top = top;
  s.left = left;
  s.rows = rows;
  s.cols = cols;
  define(s);
}

void Window::set_title(std::string_view title) {
  layout_.title = std::string(title);
  redraw_frame();
}

bool Window::ready() {
  if (impl_->generation != detail::screen_generation()) release(impl_);
  if (!impl_->win && screen_running()) define(layout_);
  return impl_->win != nullptr;
}

void Window::set_attr(int logical) {
  layout_.attr = logical;
  if (!ready()) return;
  wbkgdset(impl_->win, ' ' | static_cast<chtype>(logical_attr(logical)));
  werase(impl_->win);
  redraw_frame();
}

void Window::redraw_frame() {
  WINDOW* w = impl_ ? impl_->win : nullptr;
  if (!w || !layout_.border) return;
  wattrset(w, static_cast<int>(logical_attr(layout_.attr)));
  box(w, 0, 0);
  wattrset(w, A_NORMAL);
  if (!layout_.title.empty()) {
    const int width = layout_.cols - 2;
    std::string t = layout_.title.substr(0, static_cast<size_t>(width > 0 ? width : 0));
    const int x = 1 + (width - static_cast<int>(t.size())) / 2;
    detail::put(w, 0, x, t, layout_.attr);
  }
}

void Window::show() {
  if (!ready() || !impl_->panel) return;
  show_panel(impl_->panel);
  top_panel(impl_->panel);
  impl_->shown = true;
}

void Window::hide() {
  if (!impl_->panel || !impl_->shown) return;
  hide_panel(impl_->panel);
  impl_->shown = false;
}

bool Window::shown() const {
  return impl_ && impl_->shown;
}

int Window::inner_rows() const {
  return layout_.border ? layout_.rows - 2 : layout_.rows;
}
int Window::inner_cols() const {
  return layout_.border ? layout_.cols - 2 : layout_.cols;
}
int Window::screen_row(int row) const {
  return layout_.top + (layout_.border ? 1 : 0) + row;
}
int Window::screen_col(int col) const {
  return layout_.left + (layout_.border ? 1 : 0) + col;
}

void Window::clear() {
  for (int r = 0; r < inner_rows(); ++r) clear_row(r);
}

void Window::clear_row(int row) {
  WINDOW* w = ready() ? impl_->win : nullptr;
  if (!w || row < 0 || row >= inner_rows()) return;
  const int off = layout_.border ? 1 : 0;
  detail::put(w, row + off, off, std::string(static_cast<size_t>(inner_cols()), ' '), layout_.attr);
}

void Window::write(int row, int col, std::string_view text, int attr) {
  WINDOW* w = ready() ? impl_->win : nullptr;
  if (!w || row < 0 || row >= inner_rows()) return;
  std::string t(text);
  if (static_cast<int>(t.size()) > inner_cols()) t.resize(static_cast<size_t>(inner_cols()));
  if (col < 0) col = (inner_cols() - static_cast<int>(t.size())) / 2;
  if (col >= inner_cols()) return;
  if (static_cast<int>(t.size()) > inner_cols() - col)
    t.resize(static_cast<size_t>(inner_cols() - col));
  const int off = layout_.border ? 1 : 0;
  detail::put(w, row + off, col + off, t, attr < 0 ? layout_.attr : attr);
}

void Window::print(int row, int col, const char* format, ...) {
  char text[256];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  write(row, col, text);
}

void Window::move_cursor(int row, int col) {
  detail::set_cursor_at(screen_row(row), screen_col(col));
}

std::string Window::row_text(int row) const {
  std::string out;
  WINDOW* w = impl_ ? impl_->win : nullptr;
  if (!w || row < 0 || row >= inner_rows()) return out;
  const int off = layout_.border ? 1 : 0;
  for (int c = 0; c < inner_cols(); ++c)
    out += static_cast<char>(mvwinch(w, row + off, c + off) & A_CHARTEXT);
  return out;
}

}  // namespace kit
