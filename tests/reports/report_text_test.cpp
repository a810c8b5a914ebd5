// The report builders, line for line: the channel rows, the group parameter block, the
// identification header, the option lines and the dump lines.
#include "reports/report_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace reports {
namespace {

using channels::ChannelFields;

// Frequencies are counted in 100 Hz steps and tones in tenths of a hertz, so 1514000 prints as
// 151.4000 and 1230 as 123.0T. A negative frequency is allowed and keeps its sign in the row.
ChannelFields::Side ctcss_side(std::int32_t frequency, std::int32_t tone) {
  ChannelFields::Side s;
  s.programmed = true;
  s.frequency = frequency;
  s.signaling_valid = true;
  s.signaling_text = "CTCSS";
  s.ctcss_frequency = tone;
  return s;
}

// The sign of the code carries the polarity and its size the digits: 23 prints as "023 +D" and -7
// as "007 -D". The digits are held as a plain decimal number, so 754 prints as 754.
ChannelFields::Side dcs_side(std::int32_t frequency, std::int16_t code) {
  ChannelFields::Side s;
  s.programmed = true;
  s.frequency = frequency;
  s.signaling_valid = true;
  s.signaling_text = "DCS";
  s.dcs_code = code;
  return s;
}

// Leaves the side not programmed, which makes the row show NP in place of a frequency, followed by
// the signaling text as given.
ChannelFields::Side bare_side(std::string text) {
  ChannelFields::Side s;
  s.signaling_text = std::move(text);
  return s;
}

// The base the other channels are built on: no name shown, no burst, both sides not programmed.
// Its texts give None in the burst column and N/D/N at the end of the row, so a case has to set
// just the fields it is about.
ChannelFields plain_channel() {
  ChannelFields c;
  c.name = "      ";
  c.aux_text = "None";
  c.power_text = "Normal";
  c.rx = bare_side("None");
  c.tx = bare_side("None");
  return c;
}

// Receive and transmit use different signaling on the same frequency, so a row that swapped the
// two sides would show it.
ChannelFields example_channel_1() {
  ChannelFields c = plain_channel();
  c.named = true;
  c.name = "ABCDEF";
  c.rx = ctcss_side(1514000, 1230);
  c.tx = dcs_side(1514000, 23);
  return c;
}

// Burst frequency is in tenths of a hertz and duration in steps of 100 ms: 1234 and 5 print as
// "123.4/ 500P". Low power, the scrambler and "Type 2" shorten to L/E/2.
ChannelFields example_channel_12() {
  ChannelFields c = plain_channel();
  c.burst_enabled = true;
  c.tones_on = true;
  c.burst_frequency = 1234;
  c.burst_duration = 5;
  c.power_text = "Low";
  c.scrambler = true;
  c.aux_text = "Type 2";
  return c;
}

// The line feed is added when the row is compared, which keeps the expected rows in the table
// aligned so that a shifted column can be seen by eye.
struct RowCase {
  const char* what;
  ChannelFields fields;
  int number;
  const char* row;  // without its line feed
};

// A row is the number in 4 characters, two blanks, the name in 6, the receive frequency
// right-aligned in 11 and the transmit frequency right-aligned in 12, each frequency followed by
// its signaling. The two frequency widths differ, and the cases below zero depend on that.
TEST(ChannelRow, ColumnsLineUpAsTheExamplesShow) {
  ChannelFields dcs7 = plain_channel();
  dcs7.rx = dcs_side(4500000, -7);
  dcs7.tx = ctcss_side(4512500, 670);
  ChannelFields transpond = example_channel_12();
  transpond.burst_enabled = false;
  // Transpond without burst ends the burst column in A, burst alone ends it in P, and both
  // together in PA. The frequency and duration print the same way in all three.
  transpond.transpond_enabled = true;
  transpond.burst_duration = 32;
  transpond.burst_frequency = 31250;
  transpond.aux_text = "Type 3";
  ChannelFields both = transpond;
  both.burst_enabled = true;
  both.aux_text = "Type 1";
  ChannelFields unnamed_name = example_channel_1();
  unnamed_name.named = false;  // a name the control head does not show stays out
  ChannelFields bad_tone = plain_channel();
  bad_tone.rx = ctcss_side(1514000, 0);
  // With the valid flag off, the row falls back to the signaling text, so the column reads CTCSS
  // and the tone of 0 is not printed. The transmit side stays valid, which shows that each side is
  // judged by its own flag.
  bad_tone.rx.signaling_valid = false;
  bad_tone.tx = dcs_side(1514000, 754);
  // Frequencies that compute below zero (a divide value under the offset, an erased reference):
  // the sign once, the columns where they were; one too long for its column fills it with *.
  ChannelFields below_zero = example_channel_1();
  // Prints as -10.7000, right-aligned like a positive value.
  below_zero.rx.frequency = -107000;
  // -189265.0801 is 12 characters, exactly the width of the transmit column, so it stands directly
  // against the T of the receive tone with no blank between them.
  below_zero.tx.frequency = -1892650801;
  ChannelFields far_below = plain_channel();
  // The value that just fits the transmit column is one character too long for the 11 of the
  // receive column, which is therefore filled with 11 asterisks. Cutting the number instead would
  // show a wrong frequency that looks right.
  far_below.rx = ctcss_side(-1892650801, 1230);
  // The whole megahertz part of -5 is 0, and an integer 0 has no sign, so the minus has to be
  // taken from the full value to print -0.0005.
  far_below.tx = ctcss_side(-5, 1230);
  // A name is the radio's bytes: a control byte among them is a space, not a line end, a form
  // feed, an escape or "^?".
  ChannelFields control_name = example_channel_1();
  // Six bytes, the full width of the name: the line feed, DEL, form feed and escape each become
  // one blank, giving "A B" and three blanks, and the frequency column stays in place.
  control_name.name = "A\nB\x7F\x0C\x1B";
  ChannelFields nul_name = example_channel_1();
  // The length is passed because a string built from the bare literal would stop at the NUL and
  // hold just "AB". The NUL then prints as a blank inside the name, and the closing carriage
  // return as a blank at its end.
  nul_name.name = std::string("AB\0CD\r", 6);
  // clang-format off
  const std::vector<RowCase> cases = {
      {"channel 1 example", example_channel_1(), 1,   "   1  ABCDEF   151.4000  123.0T    151.4000  023 +D   None           N/D/N"},
      {"channel 12 example", example_channel_12(), 12, "  12           NP        None      NP        None      123.4/ 500P   L/E/2"},
      {"inverted DCS 7, CTCSS 67.0", dcs7, 320,       " 320           450.0000  007 -D    451.2500   67.0T   None           N/D/N"},
      {"transpond only", transpond, 99,               "  99           NP        None      NP        None     3125.0/3200A   L/E/3"},
      {"burst and transpond", both, 100,              " 100           NP        None      NP        None     3125.0/3200PA  L/E/1"},
      {"name not shown", unnamed_name, 2,             "   2           151.4000  123.0T    151.4000  023 +D   None           N/D/N"},
      {"invalid signaling shows its text", bad_tone, 3, "   3           151.4000  CTCSS     151.4000  754 +D   None           N/D/N"},
      {"below zero", below_zero, 4,                  "   4  ABCDEF   -10.7000  123.0T-189265.0801  023 +D   None           N/D/N"},
      {"too far below zero", far_below, 5,           "   5        ***********  123.0T     -0.0005  123.0T   None           N/D/N"},
      {"control bytes in a name", control_name, 6,   "   6  A B      151.4000  123.0T    151.4000  023 +D   None           N/D/N"},
      {"a NUL in a name", nul_name, 7,               "   7  AB CD    151.4000  123.0T    151.4000  023 +D   None           N/D/N"},
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(RPT_channel_row(c.fields, c.number), std::string(c.row) + "\n") << c.what;
  }
}

TEST(ReportPieces, TitlesAndHeader) {
  EXPECT_EQ(RPT_channel_title(), "PROGRAMMED CHANNEL\n");
  EXPECT_EQ(RPT_channel_header(),
            " CH   NAME     RXF[MHZ]  RX-DEC    TXF[MHZ]  TX-ENC   BURST[HZ/MS]   OTHERS\n");
  groups::GroupFields g;
  g.name = "AB";
  // The group number is right-aligned in two characters, so 7 and 16 put the colon in the same
  // place.
  EXPECT_EQ(RPT_group_title(g, 7), "GROUP  7:AB\n");
  EXPECT_EQ(RPT_group_title(g, 16), "GROUP 16:AB\n");
  // A form feed sent through to a printer would start a new page in the middle of the report, so
  // it is shown as a blank here too.
  g.name = "\fA";
  EXPECT_EQ(RPT_group_title(g, 3), "GROUP  3: A\n");
}

// The result has exactly the asked width: longer text loses its tail, shorter text is filled on
// the right, and text of the exact width gets no fill, not even one dot between a label and its
// value.
TEST(Fit, CutsOrPads) {
  EXPECT_EQ(RPT_fit("ABC", 5, ' '), "ABC  ");
  EXPECT_EQ(RPT_fit("ABCDEFG", 5, ' '), "ABCDE");
  EXPECT_EQ(RPT_fit("", 3, '.'), "...");
  EXPECT_EQ(RPT_fit("ABCDE", 5, '.'), "ABCDE");
}

// The fields use different units: time_out, the holds and sampling_rate are tenths of a second
// (600 is 60.0, 25 is 2.5 SEC), interval_a is hundredths of a millisecond (5208 is 52.08), and
// unkey_delay is whole milliseconds. The two interval_b values are multipliers, printed in front
// of 7.44 and 10 mSEC. A hold of 0 reads Disabled.
groups::GroupFields example_group() {
  groups::GroupFields g;
  g.name = "G1";
  g.pri1_present = true;
  g.priority1 = 5;
  g.busy_text = "NSQ";
  g.time_out = 600;
  g.interval_a = 5208;
  g.interval_b_dcs = 3;
  g.interval_b_ctcss = 4;
  g.rx_hold = 0;
  g.tx_hold = 25;
  g.unkey_delay = 150;
  g.sampling_rate = 15;
  g.sampling_ratio = 2;
  g.hold_when_busy = true;
  g.format_text = "None";
  g.id_code = "          ";
  return g;
}

std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> out;
  // The callback receives views, and the report text is often a temporary of the calling
  // expression, so each line is copied into a string of its own before it is returned.
  for_each_report_line(text, [&](std::string_view line) { out.emplace_back(line); });
  return out;
}

