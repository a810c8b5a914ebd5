// The printer layer: the status byte of a printer device read through the Sys seam, the codes
// and messages of every condition, the character layer's line ends, the initialise request and
// why a device did not open, and the print queue (with a spooler that never ends) and file
// printers.
#include "reports/printer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace reports {
namespace {

// Hardware status register lines (as LPGETSTATUS gives them): 0x80 not busy, 0x20 paper out,
// 0x10 selected, 0x08 no error.
constexpr int kRegReady = 0x98;
// Each of these differs from kRegReady in a single bit, so one condition is raised at a time: 0x18
// drops 0x80, 0xB8 adds 0x20, 0x90 drops 0x08 and 0x88 drops 0x10.
constexpr int kRegBusy = 0x18;
constexpr int kRegPaperOut = 0xB8;
constexpr int kRegError = 0x90;
constexpr int kRegOffLine = 0x88;

// A printer device: every write is taken (or refused with `write_error`), the status register
// steps through `registers` (one per read; the last one stays).
class PrinterSys final : public port::Sys {
 public:
  std::deque<int> registers{kRegReady};
  int open_error = 0;
  long write_error = 0;
  std::string written;
  int pauses = 0;
  int resets = 0;
  std::string opened;
  port::FileInfo info{.char_device = true, .owner = 0, .group = 7, .mode = 020660};

