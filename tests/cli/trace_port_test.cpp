// The serial trace of one connection record, read back line by line: every byte the program
// hands to the line, the RTS and DTR changes it makes and the CTS changes it sees, in order,
// with times since DTR rose. The simulated radio runs paced on a virtual clock, so the times
// are those of a 2400-baud line and the same on every run.
#include "port/trace_port.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "link/commands.h"
#include "port/registry.h"
#include "sim/sim_port.h"

namespace {

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(TracePort, OneFrameLineByLine) {
  const std::string path = ::testing::TempDir() + "arv-trace-" + std::to_string(getpid());
  port::VirtualClock clock;
  sim::Options options;
  options.timing = sim::paced_timing();
  auto radio = std::make_shared<sim::Radio>(clock, options);
  {
    std::string error;
    std::shared_ptr<port::TraceSink> sink = port::TraceSink::open(path, error);
    ASSERT_TRUE(sink) << error;
    Status status = kOk;
    comm::LinkPtr link = comm::LINK_create(status);
    link->clock = &clock;
    link->opener = port::traced(sim::attach(radio), sink);
    comm::LINK_open(link.get(), 0, comm::kBaud, status);
    ASSERT_EQ(status, kOk);
    comm::RC1_init(link.get(), nullptr, status);  // T0 with the model prefix "47"
    ASSERT_EQ(status, kOk);
    comm::RC1_term(link.get(), status);
    comm::LINK_destroy(link);
  }
  ASSERT_EQ(radio->frames().size(), 1u);
  const std::string frame = radio->frames()[0].text;
  ASSERT_EQ(frame, "T005000034378F\r\n");

  std::vector<std::string> want = {"open sim", "DTR on", "RTS on", "CTS on"};
  for (unsigned char c : frame) want.push_back(port::trace_byte_text("tx", c));
  for (const char* e : {"RTS off", "CTS off", "DTR off", "close"}) want.push_back(e);

  const std::vector<std::string> lines = lines_of(path);
  ASSERT_EQ(lines.size(), want.size());
  const std::regex shape(R"((\d+)\.(\d{3}) (.*))");
  double previous = 0;
  std::vector<double> at;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[i], m, shape));
    EXPECT_EQ(m[3].str(), want[i]);
    const double ms = std::stod(m[1].str() + "." + m[2].str());
    if (i > 1) {
      EXPECT_GE(ms, previous) << "times never go back within a connection";
    }
    previous = ms;
    at.push_back(ms);
  }
  EXPECT_EQ(lines[1], "0.000 DTR on") << "the connection's time starts at DTR";
  EXPECT_EQ(lines[4].substr(lines[4].find(' ')), " tx 54 T");
  EXPECT_EQ(lines[4 + 14].substr(lines[4 + 14].find(' ')), " tx 0D CR");
  // RTS falls once the 16 characters have left the line at 240 a second (66.7 ms).
  const std::size_t rts_off = 4 + frame.size();
  EXPECT_GE(at[rts_off] - at[4], 16 * 1000.0 / 240 - 4.2);
  std::remove(path.c_str());
}

TEST(TracePort, BytesShowTheirCharacterOrName) {
  EXPECT_EQ(port::trace_byte_text("tx", 'T'), "tx 54 T");
  EXPECT_EQ(port::trace_byte_text("rx", '\r'), "rx 0D CR");
  EXPECT_EQ(port::trace_byte_text("rx", '\n'), "rx 0A LF");
  EXPECT_EQ(port::trace_byte_text("rx", ' '), "rx 20 SP");
  EXPECT_EQ(port::trace_byte_text("rx", 0xFF), "rx FF");
}

// A trace that cannot be written is no quiet gap: the first line that fails is told, once,
// with its errno, and nothing after it is written.
TEST(TracePort, AFailedWriteIsToldOnceAndEndsTheTrace) {
  std::string error;
  std::shared_ptr<port::TraceSink> sink = port::TraceSink::open("/dev/full", error);
  ASSERT_TRUE(sink) << error;
  std::vector<int> told;
  sink->on_failure([&told](int e) { told.push_back(e); });
  EXPECT_FALSE(sink->failed());
  port::VirtualClock clock;
  for (int i = 0; i < 3; ++i) sink->line(clock.now(), "DTR on");
  EXPECT_TRUE(sink->failed());
  EXPECT_EQ(sink->error(), ENOSPC);
  EXPECT_EQ(told, std::vector<int>{ENOSPC});

  int open_error = 0;
  EXPECT_FALSE(port::TraceSink::open("/nonexistent/t.txt", error, &open_error));
  EXPECT_EQ(open_error, ENOENT);
  EXPECT_NE(error.find("/nonexistent/t.txt"), std::string::npos) << error;
}

}  // namespace