// Ten blanks, a label dotted out to 29 characters and one blank put each value at column 40,
// counted from 0. With ANI not in use there are 15 lines: the four ANI timing lines are left out,
// and CODE reads None.
TEST(GroupLines, EveryLabelDottedAndEveryValueShown) {
  // clang-format off
  const std::vector<std::string> expected = {
      "          PRICH 1/2.................... 5 / None",
      "          BCLO......................... NSQ",
      "          TXTOT........................ 60.0",
      "          INT A........................ 52.08 mSEC",
      "          INT B [DCS/CTCSS]............ 3*7.44 mSEC / 4*10 mSEC",
      "          SCHLD R/TX................... Disabled / 2.5 SEC",
      "          PRI MONI [COUNT/TIME]........ 2 / 1.5 SEC",
      "          SCAN HOLD.................... Busy / NSQ",
      "          TX/RETURN CH................. Last CH",
      "          DEL TABL CLR - POW OFF....... Disabled",
      "          DEL TABL CLR - SCAN OFF...... Disabled",
      "          TXDL......................... 150 mSEC",
      "          STYPE[DEC]................... None",
      "          DTMF ANI..................... Disabled",
      "          CODE......................... None",
  };
  // clang-format on
  EXPECT_EQ(lines_of(RPT_group_lines(example_group())), expected);
}

