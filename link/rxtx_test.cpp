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

int rxtx_mode_command(Workspace& ws, const image::Prom* rxtx_prom, TestMode mode,
                      base::Dialog& dialog, bool* set) {
  if (set) *set = false;
  return RC1_connection(ws.link.get(), ws.identification(), dialog, [&](Link* l) {
    Status status = kOk;
    const std::uint8_t* channel = image::PROM_ptr(rxtx_prom, kTestChannelBase);
    if (channel) {
      RC1_test_mode(l, static_cast<int>(mode), channel, status);
    } else {
      status = image::kPromBadAddress;
    }
    if (status != kOk) {
      dialog.attention(kUnableToSet, mode == TestMode::Receive ? kRxModeFailed : kTxModeFailed,
                       failure_words(l, status));
    }
    if (set) *set = status == kOk;
    return base::menu_code::kStay;
  });
}

int rxtx_test_command(Workspace& ws, image::Prom* rxtx_prom, bool& rxtx_defined,
                      channels::CtcssTable* ctcss, base::Dialog& dialog,
                      const TestChannelForm& channel_form, const ModeBar& mode_bar,
                      const std::function<bool()>& model_gate) {
  if (model_gate && !model_gate()) return base::menu_code::kStay;
  // The band of the model number in force now (the gate may just have applied one).
  const radio::Band band = radio::RD_band(ws.ident);
  channels::ChannelStorePtr store;
  channels::ChannelTablePtr table;
  channels::ChannelFieldsPtr fields;
  if (!channels::CH_creat(rxtx_prom, kTestChannelBase, kTestCheckBase, kTestChannelCount, ctcss,
                          band, store, table, fields, dialog))
    return base::menu_code::kStay;

  if (channel_form && channel_form(*fields, *table, band)) {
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
    dialog.attention(kRxTxNotValid, kRxTxNotValidWhy);
    return base::menu_code::kStay;
  }
  std::string note;  // what the bar's row says the radio is doing
  const auto rx = [&] {
    bool set = false;
    const int code = rxtx_mode_command(ws, rxtx_prom, TestMode::Receive, dialog, &set);
    if (set) note.clear();
    return code;
  };
  // Never outside the band: a refused channel sends nothing.
  const auto tx = [&] {
    if (const std::string why = transmit_refusal(transmit, band); !why.empty()) {
      dialog.attention(kTxRefused, why);
      return base::menu_code::kStay;
    }
    bool set = false;
    const int code = rxtx_mode_command(ws, rxtx_prom, TestMode::Transmit, dialog, &set);
    if (set) note = transmitting_note(transmit.frequency);
    return code;
  };
  if (mode_bar) mode_bar(rx, tx, note);
  // Whatever the user left it in, the radio is left receiving on the test channel.
  rx();
  return base::menu_code::kStay;
}

}  // namespace comm