  int open(const std::string& path, int) override {
    opened = path;
    return open_error ? -open_error : 7;
  }
  void close(int) override {}
  int lock(int) override { return 0; }
  int set_exclusive(int) override { return 0; }
  int get_attr(int, termios&) override { return 0; }
  int set_attr(int, const termios&) override { return 0; }
  int flush(int, int) override { return 0; }
  int modem_get(int, int& bits) override { return bits = 0; }
  int modem_set(int, int) override { return 0; }
  int modem_clear(int, int) override { return 0; }
  int output_queue(int, int& count) override { return count = 0; }
  int transmitter_empty(int, bool& empty) override {
    empty = true;
    return 0;
  }
  int error_counts(int, port::LineCounts&) override { return 0; }
  long read(int, std::uint8_t*, std::size_t) override { return 0; }
  long write(int, const std::uint8_t* bytes, std::size_t size) override {
    if (write_error) return write_error;
    written.append(reinterpret_cast<const char*>(bytes), size);
    return static_cast<long>(size);
  }
  int poll(int, short, std::chrono::microseconds, short& revents) override {
    ++pauses;
    revents = 0;
    return 0;
  }
  int stat(const std::string&, port::FileInfo& i) override {
    i = info;
    return 0;
  }
  bool in_group(gid_t) override { return false; }
  std::string group_name(gid_t g) override { return g == 7 ? "lp" : "printers"; }
  int printer_reset(int) override {
    ++resets;
    return 0;
  }
  int printer_status(int, int& status) override {
    status = registers.front();
    if (registers.size() > 1) registers.pop_front();
    return 0;
  }
};

// The tests declare their PrinterSys before the port, so the port is destroyed first and the
// reference stays valid for its whole life.
std::unique_ptr<PrinterPort> device(PrinterSys& sys, const std::string& path = "/dev/lp0") {
  return open_printer({PrinterChoice::Kind::Device, path}, sys);
}

// The same register value can mean different things by path: 0x18 is busy on /dev/lp0 but ready on
// /dev/usb/lp0. Without the 0x80 line USB still reports the rest, as 0x38 has the paper bit set
// and 0x08 lacks the selected bit.
TEST(PrinterDevice, EveryConditionGivesItsCodeAndMessage) {
  struct Case {
    int reg;
    const char* path;
    Status code;
    const char* message;
  };
  // clang-format off
  const Case cases[] = {
      {kRegReady,    "/dev/lp0",     0,                  nullptr},
      {kRegBusy,     "/dev/lp0",     kPrinterBusy,       "Printer Busy"},
      {kRegPaperOut, "/dev/lp0",     kPrinterOutOfPaper, "Printer OUT OF PAPER"},
      {kRegError,    "/dev/lp0",     kPrinterIoError,    "Printer IO Error"},
      {kRegOffLine,  "/dev/lp0",     kPrinterOffLine,    "Printer NOT On-Line"},
      {kRegBusy,     "/dev/usb/lp0", 0,                  nullptr},  // USB: no busy line
      {0x38,         "/dev/usb/lp1", kPrinterOutOfPaper, "Printer OUT OF PAPER"},
      {0x08,         "/dev/usb/lp0", kPrinterOffLine,    "Printer NOT On-Line"},
  };
  // clang-format on
  for (const Case& c : cases) {
    PrinterSys sys;
    sys.registers = {c.reg};
    const auto port = device(sys, c.path);
    Printer printer(*port);
    EXPECT_EQ(printer.PRN_status(), c.code) << std::hex << c.reg << " " << c.path;
    // Ready rows carry a null message, and there is no text to compare for them.
    if (c.message) {
      EXPECT_EQ(printer_message(c.code), c.message);
    }
    EXPECT_EQ(sys.opened, c.path);
  }
  EXPECT_EQ(printer_message(kPrinterTimeout), "Printer Timeout");
  // A code outside the known set gets the general text instead of an empty one.
  EXPECT_EQ(printer_message(0x0899), "Unknown Printer Error");
}

TEST(PrinterDevice, LineEndsAreCrLfAndThePcDotStaysOneByte) {
  PrinterSys sys;
  const auto port = device(sys);
  Printer printer(*port);
  printer.PRN_init();
  EXPECT_EQ(printer.PRN_put_line("A\xFA"
                                 "B"),
            kOk);
  EXPECT_EQ(printer.PRN_putc('\f'), kOk);
  EXPECT_EQ(sys.written,
            "A\xFA"
            "B\r\n\f");
}

TEST(PrinterDevice, StatusSteppingDuringAPrintout) {
  // Busy for two reads after the first byte, then ready: the byte counts as sent.
  {
    PrinterSys sys;
    sys.registers = {kRegReady, kRegBusy, kRegBusy, kRegReady};
    const auto port = device(sys);
    Printer printer(*port);
    EXPECT_EQ(printer.PRN_puts("AB"), kOk);
    EXPECT_EQ(sys.written, "AB");
    EXPECT_EQ(sys.pauses, 2);
  }
  // One read before the text, one after each byte: paper runs out as the third byte is taken,
  // and the fourth is not sent.
  {
    PrinterSys sys;
    sys.registers = {kRegReady, kRegReady, kRegReady, kRegPaperOut};
    const auto port = device(sys);
    Printer printer(*port);
    std::size_t taken = 0;
    EXPECT_EQ(printer.PRN_puts("ABCD", &taken), kPrinterOutOfPaper);
    EXPECT_EQ(sys.written, "ABC");
    EXPECT_EQ(taken, 3u) << "the third byte went before paper ran out";
  }
  // Taken off-line as the first byte goes: the next text is refused before a byte is sent.
  {
    PrinterSys sys;
    sys.registers = {kRegOffLine};
    const auto port = device(sys);
    Printer printer(*port);
    EXPECT_EQ(printer.PRN_putc('A'), kPrinterOffLine);
    EXPECT_EQ(printer.PRN_puts("B"), kPrinterOffLine);
    EXPECT_EQ(sys.written, "A");
  }
  // Stays busy: the character layer gives up after its limit of reads.
  {
    PrinterSys sys;
    sys.registers = {kRegBusy};
    const auto port = device(sys);
    Printer printer(*port);
    printer.busy_reads = 5;
    EXPECT_EQ(printer.PRN_putc('A'), kPrinterBusy);
    EXPECT_EQ(sys.pauses, 5);
  }
}

TEST(PrinterDevice, FailedWritesAndAMissingDevice) {
  {
    PrinterSys sys;
    sys.write_error = -EAGAIN;  // never takes a byte
    const auto port = device(sys);
    Printer printer(*port);
    EXPECT_EQ(printer.PRN_putc('A'), kPrinterTimeout);
    std::size_t taken = 9;
    EXPECT_EQ(printer.PRN_puts("\n", &taken), kPrinterTimeout);
    EXPECT_EQ(taken, 0u) << "a line end whose LF did not go is not taken";
  }
  {
    PrinterSys sys;
    sys.write_error = -EIO;
    const auto port = device(sys);
    Printer printer(*port);
    EXPECT_EQ(printer.PRN_putc('A'), kPrinterIoError);
  }
  {
    PrinterSys sys;
    sys.open_error = ENOENT;
    const auto port = device(sys, "/dev/usb/lp9");
    Printer printer(*port);
    printer.PRN_init();
    EXPECT_EQ(printer.PRN_status(), kPrinterOffLine);
  }
}

TEST(PrinterDevice, AnOpenThatFailsSaysWhy) {
  struct Case {
    int error;
    mode_t mode;
    gid_t group;
    const char* reason;
  };
  // The group that may write to the device is named; without one, Debian's own.
  // clang-format off
  const Case cases[] = {
      {ENOENT, 020660, 7, "/dev/lp0: No such file or directory"},
      {EACCES, 020660, 7, "/dev/lp0: Permission denied; on Debian the user must be in the lp group"},
      {EACCES, 020660, 8, "/dev/lp0: Permission denied; on Debian the user must be in the printers group"},
      {EACCES, 020600, 8, "/dev/lp0: Permission denied; on Debian the user must be in the lp group"},
      {ENXIO,  020660, 7, "/dev/lp0: No such device or address"},
      {EBUSY,  020660, 7, "/dev/lp0: Device or resource busy"},
  };
  // clang-format on
  for (const Case& c : cases) {
    PrinterSys sys;
    sys.open_error = c.error;
    sys.info.mode = c.mode;
    sys.info.group = c.group;
    const auto port = device(sys);
    EXPECT_EQ(port->open_error(), c.reason);
    Printer printer(*port);
    EXPECT_EQ(printer.PRN_status(), kPrinterOffLine);
  }
  PrinterSys sys;
  EXPECT_EQ(device(sys)->open_error(), "");
  EXPECT_EQ(open_printer({PrinterChoice::Kind::Queue, ""}, sys)->open_error(), "");
  EXPECT_EQ(open_printer({PrinterChoice::Kind::File, "x"}, sys)->open_error(), "");
}

TEST(PrinterDevice, OnlyAParallelPrinterGetsTheInitialiseRequest) {
  struct Case {
    PrinterChoice choice;
    int reg;
    int resets;
  };
  // clang-format off
  const Case cases[] = {
      {{PrinterChoice::Kind::Device, "/dev/lp0"},     kRegReady,   1},
      {{PrinterChoice::Kind::Device, "/dev/lp0"},     kRegOffLine, 0},  // not selected: nothing
      {{PrinterChoice::Kind::Device, "/dev/usb/lp0"}, kRegReady,   0},
      {{PrinterChoice::Kind::Queue,  "office"},       kRegReady,   0},
      {{PrinterChoice::Kind::File,   "out.prn"},      kRegReady,   0},
  };
  // clang-format on
  for (const Case& c : cases) {
    PrinterSys sys;
    sys.registers = {c.reg};
    const auto port = open_printer(c.choice, sys);
    Printer printer(*port);
    printer.PRN_init();
    EXPECT_EQ(sys.resets, c.resets) << c.choice.target;
    EXPECT_EQ(sys.written, "") << "the request is no byte of the printout";
  }
}

// The second argument, whether lp is available, matters just for the empty setting: it picks the
// queue when true and /dev/lp0 when false. "lp" stays a queue even with false. A bare word such as
// "office" is taken as a queue name, the same as "lp:office".
TEST(PrinterChoiceText, SettingsNameTheirPrinter) {
  using Kind = PrinterChoice::Kind;
  struct Case {
    const char* setting;
    bool lp;
    Kind kind;
    const char* target;
  };
  // clang-format off
  const Case cases[] = {
      {"",              true,  Kind::Queue,  ""},
      {"",              false, Kind::Device, "/dev/lp0"},
      {"/dev/usb/lp0",  true,  Kind::Device, "/dev/usb/lp0"},
      {"lp",            false, Kind::Queue,  ""},
      {"lp:",           true,  Kind::Queue,  ""},
      {"lp:office",     true,  Kind::Queue,  "office"},
      {"office",        true,  Kind::Queue,  "office"},
      {"file:out.prn",  true,  Kind::File,   "out.prn"},
  };
  // clang-format on
  for (const Case& c : cases) {
    const PrinterChoice choice = parse_printer(c.setting, c.lp);
    EXPECT_EQ(choice.kind, c.kind) << c.setting;
    EXPECT_EQ(choice.target, c.target) << c.setting;
  }
}

// The flag tells whether the output is a PC printer. With false the single byte 0xFA becomes the
// two bytes C2 B7; with true it passes unchanged.
TEST(OutputText, MiddleDotIsUtf8ExceptOnAPcPrinter) {
  EXPECT_EQ(output_text("A\xFA"
                        "B",
                        false),
            "A\xC2\xB7"
            "B");
  EXPECT_EQ(output_text("A\xFA"
                        "B",
                        true),
            "A\xFA"
            "B");
  EXPECT_EQ(output_text("plain", false), "plain");
}

TEST(OutputText, NoControlByteLeavesAsItself) {
  struct Case {
    std::string line;
    std::string utf8;
    std::string pc;
  };
  // clang-format off
  const Case cases[] = {
      // A terminal title and clear-screen command in a customer text.
      {"CUSTOMER   \x1B]0;x\x07\x1B[2J", "CUSTOMER    ]0;x  [2J", "CUSTOMER    ]0;x  [2J"},
      {"A\nB\fC\rD\x7F" "E\tF",         "A B C D E F",            "A B C D E F"},
      {std::string("N\0M", 3),           "N M",                    "N M"},
      {"\x80\xFF",                      "\xC2\xB7\xC2\xB7",       "\xFA\xFA"},
      {" ~",                             " ~",                     " ~"},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(output_text(c.line, false), c.utf8) << c.line;
    EXPECT_EQ(output_text(c.line, true), c.pc) << c.line;
  }
}

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in place.
    char tmpl[] = "/tmp/arv-printer-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // Copied into a string, since a later setenv may invalidate the pointer getenv returned. A
    // missing PATH is held as an empty string.
    const char* path = std::getenv("PATH");
    old_path_ = path ? path : "";
    // Writing to a pipe whose reader has exited then fails with an error instead of ending the
    // whole test process.
    std::signal(SIGPIPE, SIG_IGN);
  }
  void TearDown() override {
    ::setenv("PATH", old_path_.c_str(), 1);
    std::filesystem::remove_all(dir_);
  }
  // A file that cannot be opened gives an empty string, so a missing output shows up as a failed
  // comparison.
  static std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // An `lp` in the temporary folder, ahead of the system's on the search path.
  void fake_lp(const std::string& body) {
    const std::string lp = dir_ + "/lp";
    // The stream is a temporary, so the script is flushed and closed at the end of this statement,
    // before it is made executable and run. The search path is then rebuilt from old_path_, so
    // repeated calls do not lengthen it.
    std::ofstream(lp) << "#!/bin/sh\n" << body;
    ::chmod(lp.c_str(), 0755);
    ::setenv("PATH", (dir_ + ":" + old_path_).c_str(), 1);
  }
  std::string dir_;
  std::string old_path_;
};

