// Reading the message boxes (ATTENTION, PLEASE ADVISE, PLEASE WAIT) off the screen, for the
// end-to-end tests: where their lines are, a line as the user reads it, and a wait for a box
// showing two given lines.
#pragma once

#include <string>
#include <vector>

#include "tests/harness/session.h"

namespace e2e {

// The boxes are 10 rows by 60 columns at row 5, column 10. Inside the border their first
// message line is screen row 8 and their second row 9, over columns 11 to 68.
constexpr int kBoxTop = 5;
constexpr int kBoxLeft = 10;
constexpr int kBoxCols = 60;
constexpr int kLine1Row = 8;
constexpr int kLine2Row = 9;
constexpr int kInsideCol = 11;
constexpr int kInsideCols = 58;

inline std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A message line of a box as the user reads it: the row inside the border, blanks around it
// removed.
inline std::string box_line(harness::Session& s, int row) {
  return trimmed(s.text(row, kInsideCol, kInsideCols));
}

// The rows of a box a message takes (58 columns inside its border): the whole message, or its
// words up to the last blank within those columns and then the rest.
inline std::vector<std::string> rows_of(const std::string& message) {
  if (message.size() <= static_cast<std::size_t>(kInsideCols)) return {message};
  const std::size_t cut = message.rfind(' ', kInsideCols);
  return {message.substr(0, cut), message.substr(message.find_first_not_of(' ', cut))};
}

// True once the box titled `title` shows `line1` on its first message row and `line2` on the
// second (a line too long for one row goes on over the next, and then nothing else may).
inline bool box_shows(harness::Session& s, const std::string& title, const std::string& line1,
                      const std::string& line2) {
  std::vector<std::string> want = rows_of(line1);
  if (want.size() == 1) want.push_back(line2);
  return s.wait_until(
      [&](harness::Session& x) {
        return x.text(kBoxTop, kBoxLeft, kBoxCols).find(title) != std::string::npos &&
               box_line(x, kLine1Row) == want[0] && box_line(x, kLine2Row) == want[1];
      },
      title + " with \"" + line1 + "\" / \"" + line2 + "\"");
}

}  // namespace e2e