TEST(GroupLines, AniLinesAndTheOtherChoices) {
  // Starts from the first group and turns its choices the other way, so the lines that differ from
  // the test above are those whose fields are set here.
  groups::GroupFields g = example_group();
  // priority1 still holds 5 from the example group, but the row reads None: the present flag
  // decides, not the number.
  g.pri1_present = false;
  g.pri2_present = true;
  g.priority2 = 320;
  // A time-out of 0 prints as Disabled, not as 0.0.
  g.time_out = 0;
  g.rx_hold = 300;
  g.tx_hold = 0;
  g.hold_when_busy = false;
  g.busy_if_decoded = true;
  g.tx_on_priority = true;
  g.clear_at_power_off = true;
  g.clear_at_scan_off = true;
  // Adds RATE, MULTI, DELAY and INTVL between DTMF ANI and CODE, which makes 19 lines. The code is
  // then shown with its trailing blanks.
  g.ani_in_use = true;
  g.ptt_ani = true;
  g.ani_on_mon = true;
  g.ani_rate = 50;
  g.ani_repetitions = 3;
  g.ani_delay = 400;
  g.ani_interval = 10;
  g.format_text = "DTMF";
  g.id_code = "1234      ";
  const auto lines = lines_of(RPT_group_lines(g));
  // clang-format off
  const std::vector<std::string> expected = {
      "          PRICH 1/2.................... None / 320",
      "          BCLO......................... NSQ",
      "          TXTOT........................ Disabled",
      "          INT A........................ 52.08 mSEC",
      "          INT B [DCS/CTCSS]............ 3*7.44 mSEC / 4*10 mSEC",
      "          SCHLD R/TX................... 30.0 SEC / Disabled",
      "          PRI MONI [COUNT/TIME]........ 2 / 1.5 SEC",
      "          SCAN HOLD.................... Open / Sgnlg",
      "          TX/RETURN CH................. Pri",
      "          DEL TABL CLR - POW OFF....... Enabled",
      "          DEL TABL CLR - SCAN OFF...... Enabled",
      "          TXDL......................... 150 mSEC",
      "          STYPE[DEC]................... DTMF",
      "          DTMF ANI..................... PTT MON KEY",
      "          RATE......................... 50 mSEC",
      "          MULTI........................ 3",
      "          DELAY........................ 400 mSEC",
      "          INTVL........................ 10 SEC",
      "          CODE......................... 1234      ",
  };
  // clang-format on
  EXPECT_EQ(lines, expected);
  g.ptt_ani = false;
  g.ani_on_mon = false;
  // ani_in_use stays on while the two key choices are off, so the line names the transpond types
  // alone. It is the 14th line, index 13, with or without the ANI timing lines, because those come
  // after it.
  g.ani_transpond = true;
  EXPECT_EQ(lines_of(RPT_group_lines(g))[13], "          DTMF ANI..................... TYPE2/4");
}

