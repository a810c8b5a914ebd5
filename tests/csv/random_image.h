// Random configuration images whose channels hold only values the channel form accepts: a
// model of the model table, and for every channel a name (when the control head shows names),
// frequencies on the channel step inside the band, tones of the CTCSS table or DCS codes, burst
// tones the radio makes, power, scrambler and auxiliary signaling, each written through the
// codec as an accepted form writes it. For the round-trip tests and the benchmarks.
#pragma once

#include <random>
#include <string>

#include "channels/channel_codec.h"
#include "channels/channel_rules.h"
#include "channels/ctcss.h"
#include "image/address_map.h"
#include "image/model_table.h"
#include "tests/csv/sheet_fixture.h"

namespace sheet_test {

class RandomImages {
 public:
  explicit RandomImages(unsigned seed) : random_(seed) {}

  // `defined` out of 100 channels get a receive frequency; the others stay undefined, some of
  // them with a name or a transmit frequency all the same (the form lets both be entered). The
  // model is `model`, or any of the model table.
  image::PromPtr make(const Tables& t, int defined = 60, const char* model = nullptr) {
    const std::vector<image::ModelRow>& rows = t.models->rows;
    const char* chosen = model ? model : rows[pick(0, static_cast<int>(rows.size()) - 2)].model;
    image::PromPtr p = with_model(chosen, t);
    const radio::Band band = band_of(*p, t);
    const bool names = chosen[6] == '2';  // the control head with names
    channels::ChannelTable table = table_of(*p);
    for (channels::ChannelEntry& e : table) {
      channels::ChannelFields f;
      channels::CH_to_fld(f, e, t.ctcss.get(), band);
      const bool is_defined = pick(1, 100) <= defined;
      if (is_defined || pick(1, 10) == 1) fill(f, band, names, is_defined);
      channels::CH_from_fld(e, f, t.ctcss.get(), band);
    }
    channels::ChannelStore store = store_of(*p);
    channels::CH_encode(store, table, image::kChannelCount);
    return p;
  }

  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

 private:
  std::int32_t frequency(const radio::Band& band) {
    const std::int32_t step = band.synthesizer.reference;
    const std::int32_t low = (static_cast<std::int32_t>(band.lower_limit) + step - 1) / step;
    const std::int32_t high = static_cast<std::int32_t>(band.upper_limit) / step;
    return pick(low, high) * step;
  }

  void signaling(channels::ChannelFields::Side& s) {
    switch (pick(0, 2)) {
      case 0:
        s.signaling_text = "None";
        break;
      case 1: {
        static constexpr std::int32_t kSome[] = {670,  719,  885,  1000, 1072, 1230, 1318,
                                                 1412, 1622, 1862, 2035, 2418, 2503};
        s.signaling_text = "CTCSS";
        s.ctcss_frequency = kSome[pick(0, static_cast<int>(std::size(kSome)) - 1)];
        break;
      }
      default: {
        const int code = pick(0, 7) * 100 + pick(0, 7) * 10 + pick(0, 7);
        s.signaling_text = "DCS";
        s.dcs_code = static_cast<std::int16_t>(pick(0, 1) ? -code : code);
        break;
      }
    }
  }

  void fill(channels::ChannelFields& f, const radio::Band& band, bool names, bool defined) {
    if (names) {
      // Printable ASCII as the form types it (upper case), commas and quotes among it.
      std::string name;
      const int length = pick(0, channels::kNameLength);
      for (int i = 0; i < length; ++i)
        name += channels::name_upper(static_cast<char>(pick(' ', '~')));
      name.resize(channels::kNameLength, ' ');
      f.name = name;
    }
    f.rx.frequency = defined ? frequency(band) : 0;
    f.rx.programmed = defined;
    const bool transmits = pick(1, 100) > 15;
    f.tx.frequency = transmits ? (pick(0, 3) == 0 ? f.rx.frequency : frequency(band)) : 0;
    f.tx.programmed = f.tx.frequency != 0;
    signaling(f.rx);
    signaling(f.tx);
    f.burst_enabled = pick(0, 3) == 0;
    f.transpond_enabled = pick(0, 5) == 0;
    f.burst_frequency = 625000 / (pick(19, 89) + 1);
    f.burst_duration = pick(channels::kBurstDurationMin, channels::kBurstDurationMax);
    f.power_text = pick(0, 1) ? "Normal" : "Low";
    f.scrambler = pick(0, 4) == 0;
    static constexpr const char* kAux[] = {"Type 1", "Type 2", "Type 3", "None"};
    f.aux_text = kAux[pick(0, 3)];
  }

  std::mt19937 random_;
};

}  // namespace sheet_test
