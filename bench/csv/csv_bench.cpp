// How long a table of all 320 channels takes to write and to read back: a configuration whose
// every channel is programmed (random values the channel form accepts), exported, and imported
// into a copy whose channels are erased (every row changes a channel) or into itself (no row
// does).
#include <benchmark/benchmark.h>

#include "csv/channel_sheet.h"
#include "tests/csv/random_image.h"
#include "tests/csv/sheet_fixture.h"

namespace {

using namespace sheet_test;

struct Full {
  Tables tables;
  image::PromPtr image;
  image::PromPtr erased;
  Full() {
    RandomImages random(7);
    image = random.make(tables, 100, "47-5102B");  // UHF, 12.5 kHz, names: as the demo radio
    erased = without_channels(*image);
  }
};

Full& full() {
  static Full f;
  return f;
}

void export_table(benchmark::State& state, csv::Format format) {
  Full& f = full();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const csv::Exported out = csv::export_channels(*f.image, {.format = format}, f.tables.view());
    bytes = out.text.size();
    benchmark::DoNotOptimize(out.text.data());
    if (out.rows != image::kChannelCount) state.SkipWithError("not every channel written");
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void import_table(benchmark::State& state, csv::Format format, bool into_erased) {
  Full& f = full();
  const std::string text = csv::export_channels(*f.image, {.format = format}, f.tables.view()).text;
  image::PromPtr target = copy_of(into_erased ? *f.erased : *f.image);
  const csv::ImportOptions options{.table_name = "t.csv", .image_name = "x.hex"};
  for (auto _ : state) {
    state.PauseTiming();
    Status st = kOk;
    image::PROM_dup(target.get(), into_erased ? f.erased.get() : f.image.get(), st);
    state.ResumeTiming();
    const csv::Imported r = csv::import_channels(*target, text, options, f.tables.view());
    if (!r.ok()) state.SkipWithError("the table was refused");
    const std::size_t expected = into_erased ? image::kChannelCount : 0;
    if (r.changed.size() != expected) state.SkipWithError("unexpected channels changed");
  }
}

void BM_ExportArv(benchmark::State& s) {
  export_table(s, csv::Format::Arv);
}
void BM_ExportChirp(benchmark::State& s) {
  export_table(s, csv::Format::Chirp);
}
void BM_ImportArvEveryRowChanges(benchmark::State& s) {
  import_table(s, csv::Format::Arv, true);
}
void BM_ImportArvNoRowChanges(benchmark::State& s) {
  import_table(s, csv::Format::Arv, false);
}
void BM_ImportChirpEveryRowChanges(benchmark::State& s) {
  import_table(s, csv::Format::Chirp, true);
}

BENCHMARK(BM_ExportArv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportChirp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportArvEveryRowChanges)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportArvNoRowChanges)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportChirpEveryRowChanges)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