// The bands are text, leading zero included, and snprintf keeps them within their arrays and
// terminated. The reference is in steps of 100 Hz, so 50 prints as 5.0 KHZ. The DCS polarity is
// left as not programmed.
radio::IdentRecord example_record() {
  radio::IdentRecord r;
  std::snprintf(r.lower_band, sizeof r.lower_band, "%s", "0150");
  std::snprintf(r.upper_band, sizeof r.upper_band, "%s", "0174");
  r.rx_offset = 214000;
  r.reference = 50;
  return r;
}

// The noise and CTCSS tails are whole milliseconds, but the DCS tail is in hundredths: 0 prints as
// 0.00 mSEC and 5208 as 52.08 mSEC.
radio::IdentFields example_fields() {
  radio::IdentFields f;
  f.beep_text = {"Silent", "Silent", "Silent", "Silent", "Silent"};
  f.port_text = "None";
  f.panel_text = "Standard";
  f.permission_text = "Permit Both";
  f.noise_tail = 150;
  f.ctcss_tail = 200;
  f.dcs_tail = 0;
  return f;
}

TEST(IdentLines, HeaderWithItsBlankLines) {
  const IdentTexts texts{"AR1234N1", "SN-0001", "ACME TAXI", "1990-04-06 10:00"};
  const std::vector<std::string> expected = {
      "MODEL NO AR1234N1",    "", "  BAND : 0150-0174 MHZ",      "  INJ  : H",
      "  REF  : 5.0 KHZ",     "", "S/N        SN-0001",          "",
      "CUSTOMER   ACME TAXI", "", "DATE(TIME) 1990-04-06 10:00",
  };
  EXPECT_EQ(lines_of(RPT_ident_lines(example_record(), texts)), expected);
  radio::IdentRecord low = example_record();
  // The injection side comes from the sign of the receive offset: 214000 gives H and -214000 gives
  // L.
  low.rx_offset = -214000;
  low.reference = 125;
  const auto lines = lines_of(RPT_ident_lines(low, texts));
  EXPECT_EQ(lines[3], "  INJ  : L");
  EXPECT_EQ(lines[4], "  REF  : 12.5 KHZ");
  // A terminal title and clear-screen command, a line feed and DEL in the radio's texts: each a
  // space, the header still its eleven lines.
  const IdentTexts hostile{"47-5102\x7F", "SN\n0001", "\x1B]0;x\x07\x1B[2J", "\f"};
  const std::vector<std::string> shown = {
      "MODEL NO 47-5102 ",  "", "  BAND : 0150-0174 MHZ", "  INJ  : H", "  REF  : 5.0 KHZ", "",
      "S/N        SN 0001", "", "CUSTOMER    ]0;x  [2J",  "",           "DATE(TIME)  ",
  };
  EXPECT_EQ(lines_of(RPT_ident_lines(example_record(), hostile)), shown);
}

