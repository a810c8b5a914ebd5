// Print through the real program: the page layout on a file printer byte for byte, the pause
// on a key press with its OK and Cancel (which prints nothing), the printer error box, and the
// off-line box.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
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
      // Stopped after the three blank lines at the top of the first page: a cancelled printout
      // is not handed on, not even its blank lines and form feed.
      EXPECT_FALSE(std::filesystem::exists(s.cwd() + "/printer.out"));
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
  // Why, under the two lines.
  EXPECT_TRUE(s.wait_for("/dev/usb/lp-arv-none: No such file or directory")) << s.dump();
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
  answer(s, "Printer IO Error", false);  // the same lines, sent again after OK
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

// A printer device that takes a page of bytes and then nothing until the test reads them: a
// FIFO whose pipe holds 4096 bytes, `filled` of them by the test before the program prints.
// The printout stops after the rest and, three seconds without a byte taken, the character
// layer reports "Printer Timeout".
class SlowPrinter {
 public:
  explicit SlowPrinter(std::size_t filled)
      : dir_(harness::make_temp_dir()), path_(dir_ + "/lp0"), filled_(filled) {
    ::mkfifo(path_.c_str(), 0600);
    fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    size_ = ::fcntl(fd_, F_SETPIPE_SZ, 4096);
    if (filled_ > 0) {
      const int w = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      const std::string filler(filled_, 'Z');
      written_ = ::write(w, filler.data(), filler.size());
      ::close(w);
    }
  }
  ~SlowPrinter() {
    if (reader_.joinable()) reader_.join();
    ::close(fd_);
    harness::remove_tree(dir_);
  }
  SlowPrinter(const SlowPrinter&) = delete;
  SlowPrinter& operator=(const SlowPrinter&) = delete;
  const std::string& path() const { return path_; }
  // The pipe holds a page, the test's filler in it.
  bool ready() const { return size_ == 4096 && written_ == static_cast<ssize_t>(filled_); }
  // From now on every byte is taken, until the program closes the device (bounded).
  void take_everything() {
    reader_ = std::thread([this] {
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char buf[4096];
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n > 0) bytes_.append(buf, static_cast<std::size_t>(n));
        if (n == 0) return;  // the program closed the device
      }
    });
  }
  // What the program sent, the filler taken off.
  std::string bytes() {
    if (reader_.joinable()) reader_.join();
    return bytes_.substr(std::min(filled_, bytes_.size()));
  }

 private:
  std::string dir_;
  std::string path_;
  std::size_t filled_;
  int fd_ = -1;
  int size_ = -1;
  ssize_t written_ = 0;
  std::thread reader_;
  std::string bytes_;
};

// Paper as it comes out: on each line (up to its CR LF) a lone CR takes the head back to the
// line's start, and what is printed after it is what the line shows.
std::string on_paper(const std::string& bytes) {
  std::string out;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find("\r\n", start);
    const bool last = end == std::string::npos;
    if (last) end = bytes.size();
    const std::string line = bytes.substr(start, end - start);
    const std::size_t cr = line.rfind('\r');
    out += cr == std::string::npos ? line : line.substr(cr + 1);
    if (last) break;
    out += "\r\n";
    start = end + 2;
  }
  return out;
}

// Where in the printout the printer stops taking bytes.
enum class Stop { InALine, AtALinesLineFeed, InTheBlankLines };

class PrinterTimeout : public ::testing::TestWithParam<Stop> {};

// After "Printer Timeout" and OK nothing is lost or doubled on paper: a report line goes again
// whole from its start after a CR, and of a run of blank lines only those not yet sent go.
TEST_P(PrinterTimeout, AfterOkTheLineInProgressGoesAgainFromItsStart) {
  const std::vector<std::string> lines = expected_lines(Report::Dump, demo_bytes());
  const std::string expected = printout(lines, true);
  // The byte the printer does not take: in the middle of a report line, at the LF of the first
  // report line, at the second of the three blank lines on top of the first page.
  std::size_t at = 0;
  switch (GetParam()) {
    case Stop::InALine:
      at = expected.find("     0100") + 10;
      break;
    case Stop::AtALinesLineFeed:
      at = expected.find("\r\n", 6) + 1;
      break;
    case Stop::InTheBlankLines:
      at = 2;
      break;
  }
  ASSERT_LT(at, 4096u);
  SlowPrinter printer(4096 - at);
  ASSERT_TRUE(printer.ready());
  ArvRun run(printing_to(printer.path()));
  Session& s = run.session();
  load_image(s, demo_bytes());
  open_report(s, Report::Dump);
  highlight_print(s);
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_for("Printer Timeout")) << s.dump();
  printer.take_everything();
  answer(s, "Printer Timeout", true);
  ASSERT_TRUE(s.wait_for(kComplete, std::chrono::seconds(60))) << s.dump();
  s.press(Key::Enter);
  EXPECT_TRUE(s.wait_gone(kComplete));
  const std::string bytes = printer.bytes();
  // On paper, the printout as it should be: no line merged with the next, every page 66 lines.
  EXPECT_EQ(on_paper(bytes), expected);
  EXPECT_EQ(bytes.substr(0, at), expected.substr(0, at));
  if (GetParam() == Stop::InTheBlankLines) {
    EXPECT_EQ(bytes, expected) << "the blank lines not yet sent, and no more";
  } else {
    const std::size_t line_start = expected.rfind('\n', at - 1) + 1;
    EXPECT_EQ(bytes.substr(at, 1), "\r");
    EXPECT_EQ(bytes.substr(at + 1), expected.substr(line_start));
  }
}

