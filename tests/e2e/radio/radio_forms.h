// What the end-to-end tests of the identification and option forms share: where the forms sit
// on the screen, opening them, and saving the image to read it back from the file.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/files/e2e_files.h"

namespace e2e {

// The forms fill the first default form window (rows 2 to 24, full width, with a border):
// a form's row r and column c are screen row 3 + r and column 1 + c.
constexpr int screen_row(int r) {
  return 3 + r;
}
constexpr int screen_col(int c) {
  return 1 + c;
}

constexpr const char* kRadioIdTitle = " RADIO IDENTIFICATION FORM ";
constexpr const char* kOptionsTitle = " OPTION PARAMETERS FORM ";
constexpr const char* kFooter = "<F10> Normal Exit   <Esc> Abort Changes ";

// Waits until the cursor is at a form's row and column.
inline bool cursor_at(harness::Session& s, int r, int c) {
  return s.wait_until(
      [&](harness::Session& x) {
        return x.cursor() == std::make_pair(screen_row(r), screen_col(c));
      },
      "the cursor at form row " + std::to_string(r) + ", column " + std::to_string(c));
}

// Waits until the form titled `title` has gone and its command has ended: MENU is back in the
// corner (the command draws the status panel before that, and keys typed while it still runs
// are thrown away as typed ahead).
inline bool form_closed(harness::Session& s, const std::string& title) {
  return s.wait_gone(title) &&
         s.wait_until([](harness::Session& x) { return x.text(0, 76, 4) == "MENU"; },
                      "MENU back after " + title);
}

// The screen row that shows `text`, or -1.
inline int row_of(harness::Session& s, const std::string& text) {
  for (int r = 0; r < s.rows(); ++r)
    if (s.row(r).find(text) != std::string::npos) return r;
  return -1;
}

// Saves the image to `name` from wherever the menus are (Esc back to the top bar first) and
// returns the 8192 bytes the file holds. Questions before the save are answered OK.
inline std::vector<std::uint8_t> save_image(harness::Session& s, const std::string& name,
                                            const std::vector<std::string>& questions = {}) {
  if (!stays_on_bar(s, "Command:")) s.press(harness::Key::Esc);
  EXPECT_TRUE(on_bar(s, "Command:"));
  open_menu(s, {"File", "Save"});
  for (const std::string& q : questions) answer(s, q, true);
  enter_file_name(s, "Save to disk using filename:", name);
  // A saved file ends with the end record; Save then goes back to the top bar.
  const std::string path = s.cwd() + "/" + name;
  EXPECT_TRUE(s.wait_until(
      [&](harness::Session&) {
        const std::string text = std::filesystem::exists(path) ? read_file(path) : "";
        return text.size() >= 13 && text.compare(text.size() - 13, 13, ":00000001FF\r\n") == 0;
      },
      name + " written"));
  EXPECT_TRUE(on_bar(s, "Command:"));
  EXPECT_TRUE(s.wait_for("File and Local Configuration Data Same")) << s.dump();
  return image_of(read_file(path));
}

inline std::uint32_t big32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
         std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}
inline std::uint16_t big16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]);
}
inline std::string text_at(const std::vector<std::uint8_t>& b, std::size_t at, std::size_t n) {
  return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
}

}  // namespace e2e
