// How fast the CHANNEL DATA FORM pages: arv in a pseudo-terminal with a configuration whose
// channels all differ, timed from PgDn (or PgUp) until the emulator shows the next channel
// whole (its number and its last row).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "channels/channel_codec.h"
#include "channels/ctcss.h"
#include "image/address_map.h"
#include "image/model_table.h"
#include "image/prom.h"
#include "radio/ident_codec.h"
#include "tests/e2e/record_text.h"
#include "tests/harness/session.h"

namespace {

using Clock = std::chrono::steady_clock;
using harness::Key;
using harness::Session;

constexpr int kCount = image::kChannelCount;
constexpr int kAuxRow = 3 + 16;  // the last row of the form (with the name row)
constexpr int kAuxCol = 1 + 40;
constexpr int kNumberCol = 1 + 37;

// Odd and even channels differ, so neighbours never share a last row. As the channel count is
// even, the step between the last channel and the first changes it too.
const char* aux_of(int number) {
  return number % 2 ? "Type 1" : "Type 2";
}

// A VHF model with names and a 12.5 kHz step, every channel named and programmed, the
// auxiliary type alternating so that the last row changes from one channel to the next.
std::string configuration() {
  std::ifstream in(std::string(ARV_DATA_DIR) + "/arv.clr", std::ios::binary);
  const std::vector<std::uint8_t> defaults =
      e2e::image_of({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
  Status st = kOk;
  base::SilentDialog quiet;
  image::PromPtr prom = image::PROM_creat(image::kImageSize, image::kImageFill, st);
  image::PROM_write(prom.get(), defaults.data(), 0, image::kImageSize, st);
  image::ModelTablePtr models = image::MTAB_init(st);
  const image::ModelRow* row = image::MTAB_lookup(models.get(), "47-3102A", st);
  radio::IdentStorePtr id_store;
  radio::IdentRecordPtr record;
  radio::IdentFieldsPtr id_fields;
  radio::RD_creat(prom.get(), id_store, record, id_fields, quiet);
  radio::RD_from_model(*record, *row);
  record->reference = 125;
  radio::RD_encode(*id_store, *record);
  const radio::Band band = {.synthesizer = {125, false},
                            .rx_offset = row->rx_offset,
                            .tx_offset = row->tx_offset,
                            .lower_limit = 1360000,
                            .upper_limit = 1600000};

  channels::CtcssTablePtr ctcss = channels::CT_init(st);
  channels::ChannelStorePtr store;
  channels::ChannelTablePtr table;
  channels::ChannelFieldsPtr fields;
  channels::CH_creat(prom.get(), image::kChannelBase, image::kCheckBase, kCount, ctcss.get(), band,
                     store, table, fields, quiet);
  for (int n = 1; n <= kCount; ++n) {
    channels::ChannelFields& f = *fields;
    char name[8];
    std::snprintf(name, sizeof name, "CH%04d", n);
    f.name = name;
    f.named = true;
    f.rx.frequency = 1400000 + 125 * n;
    f.tx.frequency = 1500000 + 125 * n;
    f.rx.signaling_text = "CTCSS";
    f.rx.ctcss_frequency = 1230;
    f.tx.signaling_text = "DCS";
    f.tx.dcs_code = static_cast<std::int16_t>(n % 2 ? 23 : -754);
    f.aux_text = aux_of(n);
    channels::CH_from_fld((*table)[static_cast<std::size_t>(n - 1)], f, ctcss.get(), band);
  }
  channels::CH_encode(*store, *table, kCount);
  const std::uint8_t* p = image::PROM_ptr(prom.get(), 0);
  return e2e::records_of({p, p + image::kImageSize});
}

// arv with the configuration loaded and the form open on channel 1.
Session open_form() {
  const std::string dir = harness::make_temp_dir();
  harness::copy_data_files(dir);
  std::ofstream(dir + "/bench.cfg", std::ios::binary) << configuration();
  harness::Options options{.cwd = dir, .settle_after_wait = false};
  for (const char* com : {"ARV_COM1", "ARV_COM2"}) options.env.emplace_back(com, "sim");
  Session s = Session::start(options);
  s.dismiss_title();
  s.open("File", "Load");
  s.wait_for(" FILE NAME FORM ");
  s.keys("bench.cfg");
  s.press(Key::Enter);
  s.wait_for("47-3102A");
  s.open("Edit", "Channels");
  s.wait_for_at(kAuxRow, kAuxCol, aux_of(1));
  return s;
}

// Checks the top and the bottom of the form, because the new number could already be drawn while
// the last row still belongs to the old channel. "%3d" pads the number to the width read from the
// screen: 7 is compared as two spaces and a 7.
bool shows(Session& s, int number) {
  char shown[8];
  std::snprintf(shown, sizeof shown, "%3d", number);
  return s.text(3, kNumberCol, 3) == shown && s.text(kAuxRow, kAuxCol, 6) == aux_of(number);
}

// The session opens before the loop, so start-up and loading are not timed. `number` follows the
// channel that the form should be showing, and a page that fails to appear ends the run, since
// later expectations would be off as well.
void Paging(benchmark::State& state, Key key, int delta) {
  Session s = open_form();
  int number = 1;
  for (auto _ : state) {
    // Paging wraps at both ends: from 320, +1 gives 321 and so 1; from 1, -1 gives 0 and so 320.
    const int next = number + delta < 1 ? kCount : (number + delta > kCount ? 1 : number + delta);
    const auto t0 = Clock::now();
    s.press(key);
    if (!s.wait_until([next](Session& x) { return shows(x, next); }, "the next channel")) {
      state.SkipWithError("the next channel did not show");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    number = next;
  }
}

void PgDnToNextChannel(benchmark::State& state) {
  Paging(state, Key::PgDn, +1);
}
void PgUpToPreviousChannel(benchmark::State& state) {
  Paging(state, Key::PgUp, -1);
}
// 400 presses outnumber the 320 channels, so a run also goes through the wrap: starting from
// channel 1, PgDn ends on 81 and PgUp on 241.
BENCHMARK(PgDnToNextChannel)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(400);
BENCHMARK(PgUpToPreviousChannel)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(400);

}  // namespace

BENCHMARK_MAIN();
