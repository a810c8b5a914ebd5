/*
 * Turns radio settings and PROM bytes into fixed-column report text. The RPT_ functions build
 * strings and touch no device; the report functions call them in print order and pass each piece
 * to the caller's sink, which decides where it goes. The channel, group and option reports share
 * one opening identification block and one closing mark, while the dump is only rows of bytes.
 * Channel and group records are first converted to display fields, in structs that are refilled
 * for each row or group.
 */
#include "reports/report_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "base/fixed_text.h"
#include "base/text.h"
#include "radio/ident_state.h"

namespace reports {
namespace {

// printf onto the end of `out`.
__attribute__((format(printf, 2, 3))) void add(std::string& out, const char* format, ...) {
  char text[160];
  va_list ap;
  va_start(ap, format);
  // vsnprintf returns the length the whole text would have had, so a result of 200 appends just
  // the 159 characters that fit before the terminating null. An error appends nothing.
  const int n = std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  if (n > 0) out.append(text, static_cast<std::size_t>(n) < sizeof text ? n : sizeof text - 1);
}

const char* yes_no(bool on, const char* yes, const char* no) {
  return on ? yes : no;
}

char first(const std::string& text) {
  return text.empty() ? ' ' : text[0];
}

// Receive or transmit frequency: MHz with four decimals in 11 or 12 columns, or NP. A frequency
// that computes below zero (a divide value under the offset) shows its sign once.
void add_frequency(std::string& out, const channels::ChannelFields::Side& side, bool transmit) {
  if (side.programmed) {
    out += base::fixed_column(side.frequency, 4, transmit ? 12 : 11);
  } else {
    // Padding plus eight characters makes 12 or 11 columns, as wide as a number, so an
    // unprogrammed side does not shift the row.
    add(out, transmit ? "    %-8.8s" : "   %-8.8s", "NP");
  }
}

// Squelch signaling: the CTCSS tone in Hz with a T, the DCS code with its polarity and a D, or
// the signaling text when there is no valid signaling.
void add_signaling(std::string& out, const channels::ChannelFields::Side& side) {
  // Invalid signaling keeps its text in eight columns, as wide as a tone with its T. Valid
  // signaling is told apart by the first letter alone: C is CTCSS, anything else is taken as DCS.
  if (!side.signaling_valid) {
    add(out, "  %-6.6s", side.signaling_text.c_str());
  } else if (first(side.signaling_text) == 'C') {
    out += base::fixed_column(side.ctcss_frequency, 1, 7);
    out += 'T';
  } else {
    out += "  " + channels::dcs_text(side.dcs_code);
  }
}

// A group line: ten spaces, the label dotted out to 29 characters.
void group_label(std::string& out, std::string_view label) {
  out.append(10, ' ');
  out += RPT_fit(label, 29, '.');
}

// Tenths of a second as seconds with one decimal, the sign dropped.
void add_tenths(std::string& out, const char* format, long value) {
  // Quotient and remainder lose their signs separately: -35 gives -3 and -5, printed as 3.5. The
  // format has to take two longs.
  add(out, format, std::labs(value / 10), std::labs(value % 10));
}

}  // namespace

// Cuts as well as pads: "BCLO" in 6 columns with dots gives "BCLO..", in 2 columns "BC".
std::string RPT_fit(std::string_view text, std::size_t width, char fill) {
  std::string out(text.substr(0, width));
  out.resize(width, fill);
  return out;
}

std::string RPT_channel_title() {
  return "PROGRAMMED CHANNEL\n";
}

std::string RPT_channel_header() {
  return " CH   NAME     RXF[MHZ]  RX-DEC    TXF[MHZ]  TX-ENC   BURST[HZ/MS]   OTHERS\n";
}

std::string RPT_channel_row(const channels::ChannelFields& c, int number) {
  std::string out;
  out.reserve(96);
  add(out, "%4d", number);
  // An unnamed channel still fills its eight columns, with spaces.
  add(out, "%8.8s", c.named ? base::shown_text(c.name).c_str() : "");
  add_frequency(out, c.rx, false);
  add_signaling(out, c.rx);
  add_frequency(out, c.tx, true);
  add_signaling(out, c.tx);
  if (c.tones_on) {
    // Frequency (9), slash and duration (5) and letters (2) make 16 columns, the same as the
    // padded None below. A duration of 5 prints as 500.
    out += base::fixed_column(c.burst_frequency, 1, 9);
    add(out, "/%4ld", static_cast<long>(c.burst_duration) * 100);
    std::string letters;
    if (c.burst_enabled) letters += 'P';
    if (c.transpond_enabled) letters += 'A';
    out += RPT_fit(letters, 2, ' ');
  } else {
    add(out, "   %-13.13s", "None");
  }
  add(out, "  %c/%c", first(c.power_text), c.scrambler ? 'E' : 'D');
  // The sixth character is printed for a text starting with T, so the length is tested before the
  // index. Other texts give N.
  if (first(c.aux_text) == 'T' && c.aux_text.size() > 5) {
    add(out, "/%c\n", c.aux_text[5]);
  } else {
    out += "/N\n";
  }
  return out;
}

std::string RPT_group_title(const groups::GroupFields& group, int number) {
  std::string out;
  add(out, "GROUP %2d:%s\n", number, base::shown_text(group.name).c_str());
  return out;
}

std::string RPT_group_lines(const groups::GroupFields& g) {
  std::string out;
  out.reserve(1024);
  group_label(out, "PRICH 1/2");
  if (g.pri1_present) {
    add(out, " %d / ", g.priority1);
  } else {
    add(out, " %s / ", "None");
  }
  if (g.pri2_present) {
    add(out, "%d\n", g.priority2);
  } else {
    add(out, "%s\n", "None");
  }
  group_label(out, "BCLO");
  add(out, " %s\n", g.busy_text.c_str());
  group_label(out, "TXTOT");
  // Zero prints as a word; other values are tenths of a second, so 600 prints as 60.0.
  if (g.time_out == 0) {
    add(out, " %s\n", "Disabled");
  } else {
    add_tenths(out, " %ld.%ld\n", g.time_out);
  }
  group_label(out, "INT A");
  // Held in hundredths; the two-digit remainder keeps its leading zero, so 1205 prints as 12.05.
  add(out, " %ld.%2.2ld mSEC\n", std::labs(g.interval_a / 100L), std::labs(g.interval_a % 100L));
  group_label(out, "INT B [DCS/CTCSS]");
  // Both values print as a count times its unit, not multiplied out: 3 gives 3*7.44 mSEC.
  add(out, " %ld*7.44 mSEC / %d*10 mSEC\n", static_cast<long>(g.interval_b_dcs),
      g.interval_b_ctcss);
  group_label(out, "SCHLD R/TX");
  if (g.rx_hold == 0) {
    add(out, " %s / ", "Disabled");
  } else {
    add_tenths(out, " %ld.%1.1ld SEC / ", g.rx_hold);
  }
  if (g.tx_hold == 0) {
    add(out, "%s\n", "Disabled");
  } else {
    add_tenths(out, "%ld.%1.1ld SEC\n", g.tx_hold);
  }
  group_label(out, "PRI MONI [COUNT/TIME]");
  add(out, " %d / %ld.%ld SEC\n", g.sampling_ratio, std::labs(g.sampling_rate / 10L),
      std::labs(g.sampling_rate % 10L));
  group_label(out, "SCAN HOLD");
  add(out, " %s / %s\n", yes_no(g.hold_when_busy, "Busy", "Open"),
      yes_no(g.busy_if_decoded, "Sgnlg", "NSQ"));
  group_label(out, "TX/RETURN CH");
  add(out, " %s\n", yes_no(g.tx_on_priority, "Pri", "Last CH"));
  group_label(out, "DEL TABL CLR - POW OFF");
  add(out, " %s\n", yes_no(g.clear_at_power_off, "Enabled", "Disabled"));
  group_label(out, "DEL TABL CLR - SCAN OFF");
  add(out, " %s\n", yes_no(g.clear_at_scan_off, "Enabled", "Disabled"));
  group_label(out, "TXDL");
  add(out, " %d mSEC\n", g.unkey_delay);
  group_label(out, "STYPE[DEC]");
  add(out, " %s\n", g.format_text.c_str());
  group_label(out, "DTMF ANI");
  // The rate, count, delay and interval lines appear only with ANI in use; otherwise one word
  // completes the DTMF ANI line. With no trigger set, that line ends right after its dots.
  if (g.ani_in_use) {
    if (g.ptt_ani) out += " PTT";
    if (g.ani_transpond) out += " TYPE2/4";
    if (g.ani_on_mon) out += " MON KEY";
    out += '\n';
    group_label(out, "RATE");
    add(out, " %d mSEC\n", g.ani_rate);
    group_label(out, "MULTI");
    add(out, " %d\n", g.ani_repetitions);
    group_label(out, "DELAY");
    add(out, " %d mSEC\n", g.ani_delay);
    group_label(out, "INTVL");
    add(out, " %d SEC\n", g.ani_interval);
  } else {
    add(out, " %s\n", "Disabled");
  }
  group_label(out, "CODE");
  // A code starting with a space counts as none. The empty test comes first, so id_code[0] is a
  // real character.
  const bool no_code = g.id_code.empty() || g.id_code[0] == ' ';
  add(out, " %s\n", no_code ? "None" : base::shown_text(g.id_code).c_str());
  return out;
}

IdentTexts ident_texts(const radio::IdentState& s) {
  return {radio::RD_model(s), radio::RD_serial(s), radio::RD_customer(s), radio::RD_date(s)};
}

std::string RPT_ident_lines(const radio::IdentRecord& r, const IdentTexts& texts) {
  std::string out;
  // The texts are the radio's own bytes: a control byte among them shows as a space.
  add(out, "MODEL NO %s\n\n", base::shown_text(texts.model).c_str());
  add(out, "  BAND : %s-%s MHZ\n", r.lower_band, r.upper_band);
  // A zero offset counts as H.
  add(out, "  INJ  : %s\n", r.rx_offset >= 0 ? "H" : "L");
  // The reference is held in tenths: 103 prints as 10.3.
  add(out, "  REF  : %u.%u KHZ\n\n", r.reference / 10u, r.reference % 10u);
  add(out, "S/N        %s\n\n", base::shown_text(texts.serial).c_str());
  add(out, "CUSTOMER   %s\n\n", base::shown_text(texts.customer).c_str());
  add(out, "DATE(TIME) %s\n", base::shown_text(texts.date).c_str());
  return out;
}

std::string RPT_option_lines(const radio::IdentRecord& r, const radio::IdentFields& f) {
  std::string out;
  out.reserve(640);
  const auto label = [&out](std::string_view text) { out += RPT_fit(text, 27, '.'); };
  label("BEEP A/B/C/D/E");
  add(out, " %c/%c/%c/%c/%c\n", first(f.beep_text[0]), first(f.beep_text[1]), first(f.beep_text[2]),
      first(f.beep_text[3]), first(f.beep_text[4]));
  label("OP PORTS");
  add(out, " %s\n", f.port_text.c_str());
  label("OP KEYS LEDS");
  add(out, " %s\n", f.panel_text.c_str());
  label("AUX KEY 1/2/3/4/5/6/7/8");
  for (int k = 0; k < radio::kAuxKeys; ++k) {
    out += k == 0 ? ' ' : '/';
    out += r.aux_key[static_cast<std::size_t>(k)] ? 'E' : 'D';
  }
  out += '\n';
  label("PANEL CNT SIG");
  add(out, " %s\n", f.permission_text.c_str());
  label("SCAN HANG UP");
  add(out, " %s\n", yes_no(r.scan_hold, "Enable", "Disable"));
  label("OP PRI FUNC");
  add(out, " %s\n", yes_no(r.one_button_priority, "Enable", "Disable"));
  label("DRCT GRP SEL");
  add(out, " %s\n", yes_no(r.one_touch_group, "Enable", "Disable"));
  label("AUDIO MUTE");
  add(out, " %s\n", yes_no(r.mute_until_called, "Enable", "Disable"));
  label("CH SW TYPE");
  add(out, " %s\n", yes_no(r.momentary_knob, "Momentary", "Detent"));
  label("DUPLEX");
  add(out, " %s\n", yes_no(r.full_duplex, "Enable", "Disable"));
  label("DCSPOL R/TX");
  // The two inversion flags are shown only once a polarity is programmed; until then one text
  // replaces both.
  if (r.dcs_polarity_programmed) {
    add(out, " %s/%s\n", yes_no(r.rx_dcs_inverted, "Inverted", "Normal"),
        yes_no(r.tx_dcs_inverted, "Inverted", "Normal"));
  } else {
    out += " NOT PROGRAMMED\n";
  }
  label("NSQTAIL");
  add(out, " %d mSEC\n", f.noise_tail);
  label("TSQTAIL");
  add(out, " %d mSEC\n", f.ctcss_tail);
  label("DCSTAIL");
  // Held in hundredths: 13405 prints as 134.05.
  add(out, " %ld.%2.2ld mSEC\n", static_cast<long>(f.dcs_tail / 100),
      static_cast<long>(f.dcs_tail % 100));
  return out;
}

std::string RPT_dump_line(const image::Prom* image, std::uint16_t address, Status& status) {
  // The image is checked before its extent is asked for. Both failures return an empty line with
  // the reason in `status`.
  if (!image::PROM_valid(image)) {
    status = kNotValid;
    return {};
  }
  const std::uint16_t extent = image::PROM_extent(image);
  if (address >= extent) {
    status = image::kPromBadAddress;
    return {};
  }
  status = kOk;
  // An address inside a row gives the whole row: 0x0123 starts at 0x0120.
  const unsigned start = address & ~0xFu;
  std::string out;
  out.reserve(80);
  add(out, "%04X", start);
  for (unsigned i = 0; i < 16; ++i) {
    const bool wide = i == 0 || i == 8;
    if (start + i < extent) {
      add(out, wide ? "  %02X" : " %02X", image->bytes[start + i]);
    } else {
      // Bytes past the end become blanks as wide as a printed byte, so the text column stays in
      // place. With an extent of 0x105, row 0x0100 shows five bytes and eleven blanks.
      out.append(wide ? 4 : 3, ' ');
    }
  }
  out += "   ";
  for (unsigned i = 0; i < 16 && start + i < extent; ++i) {
    const unsigned char b = image->bytes[start + i];
    // Only printable ASCII passes; the marker stands for the rest until output_text() turns it
    // into a middle dot.
    out += static_cast<char>(b >= 0x20 && b <= 0x7E ? b : kDumpMarker);
  }
  return out;
}

namespace {

void ident_block(const ReportSink& sink, const radio::IdentRecord& record,
                 const IdentTexts& texts) {
  sink(kReportTitle);
  sink(RPT_ident_lines(record, texts));
  sink(kBlankPair);
}

// `number` counts from 1 and is not checked here, so callers must keep it between 1 and the table
// size. CH_to_fld has to fill `f` before the row is built from it.
void channel_row(const ReportSink& sink, const ChannelSource& source, channels::ChannelFields& f,
                 int number) {
  channels::CH_to_fld(f, (*source.table)[static_cast<std::size_t>(number - 1)], source.ctcss,
                      *source.band);
  sink(RPT_channel_row(f, number));
}

}  // namespace

void channel_report(const ReportSink& sink, const radio::IdentRecord& record,
                    const IdentTexts& texts, const ChannelSource& source) {
  ident_block(sink, record, texts);
  sink(RPT_channel_title());
  sink(kBlank);
  sink(RPT_channel_header());
  sink(kBlank);
  channels::ChannelFields fields;
  const int count = static_cast<int>(source.table->size());
  for (int number = 1; number <= count; ++number) {
    // Undefined channels are skipped; the others keep their table position as their number.
    if (channels::CH_defined((*source.table)[static_cast<std::size_t>(number - 1)])) {
      channel_row(sink, source, fields, number);
    }
  }
  sink(kBlankPair);
  sink(kReportEnd);
}

void group_report(const ReportSink& sink, const radio::IdentRecord& record,
                  const radio::IdentFields& ident_fields, const IdentTexts& texts,
                  const ChannelSource& source, const groups::GroupTable& groups,
                  const groups::GroupLists& lists) {
  ident_block(sink, record, texts);
  groups::GroupFields group;
  channels::ChannelFields channel;
  const int channel_count = static_cast<int>(source.table->size());
  for (std::int16_t g = 0; g < groups::kGroups; ++g) {
    const std::uint16_t count = groups::GS_count(lists, g);
    // A group without channels is left out entirely, its settings too.
    if (count == 0) continue;
    groups::GR_to_fld(group, groups[static_cast<std::size_t>(g)]);
    sink(RPT_group_title(group, g + 1));
    sink(kBlank);
    sink(RPT_channel_header());
    for (std::uint16_t position = 0; position < count; ++position) {
      const int number = groups::GS_channel(lists, g, static_cast<std::int16_t>(position));
      // A number outside the table is skipped, because channel_row() would index past the table
      // with it.
      if (number < 1 || number > channel_count) continue;
      channel_row(sink, source, channel, number);
    }
    sink(kBlank);
    sink(RPT_group_lines(group));
    sink(kBlankPair);
  }
  for (int i = 0; i < 3; ++i) sink(kBlankPair);
  // The options belong to the whole radio, so they follow once, after the last group.
  sink(RPT_option_lines(record, ident_fields));
  sink(kBlankPair);
  sink(kReportEnd);
}

// Prints the option lines that also close the group report, without channels or groups.
void option_report(const ReportSink& sink, const radio::IdentRecord& record,
                   const radio::IdentFields& fields, const IdentTexts& texts) {
  ident_block(sink, record, texts);
  sink(RPT_option_lines(record, fields));
  sink(kBlankPair);
  sink(kReportEnd);
}

void dump_report(const ReportSink& sink, const image::Prom* image) {
  const unsigned extent = image::PROM_extent(image);
  Status status = kOk;
  // A 16-bit counter would wrap from 0xFFF0 to 0 and, with an extent above 0xFFF0, never end.
  for (unsigned address = 0; address < extent; address += 16) {
    const std::string line = RPT_dump_line(image, static_cast<std::uint16_t>(address), status);
    if (status != kOk) break;
    // A dump line carries no line feed of its own, unlike the RPT_ texts the other reports pass
    // on.
    sink(line);
  }
  sink(kBlank);
}

}  // namespace reports
