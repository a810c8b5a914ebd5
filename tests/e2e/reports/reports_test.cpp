// The four reports through the real program: built from the loaded configuration into the report
// window, browsed with the scroll keys and saved to a file, and the model-number gate before
// the channel, group and option reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "reports/printer.h"
#include "tests/e2e/reports/report_fixture.h"

namespace e2e {
namespace {

using harness::Key;
using harness::Session;

// The report window's inside: screen rows 3 to 23, columns 1 to 78.
constexpr int kFirstRow = 3;
constexpr int kRows = 21;
constexpr int kCols = 78;

// A report line as the window shows it: cut or padded to the inside's width, the PC middle dot
// as the terminal's.
std::string shown(const std::string& line) {
  std::string cut = line.substr(0, kCols);
  cut.resize(kCols, ' ');
  return reports::output_text(cut, false);
}

// True once the window shows the lines from `top` on.
bool shows_from(Session& s, const std::vector<std::string>& lines, std::size_t top) {
  return s.wait_until(
      [&](Session& x) {
        for (int r = 0; r < kRows; ++r) {
          const std::size_t i = top + static_cast<std::size_t>(r);
          const std::string want = i < lines.size() ? shown(lines[i]) : std::string(kCols, ' ');
          if (x.text(kFirstRow + r, 1, kCols) != want) return false;
        }
        return true;
      },
      "the report window showing the lines from " + std::to_string(top));
}

struct ReportCase {
  Report report;
  const char* building;  // the PLEASE WAIT text, not checked: the box may be gone at once
  const char* first;
  const char* last_shown;  // the last non-empty line
  std::size_t lines;
};

TEST(Reports, EachReportBrowsedToItsEndAndSavedToAFile) {
  const std::vector<std::uint8_t> bytes = demo_bytes();
  // clang-format off
  const ReportCase cases[] = {
      {Report::Channel, "Building Channel Report",   "*** NORVANE ARVELLO ***", "END", 46},
      {Report::Group,   "Building Group Report",     "*** NORVANE ARVELLO ***", "END", 0},
      {Report::Option,  nullptr,                     "*** NORVANE ARVELLO ***", "END", 33},
      {Report::Dump,    "Building PROM DUMP Report", "0000  ",                  "1FF0  ", 513},
  };
  // clang-format on
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(item_of(c.report));
    const std::vector<std::string> lines = expected_lines(c.report, bytes);
    if (c.lines) {
      EXPECT_EQ(lines.size(), c.lines);
    }
    ASSERT_GT(lines.size(), static_cast<std::size_t>(kRows));
    ArvRun run(StartOptions{});
    Session& s = run.session();
    load_image(s, bytes);
    open_report(s, c.report);
    EXPECT_EQ(s.text(kFirstRow, 1, 6), std::string(c.first).substr(0, 6));
    EXPECT_TRUE(shows_from(s, lines, 0)) << s.dump();

    // Browse: the VIEW indicator, the scroll keys, letters ignored, Esc back to the bar.
    s.press(Key::Enter);
    ASSERT_TRUE(s.wait_for_at(0, 76, "VIEW")) << s.dump();
    const std::size_t last_top = lines.size() - kRows;
    s.press(Key::PgDn);  // a page is the window's rows less one
    EXPECT_TRUE(shows_from(s, lines, std::min<std::size_t>(20, last_top))) << s.dump();
    s.press(Key::Up);
    EXPECT_TRUE(shows_from(s, lines, std::min<std::size_t>(20, last_top) - 1)) << s.dump();
    s.press(Key::End);
    EXPECT_TRUE(shows_from(s, lines, last_top)) << s.dump();
    const std::string& last = lines.back().empty() ? lines[lines.size() - 2] : lines.back();
    EXPECT_EQ(last.substr(0, std::string(c.last_shown).size()), c.last_shown);
    s.keys("q");
    s.press(Key::Down);  // already at the end
    ASSERT_TRUE(s.wait_idle());
    EXPECT_TRUE(shows_from(s, lines, last_top));
    EXPECT_EQ(s.text(0, 76, 4), "VIEW");
    s.press(Key::Home);
    EXPECT_TRUE(shows_from(s, lines, 0)) << s.dump();
    s.press(Key::Esc);
    ASSERT_TRUE(s.wait_gone("VIEW")) << s.dump();
    EXPECT_TRUE(on_bar(s, "Disposition:"));
    EXPECT_TRUE(menu_idle(s)) << s.dump();

    // File: the whole report as UTF-8 text, a line feed after every line.
    const std::string text = save_report(s, "report.txt");
    EXPECT_EQ(text, file_text(lines));

    // Leaving the bar takes the window away; the Printouts bar is where the user was.
    ASSERT_TRUE(menu_idle(s)) << s.dump();
    s.press(Key::Esc);
    EXPECT_TRUE(s.wait_gone(kReportWindow)) << s.dump();
    EXPECT_TRUE(on_bar(s, "Printouts:")) << s.dump();
  }
}

TEST(Reports, ChannelReportLinesOfTheDemonstrationRadio) {
  const std::vector<std::string> lines = expected_lines(Report::Channel, demo_bytes());
  ASSERT_EQ(lines.size(), 46u);
  // clang-format off
  EXPECT_EQ(lines[2],  "MODEL NO 47-5102B");
  EXPECT_EQ(lines[15], "PROGRAMMED CHANNEL");
  EXPECT_EQ(lines[19], "   1  OPS 1    453.2125  100.0T    458.2125  100.0T   None           N/D/N");
  EXPECT_EQ(lines[28], "  10  SITE 1   462.4875  754 -D    462.4875  754 -D   None           L/D/N");
  EXPECT_EQ(lines[25], "   7  CREW A   461.0375  123.0T    466.0375  123.0T   1736.1/ 500P   N/D/N");
  EXPECT_EQ(lines[27], "   9  CREW C   461.0875  131.8T    466.0875  131.8T   1736.1/ 500PA  N/D/N");
  EXPECT_EQ(lines[38], "  20  EMERG    453.9000  173.8T    458.9000  173.8T   1736.1/1000P   N/D/1");
  EXPECT_EQ(lines[40], "  22  POLICE   460.1250  141.2T    NP        None     None           N/D/N");
  EXPECT_EQ(lines[41], "  23  SECURE   454.0000  411 +D    459.0000  411 +D   None           N/E/N");
  EXPECT_EQ(lines[42], "  24  CALL     451.0250  None      456.0250  None     None           N/D/N");
  // clang-format on
  EXPECT_EQ(lines.back(), "END");
}

TEST(Reports, DumpShowsAMiddleDotForBytesThatAreNotText) {
  ArvRun run(StartOptions{});
  Session& s = run.session();
  load_image(s, demo_bytes());
  open_report(s, Report::Dump);
  // The first record is channel 1: its name is text, the rest of its bytes are not.
  const std::string row = s.row(kFirstRow);
  EXPECT_EQ(s.text(kFirstRow, 1, 6), "0000  ");
  EXPECT_NE(row.find("\xC2\xB7"), std::string::npos) << s.dump();
  const std::string text = save_report(s, "dump.txt");
  EXPECT_NE(text.find("\xC2\xB7"), std::string::npos);
  EXPECT_EQ(text.find("\xFA"), std::string::npos);
}

// No byte below 0x20 and no DEL anywhere in a text, save the line feeds that end its lines and
// the form feed that ends a printout.
bool no_control_bytes(const std::string& text, bool printout) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n' || (printout && c == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
      continue;
    if (printout && c == '\f' && i + 1 == text.size()) continue;
    if (c < 0x20 || c == 0x7F) {
      ADD_FAILURE() << "control byte " << static_cast<int>(c) << " at " << i;
      return false;
    }
  }
  return true;
}