using PrintQueue = TempDir;

TEST_F(PrintQueue, HandsTheWholePrintoutToLpWithoutAShell) {
  fake_lp("printf '%s\\n' \"$@\" > \"" + dir_ + "/args\"\ncat > \"" + dir_ + "/job\"\n");
  ASSERT_TRUE(lp_on_path());
  for (const std::string queue : {"office; rm -rf x", ""}) {
    auto port = open_printer({PrinterChoice::Kind::Queue, queue}, port::real_sys());
    Printer printer(*port);
    EXPECT_EQ(printer.PRN_status(), kOk);
    EXPECT_EQ(printer.PRN_put_line("\xFA"
                                   "A"),
              kOk);
    std::string message;
    EXPECT_EQ(port->finish(message), HandOver::Done) << message;
    // A raw queue passes the bytes to the printer: the PC character set, as a device gets.
    EXPECT_EQ(slurp(dir_ + "/job"),
              "\xFA"
              "A\r\n");
    const std::string args = queue.empty() ? "-o\nraw\n" : "-d\n" + queue + "\n-o\nraw\n";
    EXPECT_EQ(slurp(dir_ + "/args"), args);
  }
}

TEST_F(PrintQueue, TheSpoolersOwnMessageWhenItRefuses) {
  fake_lp("cat > /dev/null\necho 'lp: The printer or class does not exist.' >&2\nexit 1\n");
  auto port = open_printer({PrinterChoice::Kind::Queue, "nosuch"}, port::real_sys());
  Printer printer(*port);
  EXPECT_EQ(printer.PRN_puts("X\n"), kOk);
  std::string message;
  EXPECT_EQ(port->finish(message), HandOver::Failed);
  EXPECT_EQ(message, "lp: The printer or class does not exist.");
  ::setenv("PATH", dir_.c_str(), 1);  // no lp at all
  std::filesystem::remove(dir_ + "/lp");
  EXPECT_FALSE(lp_on_path());
  auto none = open_printer({PrinterChoice::Kind::Queue, ""}, port::real_sys());
  Printer again(*none);
  EXPECT_EQ(again.PRN_puts("X\n"), kOk);
  EXPECT_EQ(none->finish(message), HandOver::Failed);
  EXPECT_EQ(message, "lp: No such file or directory");
}

