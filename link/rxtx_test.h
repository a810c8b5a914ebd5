// The Radio Test menu's RX-TX item: the radio put into receive or transmit test on a channel of
// the user's own, kept in the run's 32-byte RX/TX test image (the channel record at 0x00, its
// check byte at 0x10) for every later RX/TX test of the run.
//
//   rxtx_test_command(ws, rxtx_prom, rxtx_defined, ctcss, dialog, form, mode_bar, model_gate)
//     -> model gate (shut: menu code 0)
//     -> CH_creat over the test image (one channel)
//     -> the channel form over that channel; F10: CH_encode into the image, rxtx_defined set
//     -> defined and programmed: the RX/TX Mode bar (RX: T2, TX: T3, each a connection of its
//        own; TX only with a transmit frequency inside the band), then RX once more so that
//        the radio is left receiving;
//        otherwise "Cannot do RX/TX Test." / "Channel data not valid."
//
// The user is reached only through the dialog and the two screens passed in, so every path
// runs without a terminal, in virtual time, in tests; link/ui gives it the screen's dialog,
// the channel form and the RX/TX Mode bar.
#pragma once

#include <functional>
#include <string>

#include "channels/channel_codec.h"
#include "channels/ctcss.h"
#include "image/prom.h"
#include "link/link.h"
#include "link/radio_tests.h"
#include "radio/synthesizer.h"

namespace comm {

constexpr const char* kRxTxNotValid = "Cannot do RX/TX Test.";
constexpr const char* kRxTxNotValidWhy = "Channel data not valid.";
constexpr const char* kUnableToSet = "Unable to set";
constexpr const char* kRxModeFailed = "RX test mode.";
constexpr const char* kTxModeFailed = "TX test mode.";
constexpr const char* kTxRefused = "Cannot do TX Test.";

// Where the test channel lies in the RX/TX test image.
constexpr std::uint16_t kTestChannelBase = 0x00;
constexpr std::uint16_t kTestCheckBase = 0x10;
constexpr int kTestChannelCount = 1;

enum class TestMode { Receive = 0, Transmit = 1 };

// The channel form over the test channel (`table` holds its one entry, `fields` shows it):
// true when accepted with F10, the entry then holding the edits.
using TestChannelForm = std::function<bool(channels::ChannelFields& fields,
                                           channels::ChannelTable& table, const radio::Band& band)>;
// The RX/TX Mode bar until the user leaves it; its RX and TX items call these. `note` is what
// the bar's row says the radio is doing, drawn each time the bar is: "TRANSMITTING on
// 465.0000 MHz" once the radio took TX, nothing once it took RX.
using ModeBar = std::function<void(const std::function<int()>& rx, const std::function<int()>& tx,
                                   const std::string& note)>;

// Why the test channel may not be transmitted on under the band of the model in force (the
// second line of the "Cannot do TX Test." box), or empty when it may: its transmit frequency
// must be programmed and inside the band. A channel kept from before a new model was applied
// is read under the new model's band, and may have left it.
std::string transmit_refusal(const channels::ChannelFields::Side& tx, const radio::Band& band);
// The bar's row while the radio transmits: "TRANSMITTING on 465.0000 MHz".
std::string transmitting_note(std::int32_t frequency);

// RX or TX of the RX/TX Mode bar: a connection with the identification block, T2 (receive) or
// T3 (transmit) with the 16 channel bytes of the test image; "Unable to set" / "RX test mode."
// or "TX test mode." when the record fails. Menu code 0. `set`, when given, says whether the
// radio took the record.
int rxtx_mode_command(Workspace& ws, const image::Prom* rxtx_prom, TestMode mode,
                      base::Dialog& dialog, bool* set = nullptr);

// The whole test; `rxtx_defined` says whether the test channel has been accepted in this run
// and is set when the form is accepted. Menu code 0 on every path, the gate's included.
int rxtx_test_command(Workspace& ws, image::Prom* rxtx_prom, bool& rxtx_defined,
                      channels::CtcssTable* ctcss, base::Dialog& dialog,
                      const TestChannelForm& channel_form, const ModeBar& mode_bar,
                      const std::function<bool()>& model_gate);

}  // namespace comm
