// Inside the kit: the curses objects behind a Window and a few shared drawing helpers.
// Not for screens.
#pragma once

#include <curses.h>
#include <panel.h>

#include <string>

#include "kit/window.h"

namespace kit {

struct Window::Impl {
  WINDOW* win = nullptr;
  PANEL* panel = nullptr;
  bool shown = false;
  int generation = 0;  // the screen the curses objects belong to
};

namespace detail {
// Frees the curses objects of every window (the screen is about to end); the windows
// themselves live on and are made anew when shown on a new screen.
void release_all_windows();
// Counts screens started and ended: curses objects of an ended screen are gone with it.
int screen_generation();
// Draws text into a curses window at y, x with a logical attribute, cut at the right edge.
void put(WINDOW* win, int y, int x, const std::string& text, int logical);
// Where refresh() leaves the terminal cursor (screen row and column).
void set_cursor_at(int row, int col);
// The kit's own full-width line at screen row 24 (prompts and messages share it).
Window& bottom_line();
}  // namespace detail

}  // namespace kit