// The bytes of a configuration file (names, identification texts) reach the terminal, a saved
// report and a printout with every control byte as a space: no line split by a line feed in a
// name, no page ejected by a form feed, no escape sequence, and DEL no "^?" that pushes its row
// over the window's right border.
TEST(Reports, ControlBytesOfAFileShowAsSpacesOnScreenInFilesAndOnPaper) {
  std::vector<std::uint8_t> bytes = demo_bytes();
  add_control_bytes(bytes);
  for (const Report report : {Report::Channel, Report::Group}) {
    SCOPED_TRACE(item_of(report));
    const std::vector<std::string> lines = expected_lines(report, bytes);
    StartOptions o;
    o.env.emplace_back("ARV_PRINTER", "file:printer.out");
    ArvRun run(o);
    Session& s = run.session();
    load_image(s, bytes);
    // The status panel's identification lines.
    EXPECT_TRUE(s.wait_for("SN 1 2")) << s.dump();
    EXPECT_TRUE(s.wait_for("]0;x  [2J")) << s.dump();
    EXPECT_EQ(s.screen().find('^'), std::string::npos) << s.dump();

    open_report(s, report);
    ASSERT_TRUE(shows_from(s, lines, 0)) << s.dump();
    s.press(Key::Enter);
    ASSERT_TRUE(s.wait_for_at(0, 76, "VIEW")) << s.dump();
    for (const Key k : {Key::PgDn, Key::End, Key::Home}) {
      s.press(k);
      ASSERT_TRUE(s.wait_idle());
      for (int r = kFirstRow; r < kFirstRow + kRows; ++r) {
        EXPECT_EQ(s.text(r, 0, 1), "\u2502") << "left border, row " << r << "\n" << s.dump();
        EXPECT_EQ(s.text(r, 79, 1), "\u2502") << "right border, row " << r << "\n" << s.dump();
      }
    }
    EXPECT_TRUE(shows_from(s, lines, 0)) << s.dump();
    s.press(Key::Esc);
    ASSERT_TRUE(s.wait_gone("VIEW")) << s.dump();

    const std::string text = save_report(s, "report.txt");
    EXPECT_EQ(text, file_text(lines));
    EXPECT_TRUE(no_control_bytes(text, false));

    ASSERT_TRUE(menu_idle(s)) << s.dump();
    open_menu(s, {"Print"});
    ASSERT_TRUE(s.wait_for("Printing complete.")) << s.dump();
    s.press(Key::Enter);
    const std::string printed = read_file(s.cwd() + "/printer.out");
    EXPECT_EQ(printed, printout(lines));
    EXPECT_TRUE(no_control_bytes(printed, true));
  }
}

