#include "link/rxtx_test.h"

#include <string>

#include "base/fixed_text.h"
#include "base/menu_code.h"
#include "link/commands.h"
#include "link/connection.h"
#include "link/plain_words.h"
#include "radio/ident_state.h"

namespace comm {

namespace {

// A band limit in MHz: whole megahertz as they are ("136"), anything else with its decimals.
std::string band_mhz(std::uint32_t limit) {
  constexpr std::uint32_t kUnitsPerMhz = 10000;
  if (limit % kUnitsPerMhz == 0) return std::to_string(limit / kUnitsPerMhz);
  return base::fixed_text(static_cast<std::int32_t>(limit), 4);
}

}  // namespace

std::string transmit_refusal(const channels::ChannelFields::Side& tx, const radio::Band& band) {
  if (!tx.programmed || tx.frequency <= 0) return "The test channel has no transmit frequency.";
  const auto f = static_cast<std::uint32_t>(tx.frequency);
  if (f >= band.lower_limit && f <= band.upper_limit) return {};
  return base::fixed_text(tx.frequency, 4) + " MHz is outside the band, " +
         band_mhz(band.lower_limit) + "-" + band_mhz(band.upper_limit) + " MHz.";
}

std::string transmitting_note(std::int32_t frequency) {
  return "TRANSMITTING on " + base::fixed_text(frequency, 4) + " MHz";
}

int rxtx_mode_command(Link* link, const image::Prom* rxtx_prom, TestMode mode,
                      const RadioTestUi& ui, bool* set) {
  if (set) *set = false;
  return RC1_connection(link, true, connection_ui(ui), [&](Link* l) {
    Status status = kOk;
    const std::uint8_t* channel = image::PROM_ptr(rxtx_prom, kTestChannelBase);
    if (channel) {
      RC1_test_mode(l, static_cast<int>(mode), channel, status);
    } else {
      status = image::kPromBadAddress;
    }
    if (status != kOk && ui.attention) {
      ui.attention(kUnableToSet, mode == TestMode::Receive ? kRxModeFailed : kTxModeFailed,
                   plain_words(status));
    }
    if (set) *set = status == kOk;
    return base::menu_code::kStay;
  });
}

int rxtx_test_command(Link* link, image::Prom* rxtx_prom, bool& rxtx_defined,
                      channels::CtcssTable* ctcss, const RxTxTestUi& ui,
                      const std::function<bool()>& model_gate) {
  if (model_gate && !model_gate()) return base::menu_code::kStay;
  // The band of the model number in force now (the gate may just have applied one).
  const radio::Band band = radio::RD_band();
  channels::ChannelStorePtr store;
  channels::ChannelTablePtr table;
  channels::ChannelFieldsPtr fields;
  const base::Reporter report = [&ui](std::string_view message, std::string_view trace) {
    if (ui.talk.trace) ui.talk.trace(trace);
    if (ui.talk.attention) ui.talk.attention(message, trace, {});
  };
  if (!channels::CH_creat(rxtx_prom, kTestChannelBase, kTestCheckBase, kTestChannelCount, ctcss,
                          band, store, table, fields, report))
    return base::menu_code::kStay;

  if (ui.channel_form && ui.channel_form(*fields, *table, band)) {
    channels::CH_encode(*store, *table, kTestChannelCount);
    rxtx_defined = true;
  }
  // What the image holds now: the channel just accepted, or the one kept from before when the
  // form was left with Esc.
  channels::CH_decode(*table, *store, kTestChannelCount);
  const bool usable = rxtx_defined && channels::CH_defined_n(*table, 1);
  // The channel as the model in force reads it, for the band check of TX.
  channels::CH_to_fld(*fields, (*table)[0], ctcss, band);
  const channels::ChannelFields::Side transmit = fields->tx;
  channels::CH_free_fld(fields);
  channels::CH_free_data(table);
  channels::CH_free(store);

  if (!usable) {
    if (ui.talk.attention) ui.talk.attention(kRxTxNotValid, kRxTxNotValidWhy, {});
    return base::menu_code::kStay;
  }
  const auto note = [&ui](std::string_view text) {
    if (ui.mode_note) ui.mode_note(text);
  };
  const auto rx = [&] {
    bool set = false;
    const int code = rxtx_mode_command(link, rxtx_prom, TestMode::Receive, ui.talk, &set);
    if (set) note({});
    return code;
  };
  // Never outside the band: a refused channel sends nothing.
  const auto tx = [&] {
    if (const std::string why = transmit_refusal(transmit, band); !why.empty()) {
      if (ui.talk.attention) ui.talk.attention(kTxRefused, why, {});
      return base::menu_code::kStay;
    }
    bool set = false;
    const int code = rxtx_mode_command(link, rxtx_prom, TestMode::Transmit, ui.talk, &set);
    if (set) note(transmitting_note(transmit.frequency));
    return code;
  };
  if (ui.mode_bar) ui.mode_bar(rx, tx);
  // Whatever the user left it in, the radio is left receiving on the test channel.
  rx();
  return base::menu_code::kStay;
}

}  // namespace comm
