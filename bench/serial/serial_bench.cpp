// RC1_init and PR1_download of the whole 8 KB image (the T0 connection record, 256 T1 records
// of 32 bytes, the T9 that ends them) through port::TermiosPort on the real clock. Behind the
// backend's system calls sits a serial driver in memory whose line sends one character every
// 1/240 s (2400 baud, 8N1) and whose far end answers each RTS change with CTS after 0.7 to
// 3.1 ms (a different time each answer, 1.92 ms on average), so any time beyond the
// characters' own and those answers is the backend's and the link's.
//
//   reported         a UART that reports its queue (TIOCOUTQ) and its transmitter
//                    (TIOCSERGETLSR) as they are, and can wait for a line (TIOCMIWAIT)
//   reported_polled  the same without TIOCMIWAIT: the lines are read now and then
//   reported_late    as reported, but what the driver says of its queue and its transmitter
//                    is what was true 3.3 ms (about 0.8 character times) ago
//   queue_only       a driver without TIOCSERGETLSR and TIOCMIWAIT: TIOCOUTQ and the line's
//                    pace
//   usb_adapter      as queue_only with TIOCMIWAIT, and the driver's queue empties 1 ms after
//                    a write, once the bytes have reached the adapter
//
// Counters: chars (characters on the line), bound_s (chars / 240, plus the far end's answers),
// elapsed_s, over_bound_% (elapsed / bound - 1, in percent), cpu_% (user +
// system time / elapsed), frame_extra_max and frame_extra_mean (character times a frame took
// on the line beyond its characters' own, from its first character's start to its last one's
// end), cts_to_byte_us_mean and _max (from CTS rising to the frame's first byte handed to the
// driver), cts_to_rts_us_mean and _max (from CTS falling after a frame to RTS rising for the
// next), and the system calls made per frame. Each run takes about 83 seconds; pick one with
// --benchmark_filter=queue_only.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "bench/timing.h"
#include "image/prom.h"
#include "link/commands.h"
#include "link/link.h"
#include "link/progress.h"
#include "link/transfer.h"
#include "port/termios_port.h"
#include "tests/port/fake_sys.h"

namespace {

using bench::wall_seconds;
using port::Clock;
using namespace std::chrono_literals;

double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  const auto s = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return s(u.ru_utime) + s(u.ru_stime);
}

struct Driver {
  bool line_status;            // TIOCSERGETLSR answers
  bool line_watch;             // TIOCMIWAIT answers
  Clock::duration report_lag;  // what the driver says is this old
  Clock::duration adapter_latency;
};

constexpr auto kCharTime = std::chrono::nanoseconds(4'166'667);  // 1/240 s
const std::vector<Clock::duration> kCtsAnswers = {700us, 1300us, 1900us, 2600us, 3100us};