// A spooler that reads nothing and never ends (as lp does when the scheduler it talks to
// accepts and never answers) is ended at the bound, or when the caller stops the wait; a
// printout larger than the pipe cannot hold the wait either.
TEST_F(PrintQueue, ASpoolerThatNeverEndsIsEndedAtTheBoundOrOnStop) {
  fake_lp("echo $$ > \"" + dir_ + "/pid\"\nexec sleep 600\n");
  struct Case {
    std::size_t size;
    bool stop;
    HandOver outcome;
    const char* message;
  };
  // clang-format off
  const Case cases[] = {
      {100,     false, HandOver::NoAnswer, "lp did not end within 1 second."},
      {1 << 20, false, HandOver::NoAnswer, "lp did not end within 1 second."},
      {1 << 20, true,  HandOver::Stopped,  "lp was stopped."},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    std::filesystem::remove(dir_ + "/pid");
    auto port = open_printer({PrinterChoice::Kind::Queue, "stuck"}, port::real_sys());
    Printer printer(*port);
    EXPECT_EQ(printer.PRN_puts(std::string(c.size, 'x')), kOk);
    int asked = 0;
    HandOverWait wait{.limit = std::chrono::milliseconds(300),
                      .slice = std::chrono::milliseconds(10)};
    // Stopped on the third question: by then the child has started (it wrote its pid).
    if (c.stop) wait.stop = [&] { return ++asked == 3 && std::filesystem::exists(dir_ + "/pid"); };
    std::string message;
    EXPECT_EQ(port->finish(message, wait), c.outcome);
    EXPECT_EQ(message, c.message);
    const pid_t pid = std::stoi(slurp(dir_ + "/pid"));
    EXPECT_NE(::kill(pid, 0), 0) << "lp was ended and reaped";
    EXPECT_EQ(errno, ESRCH);
  }
}

