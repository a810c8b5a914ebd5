// Building the largest channel report (all 320 channels programmed) into a report buffer of
// 1024 lines, as the Channel printout does: decode each entry for display, format its row,
// split the pieces into lines. Also the whole PROM dump (512 lines).
#include <benchmark/benchmark.h>

#include <random>

#include "channels/channel_codec.h"
#include "image/address_map.h"
#include "kit/text_buffer.h"
#include "radio/ident_codec.h"
#include "reports/report_text.h"

namespace {

struct Data {
  Data() {
    Status st;
    base::SilentDialog quiet;
    prom = image::PROM_creat(image::kImageSize, image::kImageFill, st);
    ctcss = channels::CT_init(st);
    std::mt19937 random(42);
    std::uint8_t* bytes = image::PROM_ptr(prom.get(), 0);
    for (int i = 0; i < image::kImageSize; ++i) bytes[i] = static_cast<std::uint8_t>(random());
    // The configuration image's used extent covers the whole image, as at start-up.
    image::PROM_poke(prom.get(), bytes[image::kImageSize - 1], image::kImageSize - 1, st);
    channels::CH_creat(prom.get(), image::kChannelBase, image::kCheckBase, image::kChannelCount,
                       ctcss.get(), band, ch_store, ch_table, ch_fields, quiet);
    for (auto& entry : *ch_table) entry.rx.programmed = true;  // every channel in the report
    radio::RD_creat(prom.get(), rd_store, rd_record, rd_fields, quiet);
  }
  radio::Band band{.synthesizer = {125, true}};
  image::PromPtr prom;
  channels::CtcssTablePtr ctcss;
  channels::ChannelStorePtr ch_store;
  channels::ChannelTablePtr ch_table;
  channels::ChannelFieldsPtr ch_fields;
  radio::IdentStorePtr rd_store;
  radio::IdentRecordPtr rd_record;
  radio::IdentFieldsPtr rd_fields;
};

Data& data() {
  static Data d;
  return d;
}

void append(kit::TextBuffer& buffer, std::string_view piece) {
  reports::for_each_report_line(piece, [&buffer](std::string_view line) { buffer.append(line); });
}

void BM_ChannelReport320(benchmark::State& state) {
  Data& d = data();
  kit::TextBuffer buffer(1024, 80);
  const reports::IdentTexts texts{"47-5102B", "SN 5102B-004173", "LAKESIDE UTILITY", "03/14/2026"};
  const reports::ChannelSource source{
      .table = d.ch_table.get(), .ctcss = d.ctcss.get(), .band = &d.band};
  for (auto _ : state) {
    buffer.clear();
    reports::channel_report([&buffer](std::string_view p) { append(buffer, p); }, *d.rd_record,
                            texts, source);
    benchmark::DoNotOptimize(buffer.size());
  }
  state.counters["lines"] = static_cast<double>(buffer.size());
}
BENCHMARK(BM_ChannelReport320)->Unit(benchmark::kMicrosecond);

void BM_DumpReport(benchmark::State& state) {
  Data& d = data();
  kit::TextBuffer buffer(1024, 80);
  for (auto _ : state) {
    buffer.clear();
    reports::dump_report([&buffer](std::string_view p) { append(buffer, p); }, d.prom.get());
    benchmark::DoNotOptimize(buffer.size());
  }
  state.counters["lines"] = static_cast<double>(buffer.size());
}
BENCHMARK(BM_DumpReport)->Unit(benchmark::kMicrosecond);

}  // namespace
