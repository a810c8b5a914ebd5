/*
 * Decodes two images into tables and fields, compares them record by record, and gathers one
 * FieldDifference per value that differs. The order is fixed: channels, groups, channel lists,
 * identification and options, then the spare and tail areas. A Lines object carries the result
 * together with a flag that a differing field raises. The byte comparison after a record lists raw
 * bytes only while that flag is down, then lowers it, so a record's fields have to be compared
 * before its bytes. If either image cannot be decoded, the whole comparison falls back to bytes.
 */
#include "cli/field_diff.h"

#include <cstdio>
#include <functional>

#include "base/dialog.h"
#include "base/text.h"
#include "channels/channel_codec.h"
#include "groups/group_codec.h"
#include "groups/list_codec.h"
#include "image/address_map.h"
#include "radio/ident_codec.h"
#include "radio/ident_state.h"

namespace cli {
namespace {

// Collects the lines and remembers which image ranges a field difference explained.
class Lines {
 public:
  std::vector<FieldDifference> out;
  // Raised by field() and lowered by bytes_unless_explained(), so it covers whatever was compared
  // since the last such call. bytes() neither reads nor changes it.
  bool explained = false;  // a field of the current record differed

  // Compares the values themselves and calls show only once they differ. Callers name T by hand,
  // because it cannot be deduced from a lambda passed as a std::function.
  template <typename T>
  void field(const std::string& what, const T& a, const T& b,
             const std::function<std::string(const T&)>& show) {
    if (a == b) return;
    out.push_back({what, show(a), show(b)});
    explained = true;
  }
  // Texts as shown (a control byte as a space), without the blanks that fill their field.
  void text(const std::string& what, const std::string& a, const std::string& b) {
    field<std::string>(what, a, b, [](const std::string& s) {
      const std::string shown = base::shown_text(s);
      // For a text of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
      // result is an empty pair of quotes.
      return "\"" + shown.substr(0, shown.find_last_not_of(' ') + 1) + "\"";
    });
  }
  void choice(const std::string& what, const std::string& a, const std::string& b) {
    field<std::string>(what, a, b, [](const std::string& s) { return s; });
  }
  void yes_no(const std::string& what, bool a, bool b) {
    field<bool>(what, a, b, [](const bool& v) { return std::string(v ? "Y" : "N"); });
  }
  // The value counts the field's smallest step, and decimals says how many digits stand after the
  // point: 15 with one decimal shows as 1.5.
  template <typename N>
  void number(const std::string& what, N a, N b, int decimals = 0) {
    field<N>(what, a, b,
             [decimals](const N& v) { return fixed(static_cast<long long>(v), decimals); });
  }

  // The bytes of a range that differ, when no field of it did.
  void bytes_unless_explained(const image::Prom* a, const image::Prom* b, std::uint16_t from,
                              std::uint16_t count) {
    if (!explained) bytes(a, b, from, count);
    // Lowered even when the bytes were skipped, so that this record's difference does not hide the
    // bytes of the next one.
    explained = false;
  }
  void bytes(const image::Prom* a, const image::Prom* b, std::uint16_t from, std::uint16_t count) {
    // The counter is wider than the 16-bit address on purpose: a range that ends at FFFF has the
    // end value 10000 hex, which a 16-bit counter would never reach.
    for (std::uint32_t at = from; at < std::uint32_t{from} + count; ++at) {
      const std::uint8_t x = a->bytes[at];
      const std::uint8_t y = b->bytes[at];
      if (x == y) continue;
      char field[16], old_value[4], new_value[4];
      std::snprintf(field, sizeof field, "byte %04X", static_cast<unsigned>(at));
      std::snprintf(old_value, sizeof old_value, "%02X", x);
      std::snprintf(new_value, sizeof new_value, "%02X", y);
      out.push_back({field, old_value, new_value});
    }
  }