// Labels are dotted out to 27 characters with no indent, unlike the group lines. Each beep text is
// shortened to its first letter, and the polarity line reads NOT PROGRAMMED instead of naming a
// polarity that was not set.
TEST(OptionLines, AllSilentRadioLineForLine) {
  // clang-format off
  const std::vector<std::string> expected = {
      "BEEP A/B/C/D/E............. S/S/S/S/S",
      "OP PORTS................... None",
      "OP KEYS LEDS............... Standard",
      "AUX KEY 1/2/3/4/5/6/7/8.... D/D/D/D/D/D/D/D",
      "PANEL CNT SIG.............. Permit Both",
      "SCAN HANG UP............... Disable",
      "OP PRI FUNC................ Disable",
      "DRCT GRP SEL............... Disable",
      "AUDIO MUTE................. Disable",
      "CH SW TYPE................. Detent",
      "DUPLEX..................... Disable",
      "DCSPOL R/TX................ NOT PROGRAMMED",
      "NSQTAIL.................... 150 mSEC",
      "TSQTAIL.................... 200 mSEC",
      "DCSTAIL.................... 0.00 mSEC",
  };
  // clang-format on
  EXPECT_EQ(lines_of(RPT_option_lines(example_record(), example_fields())), expected);
}

TEST(OptionLines, EveryOptionSet) {
  radio::IdentRecord r = example_record();
  // Keys 1, 3 and 8 are on, an uneven pattern, so a row printed in reverse or shifted by one key
  // would not match.
  r.aux_key = {true, false, true, false, false, false, false, true};
  r.scan_hold = r.one_button_priority = r.one_touch_group = r.mute_until_called = true;
  r.momentary_knob = r.full_duplex = true;
  // This flag has to be on for the polarities to be printed. With just the receive side inverted
  // the line reads Inverted/Normal, which also shows which side comes first.
  r.dcs_polarity_programmed = true;
  r.rx_dcs_inverted = true;
  radio::IdentFields f = example_fields();
  f.beep_text = {"High Volume", "Low Volume", "Silent", "High Volume", "Low Volume"};
  f.port_text = "Type 3";
  f.panel_text = "Config 2";
  f.permission_text = "Disable Both";
  f.dcs_tail = 5208;
  const auto lines = lines_of(RPT_option_lines(r, f));
  // Stops the test if a line is missing, since the loop below indexes up to 14. The noise and
  // CTCSS tail lines, 12 and 13, are left to the test above because their values are unchanged.
  ASSERT_EQ(lines.size(), 15u);
  const std::vector<std::pair<int, std::string>> expected = {
      {0, "BEEP A/B/C/D/E............. H/L/S/H/L"},
      {1, "OP PORTS................... Type 3"},
      {2, "OP KEYS LEDS............... Config 2"},
      {3, "AUX KEY 1/2/3/4/5/6/7/8.... E/D/E/D/D/D/D/E"},
      {4, "PANEL CNT SIG.............. Disable Both"},
      {5, "SCAN HANG UP............... Enable"},
      {6, "OP PRI FUNC................ Enable"},
      {7, "DRCT GRP SEL............... Enable"},
      {8, "AUDIO MUTE................. Enable"},
      {9, "CH SW TYPE................. Momentary"},
      {10, "DUPLEX..................... Enable"},
      {11, "DCSPOL R/TX................ Inverted/Normal"},
      {14, "DCSTAIL.................... 52.08 mSEC"},
  };
  for (const auto& [i, line] : expected) EXPECT_EQ(lines[static_cast<std::size_t>(i)], line);
}

