/*
 * Turns two constant tables, channels and groups, and a set of fixed options into a configuration
 * image. build_demo lays down the defaults, looks up the model row and then runs three steps, for
 * identification, channels, and groups with their lists. Each step follows one pattern: a creat
 * call decodes the image into a record, the code changes the record, and an encode call writes it
 * back. Fields a step does not set therefore keep what the defaults gave them. The model row links
 * the first two steps, since the channel dividers are computed from its reference and offsets.
 */
#include "demo_image.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "channels/channel_codec.h"
#include "channels/ctcss.h"
#include "defaults_image.h"
#include "groups/group_codec.h"
#include "groups/list_codec.h"
#include "image/address_map.h"
#include "image/model_table.h"
#include "radio/ident_codec.h"
#include "radio/synthesizer.h"

namespace demo {
namespace {

// Squelch signaling of one side of a channel.
struct Signal {
  // With None, set_side turns signaling off and does not look at value.
  enum Kind { None, Ctcss, Dcs } kind = None;
  int value = 0;  // CTCSS: tenths of a hertz; DCS: the code's digits, negative when inverted
};
constexpr Signal kCarrier{};
// ctcss(1035) is 103.5 Hz. The tone has to be in the CTCSS table, or set_side fails and build_demo
// with it.
constexpr Signal ctcss(int tenths) {
  return {Signal::Ctcss, tenths};
}
// Write the digits without a leading zero: dcs(23) is code 023, while dcs(023) would be an octal
// literal in C++ and pass 19.
constexpr Signal dcs(int code) {
  return {Signal::Dcs, code};
}

// {true, false, 5, 17500} is half a second of 1750.0 Hz on keying. When either flag is set, both
// numbers must be above zero, because channel_records subtracts 1 from the duration and divides by
// the tone.
struct Burst {
  bool ptt = false;        // burst tone when the microphone is keyed
  bool transpond = false;  // transpond tone
  int tenths_s = 0;        // duration, tenths of a second
  int tenths_hz = 0;       // tone, tenths of a hertz
};
constexpr Burst kNoTones{};

// One row of the channel table; its place in the table, counted from 1, is the channel number that
// the group lists refer to.
struct Channel {
  // Six characters, blanks included; set_text cuts off anything longer.
  const char* name;
  std::int32_t rx;  // MHz x 10000 (100 Hz units)
  // The 0 also leaves the divider at 0, since set_side then skips CH_divide.
  std::int32_t tx;  // 0: receive only
  Signal rx_signal;
  Signal tx_signal;
  bool normal_power;
  Burst burst;
  bool scrambler = false;
  std::uint16_t aux = channels::kAuxNone;
};

// clang-format off
const Channel kChannelTable[kChannels] = {
    {"OPS 1 ",  4532125, 4582125, ctcss(1000), ctcss(1000), true,  kNoTones},
    {"OPS 2 ",  4532375, 4582375, ctcss(1035), ctcss(1035), true,  kNoTones},
    {"OPS 3 ",  4532625, 4582625, ctcss(1072), ctcss(1072), true,  kNoTones},
    {"DISPAT",  4533000, 4583000, dcs(23),     dcs(23),     true,  kNoTones},
    {"YARD  ",  4511750, 4561750, dcs(132),    dcs(132),    true,  kNoTones},
    {"TALK-A",  4532125, 4532125, ctcss(1000), ctcss(1000), false, kNoTones},
    {"CREW A",  4610375, 4660375, ctcss(1230), ctcss(1230), true,  {true, false, 5, 17500}},
    {"CREW B",  4610625, 4660625, ctcss(1273), ctcss(1273), true,  {true, false, 5, 17500}},
    {"CREW C",  4610875, 4660875, ctcss(1318), ctcss(1318), true,  {true, true, 5, 17500}},
    {"SITE 1",  4624875, 4624875, dcs(-754),   dcs(-754),   false, kNoTones},
    {"MAINT1",  4525125, 4575125, ctcss(1462), ctcss(1462), true,  kNoTones},
    {"MAINT2",  4525375, 4575375, ctcss(1514), ctcss(1514), true,  kNoTones},
    {"SHOP  ",  4518000, 4518000, ctcss(1567), ctcss(1567), false, kNoTones},
    {"FLEET ",  4529500, 4579500, dcs(244),    dcs(244),    true,  kNoTones},
    {"TRUCKS",  4529750, 4579750, dcs(351),    dcs(351),    true,  {true, false, 3, 21000}},
    {"STORES",  4516250, 4566250, ctcss(885),  ctcss(885),  true,  kNoTones},
    {"GATE  ",  4645000, 4645000, ctcss(770),  ctcss(770),  false, kNoTones},
    {"PATROL",  4645500, 4645500, dcs(65),     dcs(65),     false, kNoTones},
    {"MUTUAL",  4538500, 4588500, ctcss(1567), ctcss(1567), true,  kNoTones},
    {"EMERG ",  4539000, 4589000, ctcss(1738), ctcss(1738), true,  {true, false, 10, 17500}, false, 0},
    {"FIRE  ",  4605750, 4655750, ctcss(1928), ctcss(1928), true,  kNoTones},
    {"POLICE",  4601250, 0,       ctcss(1412), kCarrier,    true,  kNoTones},
    {"SECURE",  4540000, 4590000, dcs(411),    dcs(411),    true,  kNoTones, true},
    {"CALL  ",  4510250, 4560250, kCarrier,    kCarrier,    true,  kNoTones},
};
// clang-format on

struct Group {
  const char* name;
  // The demo file test wants a first priority in every group, and wants both priorities among the
  // channels of the group's own list.
  int priority1;  // channel number; 0 none
  int priority2;
  std::uint16_t busy_code;
  // Tenths of a second, so 600 is one minute. Values below 300 are stored as off.
  int time_out_tenths;  // 0 off
  bool tx_on_priority;
  bool ani;             // PTT ANI in DTMF with the id code below
  const char* id_code;  // up to 10 DTMF characters
  // Positions not given are zero by initialization and so end the list. A list of all 24 channels
  // would have no 0; the loop in group_records stops at kChannels as well.
  int list[kChannels];  // channel numbers, 0 ends the list
};

// clang-format off
const Group kGroupTable[kGroups] = {
    {"OP", 4,  1,  groups::kBusyNsq,       600,  true,  false, "",     {1, 2, 3, 4, 5, 6, 24}},
    {"MT", 11, 0,  groups::kBusySignaling, 1200, false, false, "",     {11, 12, 13, 14, 15, 16, 17, 18}},
    {"EM", 20, 19, groups::kBusyNone,      0,    true,  true,  "1017", {19, 20, 21, 22, 23, 7, 8, 9, 10}},
};
// clang-format on

// The 4-bit code of a DTMF character in a group's id code.
std::uint8_t id_digit(char c) {
  // The digits 1 to 9 stand for themselves but '0' is 10, so "1017" becomes 1, 0xA, 1, 7. A
  // character that is not a DTMF one gets the same 0 as 'D'.
  if (c >= '1' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  switch (c) {
    case '0':
      return 0xA;
    case '*':
      return 0xB;
    case '#':
      return 0xC;
    case 'A':
      return 0xD;
    case 'B':
      return 0xE;
    case 'C':
      return 0xF;
    default:
      return 0x0;  // 'D'
  }
}

// Pads with blanks on the right or cuts to width characters, then adds a NUL, so `to` must have
// room for width + 1 bytes: a 16-character field needs 17.
void set_text(char* to, const char* text, std::size_t width) {
  std::snprintf(to, width + 1, "%-*s", int(width), text);
}

bool identification(image::Prom* p, const image::ModelRow& row, base::Dialog& dialog) {
  radio::IdentStorePtr store;
  radio::IdentRecordPtr r;
  radio::IdentFieldsPtr fields;
  if (!radio::RD_creat(p, store, r, fields, dialog)) return false;
  set_text(r->model, kModel, 8);
  // Comes before the options below, so that what they assign is what gets encoded.
  radio::RD_from_model(*r, row);
  set_text(r->serial, "SN 5102B-004173", 16);
  set_text(r->customer, "LAKESIDE UTILITY", 16);
  set_text(r->date, "03/14/2026 10:20", 16);
  // Options: detent knob, half duplex; beeps high but push-button feedback low and selective
  // call receipt silent; a longer CTCSS tail; the second panel layout and an option port of
  // type 1; auxiliary keys 1-3; scan sampling, scan hold and one-touch group select.
  r->full_duplex = false;
  r->momentary_knob = false;
  r->beep = {radio::kBeepHigh, radio::kBeepHigh, radio::kBeepLow, radio::kBeepHigh,
             radio::kBeepSilent};
  // The tail codes count steps: 20 and 40 steps of 5 ms make 100 and 200 ms, and 25 steps of 7.44
  // ms make 186 ms.
  r->noise_tail_code = 20;  // 100 ms
  r->ctcss_tail_code = 40;  // 200 ms
  r->dcs_tail_code = 25;    // 186 ms
  r->panel_config = 1;      // "Config 2"
  r->port_type = 0;         // "Type 1"
  r->aux_key = {true, true, true, false, false, false, false, false};
  r->scan_sampling = true;
  r->mute_until_called = false;
  r->one_touch_group = true;
  r->one_button_priority = false;
  r->scan_hold = true;
  r->squelch_permission = radio::kPermitBoth;
  // Until this call the changes exist only in the decoded record; it has to come before the record
  // and the store are freed.
  radio::RD_encode(*store, *r);
  radio::RD_free_fld(fields);
  radio::RD_free_data(r);
  radio::RD_free(store);
  return true;
}

// Fills one side, receive or transmit, of a decoded channel entry. False means that the CTCSS
// table lacks the tone or that the DCS value was refused; the side may then be half filled, and
// the caller must not encode it.
bool set_side(channels::ChannelEntry::Side& side, std::int32_t frequency, std::int32_t offset,
              const Signal& signal, const radio::Synthesizer& synth, channels::CtcssTable* ctcss) {
  side.programmed = frequency != 0;
  side.divide = side.programmed ? channels::CH_divide(frequency, offset, synth) : 0;
  side.signaling_on = signal.kind != Signal::None;
  // Dcs is also the kind of a side without signaling; signaling_on tells the two apart.
  side.kind = channels::SignalingKind::Dcs;
  if (signal.kind == Signal::Ctcss) {
    Status st = kOk;
    const channels::CtcssEntry* tone = channels::CT_by_freq(ctcss, signal.value, st);
    if (st != channels::kCtFound) return false;
    side.kind = channels::SignalingKind::Ctcss;
    side.code = tone->code;
  } else if (signal.kind == Signal::Dcs) {
    channels::DcsCode code;
    if (!channels::dcs_from_value(static_cast<std::int16_t>(signal.value), code)) return false;
    // For DCS, code holds only the inversion, and the digits go to a field of their own: -754
    // gives code 1.
    side.code = code.inverted ? 1 : 0;
    side.dcs_digits = code.digits;
  }
  return true;
}

bool channel_records(image::Prom* p, const image::ModelRow& row, base::Dialog& dialog) {
  Status st = kOk;
  channels::CtcssTablePtr ctcss = channels::CT_init(st);
  if (!ctcss) return false;
  channels::ChannelStorePtr store;
  channels::ChannelTablePtr table;
  channels::ChannelFieldsPtr fields;
  const radio::Synthesizer synth{row.reference, row.format == radio::kDualModulusFormat};
  // The records are written as decoded entries; the band only shapes the fields, unused here.
  if (!channels::CH_creat(p, image::kChannelBase, image::kCheckBase, image::kChannelCount,
                          ctcss.get(), radio::Band{.synthesizer = synth}, store, table, fields,
                          dialog)) {
    return false;
  }
  bool ok = true;
  // Entries above kChannels stay as decoded from the defaults and are encoded again with the rest.
  for (int n = 1; n <= kChannels; ++n) {
    const Channel& c = kChannelTable[n - 1];
    channels::ChannelEntry& e = (*table)[std::size_t(n - 1)];
    set_text(e.name, c.name, 6);
    e.aux_type = c.aux;
    e.normal_power = c.normal_power;
    e.scrambler = c.scrambler;
    // Once one side has failed, ok stays false and no further side is converted; the loop runs on,
    // but nothing is encoded.
    ok = ok && set_side(e.rx, c.rx, row.rx_offset, c.rx_signal, synth, ctcss.get());
    ok = ok && set_side(e.tx, c.tx, row.tx_offset, c.tx_signal, synth, ctcss.get());
    e.burst_enabled = c.burst.ptt;
    e.transpond_enabled = c.burst.transpond;
    if (c.burst.ptt || c.burst.transpond) {
      // The nearest of the radio's tones, as the channel form takes a burst frequency.
      e.duration_code = static_cast<std::uint16_t>(c.burst.tenths_s - 1);
      // Integer arithmetic that rounds to the nearest divisor, stored less one. For 1750.0 Hz:
      // 6250000 / 17500 is 357, plus 5 is 362, a tenth of that is 36, and the code is 35. For
      // 2100.0 Hz the code is 29.
      e.divisor_code = static_cast<std::uint16_t>((6250000 / c.burst.tenths_hz + 5) / 10 - 1);
    }
  }
  if (ok) channels::CH_encode(*store, *table, image::kChannelCount);
  channels::CH_free_fld(fields);
  channels::CH_free_data(table);
  channels::CH_free(store);
  return ok;
}

bool group_records(image::Prom* p, base::Dialog& dialog) {
  groups::GroupStorePtr store;
  groups::GroupTablePtr table;
  groups::GroupFieldsPtr fields;
  if (!groups::GR_creat(p, store, table, fields, dialog)) return false;
  for (int g = 0; g < kGroups; ++g) {
    const Group& d = kGroupTable[g];
    groups::GroupEntry& e = (*table)[std::size_t(g)];
    // Copies the two characters without a terminator; the name is read as a C string elsewhere, so
    // the byte after them must stay NUL.
    std::memcpy(e.name, d.name, 2);
    e.pri1_present = d.priority1 != 0;
    // Codes count channels from 0: channel 4 is stored as 3. Without a priority the code keeps its
    // decoded value, and the present flag says to ignore it.
    if (e.pri1_present) e.pri1_code = static_cast<std::uint16_t>(d.priority1 - 1);
    e.pri2_present = d.priority2 != 0;
    if (e.pri2_present) e.pri2_code = static_cast<std::uint16_t>(d.priority2 - 1);
    e.busy_code = d.busy_code;
    // Half-second steps, rounded to the nearest and stored less one: 600 tenths give 602 / 5 = 120
    // and code 119, 1200 give 239. The shortest time kept, 300, gives 59, so 0 is free to mean
    // off.
    e.time_out_code =
        static_cast<std::uint16_t>(d.time_out_tenths < 300 ? 0 : (d.time_out_tenths + 2) / 5 - 1);
    // The codes below do not share one scale. Some are one less than the value they stand for, as
    // ratio code 3 for 4; others are the step count itself, as 6 for 6 steps of 10 ms.
    e.interval_a_code = 19;  // 5.00 ms
    e.dcs_code = 4;          // interval B: 4 steps of 7.44 ms
    e.ctcss_code = 6;        // and 6 of 10 ms
    e.rx_hold_code = 39;     // 2.0 s
    e.tx_hold_code = 59;     // 3.0 s
    e.unkey_code = 49;       // 250 ms
    e.rate_code = 10;        // priority sampling every 1.0 s
    e.ratio_code = 3;        // ratio 4
    e.hold_when_busy = true;
    e.busy_if_decoded = false;
    e.tx_on_priority = d.tx_on_priority;
    e.clear_at_power_off = true;
    e.clear_at_scan_off = false;
    e.ptt_ani = d.ani;
    e.ani_transpond = false;
    e.ani_on_mon = false;
    e.ani_in_use = d.ani;
    e.format_code = d.ani ? groups::kFormatDtmf : groups::kFormatNone;
    if (d.ani) {
      e.ani_rate_code = 3;  // 60 ms a digit
      e.ani_repetitions = 1;
      e.ani_delay_code = 7;     // 140 ms
      e.ani_interval_code = 4;  // 20 s
    }
    const std::size_t digits = std::strlen(d.id_code);
    e.id_length = static_cast<std::uint16_t>(digits);
    for (std::size_t i = 0; i < groups::kIdDigits; ++i) {
      // The filler 0xF is also the code of 'C', so only id_length tells where the id code ends.
      e.id_digits[i] = i < digits ? id_digit(d.id_code[i]) : 0xF;
    }
  }
  groups::GR_encode(*store, *table);
  groups::GR_free_fld(fields);
  groups::GR_free_data(table);
  groups::GR_free(store);

  groups::ListStorePtr lists_store;
  groups::PoolTablePtr pool;
  groups::GroupListsPtr lists;
  if (!groups::GS_creat(p, lists_store, pool, lists, dialog)) return false;
  for (int g = 0; g < kGroups; ++g) {
    for (int i = 0; i < kChannels && kGroupTable[g].list[i] != 0; ++i) {
      // Group and position count from 0, but the cell holds the channel number itself, counted
      // from 1, unlike the priority codes.
      lists->cells[std::size_t(g)][std::size_t(i)] =
          static_cast<std::int16_t>(kGroupTable[g].list[i]);
    }
  }
  // GS_encode is given only the pool, so the lists must be packed into it first.
  groups::GS_pack(*pool, *lists);
  groups::GS_encode(*lists_store, *pool);
  groups::GS_free_fld(lists);
  groups::GS_free_data(pool);
  groups::GS_free(lists_store);
  return true;
}

}  // namespace

bool build_demo(image::Prom* configuration, base::Dialog& dialog) {
  // Has to run first: the steps after it decode this image and change only part of what they find.
  defaults::build_defaults(configuration);
  Status st = kOk;
  image::ModelTablePtr models = image::MTAB_init(st);
  if (!models) return false;
  const image::ModelRow* row = image::MTAB_lookup(models.get(), kModel, st);
  if (st != image::kMtabFound) return false;
  // Stops at the first step that fails, which leaves the image partly filled; a caller should use
  // it only when the result is true.
  return identification(configuration, *row, dialog) &&
         channel_records(configuration, *row, dialog) && group_records(configuration, dialog);
}

}  // namespace demo
