#include "link/rxtx_test.h"

#include <string>

#include "base/menu_code.h"
#include "link/commands.h"
#include "link/connection.h"
#include "link/plain_words.h"
#include "radio/ident_state.h"

namespace comm {

int rxtx_mode_command(Workspace& ws, const image::Prom* rxtx_prom, TestMode mode,
                      base::Dialog& dialog) {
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
                       plain_words(status));
    }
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
  channels::CH_free_fld(fields);
  channels::CH_free_data(table);
  channels::CH_free(store);

  if (!usable) {
    dialog.attention(kRxTxNotValid, kRxTxNotValidWhy);
    return base::menu_code::kStay;
  }
  const auto rx = [&] { return rxtx_mode_command(ws, rxtx_prom, TestMode::Receive, dialog); };
  const auto tx = [&] { return rxtx_mode_command(ws, rxtx_prom, TestMode::Transmit, dialog); };
  if (mode_bar) mode_bar(rx, tx);
  // Whatever the user left it in, the radio is left receiving on the test channel.
  rx();
  return base::menu_code::kStay;
}

}  // namespace comm
