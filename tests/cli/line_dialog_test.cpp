// The command line's dialog: what each call writes, the answers it gives without anybody to
// ask, its progress lines, and whole lines from ports working at once on threads of their own.
#include "cli/line_dialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "link/connection.h"
#include "link/radio_tests.h"

namespace {

using cli::LineDialog;

// An anonymous file the dialog writes to, read back whole.
class Output {
 public:
  Output() : file_(std::tmpfile(), &std::fclose) {}
  std::FILE* get() const { return file_.get(); }
  std::string text() const {
    std::fflush(file_.get());
    std::rewind(file_.get());
    std::string all;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file_.get())) > 0;)
      all.append(chunk, n);
    return all;
  }
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    std::istringstream in(text());
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }

 private:
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
};

TEST(LineDialog, AMessageIsALineWithWhatItMeansUnderIt) {
  struct Case {
    const char* label;
    const char* message;
    const char* second;
    const char* words;
    std::string written;
  } cases[] = {
      {"", "Local configuration same as in Radio.", "Verify PASS!", "",
       "Local configuration same as in Radio.  Verify PASS!\n"},
      {"COM2", "Unable to communicate with radio.", "RC1_init(0105)",
       "The radio does not answer: check the cable.",
       "COM2: Unable to communicate with radio.  RC1_init(0105)\n"
       "COM2: The radio does not answer: check the cable.\n"},
      {"COM1", "Unable to communicate with radio.", "", "The serial port is not open.",
       "COM1: Unable to communicate with radio.\nCOM1: The serial port is not open.\n"},
      {"", "Problem with Prom image.", "", "", "Problem with Prom image.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Output out;
    LineDialog dialog({.out = out.get(), .label = c.label});
    dialog.attention(c.message, c.second, c.words);
    EXPECT_EQ(out.text(), c.written);
    EXPECT_EQ(dialog.messages(),
              (std::vector<LineDialog::Message>{{c.message, c.second, c.words}}));
  }
}

// The connection procedure without a port, then a failure: the trace line is the second line
// of its message, written once.
TEST(LineDialog, AFailureIsToldOnceWithItsTraceLine) {
  Output out;
  LineDialog dialog({.out = out.get(), .label = "COM3"});
  EXPECT_EQ(comm::RC1_connection(nullptr, nullptr, dialog, [](comm::Link*) { return -1; }), 0);
  dialog.failure("Problem talking to radio.", "PR1_dl_verify(0105)");
  EXPECT_EQ(out.lines(), (std::vector<std::string>{
                             "COM3: Unable to communicate with radio.",
                             "COM3: The serial port is not open: choose one that works in Setup.",
                             "COM3: Problem talking to radio.  PR1_dl_verify(0105)"}));
  ASSERT_EQ(dialog.messages().size(), 2u);
  EXPECT_FALSE(dialog.messages()[0].failure) << "no trace line came with it";
  EXPECT_TRUE(dialog.messages()[1].failure);
}

TEST(LineDialog, QuestionsAreAnsweredFromTheCommandLineAndSaySo) {
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    Output out;
    LineDialog dialog({.out = out.get(), .label = "COM1", .yes = yes});
    EXPECT_EQ(dialog.advise("Prom does not contain any data!  Download anyway?"), yes);
    EXPECT_EQ(out.text(), std::string("COM1: Prom does not contain any data!  Download anyway?  ") +
                              (yes ? "OK" : "Cancel") + "\n");
    EXPECT_TRUE(dialog.messages().empty());
  }
}