// The image is created filled with 0xFF and the bytes are written from address 0. Its extent ends
// after the written bytes, not at its size: 19 bytes in an image of 0x40 give 0x13. The caller
// owns the image through the returned pointer.
image::PromPtr image_with(const std::vector<std::uint8_t>& bytes, std::uint32_t size = 0x40) {
  Status st = kOk;
  image::PromPtr p = image::PROM_creat(size, 0xFF, st);
  EXPECT_EQ(st, kOk);
  image::PROM_write(p.get(), bytes.data(), 0, static_cast<std::uint16_t>(bytes.size()), st);
  EXPECT_EQ(st, kOk);
  return p;
}

TEST(DumpLine, FullAndShortLinesAlign) {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < 16; ++i) bytes.push_back(static_cast<std::uint8_t>('A' + i));
  // The second line holds a blank, DEL and a byte above ASCII. The blank is printed as it is; the
  // other two appear as the PC middle dot 0xFA in the character column.
  bytes.insert(bytes.end(), {0x20, 0x7F, 0x80});
  const image::PromPtr p = image_with(bytes);
  ASSERT_EQ(image::PROM_extent(p.get()), 0x13);
  // Starts at a value other than kOk, so the check below proves that the call set the status.
  Status st = 0xFFFF;
  // Address 5 lies inside the first line, and the call rounds it down to print the full line from
  // 0000.
  const std::string full = RPT_dump_line(p.get(), 0x0005, st);
  EXPECT_EQ(st, kOk);
  EXPECT_EQ(full, "0000  41 42 43 44 45 46 47 48  49 4A 4B 4C 4D 4E 4F 50   ABCDEFGHIJKLMNOP");
  // 6 characters of address and blanks, 16 byte columns of 3 less the last blank, 1 extra blank in
  // the middle, 3 blanks and 16 characters: 6 + 47 + 1 + 3 + 16 = 73. The character column
  // therefore starts at 57.
  EXPECT_EQ(full.size(), 73u);
  const std::string part = RPT_dump_line(p.get(), 0x0010, st);
  EXPECT_EQ(st, kOk);
  // Thirteen byte columns left blank (one of them the wide ninth), the characters under the
  // first line's character column.
  EXPECT_EQ(part, "0010  20 7F 80" + std::string(40, ' ') + "   " + " \xFA\xFA");
  EXPECT_EQ(full.substr(57, 1), "A");
  EXPECT_EQ(part.substr(57), " \xFA\xFA");

  // 0x13 is the extent itself, the first address past the data. It is refused although it is
  // inside the image's size and the line at 0010 still holds bytes.
  RPT_dump_line(p.get(), 0x0013, st);
  EXPECT_EQ(st, image::kPromBadAddress);
  RPT_dump_line(nullptr, 0, st);
  EXPECT_EQ(st, kNotValid);
}

TEST(DumpReport, OneLinePerSixteenBytesThenAnEmptyLine) {
  const image::PromPtr p = image_with({0x41, 0xFF, 0x00}, 0x40);
  std::vector<std::string> pieces;
  dump_report([&](std::string_view s) { pieces.emplace_back(s); }, p.get());
  // Three bytes of data give one dump line, not the four that the image size of 0x40 would fill.
  // The dump line arrives without a line feed, and the empty line that closes the report is a
  // piece of its own.
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0], "0000  41 FF 00" + std::string(13 * 3 + 1, ' ') + "   A\xFA\xFA");
  EXPECT_EQ(pieces[1], "\n");
}

