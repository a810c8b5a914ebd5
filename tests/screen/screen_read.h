// Reading the screen back for the shell's screen tests: texts by column (border characters
// read as '#', so that a column is one character) and cells as the PC text attribute they
// were drawn with.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tests/harness/session.h"

namespace shell_test {

// len cells from row, col as one character each: ASCII as it is, anything else '#'.
inline std::string ascii(harness::Session& s, int row, int col, int len) {
  std::string out;
  for (int c = col; c < col + len; ++c) {
    const std::string t = s.cell(row, c).text;
    out += t.size() == 1 ? t[0] : '#';
  }
  return out;
}
inline std::string ascii_row(harness::Session& s, int row) {
  return ascii(s, row, 0, s.cols());
}

// Column where `text` starts on the row, or -1.
inline int column_of(harness::Session& s, int row, const std::string& text) {
  const auto at = ascii_row(s, row).find(text);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

// `text` stands on the row centred between the columns first and last (inclusive).
inline ::testing::AssertionResult centred(harness::Session& s, int row, int first, int last,
                                          const std::string& text) {
  const std::string r = ascii(s, row, first, last - first + 1);
  const auto at = r.find(text);
  if (at == std::string::npos) {
    return ::testing::AssertionFailure()
           << "\"" << text << "\" not on row " << row << ": \"" << r << "\"";
  }
  const long left = static_cast<long>(at);
  const long right = static_cast<long>(r.size() - at - text.size());
  if (left - right > 1 || right - left > 1) {
    return ::testing::AssertionFailure()
           << "\"" << text << "\" not centred on row " << row << ": " << left << " / " << right;
  }
  return ::testing::AssertionSuccess();
}

// The PC attribute of a cell: low nibble the foreground (bit 3 bright), bits 4-6 the
// background, bit 7 blink. The terminal shows a bright foreground as bold and numbers colours
// the ANSI way (1 red, 4 blue), the PC the other way round (1 blue, 4 red); a terminal without
// colours shows a lit background as reverse video.
inline int pc_colour(int ansi) {
  return ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2);
}

inline int pc_attr(const harness::Cell& c) {
  int fg = c.fg < 0 ? 7 : c.fg;
  int bg = c.bg < 0 ? 0 : c.bg;
  if (c.reverse) std::swap(fg, bg);
  int attr = pc_colour(fg & 7) | (pc_colour(bg & 7) << 4);
  if (c.bold || fg >= 8) attr |= 0x08;
  if (c.blink) attr |= 0x80;
  return attr;
}

inline int pc_attr_at(harness::Session& s, int row, int col) {
  return pc_attr(s.cell(row, col));
}

}  // namespace shell_test
