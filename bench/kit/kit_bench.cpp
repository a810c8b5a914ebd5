// How fast the kit gets a screen up and answers a key (Esc included): kitdemo in a
// pseudo-terminal, timed from the start (or the key) until the emulator shows the result.
#include <benchmark/benchmark.h>

#include <chrono>

#include "tests/harness/session.h"

namespace {

using harness::Session;
using Clock = std::chrono::steady_clock;

void StartToFirstScreen(benchmark::State& state) {
  const std::string dir = harness::make_temp_dir();
  harness::copy_data_files(dir);
  for (auto _ : state) {
    const auto t0 = Clock::now();
    auto s = Session::start({.program = KITDEMO, .cwd = dir, .settle_after_wait = false});
    if (!s.wait_for_at(0, 64, "Quit")) state.SkipWithError("no first screen");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
  }
  harness::remove_tree(dir);
}
BENCHMARK(StartToFirstScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void KeyToRedrawnForm(benchmark::State& state) {
  auto s = Session::start({.program = KITDEMO, .data_files = true, .settle_after_wait = false});
  s.wait_for_at(0, 0, "Demo:");
  s.open("Form");
  s.wait_for(" DEMO FORM ");
  s.press(harness::Key::Tab);  // the Y/N field: every answer redraws it
  s.wait_until([](Session& x) { return x.cursor() == std::make_pair(5, 32); }, "Enabled");
  bool yes = false;
  for (auto _ : state) {
    const char* answer = yes ? "Y" : "N";
    const auto t0 = Clock::now();
    s.keys(yes ? "y" : "n");
    if (!s.wait_for_at(5, 32, answer)) state.SkipWithError("no redraw");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    yes = !yes;
  }
}
BENCHMARK(KeyToRedrawnForm)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(500);

// A lone Esc is told from the start of a key sequence by waiting for more bytes; this is how
// long the user waits for Esc to take effect (a lower bar back to the top bar).
void EscToPreviousBar(benchmark::State& state) {
  auto s = Session::start({.program = KITDEMO, .data_files = true, .settle_after_wait = false});
  s.wait_for_at(0, 0, "Demo:");
  for (auto _ : state) {
    s.open("Sub");
    if (!s.wait_for_at(0, 0, "Sub Menu:")) state.SkipWithError("no lower bar");
    const auto t0 = Clock::now();
    s.press(harness::Key::Esc);
    if (!s.wait_for_at(0, 0, "Demo:")) state.SkipWithError("Esc did not go back");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
  }
}
BENCHMARK(EscToPreviousBar)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

BENCHMARK_MAIN();