TEST(Reports, SavingWhereNoFileCanBeWrittenSaysSo) {
  ArvRun run(StartOptions{});
  Session& s = run.session();
  load_image(s, demo_bytes());
  open_report(s, Report::Option);
  open_menu(s, {"File"});
  enter_file_name(s, kSaveReportLabel, "nosuch/report.txt");
  ASSERT_TRUE(s.wait_for("Can't save report to file")) << s.dump();
  EXPECT_TRUE(s.wait_for("nosuch/report.txt"));
  s.press(Key::Enter);
  EXPECT_TRUE(s.wait_gone("Can't save report to file"));
  EXPECT_TRUE(menu_idle(s)) << s.dump();
  // The report is still there for another try.
  const std::string text = save_report(s, "report.txt");
  EXPECT_EQ(text, file_text(expected_lines(Report::Option, demo_bytes())));
}

TEST(Reports, ModelGateBeforeTheChannelGroupAndOptionReports) {
  for (Report r : {Report::Channel, Report::Group, Report::Option}) {
    SCOPED_TRACE(item_of(r));
    ArvRun run(StartOptions{});
    Session& s = run.session();
    open_menu(s, {"Printouts", item_of(r)});
    ASSERT_TRUE(s.wait_for("Model Number is not Valid.")) << s.dump();
    EXPECT_TRUE(s.wait_for("Please enter a valid model number before continuing."));
    s.press(Key::Enter);
    ASSERT_TRUE(s.wait_for(" RADIO IDENTIFICATION FORM ")) << s.dump();
    s.press(Key::Esc);
    EXPECT_TRUE(on_bar(s, "Printouts:")) << s.dump();
    ASSERT_TRUE(s.wait_idle());
    EXPECT_EQ(s.screen().find(kReportWindow), std::string::npos);
  }
  // The dump needs no model number.
  ArvRun run(StartOptions{});
  Session& s = run.session();
  open_report(s, Report::Dump);
  EXPECT_TRUE(s.wait_for("0000  FF FF")) << s.dump();
}

}  // namespace
}  // namespace e2e