TEST_F(PrintQueue, AnAbandonedPrintoutIsNotHandedOn) {
  fake_lp("cat > \"" + dir_ + "/job\"\n");
  auto port = open_printer({PrinterChoice::Kind::Queue, ""}, port::real_sys());
  Printer printer(*port);
  EXPECT_EQ(printer.PRN_puts("\n\n\n\f"), kOk);
  port->abandon();
  std::string message;
  EXPECT_EQ(port->finish(message), HandOver::Done);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/job")) << "lp was not run";
}

using FilePrinter = TempDir;

TEST_F(FilePrinter, AppendsEachPrintout) {
  const std::string path = dir_ + "/out.prn";
  for (int i = 0; i < 2; ++i) {
    auto port = open_printer({PrinterChoice::Kind::File, path}, port::real_sys());
    Printer printer(*port);
    EXPECT_EQ(printer.PRN_put_line(i ? "B" : "A\xFA"), kOk);
    std::string message;
    EXPECT_EQ(port->finish(message), HandOver::Done) << message;
  }
  EXPECT_EQ(slurp(path), "A\xC2\xB7\r\nB\r\n");
  auto bad = open_printer({PrinterChoice::Kind::File, dir_ + "/no/such/dir/x"}, port::real_sys());
  Printer printer(*bad);
  EXPECT_EQ(printer.PRN_puts("X"), kOk);
  std::string message;
  EXPECT_EQ(bad->finish(message), HandOver::Failed);
  EXPECT_NE(message.find("No such file or directory"), std::string::npos) << message;
}

}  // namespace
}  // namespace reports
