// What the end-to-end tests of the group form and the channel list grid share: the image they
// start from (the simulated radio's configuration, loaded as a file), opening the form, moving
// to a field and typing into it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/e2e/radio/radio_forms.h"

namespace e2e {

constexpr const char* kGroupTitle = " GROUP DATA FORM ";
// The last line an ATTENTION box draws: keys pressed before it shows are thrown away.
constexpr const char* kAnyKey = " <<  Press ANY KEY to Continue  >> ";
constexpr std::size_t kGroupRecords = 0x1400;
constexpr std::size_t kPool = 0x1600;
constexpr int kRatioRow = 4;  // the Pri Ch Sampling Ratio row with names

// Start of group g's record (g from 1).
constexpr std::size_t group_at(int g) {
  return kGroupRecords + 32 * static_cast<std::size_t>(g - 1);
}

// demo.hex: channels 1-24 defined; groups 1 "OP" {1 2 3 4 5 6 24}, 2 "MT" {11..18}, 3 "EM"
// {19 20 21 22 23 7 8 9 10}; groups 4-16 erased; a model with names.
inline std::vector<std::uint8_t> demo_image() {
  return image_of(read_file(shipped("demo.hex")));
}

// A pool of these (group, channel) entries in order, the rest free.
struct PoolEntry {
  int group;
  int channel;
};
inline void set_pool(std::vector<std::uint8_t>& b, const std::vector<PoolEntry>& entries) {
  for (std::size_t i = 0; i < 320; ++i) {
    std::uint16_t word = 0xFFFF;
    if (i < entries.size())
      word = static_cast<std::uint16_t>((entries[i].group - 1) << 9 | (entries[i].channel - 1));
    b[kPool + 2 * i] = static_cast<std::uint8_t>(word >> 8);
    b[kPool + 2 * i + 1] = static_cast<std::uint8_t>(word & 0xFF);
  }
}
inline std::vector<std::uint16_t> pool_words(const std::vector<std::uint8_t>& b) {
  std::vector<std::uint16_t> words;
  for (std::size_t i = 0; i < 320; ++i) words.push_back(big16(b, kPool + 2 * i));
  return words;
}

// Writes the bytes as a file in the run's folder and loads it with File / Load.
inline void load_image(harness::Session& s, const std::vector<std::uint8_t>& bytes) {
  write_file(s.cwd() + "/fixture.cfg", records_of(bytes));
  open_menu(s, {"File", "Load"});
  enter_file_name(s, "Load from disk using filename:", "fixture.cfg");
  ASSERT_TRUE(s.wait_for("File and Local Configuration Data Same")) << s.dump();
  ASSERT_TRUE(on_bar(s, "Command:"));
}

// Opens Edit / Groups from the top bar (or Groups from the Edit bar).
inline void open_groups(harness::Session& s, bool from_edit_bar = false) {
  if (from_edit_bar) {
    ASSERT_TRUE(on_bar(s, "Edit:")) << "the last command has ended";
    open_menu(s, {"Groups"});
  } else {
    open_menu(s, {"Edit", "Groups"});
  }
  ASSERT_TRUE(s.wait_for(kGroupTitle)) << s.dump();
  // The form is drawn whole once the cursor shows in its first field.
  ASSERT_TRUE(s.wait_until(
      [](harness::Session& x) {
        return x.cursor_visible() && x.cursor() == std::make_pair(screen_row(0), screen_col(31));
      },
      "the cursor in the Group Number field"));
}

// The form's text at a row and column of the first default form window.
inline std::string form_text(harness::Session& s, int r, int c, int n) {
  return s.text(screen_row(r), screen_col(c), n);
}
inline bool shows(harness::Session& s, int r, int c, const std::string& text) {
  return s.wait_for_at(screen_row(r), screen_col(c), text);
}

// Moves the cursor with Tab until it is in the input area at form row r from column c
// (`width` columns); false when no field there is reached. Passing the Channel List field
// opens the grid: Esc closes it again and the way goes on.
inline bool go_to(harness::Session& s, int r, int c, int width) {
  const auto inside = [&](harness::Session& x) {
    const auto [row, col] = x.cursor();
    return row == screen_row(r) && col >= screen_col(c) && col < screen_col(c + width);
  };
  std::string path;
  for (int tabs = 0; tabs < 40; ++tabs) {
    if (!s.wait_idle()) return false;
    if (inside(s)) return true;
    if (s.screen().find(" CHANNEL LIST - GROUP ") != std::string::npos) {
      s.press(harness::Key::Esc);
      if (!s.wait_gone(" CHANNEL LIST - GROUP ")) return false;
    }
    const auto before = s.cursor();
    path += " " + std::to_string(before.first) + "," + std::to_string(before.second);
    s.press(harness::Key::Tab);
    if (!s.wait_until([&](harness::Session& x) { return x.cursor() != before; },
                      "the cursor moving"))
      return false;
  }
  ADD_FAILURE() << "the cursor went" << path;
  return false;
}

// Types `text` into the field at r, c and leaves it with `leave` (Enter moves on; from the
// last field before the Channel List field that would open the grid, so such tests go Up).
inline void enter(harness::Session& s, int r, int c, int width, const std::string& text,
                  harness::Key leave = harness::Key::Enter) {
  ASSERT_TRUE(go_to(s, r, c, width)) << s.dump();
  s.keys(text);
  s.press(leave);
}

}  // namespace e2e