  // Writes the sign apart from the digits, because a small negative value has a whole part of 0
  // that could not carry it: -5 with one decimal gives -0.5.
  static std::string fixed(long long v, int decimals) {
    if (decimals == 0) return std::to_string(v);
    long long scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    const long long whole = (v < 0 ? -v : v) / scale;
    const long long part = (v < 0 ? -v : v) % scale;
    char text[48];
    // The fraction is padded with zeros to its full width. 1510025 with four decimals splits into
    // 151 and 25 and has to read 151.0025, not 151.25.
    std::snprintf(text, sizeof text, "%s%lld.%0*lld", v < 0 ? "-" : "", whole, decimals, part);
    return text;
  }
};

// A side that is not programmed shows no number, so whatever frequency value it still holds does
// not count as a field difference.
std::string frequency(const channels::ChannelFields::Side& s) {
  return s.programmed ? Lines::fixed(s.frequency, 4) : "not programmed";
}

// Joins the kind of signaling and its code into one text, so a change of either gives a single
// line. Only the code of the selected kind enters the text; a differing value under another kind
// is not reported as a field.
std::string signaling(const channels::ChannelFields::Side& s) {
  if (s.signaling_text == "CTCSS") return "CTCSS " + Lines::fixed(s.ctcss_frequency, 1);
  if (s.signaling_text == "DCS") return "DCS " + channels::dcs_text(s.dcs_code);
  return s.signaling_text;
}

// One image decoded in full. Members are destroyed in reverse order of declaration, so each store
// pointer outlives the table and field pointers declared after it.
struct Decoded {
  radio::IdentStorePtr ident_store;
  radio::IdentRecordPtr ident;
  radio::IdentFieldsPtr ident_fields;
  channels::ChannelStorePtr channel_store;
  channels::ChannelTablePtr channels;
  channels::ChannelFieldsPtr channel_fields;
  groups::GroupStorePtr group_store;
  groups::GroupTablePtr groups;
  groups::GroupFieldsPtr group_fields;
  groups::ListStorePtr list_store;
  groups::PoolTablePtr pool;
  groups::GroupListsPtr lists;
  radio::Band band;