std::string stop_name(const ::testing::TestParamInfo<Stop>& param) {
  switch (param.param) {
    case Stop::InALine:
      return "InALine";
    case Stop::AtALinesLineFeed:
      return "AtALinesLineFeed";
    case Stop::InTheBlankLines:
      break;
  }
  return "InTheBlankLines";
}

INSTANTIATE_TEST_SUITE_P(Print, PrinterTimeout,
                         ::testing::Values(Stop::InALine, Stop::AtALinesLineFeed,
                                           Stop::InTheBlankLines),
                         stop_name);

// An `lp` ahead of the system's on the search path that writes its process id and then never
// ends, reading nothing: a spooler whose scheduler accepts and never answers.
class HangingSpooler {
 public:
  HangingSpooler() : dir_(harness::make_temp_dir()) {
    write_file(dir_ + "/lp", "#!/bin/sh\necho $$ > \"" + pid_file() + ".new\"\nmv \"" + pid_file() +
                                 ".new\" \"" + pid_file() + "\"\nexec sleep 600\n");
    ::chmod((dir_ + "/lp").c_str(), 0755);
  }
  ~HangingSpooler() {
    if (const pid_t p = pid(); p > 0) ::kill(p, SIGKILL);  // should it have survived
    harness::remove_tree(dir_);
  }
  HangingSpooler(const HangingSpooler&) = delete;
  HangingSpooler& operator=(const HangingSpooler&) = delete;
  std::string search_path() const {
    const char* path = std::getenv("PATH");
    return dir_ + ":" + (path ? path : "/usr/bin:/bin");
  }
  std::string pid_file() const { return dir_ + "/lp.pid"; }
  pid_t pid() const {
    if (!std::filesystem::exists(pid_file())) return -1;
    return static_cast<pid_t>(std::atoi(read_file(pid_file()).c_str()));
  }
  bool running() const {
    const pid_t p = pid();
    return p > 0 && ::kill(p, 0) == 0;
  }
  // Waits (bounded) until lp runs: the program shows nothing new when it starts, so the wait
  // looks at the process itself every few milliseconds.
  bool started() const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!running()) {
      if (std::chrono::steady_clock::now() >= end) return false;
      ::poll(nullptr, 0, 5);
    }
    return true;
  }

 private:
  std::string dir_;
};

StartOptions queue_options(const HangingSpooler& lp, const char* wait_ms) {
  StartOptions o = printing_to("lp:stuck");
  o.env.emplace_back("PATH", lp.search_path());
  o.env.emplace_back("ARV_TEST_QUEUE_WAIT", wait_ms);
  return o;
}

TEST(Print, AQueueThatDoesNotAnswerIsEndedAtTheBound) {
  HangingSpooler lp;
  ArvRun run(queue_options(lp, "1000"));
  Session& s = run.session();
  load_image(s, demo_bytes());
  open_report(s, Report::Option);
  highlight_print(s);
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_for("The print queue did not answer.")) << s.dump();
  EXPECT_TRUE(s.wait_for("lp did not end within 1 second."));
  EXPECT_FALSE(lp.running()) << "lp was ended";
  s.press(Key::Enter);
  EXPECT_TRUE(s.wait_gone("The print queue did not answer."));
  EXPECT_TRUE(on_bar(s, "Disposition:"));
  EXPECT_TRUE(s.wait_until([](Session& x) { return x.text(0, 76, 4) != "PRNT"; },
                           "the PRNT indicator gone"));
  ASSERT_TRUE(s.wait_idle());
  EXPECT_EQ(s.screen().find(kComplete), std::string::npos);
}

TEST(Print, EscWhileTheQueueWaitsAsksWhetherToStop) {
  HangingSpooler lp;
  // A bound far beyond the test's own waits: only the answers end the wait.
  ArvRun run(queue_options(lp, "600000"));
  Session& s = run.session();
  load_image(s, demo_bytes());
  open_report(s, Report::Option);
  highlight_print(s);
  s.press(Key::Enter);
  ASSERT_TRUE(lp.started()) << s.dump();
  s.keys("x");  // not Esc: nothing is asked
  s.press(Key::Esc);
  answer(s, "Stop printing?", false);  // Cancel: go on waiting
  s.settle();
  EXPECT_TRUE(lp.running());
  EXPECT_EQ(s.text(0, 76, 4), "PRNT");
  s.press(Key::Esc);
  answer(s, "Stop printing?", true);
  // The indicator goes once lp has been ended and reaped.
  EXPECT_TRUE(s.wait_until([](Session& x) { return x.text(0, 76, 4) != "PRNT"; },
                           "the PRNT indicator gone"));
  EXPECT_FALSE(lp.running()) << "lp was ended";
  EXPECT_TRUE(on_bar(s, "Disposition:"));
  ASSERT_TRUE(s.wait_idle());
  EXPECT_EQ(s.screen().find(kComplete), std::string::npos);
  EXPECT_EQ(s.screen().find("The print queue did not answer."), std::string::npos);
}

}  // namespace
}  // namespace e2e
