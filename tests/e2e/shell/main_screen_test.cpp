// The title box, the main screen and the status panel of the real program.
#include <gtest/gtest.h>

#include "tests/e2e/shell/arv_start.h"

namespace shell_e2e {
namespace {

TEST(MainScreen, TitleBoxThenMainScreenWithFootLines) {
  // The title box has the same attributes on both terminals; only the foot lines are compared with
  // the table's own value.
  for (const Table& t : {kColour, kMono}) {
    SCOPED_TRACE(t.term);
    Session s = start_arv({}, {}, t.term);
    // The title box: rows 5 to 13, columns 10 to 68; inside rows 6 to 12.
    ASSERT_TRUE(s.wait_for(" <<  Press ANY KEY to Continue  >> "));
    EXPECT_TRUE(centred(s, 5, 10, 68, " Norvane LMR "));
    EXPECT_TRUE(centred(s, 7, 11, 67, "ARVELLO Radio Programmer"));
    EXPECT_TRUE(centred(s, 9, 11, 67, kRelease));
    EXPECT_TRUE(centred(s, 11, 11, 67, " <<  Press ANY KEY to Continue  >> "));
    EXPECT_EQ(pc_attr_at(s, 7, column_of(s, 7, "ARVELLO")), 0x0F);
    EXPECT_EQ(pc_attr_at(s, 9, column_of(s, 9, "Release")), 0x07);
    EXPECT_EQ(pc_attr_at(s, 11, column_of(s, 11, "<<")), 0x70);
    // Two opposite corners of the frame need only be non-blank, so the test does not depend on
    // which line characters are drawn.
    EXPECT_NE(ascii(s, 5, 10, 1), " ");
    EXPECT_NE(ascii(s, 13, 68, 1), " ");
    // The row just under the frame, over its full width (68 - 10 + 1 = 59), is blank, so the box
    // ends at row 13.
    EXPECT_EQ(ascii(s, 14, 10, 59), std::string(59, ' '));
    EXPECT_FALSE(s.cursor_visible());

    s.keys("q");  // any key
    ASSERT_TRUE(s.wait_gone("Press ANY KEY"));
    // The bar is awaited separately, because the box disappearing does not prove that the main
    // screen is fully drawn.
    ASSERT_TRUE(s.wait_for_at(0, 0, "Command:"));
    EXPECT_TRUE(centred(s, 22, 0, 79, "Norvane LMR - ARVELLO Radio Programmer"));
    EXPECT_TRUE(centred(s, 23, 0, 79, kRelease));
    EXPECT_EQ(pc_attr_at(s, 22, column_of(s, 22, "Norvane")), t.foot);
    EXPECT_EQ(pc_attr_at(s, 23, column_of(s, 23, "Release")), t.foot);
    EXPECT_EQ(ascii(s, 0, 76, 4), "MENU");
    EXPECT_EQ(pc_attr_at(s, 0, 76), 0x70);
    EXPECT_EQ(ascii_row(s, 2).find_first_not_of(' '), std::string::npos);
    EXPECT_TRUE(s.running());  // "q" closed the title box and nothing else
  }
}

TEST(StatusPanel, LinesForFlagsAndIdentification) {
  struct Line {
    int row;
    const char* text;
    bool alert;  // attribute 30, else 1
  };
  struct Case {
    const char* name;
    // How the flags show in these cases: without F no disk file is in use, F alone asks for a
    // save, and F with f reports the same data. R and r do likewise for the radio, and D means the
    // local configuration holds data. So "RD" gives no file, a download required and data present.
    Env env;
    std::vector<Line> lines;
    int first_blank;  // the row after the last line: blank up to row 17
  } cases[] = {
      {"after start-up",
       {},
       {{5, "No Disk File In Use", false},
        {7, "Radio Configuration Unknown", false},
        {9, "Local Configuration Data is Clear", false}},
       10},
      {"file edited, valid model",
       {{"ARV_TEST_FLAGS", "FD"},
        {"ARV_TEST_FILE", "FLEET.CFG"},
        {"ARV_TEST_IDENT", "47-1234A|  SN 1001|ACME TAXI|01/02/90"}},
       {{5, "Current Disk File Name:", false},
        {6, "FLEET.CFG", false},
        {7, "File Save Required", true},
        {9, "Radio Configuration Unknown", false},
        {11, "Local Configuration Contains Data", true},
        {12, "47-1234A", false},
        {13, "SN 1001", false},
        {14, "ACME TAXI", false},
        {15, "01/02/90", false}},
       16},
      {"file and radio current, model not valid",
       {{"ARV_TEST_FLAGS", "FfRrD"}, {"ARV_TEST_FILE", "a.cfg"}},
       {{5, "Current Disk File Name:", false},
        {6, "a.cfg", false},
        {7, "File and Local Configuration Data Same", false},
        {9, "Radio and Local Configuration Same ", false},
        {11, "Local Configuration Contains Data", true}},
       12},
      {"radio stale",
       {{"ARV_TEST_FLAGS", "RD"}},
       {{5, "No Disk File In Use", false},
        {7, "Radio Download Required", true},
        {9, "Local Configuration Contains Data", true}},
       10},
  };
  // Points into cases, which outlives the runs, so no case is copied.
  struct Run {
    const Case* c;
    Table table;
  };
  std::vector<Run> runs;
  for (const Case& c : cases) runs.push_back({&c, kColour});
  // One case is enough for the monochrome table: this one has both plain and alert lines, and only
  // the alert attribute differs between the tables.
  runs.push_back({&cases[1], kMono});
  for (const Run& run : runs) {
    const Case& c = *run.c;
    SCOPED_TRACE(std::string(c.name) + " on " + run.table.term);
    Session s = start_arv({}, c.env, run.table.term);
    s.dismiss_title();
    // Waits for the first line only; the rows below are then read straight from the screen.
    ASSERT_TRUE(s.wait_for(c.lines.front().text));
    // Carries on from line to line, so the gaps are checked too. In the second case, row is 8
    // after the line on row 7, and the next line is on row 9, so row 8 must be blank.
    int row = 5;
    for (const Line& line : c.lines) {
      for (; row < line.row; ++row) {
        EXPECT_EQ(ascii_row(s, row), std::string(80, ' ')) << "row " << row;
      }
      EXPECT_TRUE(centred(s, line.row, 0, 79, line.text));
      // Plain lines are 0x07 on both terminals.
      EXPECT_EQ(pc_attr_at(s, line.row, column_of(s, line.row, line.text)),
                line.alert ? run.table.alert : 0x07)
          << line.text;
      row = line.row + 1;
    }
    // Catches leftover lines below the last expected one, up to and including row 17.
    for (row = c.first_blank; row <= 17; ++row) {
      EXPECT_EQ(ascii_row(s, row), std::string(80, ' ')) << "row " << row;
    }
  }
}

// Sets up its session directly, because start_arv has no parameter for the terminal's size.
TEST(MainScreen, TooSmallTerminalIsRefused) {
  harness::Options o;
  // One row short of the 25 needed, while 80 columns are just enough, so the height alone causes
  // the refusal.
  o.rows = 24;
  o.cols = 80;
  o.cwd = run_dir();
  // With the data files in place, a missing file cannot be the reason for the exit.
  harness::copy_data_files(o.cwd);
  Session s = Session::start(o);
  EXPECT_TRUE(s.wait_for("80 x 25"));
  // The program must end by itself with status 1, without a key being pressed.
  EXPECT_EQ(s.wait_exit(), 1);
}

}  // namespace
}  // namespace shell_e2e
