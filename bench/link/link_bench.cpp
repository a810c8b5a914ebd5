// PR1_write_radio then PR1_read_radio of the whole 8 KB image through the simulated radio on
// the real clock.
//
//   BM_WriteRead/unpaced  every character arrives at once: the time is the link's own work.
//   BM_WriteRead/paced    240 characters a second each way, as at 2400 baud, in real time
//                         (about three minutes for 8 KB). The line-time bound is the number
//                         of characters that crossed the cable, both ways, times 1/240 s;
//                         the counters give elapsed / bound and CPU / elapsed.
//
// Run the quick one alone with --benchmark_filter=unpaced.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>

#include "bench/timing.h"
#include "image/address_map.h"
#include "image/prom.h"
#include "link/commands.h"
#include "link/link.h"
#include "sim/radio.h"
#include "sim/sim_port.h"

namespace {

using bench::process_cpu_seconds;
using bench::wall_seconds;

struct Rig {
  explicit Rig(bool paced, std::uint16_t bytes) : size(bytes) {
    sim::Options options;
    if (paced) options.timing = sim::paced_timing();
    radio = std::make_shared<sim::Radio>(port::real_clock(), options);
    Status status = kOk;
    link = comm::LINK_create(status);
    link->opener = sim::attach(radio);
    comm::LINK_open(link.get(), 0, comm::kBaud, status);
    comm::RC1_init(link.get(), nullptr,
                   status);  // the radio takes records only inside a connection
    out = image::PROM_creat(image::kImageSize, 0xFF, status);
    in = image::PROM_creat(image::kImageSize, 0x00, status);
    for (std::uint32_t a = 0; a < image::kImageSize; ++a) {
      out->bytes[a] = static_cast<std::uint8_t>(a * 13 + 7);
    }
  }
  ~Rig() { comm::LINK_destroy(link); }

  Status run() {
    Status st = kOk;
    comm::PR1_write_radio(out.get(), 0, image::kRadioBase, size, link.get(), st);
    if (st != kOk) return st;
    comm::PR1_read_radio(in.get(), 0, image::kRadioBase, size, link.get(), st);
    return st;
  }

  std::uint16_t size;
  std::shared_ptr<sim::Radio> radio;
  comm::LinkPtr link;
  image::PromPtr out;
  image::PromPtr in;
};

void BM_WriteRead(benchmark::State& state, bool paced) {
  const auto size = static_cast<std::uint16_t>(state.range(0));
  double elapsed = 0;
  double cpu = 0;
  std::size_t chars = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Rig rig(paced, size);
    state.ResumeTiming();
    const double w0 = wall_seconds();
    const double c0 = process_cpu_seconds();
    const Status st = rig.run();
    cpu += process_cpu_seconds() - c0;
    elapsed += wall_seconds() - w0;
    chars += rig.radio->chars_received() + rig.radio->chars_sent();
    if (st != kOk || rig.in->bytes != rig.out->bytes) {
      state.SkipWithError("transfer failed");
      break;
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["chars"] = static_cast<double>(chars) / n;
  state.counters["cpu_ms"] = cpu / n * 1e3;
  if (paced) {
    const double bound = static_cast<double>(chars) / 240.0;
    state.counters["line_bound_s"] = bound / n;
    state.counters["elapsed_s"] = elapsed / n;
    state.counters["elapsed/bound"] = elapsed / bound;
    state.counters["cpu/elapsed_%"] = 100.0 * cpu / elapsed;
  }
}

BENCHMARK_CAPTURE(BM_WriteRead, unpaced, false)
    ->Arg(image::kImageSize)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WriteRead, paced, true)
    ->Arg(image::kImageSize)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