  // Returns false at the first part that fails, leaving the later members unfilled, so nothing
  // here may be used after a false result. The silent dialog is passed to each decoder in place of
  // one that would talk to the operator.
  bool make(image::Prom* p, image::ModelTable* models, channels::CtcssTable* ctcss) {
    base::SilentDialog quiet;
    if (!radio::RD_creat(p, ident_store, ident, ident_fields, quiet)) return false;
    // The band comes from the identification record, so that record has to be decoded before the
    // channels, which need the band below.
    band = radio::band_of(*ident, models);
    return channels::CH_creat(p, image::kChannelBase, image::kCheckBase, image::kChannelCount,
                              ctcss, band, channel_store, channels, channel_fields, quiet) &&
           groups::GR_creat(p, group_store, groups, group_fields, quiet) &&
           groups::GS_creat(p, list_store, pool, lists, quiet);
  }
};

// Each call can raise the same flag in l, so one differing field is enough to keep the byte
// listing for the channel's record quiet. c is the prefix of the lines, such as "channel 12".
void channel_fields(Lines& l, const std::string& c, const channels::ChannelFields& a,
                    const channels::ChannelFields& b) {
  l.text(c + " name", a.name, b.name);
  l.choice(c + " receive frequency", frequency(a.rx), frequency(b.rx));
  l.choice(c + " transmit frequency", frequency(a.tx), frequency(b.tx));
  l.choice(c + " receive signaling", signaling(a.rx), signaling(b.rx));
  l.choice(c + " transmit signaling", signaling(a.tx), signaling(b.tx));
  l.choice(c + " power", a.power_text, b.power_text);
  l.yes_no(c + " scrambler", a.scrambler, b.scrambler);
  l.choice(c + " auxiliary signaling", a.aux_text, b.aux_text);
  l.yes_no(c + " burst tone", a.burst_enabled, b.burst_enabled);
  l.yes_no(c + " transpond tone", a.transpond_enabled, b.transpond_enabled);
  l.number(c + " tone duration (sec)", a.burst_duration, b.burst_duration, 1);
  l.number(c + " tone frequency (Hz)", a.burst_frequency, b.burst_frequency, 1);
}

void group_fields(Lines& l, const std::string& g, const groups::GroupFields& a,
                  const groups::GroupFields& b) {
  l.text(g + " name", a.name, b.name);
  // An absent priority channel counts as 0, a number no channel has since they are counted from 1.
  // Whatever number is left in an absent field is ignored, and going from channel 5 to none shows
  // as 5 -> 0.
  l.number(g + " priority channel 1", a.pri1_present ? a.priority1 : 0,
           b.pri1_present ? b.priority1 : 0);
  l.number(g + " priority channel 2", a.pri2_present ? a.priority2 : 0,
           b.pri2_present ? b.priority2 : 0);
  l.number(g + " priority sampling ratio", a.sampling_ratio, b.sampling_ratio);
  l.number(g + " priority sampling rate (sec)", a.sampling_rate, b.sampling_rate, 1);
  l.choice(g + " busy channel lock-out", a.busy_text, b.busy_text);
  l.number(g + " time-out timer (sec)", a.time_out, b.time_out, 1);
  l.number(g + " interval A (msec)", a.interval_a, b.interval_a, 2);
  l.number(g + " interval B DCS (code)", a.interval_b_dcs, b.interval_b_dcs);
  l.number(g + " interval B CTCSS (code)", a.interval_b_ctcss, b.interval_b_ctcss);
  l.number(g + " RX scan hold (sec)", a.rx_hold, b.rx_hold, 1);
  l.number(g + " TX scan hold (sec)", a.tx_hold, b.tx_hold, 1);
  l.yes_no(g + " scan hold when busy", a.hold_when_busy, b.hold_when_busy);
  l.yes_no(g + " busy if CTCSS/DCS decoded", a.busy_if_decoded, b.busy_if_decoded);
  l.yes_no(g + " TX on priority channel", a.tx_on_priority, b.tx_on_priority);
  l.yes_no(g + " DEL clear at power off", a.clear_at_power_off, b.clear_at_power_off);
  l.yes_no(g + " DEL clear at scan off", a.clear_at_scan_off, b.clear_at_scan_off);
  l.number(g + " un-key delay time (msec)", a.unkey_delay, b.unkey_delay);
  l.choice(g + " multi-digit decode format", a.format_text, b.format_text);
  l.text(g + " 2805/DTMF id code", a.id_code, b.id_code);
  l.yes_no(g + " PTT ANI", a.ptt_ani, b.ptt_ani);
  l.yes_no(g + " ANI transpond", a.ani_transpond, b.ani_transpond);
  l.yes_no(g + " ANI on MON button", a.ani_on_mon, b.ani_on_mon);
  l.number(g + " ANI rate (msec)", a.ani_rate, b.ani_rate);
  l.number(g + " ANI repetitions", a.ani_repetitions, b.ani_repetitions);
  l.number(g + " ANI delay (msec)", a.ani_delay, b.ani_delay);
  l.number(g + " ANI interval (sec)", a.ani_interval, b.ani_interval);
}

// The list becomes one string in the order GS_channel returns it, so the same channels in another
// order count as a difference. index counts from 0, one below the group number shown.
std::string channel_list(const groups::GroupLists& lists, int index) {
  std::string out;
  const int n = groups::GS_count(lists, static_cast<std::int16_t>(index));
  for (int i = 0; i < n; ++i) {
    if (!out.empty()) out += ' ';
    out += std::to_string(
        groups::GS_channel(lists, static_cast<std::int16_t>(index), static_cast<std::int16_t>(i)));
  }
  return out.empty() ? "(none)" : out;
}

// Takes plain texts and switches from the record, and values that need a name or a scale from the
// decoded fields. Lines of the "option" kind belong to the same block, so they too explain its
// bytes.
void ident_fields(Lines& l, const Decoded& a, const Decoded& b) {
  const radio::IdentRecord& x = *a.ident;
  const radio::IdentRecord& y = *b.ident;
  const radio::IdentFields& fx = *a.ident_fields;
  const radio::IdentFields& fy = *b.ident_fields;
  l.text("identification Model Number", x.model, y.model);
  l.choice("identification Injection Aspect", fx.injection, fy.injection);
  l.number("identification PLL Reference Freq (kHz)", fx.reference, fy.reference, 1);
  l.text("identification Serial Number", x.serial, y.serial);
  l.text("identification Customer", x.customer, y.customer);
  l.text("identification Date/Time", x.date, y.date);
  l.text("identification band lower limit (MHz)", x.lower_band, y.lower_band);
  l.text("identification band upper limit (MHz)", x.upper_band, y.upper_band);

  // The names stand in the index order of beep_text. A larger kBeeps needs a name added here,
  // since an entry left out is a null pointer, which cannot be appended to a string.
  static const char* const kBeepEvents[radio::kBeeps] = {
      "Message Detected", "Time-Out/Busy Lock Out", "Push Button Feedback", "Self Test and Error",
      "Selective Call Receipt"};
  for (int i = 0; i < radio::kBeeps; ++i) {
    l.choice(std::string("option Beep Volume ") + kBeepEvents[i], fx.beep_text[i], fy.beep_text[i]);
  }
  l.choice("option Front Panel Config", fx.panel_text, fy.panel_text);
  l.choice("option Option Port Type", fx.port_text, fy.port_text);
  for (int i = 0; i < radio::kAuxKeys; ++i) {
    l.yes_no("option Aux Key " + std::to_string(i + 1), x.aux_key[i], y.aux_key[i]);
  }
  l.choice("option Squelch Tones/Codes", fx.permission_text, fy.permission_text);
  l.yes_no("option Enable Scan & Pri Sampling", x.scan_sampling, y.scan_sampling);
  l.yes_no("option Scan Hold w/Mic Off-Hook", x.scan_hold, y.scan_hold);
  l.yes_no("option One Button Scan+Priority", x.one_button_priority, y.one_button_priority);
  l.yes_no("option One Touch Group Select", x.one_touch_group, y.one_touch_group);
  l.yes_no("option Mute Rcv Until Called", x.mute_until_called, y.mute_until_called);
  l.yes_no("option Momentary Channel Knob", x.momentary_knob, y.momentary_knob);
  l.yes_no("option Equipped for Full Duplex", x.full_duplex, y.full_duplex);
  l.yes_no("option Alternate Aspect Different", x.rx_dcs_inverted, y.rx_dcs_inverted);
  l.number("option Noise-Squelch Delay (msec)", fx.noise_tail, fy.noise_tail);
  l.number("option CTCSS-Squelch Delay (msec)", fx.ctcss_tail, fy.ctcss_tail);
  l.number("option DCS-Squelch Delay (msec)", fx.dcs_tail, fy.dcs_tail, 2);
}

}  // namespace

std::vector<FieldDifference> differences(image::Prom* a, image::Prom* b, image::ModelTable* models,
                                         channels::CtcssTable* ctcss) {
  Lines l;
  Decoded da;
  Decoded db;
  // One image that cannot be decoded is enough to compare both as bytes, since fields need a
  // decoded counterpart. No field was compared by then, so the result holds byte lines only.
  if (!da.make(a, models, ctcss) || !db.make(b, models, ctcss)) {
    l.bytes(a, b, 0, image::kImageSize);
    return l.out;
  }

  // Channel numbers and the image address functions count from 1, the decoded tables from 0, hence
  // n - 1 below.
  for (int n = 1; n <= image::kChannelCount; ++n) {
    channels::ChannelFields fa;
    channels::ChannelFields fb;
    // Each side is converted with the band of its own image. Using one band for both would misread
    // the other image's channel when the bands differ.
    channels::CH_to_fld(fa, (*da.channels)[n - 1], ctcss, da.band);
    channels::CH_to_fld(fb, (*db.channels)[n - 1], ctcss, db.band);
    channel_fields(l, "channel " + std::to_string(n), fa, fb);
    // The record and its check byte are one channel.
    const bool explained = l.explained;
    // This call lowers the flag, which is why it was saved above and is put back below. With a
    // changed frequency neither the record's bytes nor its check byte is listed; with no field
    // changed, both are compared.
    l.bytes_unless_explained(a, b, image::channel_address(n), image::kChannelSize);
    l.explained = explained;
    l.bytes_unless_explained(a, b, image::check_address(n), 1);
  }
  for (int n = 1; n <= image::kGroupCount; ++n) {
    groups::GroupFields fa;
    groups::GroupFields fb;
    groups::GR_to_fld(fa, (*da.groups)[n - 1]);
    groups::GR_to_fld(fb, (*db.groups)[n - 1]);
    group_fields(l, "group " + std::to_string(n), fa, fb);
    l.bytes_unless_explained(a, b, image::group_address(n), image::kGroupSize);
  }
  // The lists share one pool, so they are compared together before its bytes. The flag is down
  // when this loop starts, because the last group's byte comparison lowered it.
  for (int n = 1; n <= image::kGroupCount; ++n) {
    l.choice("group " + std::to_string(n) + " channel list", channel_list(*da.lists, n - 1),
             channel_list(*db.lists, n - 1));
  }
  // The pool counts as a single record: one differing list keeps its bytes from being listed,
  // whichever group the list belongs to.
  l.bytes_unless_explained(a, b, image::kPoolBase, image::kPoolSize);
  ident_fields(l, da, db);
  l.bytes_unless_explained(a, b, image::kIdentBase, image::kIdentSize);
  // No field is decoded from the spare and tail areas here, so their bytes are compared without
  // asking the flag.
  l.bytes(a, b, image::kSpareBase, image::kSpareSize);
  l.bytes(a, b, image::kTailBase, image::kTailSize);
  return l.out;
}

std::vector<std::string> field_differences(image::Prom* a, image::Prom* b,
                                           image::ModelTable* models, channels::CtcssTable* ctcss) {
  std::vector<std::string> lines;
  // The vector returned by differences() lives until the loop ends, so d stays valid, and the
  // lines keep its order.
  for (const FieldDifference& d : differences(a, b, models, ctcss)) lines.push_back(d.text());
  return lines;
}

}  // namespace cli
