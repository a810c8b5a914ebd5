// Print through the real program: the page layout on a file printer byte for byte, the pause
// on a key press with its OK and Cancel, the printer error box, and the off-line box.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/reports/report_fixture.h"

namespace e2e {
namespace {

using harness::Key;
using harness::Session;

constexpr const char* kPause = "CANCEL to stop printing, OK to print";
constexpr const char* kComplete = "Printing complete.";

StartOptions printing_to(const std::string& printer) {
  StartOptions o;
  o.env.emplace_back("ARV_PRINTER", printer);
  return o;
}

// Moves the Disposition bar's highlight to Print (its description shows).
void highlight_print(Session& s) {
  ASSERT_TRUE(menu_idle(s)) << s.dump();
  s.press(Key::Home);
  s.press(Key::Right);
  ASSERT_TRUE(s.wait_for("Print to printer on prn:")) << s.dump();
}

TEST(Print, SixtyOneLinesOnTwoPagesByteForByte) {
  std::vector<std::uint8_t> bytes = demo_bytes();
  add_fifteen_channels(bytes);
  const std::vector<std::string> lines = expected_lines(Report::Channel, bytes);
  ASSERT_EQ(lines.size(), 61u);
  ASSERT_TRUE(lines[1].empty());  // an empty line: printed without the margin
  ArvRun run(printing_to("file:printer.out"));
  Session& s = run.session();
  load_image(s, bytes);
  open_report(s, Report::Channel);
  highlight_print(s);
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_for(kComplete)) << s.dump();
  s.press(Key::Enter);
  EXPECT_TRUE(s.wait_gone(kComplete));
  const std::string out = read_file(s.cwd() + "/printer.out");
  // 3 blank, 60 lines, 3 blank; 3 blank, line 61, blank lines up to page line 65; form feed.
  std::string expected = "\r\n\r\n\r\n";
  for (int i = 0; i < 60; ++i) {
    expected += (lines[i].empty() ? "" : "     " + lines[i]) + "\r\n";
  }
  expected += "\r\n\r\n\r\n\r\n\r\n\r\n     END\r\n";
  for (int i = 0; i < 61; ++i) expected += "\r\n";
  expected += "\f";
  EXPECT_EQ(out, expected);
  EXPECT_EQ(out, printout(lines));
  EXPECT_TRUE(out.find("\r\n\r\n     *** NORVANE ARVELLO ***\r\n\r\n     MODEL NO") !=
              std::string::npos);
  // A second printout is added to the end of the file.
  highlight_print(s);
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_for(kComplete)) << s.dump();
  s.press(Key::Enter);
  EXPECT_TRUE(s.wait_gone(kComplete));
  EXPECT_EQ(read_file(s.cwd() + "/printer.out"), expected + expected);
}

TEST(Print, AKeyPressPausesThePrintout) {
  const std::vector<std::string> lines = expected_lines(Report::Dump, demo_bytes());
  for (const bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    ArvRun run(printing_to("file:printer.out"));
    Session& s = run.session();
    load_image(s, demo_bytes());
    open_report(s, Report::Dump);
    highlight_print(s);
    // Enter and a key together: the key waits when the first line has gone to the printer.
    s.send(harness::key_bytes(s.term(), Key::Enter) + "x");
    answer(s, kPause, ok);
    if (ok) {
      ASSERT_TRUE(s.wait_for(kComplete)) << s.dump();
      s.press(Key::Enter);
      EXPECT_TRUE(s.wait_gone(kComplete));
      EXPECT_EQ(read_file(s.cwd() + "/printer.out"), printout(lines));
    } else {
      EXPECT_TRUE(on_bar(s, "Disposition:"));
      ASSERT_TRUE(s.wait_idle());
      EXPECT_EQ(s.screen().find(kComplete), std::string::npos);
      const std::string out = read_file(s.cwd() + "/printer.out");
      // Stopped after the three blank lines at the top of the first page: a form feed ends it.
      EXPECT_EQ(out, "\r\n\r\n\r\n\f");
    }
    EXPECT_TRUE(s.wait_until([](Session& x) { return x.text(0, 76, 4) != "PRNT"; },
                             "the PRNT indicator gone"));
  }
}

TEST(Print, OffLinePrinterPrintsNothing) {
  ArvRun run(printing_to("/dev/usb/lp-arv-none"));
  Session& s = run.session();
  load_image(s, demo_bytes());
  open_report(s, Report::Option);
  highlight_print(s);
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_for("Printer is NOT On-Line.")) << s.dump();
  EXPECT_TRUE(s.wait_for("Please corrrect and try again."));
  s.press(Key::Enter);
  EXPECT_TRUE(s.wait_gone("Printer is NOT On-Line."));
  EXPECT_TRUE(on_bar(s, "Disposition:"));
  ASSERT_TRUE(s.wait_idle());
  EXPECT_EQ(s.screen().find(kComplete), std::string::npos);
}

TEST(Print, PrinterErrorBoxGoesOnWithOkAndStopsWithCancel) {
  // /dev/full takes no byte: every text fails with an I/O error.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "this machine has no /dev/full";
  ArvRun run(printing_to("/dev/full"));
  Session& s = run.session();
  load_image(s, demo_bytes());
  open_report(s, Report::Option);
  highlight_print(s);
  s.press(Key::Enter);
  answer(s, "Printer IO Error", true);   // the three blank lines at the top
  answer(s, "Printer IO Error", false);  // the margin of the first report line
  EXPECT_TRUE(on_bar(s, "Disposition:"));
  ASSERT_TRUE(s.wait_idle());
  EXPECT_EQ(s.screen().find(kComplete), std::string::npos);
  EXPECT_EQ(s.screen().find("Printer IO Error"), std::string::npos);
}

TEST(Print, PrinterChosenInSetupIsSavedAndUsed) {
  ArvRun run(StartOptions{});
  Session& s = run.session();
  load_image(s, demo_bytes());
  open_menu(s, {"Setup"});
  ASSERT_TRUE(s.wait_for(" SETUP FORM ")) << s.dump();
  ASSERT_TRUE(s.wait_for("Printer for reports:"));
  // Bell, port, colour and save on exit come first.
  s.press(Key::Tab, 4);
  ASSERT_TRUE(s.wait_for("/dev/lp0, lp:QUEUE or file:NAME; blank for the default.")) << s.dump();
  s.keys("file:setup.prn");
  ASSERT_TRUE(s.wait_for("file:setup.prn"));
  s.press(Key::F10);
  ASSERT_TRUE(s.wait_gone(" SETUP FORM ")) << s.dump();
  ASSERT_TRUE(on_bar(s, "Command:"));
  ASSERT_TRUE(menu_idle(s)) << s.dump();
  // arv.cfg holds the text from address 0x40, ended by a 0 byte.
  const std::string cfg = s.cwd() + "/arv.cfg";
  ASSERT_TRUE(s.wait_until([&](Session&) { return std::filesystem::exists(cfg); }, "arv.cfg"));
  const std::vector<std::uint8_t> settings = image_of(read_file(cfg));
  const std::string text = "file:setup.prn";
  EXPECT_EQ(std::string(settings.begin() + 0x40, settings.begin() + 0x40 + 15), text + '\0');

  open_report(s, Report::Option);
  highlight_print(s);
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_for(kComplete)) << s.dump();
  EXPECT_EQ(read_file(s.cwd() + "/setup.prn"),
            printout(expected_lines(Report::Option, demo_bytes())));
}

}  // namespace
}  // namespace e2e
