// Whole transfers of the 8 KB configuration image through the simulated radio on the real
// clock, the way the program runs them (progress meter included).
//
//   Unpaced: every character arrives at once, so the time is the program's own work.
//   Paced:   240 characters a second each way, as at 2400 baud. The line-time bound is the
//            characters that crossed the cable (both ways) times one character time; the
//            counters give elapsed / bound and CPU / elapsed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>

#include "bench/timing.h"
#include "image/prom.h"
#include "link/commands.h"
#include "link/link.h"
#include "link/progress.h"
#include "link/transfer.h"
#include "sim/radio.h"
#include "sim/sim_port.h"

namespace {

enum class Kind { Download, Upload, DlVerify, Verify };

using bench::process_cpu_seconds;
using bench::wall_seconds;

struct Rig {
  explicit Rig(bool paced) {
    sim::Options options;
    if (paced) options.timing = sim::paced_timing();
    radio = std::make_shared<sim::Radio>(port::real_clock(), options);
    Status status = kOk;
    link = comm::LINK_create(status);
    link->opener = sim::attach(radio);
    comm::LINK_open(link.get(), 0, comm::kBaud, status);
    comm::RC1_init(link.get(), nullptr,
                   status);  // the radio takes records only inside a connection
    image = image::PROM_creat(0x2000, 0xFF, status);
    for (std::uint32_t a = 0; a < 0x2000; ++a) {
      image->bytes[a] = static_cast<std::uint8_t>(a * 13 + 7);
      radio->memory()[a] = image->bytes[a];
    }
  }
  ~Rig() { comm::LINK_destroy(link); }

  Status run(Kind kind) {
    comm::ProgressMeter meter(port::real_clock());
    comm::ProgressLines shown;
    const comm::TransferProgress progress = [&](std::uint32_t done, std::uint32_t total) {
      if (meter.update(done, total)) shown = meter.lines();
    };
    Status status = kOk;
    std::uint8_t radio_byte = 0;
    switch (kind) {
      case Kind::Download:
        comm::PR1_download(image.get(), link.get(), status, progress);
        break;
      case Kind::Upload:
        comm::PR1_upload(image.get(), link.get(), status, progress);
        break;
      case Kind::DlVerify:
        comm::PR1_dl_verify(image.get(), link.get(), comm::kMaxUnits, status, progress);
        break;
      case Kind::Verify:
        comm::PR1_verify(image.get(), link.get(), 0, comm::kMaxUnits, radio_byte, status, progress);
        break;
    }
    benchmark::DoNotOptimize(shown);
    return status;
  }

  std::shared_ptr<sim::Radio> radio;
  comm::LinkPtr link;
  image::PromPtr image;
};

void unpaced(benchmark::State& state, Kind kind) {
  Rig rig(false);
  for (auto _ : state) {
    if (rig.run(kind) != kOk) state.SkipWithError("transfer failed");
    rig.radio->clear_frames();
  }
}

void paced(benchmark::State& state, Kind kind) {
  Rig rig(true);
  double elapsed = 0, cpu = 0, bound = 0;
  for (auto _ : state) {
    const std::size_t chars_before = rig.radio->chars_received() + rig.radio->chars_sent();
    const double wall0 = wall_seconds(), cpu0 = process_cpu_seconds();
    if (rig.run(kind) != kOk) state.SkipWithError("transfer failed");
    elapsed += wall_seconds() - wall0;
    cpu += process_cpu_seconds() - cpu0;
    const std::size_t chars = rig.radio->chars_received() + rig.radio->chars_sent() - chars_before;
    bound += static_cast<double>(chars) / 240.0;
    state.SetIterationTime(wall_seconds() - wall0);
  }
  state.counters["line_bound_s"] = bound / static_cast<double>(state.iterations());
  state.counters["elapsed_over_bound"] = elapsed / bound;
  state.counters["cpu_over_elapsed"] = cpu / elapsed;
}

BENCHMARK_CAPTURE(unpaced, download, Kind::Download)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(unpaced, upload, Kind::Upload)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(unpaced, dl_verify, Kind::DlVerify)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(unpaced, verify, Kind::Verify)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(paced, download, Kind::Download)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK_CAPTURE(paced, upload, Kind::Upload)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