// A line feed ends a line and does not open another, so "ABC" and "ABC\n" both give one line.
// Empty text gives no line at all, while a single line feed gives one empty line.
TEST(ReportLines, SplitAtLineFeeds) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"", {}},           {"\n", {""}},         {"\n\n", {"", ""}},           {"ABC", {"ABC"}},
      {"ABC\n", {"ABC"}}, {"A\nB", {"A", "B"}}, {"A\n\nB\n", {"A", "", "B"}},
  };
  for (const auto& [text, lines] : cases) EXPECT_EQ(lines_of(text), lines) << text;
}

// A channel table with the given channels defined (plain binary divide values, 5 kHz steps, no
// offset: divide value 30280 is 151.4000 MHz).
channels::ChannelTable table_with(const std::vector<int>& defined) {
  channels::ChannelTable table(320);
  for (int n : defined) {
    // Channels are numbered from 1 and the table from 0, so channel 320 is the last entry. The
    // order of the numbers passed in has no effect on the table.
    auto& e = table[static_cast<std::size_t>(n - 1)];
    e.rx.programmed = e.tx.programmed = true;
    e.rx.divide = e.tx.divide = 30280;
  }
  return table;
}

struct Built {
  std::vector<std::string> lines;
  std::vector<std::string> pieces;
};

// Runs a report builder with a sink that records what it receives. Each piece is split by itself,
// so the line list is right when a piece holds whole lines; a line spread over two pieces would be
// counted as two.
template <class Build>
Built build(Build run) {
  Built b;
  run([&](std::string_view piece) {
    b.pieces.emplace_back(piece);
    for_each_report_line(piece, [&](std::string_view line) { b.lines.emplace_back(line); });
  });
  return b;
}

class WholeReport : public ::testing::Test {
 protected:
  void SetUp() override {
    Status st = kOk;
    ctcss_ = channels::CT_init(st);
    ASSERT_EQ(st, kOk);
    // The same reference as the example record, 5 kHz steps, so the divide value set by table_with
    // comes out as 151.4000 in the rows.
    band_.synthesizer.reference = 50;
  }
  // The source holds plain pointers to the table and to members of the fixture and owns none of
  // them, so the tests keep each table in a local variable that lasts until the report is built.
  ChannelSource source(const channels::ChannelTable& table) {
    return {.table = &table, .ctcss = ctcss_.get(), .band = &band_};
  }
  channels::CtcssTablePtr ctcss_;
  radio::Band band_;
  IdentTexts texts_{"AR1234N1", "S", "C", "D"};
};

TEST_F(WholeReport, ChannelReportHeadersThenDefinedChannelsInOrder) {
  const auto empty = table_with({});
  const Built none = build(
      [&](const ReportSink& s) { channel_report(s, example_record(), texts_, source(empty)); });
  // clang-format off
  const std::vector<std::string> head = {
      "*** NORVANE ARVELLO ***", "", "MODEL NO AR1234N1", "", "  BAND : 0150-0174 MHZ",
      "  INJ  : H", "  REF  : 5.0 KHZ", "", "S/N        S", "", "CUSTOMER   C", "",
      "DATE(TIME) D", "", "", "PROGRAMMED CHANNEL", "",
      " CH   NAME     RXF[MHZ]  RX-DEC    TXF[MHZ]  TX-ENC   BURST[HZ/MS]   OTHERS", "",
  };
  // clang-format on
  std::vector<std::string> expected = head;
  // With no channel defined, the column header is followed directly by the closing two empty lines
  // and END.
  expected.insert(expected.end(), {"", "", "END"});
  EXPECT_EQ(none.lines, expected);

  // The channels are given in falling order, so rows coming out as 1, 7, 320 show that the report
  // follows the channel number.
  const auto table = table_with({320, 7, 1});
  const Built some = build(
      [&](const ReportSink& s) { channel_report(s, example_record(), texts_, source(table)); });
  ASSERT_EQ(some.lines.size(), head.size() + 3 + 3);
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string& row = some.lines[head.size() + i];
    EXPECT_EQ(row.substr(0, 4), std::vector<std::string>({"   1", "   7", " 320"})[i]);
    // Columns 12 to 22 are the receive frequency, right-aligned.
    EXPECT_EQ(row.substr(12, 11), "   151.4000");
  }
}

