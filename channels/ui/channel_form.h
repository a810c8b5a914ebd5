// The Channels command of the Edit menu: the CHANNEL DATA FORM over all channels of the
// configuration image, one channel at a time, and the one-field CTCSS and DCS forms it opens
// for a signaling tone or code.
//
//   channels_command(configuration, ctcss, model_gate)
//     -> CH_creat (table of every channel, fields of channel 1)
//     -> CH_doform: PgUp / PgDn / the Channel Number field move between channels; each move
//        converts the channel left back into its entry and the next one into the fields
//     -> F10: CH_encode of every channel and the accepted-editor flag update; Esc: nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "channels/channel_codec.h"
#include "channels/channel_rules.h"
#include "channels/ctcss.h"
#include "image/prom.h"
#include "kit/window.h"
#include "link/workspace.h"
#include "radio/synthesizer.h"

namespace channels::ui {

// --- paging (the rules for the values themselves are in channels/channel_rules.h) ---------

// The channel `delta` (+1 or -1) away from `number`, going round from the last to the first:
// back from 1 is the last, on from the last (or anything above it) is 1. A number typed outside
// the range steps as it is (999 back is 998), and the Channel Number's range check follows.
constexpr int step_channel(int number, int delta, int count) {
  const int next = number + delta;
  if (delta < 0 && next == 0) return count;
  if (delta > 0 && next > count) return 1;
  return next;
}

// --- the forms ------------------------------------------------------------------------------

// The CHANNEL DATA FORM in `window` (the first default form window), starting at channel 1:
// `fields` holds the channel shown, `table` collects every channel left. `band` gives the
// frequency limits and the conversions; `names` says whether the control head shows names
// (without them the form has no Channel Name row). True when left with F10; the entry of the
// channel shown then holds its edits too. Esc returns false (the table may hold edits then:
// the caller drops it). With a count of 1 the form is that one channel's alone: no Channel
// Number row, and PgUp and PgDn move between fields instead of channels.
bool CH_doform(ChannelFields& fields, ChannelTable& table, int count, CtcssTable* ctcss,
               const radio::Band& band, bool names, kit::Window& window);

// The one-field forms for a tone or a code, in a small window of their own. They work on a
// copy: F10 (or Enter) gives it back and returns true, Esc returns false and leaves the value
// as it was. The CTCSS form takes tenths of a hertz and accepts only tones of `ctcss`; the DCS
// form takes the octal digits read as a decimal number, negative for an inverted code.
bool CH_ctcss_form(std::int32_t& frequency, std::string_view title, CtcssTable* ctcss);
bool CH_dcs_form(std::int16_t& code, std::string_view title);

// The menu command. Without a valid model number (model_gate false) it returns -1; when the
// channel objects cannot be made, -1 after the ATTENTION box; otherwise 0, with the image
// rewritten and the change flags updated only when the form was accepted.
int channels_command(comm::Workspace& ws, CtcssTable* ctcss,
                     const std::function<bool()>& model_gate);

}  // namespace channels::ui
