/*
 * Compares the lines that status_panel_lines returns with expected rows, texts and attribute
 * numbers. One test rebuilds the layout for every flag combination; two others use literal lists
 * for a full panel and for data without identification. Lines are compared in order, so a shifted
 * row fails as surely as a wrong text.
 */
#include <gtest/gtest.h>

#include <vector>

#include "screen/status_panel.h"

namespace screen {
namespace {

using Lines = std::vector<PanelLine>;

// The panel is three independent blocks, each followed by one blank row. Every combination of
// the five flags and the model-valid state is checked against the block texts below.
TEST(StatusPanel, EveryCombinationOfFlagsAndIdentification) {
  const PanelIdent ident{"47-1234A", "SN-0001", "ACME TAXI", "01/02/90"};
  // Bits 0 to 4 are the flags and bit 5 the valid identification. For example 37 = 32 + 4 + 1
  // gives a file that needs saving on rows 5 to 7, a radio download on row 9, and the clear
  // message on row 11, where the identification is not shown because there is no data.
  for (int bits = 0; bits < 64; ++bits) {
    image::ChangeFlags f;
    f.file_in_use = bits & 1;
    f.file_current = bits & 2;
    f.radio_in_use = bits & 4;
    f.radio_current = bits & 8;
    f.prom_has_data = bits & 16;
    const bool valid = bits & 32;

    Lines want;
    // Each line takes the current row and moves on; the bare increments between blocks leave the
    // blank rows. The shortest panel uses rows 5, 7 and 9, the longest ends at row 15.
    int row = 5;
    if (f.file_in_use) {
      want.push_back({row++, "Current Disk File Name:", 1});
      want.push_back({row++, "RADIO1.CFG", 1});
      want.push_back(f.file_current ? PanelLine{row++, "File and Local Configuration Data Same", 1}
                                    : PanelLine{row++, "File Save Required", 30});
    } else {
      want.push_back({row++, "No Disk File In Use", 1});
    }
    ++row;
    if (!f.radio_in_use) {
      want.push_back({row++, "Radio Configuration Unknown", 1});
    } else if (f.radio_current) {
      want.push_back({row++, "Radio and Local Configuration Same ", 1});
    } else {
      want.push_back({row++, "Radio Download Required", 30});
    }
    ++row;
    if (!f.prom_has_data) {
      want.push_back({row++, "Local Configuration Data is Clear", 1});
    } else {
      want.push_back({row++, "Local Configuration Contains Data", 30});
      if (valid) {
        for (const char* t : {"47-1234A", "SN-0001", "ACME TAXI", "01/02/90"}) {
          want.push_back({row++, t, 1});
        }
      }
    }

    Lines got = status_panel_lines(f, "RADIO1.CFG", valid ? &ident : nullptr);
    EXPECT_EQ(got, want) << "flags " << bits;
    for (const PanelLine& line : got) {
      EXPECT_GE(line.row, kPanelTop);
      EXPECT_LE(line.row, kPanelBottom);
    }
  }
}

TEST(StatusPanel, FullPanelRowsAndLeadingBlanksRemoved) {
  image::ChangeFlags f{.file_in_use = true,
                       .file_current = false,
                       .radio_in_use = true,
                       .radio_current = true,
                       .prom_has_data = true};
  // The last field holds only blanks: it becomes an empty text but keeps its row, so the
  // identification still takes four rows.
  const PanelIdent ident{"  47-1234A", "   123456", " FLEET ONE  ", "   "};
  Lines want = {
      {5, "Current Disk File Name:", 1},
      {6, "fleet.cfg", 1},
      {7, "File Save Required", 30},
      {9, "Radio and Local Configuration Same ", 1},
      {11, "Local Configuration Contains Data", 30},
      {12, "47-1234A", 1},
      {13, "123456", 1},
      {14, "FLEET ONE  ", 1},  // only leading blanks go
      {15, "", 1},
  };
  EXPECT_EQ(status_panel_lines(f, "fleet.cfg", &ident), want);
}

// The flags not named here are false, so the first two blocks shrink to one line each and the
// third starts at row 9.
TEST(StatusPanel, DataWithoutValidModelShowsNoIdentification) {
  image::ChangeFlags f{.prom_has_data = true};
  Lines want = {
      {5, "No Disk File In Use", 1},
      {7, "Radio Configuration Unknown", 1},
      {9, "Local Configuration Contains Data", 30},
  };
  EXPECT_EQ(status_panel_lines(f, "", nullptr), want);
}

}  // namespace
}  // namespace screen