double us(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

// What one run left in the driver: how the frames went out and how fast CTS was answered.
struct Findings {
  double extra_max = 0, extra_sum = 0;
  int frames = 0;
  double rise_sum = 0, rise_max = 0;
  int rises = 0;
  double fall_sum = 0, fall_max = 0;
  int falls = 0;
};

Findings examine(const porttest::FakeSys& sys) {
  Findings f;
  // Frames end with LF; a character's start is its end less one character time.
  std::size_t first = 0;
  for (std::size_t i = 0; i < sys.wire.size(); ++i) {
    if (sys.wire[i].second != '\n') continue;
    const Clock::time_point start = sys.wire[first].first - kCharTime;
    const double took = std::chrono::duration<double>(sys.wire[i].first - start) /
                        std::chrono::duration<double>(kCharTime);
    const double extra = took - static_cast<double>(i - first + 1);
    f.extra_max = std::max(f.extra_max, extra);
    f.extra_sum += extra;
    ++f.frames;
    first = i + 1;
  }
  // CTS rises at every even edge, falls at every odd one.
  for (std::size_t e = 0; e < sys.cts_edges.size(); ++e) {
    const Clock::time_point t = sys.cts_edges[e];
    if (e % 2 == 0) {
      auto h = std::lower_bound(sys.handed_at.begin(), sys.handed_at.end(), t);
      if (h == sys.handed_at.end()) continue;
      const double d = us(*h - t);
      f.rise_sum += d;
      f.rise_max = std::max(f.rise_max, d);
      ++f.rises;
    } else {
      auto r = std::lower_bound(sys.rts_rises.begin(), sys.rts_rises.end(), t);
      if (r == sys.rts_rises.end()) continue;
      const double d = us(*r - t);
      f.fall_sum += d;
      f.fall_max = std::max(f.fall_max, d);
      ++f.falls;
    }
  }
  return f;
}

void download(benchmark::State& state, Driver driver) {
  port::Clock& clock = port::real_clock();
  porttest::FakeSys sys(clock);
  sys.char_time = kCharTime;
  sys.cts_follows_rts = true;
  sys.cts_delay = kCtsAnswers.front();
  sys.cts_delays = kCtsAnswers;
  sys.log_calls = false;
  sys.line_watch = driver.line_watch;
  sys.report_lag = driver.report_lag;
  sys.adapter_latency = driver.adapter_latency;
  if (!driver.line_status) sys.fail["transmitter_empty"] = -ENOTTY;

  Status status = kOk;
  comm::LinkPtr link = comm::LINK_create(status);
  link->opener = [&sys](const port::PortTarget&, port::Clock& c) {
    return std::make_unique<port::TermiosPort>("/dev/ttyS0", sys, c);
  };
  comm::LINK_open(link.get(), 0, comm::kBaud, status);
  image::PromPtr image = image::PROM_creat(0x2000, 0xFF, status);
  for (std::uint32_t a = 0; a < 0x2000; ++a)
    image->bytes[a] = static_cast<std::uint8_t>(a * 13 + 7);
  if (status != kOk || !comm::LINK_is_open(link.get())) {
    state.SkipWithError("no link");
    return;
  }

  double elapsed = 0, cpu = 0, bound = 0;
  std::size_t chars = 0;
  Findings found;
  std::map<std::string, long> calls;
  for (auto _ : state) {
    sys.wire.clear();
    sys.handed_at.clear();
    sys.queued_until.clear();
    sys.cts_edges.clear();
    sys.rts_rises.clear();
    sys.tally.clear();
    comm::ProgressMeter meter(clock);
    comm::ProgressLines shown;
    const comm::TransferProgress progress = [&](std::uint32_t done, std::uint32_t total) {
      if (meter.update(done, total)) shown = meter.lines();
    };
    const double wall0 = wall_seconds(), cpu0 = cpu_seconds();
    comm::RC1_init(link.get(), image->bytes.data(), status);
    if (status == kOk) comm::PR1_download(image.get(), link.get(), status, progress);
    const double took = wall_seconds() - wall0;
    cpu += cpu_seconds() - cpu0;
    elapsed += took;
    benchmark::DoNotOptimize(shown);
    calls = sys.tally;
    comm::RC1_term(link.get(), status);
    if (status != kOk) {
      state.SkipWithError("download failed");
      break;
    }
    found = examine(sys);
    chars += sys.wire.size();
    // Each frame waits for two answers of the far end: CTS up, then CTS down.
    Clock::duration answers{0};
    for (std::size_t i = 0; i < 2 * static_cast<std::size_t>(found.frames); ++i) {
      answers += kCtsAnswers[i % kCtsAnswers.size()];
    }
    bound += static_cast<double>(sys.wire.size()) / 240.0 +
             std::chrono::duration<double>(answers).count();
    state.SetIterationTime(took);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["chars"] = static_cast<double>(chars) / n;
  state.counters["bound_s"] = bound / n;
  state.counters["elapsed_s"] = elapsed / n;
  state.counters["over_bound_%"] = 100.0 * (elapsed / bound - 1.0);
  state.counters["cpu_%"] = 100.0 * cpu / elapsed;
  if (found.frames > 0) {
    state.counters["frame_extra_max"] = found.extra_max;
    state.counters["frame_extra_mean"] = found.extra_sum / found.frames;
    for (const char* call :
         {"modem_get", "output_queue", "transmitter_empty", "error_counts", "poll", "write"}) {
      state.counters[std::string(call) + "/frame"] =
          static_cast<double>(calls[call]) / found.frames;
    }
  }
  if (found.rises > 0) {
    state.counters["cts_to_byte_us_mean"] = found.rise_sum / found.rises;
    state.counters["cts_to_byte_us_max"] = found.rise_max;
  }
  if (found.falls > 0) {
    state.counters["cts_to_rts_us_mean"] = found.fall_sum / found.falls;
    state.counters["cts_to_rts_us_max"] = found.fall_max;
  }
}

// clang-format off
BENCHMARK_CAPTURE(download, reported,        Driver{true,  true,  0ms, 0ms})->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(download, reported_polled, Driver{true,  false, 0ms, 0ms})->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(download, reported_late,   Driver{true,  true,  3300us, 0ms})->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(download, queue_only,      Driver{false, false, 0ms, 0ms})->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(download, usb_adapter,     Driver{false, true,  0ms, 1ms})->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
// clang-format on

}  // namespace

BENCHMARK_MAIN();