// The wait box's text, then a line at each quarter of the work however often it is reported;
// a second box counts its own quarters. Quiet: neither; a board: every report handed to it.
TEST(LineDialog, ProgressIsALineAtEachQuarterOrHandedToTheBoard) {
  const auto transfer = [](base::Dialog& dialog) {
    {
      const base::WaitBox box(dialog, " Download to radio will take about 85 seconds. ");
      for (std::uint32_t done = 0; done <= 8192; done += 32) dialog.progress(done, 8192);
    }
    const base::WaitBox again(dialog, " Verify will take about 95 seconds. ");
    dialog.progress(0, 100);
    dialog.progress(60, 100);
  };
  {
    Output out;
    LineDialog dialog({.out = out.get(), .label = "COM4"});
    transfer(dialog);
    EXPECT_EQ(out.lines(),
              (std::vector<std::string>{"COM4: Download to radio will take about 85 seconds.",
                                        "COM4: 2048 of 8192 bytes", "COM4: 4096 of 8192 bytes",
                                        "COM4: 6144 of 8192 bytes",
                                        "COM4: Verify will take about 95 seconds.",
                                        "COM4: 25 of 100 bytes", "COM4: 50 of 100 bytes"}));
  }
  {
    Output out;
    LineDialog dialog({.out = out.get(), .quiet = true});
    transfer(dialog);
    EXPECT_EQ(out.text(), "");
  }
  {
    Output out;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> board;
    LineDialog dialog(
        {.out = out.get(), .on_progress = [&](std::uint32_t done, std::uint32_t total) {
           board.emplace_back(done, total);
         }});
    transfer(dialog);
    EXPECT_EQ(out.text(), "") << "the board draws the progress in place";
    ASSERT_EQ(board.size(), 8192u / 32 + 1 + 2);
    EXPECT_EQ(board[256], (std::pair<std::uint32_t, std::uint32_t>{8192, 8192}));
    EXPECT_EQ(board.back(), (std::pair<std::uint32_t, std::uint32_t>{60, 100}));
  }
}

// Without a keyboard nothing waits: no key is pressed, a key read is Esc, and only the stop
// flag stops a transfer. A key test ends at once, closing its window.
TEST(LineDialog, NothingWaitsForAKeyAndOnlyTheFlagStops) {
  std::atomic<bool> stop{false};
  LineDialog dialog({.out = nullptr, .stop = &stop});
  EXPECT_FALSE(dialog.key_pressed());
  EXPECT_EQ(dialog.read_key(), 27);
  EXPECT_TRUE(comm::RC1_check_abort(dialog)) << "a sequence goes on";
  EXPECT_FALSE(dialog.cancel_requested());
  stop = true;
  EXPECT_TRUE(dialog.cancel_requested());

  LineDialog without_flag({.out = nullptr});
  EXPECT_FALSE(without_flag.cancel_requested());
}

// Eight ports at once, each with its own dialog on its own thread, all writing to one stream:
// every message arrives whole, its two lines together.
TEST(LineDialog, PortsOnThreadsWriteWholeMessages) {
  constexpr int kPorts = 8;
  constexpr int kMessages = 200;
  Output out;
  std::vector<std::thread> threads;
  for (int p = 0; p < kPorts; ++p) {
    threads.emplace_back([&out, p] {
      LineDialog dialog({.out = out.get(), .label = "COM" + std::to_string(p + 1)});
      for (int m = 0; m < kMessages; ++m) {
        dialog.attention("Unable to communicate with radio.", "PR1_download(0105)",
                         "message " + std::to_string(m) + std::string(100, '.'));
      }
    });
  }
  for (std::thread& t : threads) t.join();
  const std::vector<std::string> lines = out.lines();
  ASSERT_EQ(lines.size(), std::size_t{kPorts * kMessages * 2});
  std::vector<int> next(kPorts, 0);
  for (std::size_t i = 0; i < lines.size(); i += 2) {
    const std::string& first = lines[i];
    const std::size_t colon = first.find(": ");
    ASSERT_NE(colon, std::string::npos) << first;
    const std::string label = first.substr(0, colon);
    const int port = std::stoi(label.substr(3)) - 1;
    ASSERT_GE(port, 0);
    ASSERT_LT(port, kPorts);
    EXPECT_EQ(first, label + ": Unable to communicate with radio.  PR1_download(0105)");
    EXPECT_EQ(lines[i + 1],
              label + ": message " + std::to_string(next[port]) + std::string(100, '.'))
        << "the meaning follows its own message";
    ++next[port];
  }
  for (int p = 0; p < kPorts; ++p) EXPECT_EQ(next[p], kMessages) << p;
}

}  // namespace