TEST_F(WholeReport, GroupReportLeavesOutEmptyGroupsAndRepeatsSharedChannels) {
  const auto table = table_with({3});
  groups::GroupTable groups{};
  groups::GroupLists lists{};
  // Both indexes count from 0, so entry 1 is group 2, while the cells hold channel numbers counted
  // from 1. total is the sum of the counts, here 2 + 1, and has to be kept in step with them.
  lists.count[1] = 2;  // group 2: channels 3 and 9 (9 is not defined)
  lists.cells[1][0] = 3;
  lists.cells[1][1] = 9;
  lists.count[4] = 1;  // group 5: channel 3 again
  lists.cells[4][0] = 3;
  lists.total = 3;
  const Built b = build([&](const ReportSink& s) {
    group_report(s, example_record(), example_fields(), texts_, source(table), groups, lists);
  });
  std::vector<std::string> titles;
  std::vector<std::string> rows;
  for (const auto& line : b.lines) {
    if (line.starts_with("GROUP")) titles.push_back(line);
    // Picks out channel rows: the number is right-aligned in four characters, so index 3 is its
    // last digit. The column header and the indented group lines have a blank there. The length is
    // tested first, so short and empty lines are not indexed.
    if (line.size() > 20 && line[3] >= '0' && line[3] <= '9' && line[0] == ' ')
      rows.push_back(line);
  }
  EXPECT_EQ(titles.size(), 2u);
  EXPECT_TRUE(titles[0].starts_with("GROUP  2:"));
  EXPECT_TRUE(titles[1].starts_with("GROUP  5:"));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[0].starts_with("   3"));
  // A channel that is in a group list but not defined still gets its row, with NP for its
  // frequency.
  EXPECT_TRUE(rows[1].starts_with("   9           NP"));
  EXPECT_TRUE(rows[2].starts_with("   3"));
  EXPECT_EQ(b.lines.back(), "END");
  // Counted from the end: 15 option lines, two empty lines and END make 18, so this is the first
  // option line however many groups come before it.
  EXPECT_EQ(b.lines[b.lines.size() - 18], "BEEP A/B/C/D/E............. S/S/S/S/S");

  // No group in use: from the identification header straight to the option lines.
  const groups::GroupLists none{};
  const Built bare = build([&](const ReportSink& s) {
    group_report(s, example_record(), example_fields(), texts_, source(table), groups, none);
  });
  // 13 lines of title and identification, 2 + 6 lines between them and the options, 15 option
  // lines, two empty lines and END: 39. The first option line is therefore at index 13 + 2 + 6 =
  // 21.
  ASSERT_EQ(bare.lines.size(), 13u + 2 + 6 + 15 + 2 + 1);
  EXPECT_EQ(bare.lines[12], "DATE(TIME) D");
  EXPECT_EQ(bare.lines[21], "BEEP A/B/C/D/E............. S/S/S/S/S");
}

TEST_F(WholeReport, OptionReportFrame) {
  const Built b = build(
      [&](const ReportSink& s) { option_report(s, example_record(), example_fields(), texts_); });
  // Title and empty line, 11 identification lines, two empty lines, 15 options, two empty lines
  // and END: 33 lines, with the first option at index 2 + 11 + 2 = 15.
  ASSERT_EQ(b.lines.size(), 2u + 11 + 2 + 15 + 2 + 1);
  EXPECT_EQ(b.lines[0], "*** NORVANE ARVELLO ***");
  EXPECT_EQ(b.lines[15], "BEEP A/B/C/D/E............. S/S/S/S/S");
  EXPECT_EQ(b.lines.back(), "END");
}

}  // namespace
}  // namespace reports
