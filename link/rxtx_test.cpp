#include "link/rxtx_test.h"

#include <string>

#include "base/menu_code.h"
#include "link/commands.h"
#include "link/connection.h"
#include "link/plain_words.h"
#include "radio/ident_state.h"

namespace comm {

int rxtx_mode_command(Workspace& ws, const image::Prom* rxtx_prom, TestMode mode,
                      const RadioTestUi& ui) {
  return RC1_connection(ws.link.get(), ws.identification(), connection_ui(ui), [&](Link* l) {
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
    return base::menu_code::kStay;
  });
}

int rxtx_test_command(Workspace& ws, image::Prom* rxtx_prom, bool& rxtx_defined,
                      channels::CtcssTable* ctcss, const RxTxTestUi& ui,
                      const std::function<bool()>& model_gate) {
  if (model_gate && !model_gate()) return base::menu_code::kStay;
  // The band of the model number in force now (the gate may just have applied one).
  const radio::Band band = radio::RD_band(ws.ident);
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
  channels::CH_free_fld(fields);
  channels::CH_free_data(table);
  channels::CH_free(store);

  if (!usable) {
    if (ui.talk.attention) ui.talk.attention(kRxTxNotValid, kRxTxNotValidWhy, {});
    return base::menu_code::kStay;
  }
  const auto rx = [&] { return rxtx_mode_command(ws, rxtx_prom, TestMode::Receive, ui.talk); };
  const auto tx = [&] { return rxtx_mode_command(ws, rxtx_prom, TestMode::Transmit, ui.talk); };
  if (ui.mode_bar) ui.mode_bar(rx, tx);
  // Whatever the user left it in, the radio is left receiving on the test channel.
  rx();
  return base::menu_code::kStay;
}

}  // namespace comm
