// RC1_init and PR1_download of the whole 8 KB image (the T0 connection record, 256 T1 records
// of 32 bytes, the T9 that ends them) through port::TermiosPort on the real clock. Behind the
// backend's system calls sits a serial driver in memory whose line sends one character every
// 1/240 s (2400 baud, 8N1) and whose far end answers RTS with CTS at once, so any time beyond
// the characters' own is the backend's and the link's.
//
//   line_status  a UART that reports its transmitter state (TIOCSERGETLSR)
//   queue_only   a driver without it (TIOCSERGETLSR fails): TIOCOUTQ and the line's pace
//   usb_adapter  as queue_only, and the driver's queue empties 1 ms after a write, once the
//                bytes have reached the adapter
//
// Counters: chars (characters on the line), bound_s (chars / 240), elapsed_s, over_bound_%
// (elapsed / bound - 1, in percent), cpu_% (user + system time from getrusage / elapsed).
// Each run takes about 82 seconds; pick one with --benchmark_filter=queue_only.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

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

double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  const auto s = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return s(u.ru_utime) + s(u.ru_stime);
}

enum class Driver { LineStatus, QueueOnly, UsbAdapter };

void download(benchmark::State& state, Driver driver) {
  port::Clock& clock = port::real_clock();
  porttest::FakeSys sys(clock);
  sys.char_time = std::chrono::nanoseconds(4'166'667);  // 1/240 s, never faster
  sys.cts_follows_rts = true;
  sys.log_calls = false;
  if (driver != Driver::LineStatus) sys.fail["transmitter_empty"] = -ENOTTY;
  if (driver == Driver::UsbAdapter) sys.adapter_latency = std::chrono::milliseconds(1);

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
  for (auto _ : state) {
    sys.wire.clear();
    sys.queued_until.clear();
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
    comm::RC1_term(link.get(), status);
    if (status != kOk) {
      state.SkipWithError("download failed");
      break;
    }
    chars += sys.wire.size();
    bound += static_cast<double>(sys.wire.size()) / 240.0;
    state.SetIterationTime(took);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["chars"] = static_cast<double>(chars) / n;
  state.counters["bound_s"] = bound / n;
  state.counters["elapsed_s"] = elapsed / n;
  state.counters["over_bound_%"] = 100.0 * (elapsed / bound - 1.0);
  state.counters["cpu_%"] = 100.0 * cpu / elapsed;
}

BENCHMARK_CAPTURE(download, line_status, Driver::LineStatus)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(download, queue_only, Driver::QueueOnly)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(download, usb_adapter, Driver::UsbAdapter)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
