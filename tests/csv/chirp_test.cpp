// CHIRP's generic CSV, written by hand the way CHIRP writes it: repeaters with offsets, a split
// memory, DTCS with a reversed polarity, tone squelch, cross modes, and rows the radio cannot
// hold (a tone it lacks, AM, a frequency outside its band).
#include <gtest/gtest.h>

#include "csv/channel_sheet.h"
#include "tests/csv/sheet_fixture.h"

namespace {

using namespace sheet_test;

// All 21 columns in the order the exporter must write them: the export test compares its first
// line with this text. The constant ends in a line end, so a test can append rows to it directly.
// A row may stop early, and the short rows below end at Mode, the 13th column.
const std::string kChirpHeader =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,"
    "RxDtcsCode,CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE\n";

// Memories 0 to 9 of a UHF plan; the demonstration radio (47-5102B) covers 450-470 MHz.
const std::string kPlan =
    kChirpHeader +
    "0,W1ABC,453.250000,+,5.000000,Tone,100.0,88.5,023,NN,023,Tone->Tone,FM,12.50,,High,"
    "repeater with an access tone,,,,\n"
    "1,Club rpt,458.775000,-,5.000000,TSQL,88.5,131.8,023,NN,023,Tone->Tone,NFM,12.50,,Low,"
    "\"tone squelch, both ways\",,,,\n"
    "2,SPLIT,451.100000,split,461.100000,,88.5,88.5,023,NN,023,Tone->Tone,FM,12.50,,High,,,,,\n"
    "3,DCSREV,462.550000,,0.000000,DTCS,88.5,88.5,754,RN,754,Tone->Tone,FM,12.50,,High,"
    "DCS reversed on transmit,,,,\n"
    "4,XDCS,453.500000,+,5.000000,Cross,103.5,88.5,023,NN,411,Tone->DTCS,FM,12.50,,High,,,,,\n"
    "5,ODDTON,452.000000,,0.000000,Tone,69.3,88.5,023,NN,023,Tone->Tone,FM,12.50,,High,"
    "a tone the radio lacks,,,,\n"
    "6,AIR,462.000000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,AM,12.50,,High,,,,,\n"
    "7,RXONLY,460.125000,off,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,12.50,S,High,,,,,\n"
    "8,2M CALL,146.520000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,High,,,,,\n"
    "9,LISTEN,464.550000,,0.000000,Cross,88.5,156.7,023,NN,023,->Tone,FM,12.50,,High,,,,,\n";

// Changes `p` in place. The table name set here is what each expected message starts with
// ("plan.csv: row 7, ..."), and it replaces a name given in `options`. The options come by value,
// so the caller's copy keeps its own.
csv::Imported import(image::Prom& p, const std::string& text, const Tables& t,
                     csv::ImportOptions options = {}) {
  options.table_name = "plan.csv";
  options.image_name = "demo.hex";
  return csv::import_channels(p, text, options, t.view());
}

// One direction of a channel in the units of the decoded fields. The frequency counts in steps of
// 100 Hz, so 453.250000 MHz is 4532500.
struct Side {
  std::int32_t frequency;  // 0: not programmed
  const char* signaling;
  // In tenths of a hertz: 131.8 Hz is 1318. It is 0 unless the signaling is CTCSS.
  std::int32_t ctcss;
  // The three octal digits written as a decimal number, so code 754 is 754. A negative value means
  // reversed polarity, and 0 goes with the other kinds of signaling.
  std::int16_t dcs;
};

void expect_side(const channels::ChannelFields::Side& s, const Side& want, int channel,
                 const char* which) {
  // A side that is not programmed counts as 0 whatever its frequency field holds, so a leftover
  // value there does not fail the test.
  EXPECT_EQ(s.programmed ? s.frequency : 0, want.frequency) << channel << " " << which;
  EXPECT_EQ(s.signaling_text, want.signaling) << channel << " " << which;
  EXPECT_EQ(s.ctcss_frequency, want.ctcss) << channel << " " << which;
  EXPECT_EQ(s.dcs_code, want.dcs) << channel << " " << which;
}

// Without `skip_unfit` an import is all or nothing: three bad rows out of ten keep the seven good
// ones from being written too.
TEST(ChirpImport, RefusesTheRowsTheRadioCannotHold) {
  Tables t;
  image::PromPtr p = demo();
  image::PromPtr before = copy_of(*p);
  const csv::Imported r = import(*p, kPlan, t);
  EXPECT_EQ(r.format, csv::Format::Chirp);
  EXPECT_EQ(r.errors, 3) << messages_of(r);
  EXPECT_TRUE(r.unfit_refused);
  // Rows count from 1 with the header as row 1, so Location 5 stands on row 7. The whole text must
  // match, since has_message compares for equality.
  EXPECT_TRUE(has_message(r,
                          "plan.csv: row 7, rToneFreq: error: the radio has no CTCSS tone "
                          "69.3 Hz"))
      << messages_of(r);
  EXPECT_TRUE(has_message(r, "plan.csv: row 8, Mode: error: mode AM: the radio works in FM only"));
  EXPECT_TRUE(has_message(r,
                          "plan.csv: row 10, Frequency: error: 146.520000 MHz is outside the "
                          "band of model 47-5102B, 450.0000 to 470.0000 MHz"));
  EXPECT_TRUE(same_bytes(*p, *before));
}

// The same plan with `skip_unfit`: the rows the radio cannot hold are left out, and the other
// seven are written.
TEST(ChirpImport, MapsOffsetsSplitsAndToneModesOntoTheChannels) {
  Tables t;
  image::PromPtr p = demo();
  const csv::Imported r = import(*p, kPlan, t, {.skip_unfit = true});
  ASSERT_TRUE(r.ok()) << messages_of(r);
  // Counts every memory row, the skipped ones included: 10 rows less 3 skipped leaves the 7
  // channels in `changed`.
  EXPECT_EQ(r.rows, 10);
  EXPECT_EQ(r.skipped, 3);
  // Location 0 is there: memory N goes to channel N + 1.
  EXPECT_EQ(r.changed, (std::vector<int>{1, 2, 3, 4, 5, 8, 10}));
  EXPECT_TRUE(has_message(r,
                          "plan.csv: row 3, Name: warning: the name \"Club rpt\" is cut to "
                          "the radio's 6 characters: \"CLUB R\""))
      << messages_of(r);
  // With `skip_unfit` the text is the same as in the refusing import, but "skipped" takes the
  // place of "error" and the import still succeeds.
  EXPECT_TRUE(has_message(r,
                          "plan.csv: row 7, rToneFreq: skipped: the radio has no CTCSS tone "
                          "69.3 Hz"));

  // What each tone mode takes from the row. Tone sends rToneFreq and receives without a tone; TSQL
  // uses cToneFreq both ways (131.8, not 88.5). A cross mode reads transmit->receive, so
  // Tone->DTCS sends 103.5 Hz and expects RxDtcsCode 411. The first letter of DtcsPolarity is for
  // transmit: RN gives -754 there and 754 on receive. With "split" the Offset cell is the transmit
  // frequency itself, and "off" leaves transmit unprogrammed.
  struct Want {
    int channel;
    const char* name;
    Side rx, tx;
    // CHIRP's High comes in as "Normal" and Low as "Low".
    const char* power;
  } wants[] = {
      // clang-format off
      {1, "W1ABC ", {4532500, "None", 0, 0}, {4582500, "CTCSS", 1000, 0}, "Normal"},
      {2, "CLUB R", {4587750, "CTCSS", 1318, 0}, {4537750, "CTCSS", 1318, 0}, "Low"},
      {3, "SPLIT ", {4511000, "None", 0, 0}, {4611000, "None", 0, 0}, "Normal"},
      {4, "DCSREV", {4625500, "DCS", 0, 754}, {4625500, "DCS", 0, -754}, "Normal"},
      {5, "XDCS  ", {4535000, "DCS", 0, 411}, {4585000, "CTCSS", 1035, 0}, "Normal"},
      {8, "RXONLY", {4601250, "None", 0, 0}, {0, "None", 0, 0}, "Normal"},
      {10, "LISTEN", {4645500, "CTCSS", 1567, 0}, {4645500, "None", 0, 0}, "Normal"},
      // clang-format on
  };
  for (const Want& w : wants) {
    const channels::ChannelFields f = fields_of(*p, w.channel, t);
    // Names are compared at their full six characters, padded with spaces, as in "SPLIT ".
    EXPECT_EQ(f.name, w.name) << w.channel;
    expect_side(f.rx, w.rx, w.channel, "receive");
    expect_side(f.tx, w.tx, w.channel, "transmit");
    EXPECT_EQ(f.power_text, w.power) << w.channel;
  }
  // The skipped rows' channels are as the demonstration radio had them.
  image::PromPtr demo_image = demo();
  // These are Locations 5, 6 and 8. The comparison needs a newly loaded image because `p` has been
  // written to.
  for (int n : {6, 7, 9}) EXPECT_EQ(fields_of(*p, n, t), fields_of(*demo_image, n, t)) << n;
}

// The gaps between locations are kept, and `first` sets where the lowest one lands: with 101,
// Locations 1 and 5 go to 101 and 105. Without it, Location N goes to channel N, or to N + 1 when
// the table has a Location 0.
TEST(ChirpImport, FirstSaysWhereTheLowestLocationGoes) {
  Tables t;
  struct Case {
    std::string rows;
    std::optional<int> first;
    std::vector<int> changed;
  } cases[] = {
      {"0,A,451.0,,,,,,,,,,FM\n5,B,452.0,,,,,,,,,,FM\n", std::nullopt, {1, 6}},
      {"1,A,451.0,,,,,,,,,,FM\n5,B,452.0,,,,,,,,,,FM\n", std::nullopt, {1, 5}},
      {"1,A,451.0,,,,,,,,,,FM\n5,B,452.0,,,,,,,,,,FM\n", 101, {101, 105}},
      {"0,A,451.0,,,,,,,,,,FM\n5,B,452.0,,,,,,,,,,FM\n", 300, {300, 305}},
  };
  for (const Case& c : cases) {
    // Each case needs its own image, because `changed` leaves out channels that already hold the
    // row's values. The first two cases both put A on channel 1, so a shared image would hide the
    // second write.
    image::PromPtr p = demo();
    const csv::Imported r = import(*p, kChirpHeader + c.rows, t, {.first = c.first});
    ASSERT_TRUE(r.ok()) << messages_of(r);
    EXPECT_EQ(r.changed, c.changed) << c.rows;
  }
  image::PromPtr p = demo();
  const csv::Imported r =
      import(*p, kChirpHeader + "0,A,451.0,,,,,,,,,,FM\n320,B,452.0,,,,,,,,,,FM\n", t);
  // Row 0 moves the whole table up by one, which pushes Location 320 past the last channel.
  EXPECT_TRUE(has_message(r,
                          "plan.csv: row 3, Location: error: Location 320 goes to channel "
                          "321; the radio has channels 1 to 320 (--first N moves the rows)"))
      << messages_of(r);
}

// Columns are found by their header names, not their places: without RxDtcsCode, CrossMode is the
// 11th column instead of the 12th.
TEST(ChirpImport, ReadsOlderFilesWithFewerColumns) {
  Tables t;
  image::PromPtr p = demo();
  // No RxDtcsCode column (the code serves both ways) and rows cut short after Mode.
  const csv::Imported r = import(*p,
                                 "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,"
                                 "DtcsCode,DtcsPolarity,CrossMode,Mode,TStep\n"
                                 "1,RXDCS,455.000000,,0.000000,Cross,88.5,88.5,244,NR,->DTCS,FM\n"
                                 "2,TXDCS,455.500000,,0.000000,Cross,88.5,88.5,244,NN,DTCS->,FM\n",
                                 t);
  ASSERT_TRUE(r.ok()) << messages_of(r);
  // The second letter of NR is for receive, so 244 becomes -244 on this side.
  expect_side(fields_of(*p, 1, t).rx, {4550000, "DCS", 0, -244}, 1, "receive");
  // Nothing stands before the arrow in "->DTCS", so the channel transmits without signaling, on
  // the receive frequency.
  expect_side(fields_of(*p, 1, t).tx, {4550000, "None", 0, 0}, 1, "transmit");
  expect_side(fields_of(*p, 2, t).rx, {4555000, "None", 0, 0}, 2, "receive");
  expect_side(fields_of(*p, 2, t).tx, {4555000, "DCS", 0, 244}, 2, "transmit");
}

TEST(ChirpImport, RefusesSpellingsItDoesNotKnow) {
  Tables t;
  struct Case {
    // May hold more than one line: the last case needs two rows to claim channel 1 twice. The loop
    // adds the final line end.
    const char* row;
    const char* message;
  } cases[] = {
      {"1,A,451.0,x,5.0,,,,,,,,FM",
       "plan.csv: row 2, Duplex: error: \"x\" is not one of \"\", +, -, split or off"},
      {"1,A,451.0,,,Squelch,,,,,,,FM",
       "plan.csv: row 2, Tone: error: \"Squelch\" is not one of \"\", Tone, TSQL, DTCS or Cross"},
      {"1,A,451.0,,,Cross,88.5,88.5,023,NN,023,Tone=DTCS,FM",
       "plan.csv: row 2, CrossMode: error: \"Tone=DTCS\" is not a cross mode such as Tone->DTCS"},
      {"1,A,451.0,,,DTCS,88.5,88.5,023,NX,023,,FM",
       "plan.csv: row 2, DtcsPolarity: error: \"NX\" is not NN, NR, RN or RR"},
      {"1,A,451.0,,,DTCS,88.5,88.5,089,NN,023,,FM",
       "plan.csv: row 2, DtcsCode: error: \"089\" is not a DCS code of three octal digits"},
      {"1,A,451.0,,,Tone,,,,,,,FM",
       "plan.csv: row 2, rToneFreq: error: \"\" is not a CTCSS tone in Hz"},
      {"1,A,451.0,split,,,,,,,,,FM",
       "plan.csv: row 2, Offset: error: a split memory needs its transmit frequency in Offset"},
      {"1,A,,,,,,,,,,,FM", "plan.csv: row 2, Frequency: error: the memory has no frequency"},
      {"x,A,451.0,,,,,,,,,,FM", "plan.csv: row 2, Location: error: \"x\" is not a memory number"},
      {"1,A,451.0,+,5.0,,,,,,,,FM\n1,B,452.0,,,,,,,,,,FM",
       "plan.csv: row 3: error: channel 1 is also on row 2"},
  };
  for (const Case& c : cases) {
    image::PromPtr p = demo();
    // `skip_unfit` is on to show that it does not cover these: a cell that cannot be understood
    // stays an error, unlike a value the radio lacks.
    const csv::Imported r = import(*p, kChirpHeader + c.row + "\n", t, {.skip_unfit = true});
    EXPECT_FALSE(r.ok()) << c.row;
    EXPECT_TRUE(has_message(r, c.message)) << c.row << "\n" << messages_of(r);
  }
}

TEST(ChirpExport, WritesEveryToneModeCHIRPKnows) {
  Tables t;
  image::PromPtr p = demo();
  // Fills the image with the plan first, so the export covers each tone mode. Channels the plan
  // skips keep what the demonstration radio had.
  ASSERT_TRUE(import(*p, kPlan, t, {.skip_unfit = true}).ok());
  const csv::Exported out = csv::export_channels(*p, {.format = csv::Format::Chirp}, t.view());
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t to; (to = out.text.find('\n', from)) != std::string::npos; from = to + 1)
    lines.push_back(out.text.substr(from, to - from));
  // Fatal, because the lines below are indexed without a further check.
  ASSERT_GE(lines.size(), 11u);
  EXPECT_EQ(lines[0] + "\n", kChirpHeader);
  // The export is not a copy of the plan. Locations are channel numbers from 1, and comments are
  // gone. The split pair 451.1 and 461.1 comes out as "+" with offset 10, and TSQL writes its tone
  // in both tone columns. Unused tone cells hold 88.5 and 023.
  const char* const expected[] = {
      "1,W1ABC,453.250000,+,5.000000,Tone,100.0,88.5,023,NN,023,Tone->Tone,FM,12.50,,High,,,,,",
      "2,CLUB R,458.775000,-,5.000000,TSQL,131.8,131.8,023,NN,023,Tone->Tone,FM,12.50,,Low,,,,,",
      "3,SPLIT,451.100000,+,10.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,12.50,,High,,,,,",
      "4,DCSREV,462.550000,,0.000000,DTCS,88.5,88.5,754,RN,754,Tone->Tone,FM,12.50,,High,,,,,",
      "5,XDCS,453.500000,+,5.000000,Cross,103.5,88.5,023,NN,411,Tone->DTCS,FM,12.50,,High,,,,,",
  };
  for (int i = 0; i < 5; ++i) EXPECT_EQ(lines[static_cast<std::size_t>(i + 1)], expected[i]);
  // Channel 8 receives only; channel 10 receives a tone and sends none.
  bool seen_8 = false, seen_10 = false;
  for (const std::string& l : lines) {
    // Matches only at the start of the line, and the comma keeps a number such as 80 from
    // matching. The search avoids relying on which channels before this one are defined.
    if (l.rfind("8,", 0) == 0) {
      seen_8 = true;
      EXPECT_EQ(l,
                "8,RXONLY,460.125000,off,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,12.50,,"
                "High,,,,,");
    }
    if (l.rfind("10,", 0) == 0) {
      seen_10 = true;
      EXPECT_EQ(l,
                "10,LISTEN,464.550000,,0.000000,Cross,88.5,156.7,023,NN,023,->Tone,FM,12.50,,"
                "High,,,,,");
    }
  }
  // Without these flags a missing line would pass unnoticed, as the checks inside the loop would
  // not run.
  EXPECT_TRUE(seen_8 && seen_10);
}

}  // namespace
