// The program's own channel table: what an export writes, and what an import changes, warns
// about and refuses.
#include "csv/channel_sheet.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/csv/sheet_fixture.h"

namespace {

using namespace sheet_test;

// The exact names and order of an export's columns. An import finds its columns by name, so the
// tables below may reorder them or leave some out.
const std::string kHeader =
    "Channel,Name,Receive MHz,Receive Tone,Transmit MHz,Transmit Tone,Burst Tone,Transpond "
    "Tone,Burst Hz,Burst Seconds,Power,Scrambler,Aux Signaling,Groups";

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Imports under fixed names, so that expected messages can start with "t.csv" or "demo.hex". The
// options are a copy, so setting the names does not alter the caller's case.
csv::Imported import(image::Prom& p, const std::string& text, const Tables& t,
                     csv::ImportOptions options = {}) {
  options.table_name = "t.csv";
  options.image_name = "demo.hex";
  return csv::import_channels(p, text, options, t.view());
}

// The demo image defines channels 1 to 24, and a plain export leaves out the undefined ones: 24
// rows and the header make 25 lines.
TEST(ChannelSheetExport, WritesTheDemoChannelsAsATechnicianWritesThem) {
  Tables t;
  image::PromPtr demo = sheet_test::demo();
  const csv::Exported out = csv::export_channels(*demo, {}, t.view());
  EXPECT_TRUE(out.model_known);
  EXPECT_EQ(out.rows, 24);
  const std::vector<std::string> lines = lines_of(out.text);
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[0], kHeader);
  // CTCSS both ways, in group 1; DCS normal; bursts; DCS inverted; receive only; carrier
  // squelch; the scrambler and an auxiliary type.
  EXPECT_EQ(lines[1], "1,OPS 1,453.2125,100.0,458.2125,100.0,N,N,702.2,3.2,Normal,N,None,1");
  EXPECT_EQ(lines[4], "4,DISPAT,453.3000,D023N,458.3000,D023N,N,N,702.2,3.2,Normal,N,None,1");
  EXPECT_EQ(lines[9], "9,CREW C,461.0875,131.8,466.0875,131.8,Y,Y,1736.1,0.5,Normal,N,None,3");
  EXPECT_EQ(lines[10], "10,SITE 1,462.4875,D754I,462.4875,D754I,N,N,702.2,3.2,Low,N,None,3");
  EXPECT_EQ(lines[20], "20,EMERG,453.9000,173.8,458.9000,173.8,Y,N,1736.1,1.0,Normal,N,Type 1,3");
  EXPECT_EQ(lines[22], "22,POLICE,460.1250,141.2,,,N,N,702.2,3.2,Normal,N,None,3");
  EXPECT_EQ(lines[23], "23,SECURE,454.0000,D411N,459.0000,D411N,N,N,702.2,3.2,Normal,Y,None,3");
  EXPECT_EQ(lines[24], "24,CALL,451.0250,,456.0250,,N,N,702.2,3.2,Normal,N,None,1");

  // With all set, each of the 320 channels gets a row. An undefined one has empty name, frequency,
  // tone and group cells, but still shows values for burst, power, scrambler and auxiliary
  // signaling.
  const csv::Exported all = csv::export_channels(*demo, {.all = true}, t.view());
  const std::vector<std::string> every = lines_of(all.text);
  ASSERT_EQ(every.size(), 321u);
  EXPECT_EQ(every[25], "25,,,,,,N,N,702.2,3.2,Normal,N,None,");
  EXPECT_EQ(every[320], "320,,,,,,N,N,702.2,3.2,Normal,N,None,");
}

TEST(ChannelSheetExport, QuotesNamesAndShowsNoControlCharacters) {
  Tables t;
  image::PromPtr p = sheet_test::demo();
  // Channel 1's name bytes hold a comma and a quote; channel 2's a control character and DEL.
  const char quoted[] = {'A', ',', '"', 'B', ' ', 'C'};
  // The two spaces fill the name up to six characters. The export drops them, so the cell ends
  // right after the second "?".
  const char control[] = {'X', 0x01, 'Y', 0x7F, ' ', ' '};
  for (int i = 0; i < 6; ++i) {
    auto& b1 = p->bytes[image::channel_address(1) + i];
    auto& b2 = p->bytes[image::channel_address(2) + i];
    // The character takes the lower seven bits only. The top bit of each name byte is kept as it
    // was, so the test changes nothing but the name.
    b1 = static_cast<std::uint8_t>((b1 & 0x80) | quoted[i]);
    b2 = static_cast<std::uint8_t>((b2 & 0x80) | control[i]);
  }
  const std::vector<std::string> lines = lines_of(csv::export_channels(*p, {}, t.view()).text);
  // A cell with a comma or a quote is put in quotes and its own quotes are doubled: the name A,"B
  // C becomes "A,""B C".
  EXPECT_EQ(lines[1].substr(0, 12), "1,\"A,\"\"B C\",");
  EXPECT_EQ(lines[2].substr(0, 7), "2,X?Y?,");
  // Read back unchanged, the record keeps the bytes the table could not show.
  image::PromPtr back = copy_of(*p);
  // The cell now reads X?Y?. Stored as typed it would put real question marks over the bytes 0x01
  // and 0x7F, so a cell equal to what the export shows must count as no change.
  const csv::Imported r = import(*back, csv::export_channels(*p, {}, t.view()).text, t);
  EXPECT_TRUE(r.ok()) << messages_of(r);
  EXPECT_TRUE(same_bytes(*back, *p));
}

// Three kinds of row in one table: channel 3 gets a new frequency and a blank name, channel 5
// repeats what the image holds, and channel 17 gets new values. Columns that the table lacks must
// leave their fields alone.
TEST(ChannelSheetImport, ChangesOnlyWhatItsCellsChange) {
  Tables t;
  image::PromPtr before = sheet_test::demo();
  // Channel 5's record as no encode writes it: the unused bit of byte 1 cleared. A row that
  // restates channel 5 must leave it so.
  before->bytes[image::channel_address(5) + 1] &= 0x7F;
  image::PromPtr after = copy_of(*before);
  // Columns in another order and most left out; a cell that says what the image holds.
  const csv::Imported r = import(*after,
                                 "Receive MHz,Name,Channel\n"
                                 "453.3125,,3\n"
                                 "451.1750,YARD,5\n"
                                 "464.5000,GATE 2,17\n",
                                 t);
  ASSERT_TRUE(r.ok()) << messages_of(r);
  EXPECT_EQ(r.rows, 3);
  // Three rows were read but only two channels count as changed, because the row of channel 5 says
  // nothing new.
  EXPECT_EQ(r.changed, (std::vector<int>{3, 17}));
  const channels::ChannelFields three = fields_of(*after, 3, t);
  // Frequencies are held in units of 100 Hz, so 453.3125 MHz is 4533125; CTCSS tones are in tenths
  // of a hertz, so 1072 is 107.2 Hz.
  EXPECT_EQ(three.rx.frequency, 4533125);
  // The Name column is present, so its empty cell clears the name to six spaces. A column left out
  // would have kept it.
  EXPECT_EQ(three.name, "      ");
  EXPECT_EQ(three.rx.ctcss_frequency, 1072);  // what the table did not name stays
  EXPECT_EQ(three.tx.frequency, 4582625);
  EXPECT_EQ(fields_of(*after, 17, t).name, "GATE 2");
  // Compares the whole image byte by byte. Besides the records of channels 3 and 17, only their
  // check addresses may differ, since a changed record needs a new check value. A record ends
  // where that of the next channel begins.
  for (int a = 0; a < image::kImageSize; ++a) {
    const bool in_3_or_17 = (a >= image::channel_address(3) && a < image::channel_address(4)) ||
                            (a >= image::channel_address(17) && a < image::channel_address(18)) ||
                            a == image::check_address(3) || a == image::check_address(17);
    if (!in_3_or_17) {
      ASSERT_EQ(after->bytes[a], before->bytes[a]) << "address " << a;
    }
  }
}

// Values that are close enough are adjusted and reported, and the import still succeeds. For
// example, 453.2130 MHz lies 0.5 kHz above the step 453.2125 and moves down to it, and 1750.0 Hz
// becomes 1736.1 Hz.
TEST(ChannelSheetImport, ValuesGoThroughTheFormsRulesWithAWarningEach) {
  Tables t;
  image::PromPtr p = sheet_test::demo();
  const csv::Imported r = import(*p,
                                 "Channel,Name,Receive MHz,Transmit MHz,Burst Tone,Burst Hz,Note\n"
                                 "1,ops one,453.2130,458.21255,Y,1750.0,x\n"
                                 "2,Mixed,453.2375,458.2375,N,702.2,\n",
                                 t);
  ASSERT_TRUE(r.ok()) << messages_of(r);
  // The header is row 1, so channel 1 is on row 2. The messages follow the rows and, within a row,
  // the columns. "Mixed" on row 3 is turned into upper case without a warning, so the list ends
  // with row 2.
  const std::vector<std::string> expected = {
      "t.csv: row 1: warning: columns not used: \"Note\"",
      "t.csv: row 2, Name: warning: the name \"ops one\" is cut to the radio's 6 characters: "
      "\"OPS ON\"",
      "t.csv: row 2, Receive MHz: warning: 453.2130 MHz moved onto the 12.5 kHz channel step: "
      "453.2125",
      "t.csv: row 2, Transmit MHz: warning: 458.21255 MHz moved onto the 12.5 kHz channel step: "
      "458.2125",
      "t.csv: row 2, Burst Hz: warning: 1750.0 Hz is not a tone the radio makes: 1736.1 Hz, the "
      "nearest",
  };
  std::vector<std::string> got;
  for (const csv::Message& m : r.messages) got.push_back(m.text);
  EXPECT_EQ(got, expected);
  const channels::ChannelFields one = fields_of(*p, 1, t);
  EXPECT_EQ(one.name, "OPS ON");
  EXPECT_EQ(one.rx.frequency, 4532125);
  EXPECT_EQ(one.tx.frequency, 4582125);
  EXPECT_TRUE(one.burst_enabled);
  // Burst tones are kept in tenths of a hertz too: 1736.1 Hz is 17361.
  EXPECT_EQ(one.burst_frequency, 17361);
  EXPECT_EQ(fields_of(*p, 2, t).name, "MIXED ");  // upper-cased as typed into the form
}

// A tone may be written with no decimals or with a spare zero, and a DCS code in either case and
// without its last letter, which then means normal. The sign of dcs holds the polarity, so D754I
// is -754. The three digits are kept as they read: D023N is 23, not the 19 that octal 023 would
// be.
TEST(ChannelSheetImport, TonesAsTechniciansWriteThem) {
  Tables t;
  struct Case {
    const char* cell;
    const char* text;  // the signaling type the channel ends with
    std::int32_t ctcss;
    std::int16_t dcs;
  } cases[] = {
      {"67", "CTCSS", 670, 0}, {"250.3", "CTCSS", 2503, 0}, {"141.20", "CTCSS", 1412, 0},
      {"D023N", "DCS", 0, 23}, {"d754i", "DCS", 0, -754},   {"D017", "DCS", 0, 17},
      {"", "None", 0, 0},
  };
  for (const Case& c : cases) {
    // A fresh image for each case, so that no tone is left over from the case before.
    image::PromPtr p = sheet_test::demo();
    const csv::Imported r = import(*p, std::string("Channel,Receive Tone\n1,") + c.cell + "\n", t);
    ASSERT_TRUE(r.ok()) << c.cell << ": " << messages_of(r);
    const channels::ChannelFields f = fields_of(*p, 1, t);
    EXPECT_EQ(f.rx.signaling_text, c.text) << c.cell;
    EXPECT_EQ(f.rx.ctcss_frequency, c.ctcss) << c.cell;
    EXPECT_EQ(f.rx.dcs_code, c.dcs) << c.cell;
    // The demo's channel 1 transmits 100.0 Hz. Setting the receive tone must not touch it.
    EXPECT_EQ(f.tx.ctcss_frequency, 1000) << c.cell;  // the other side as it was
  }
}

TEST(ChannelSheetImport, RefusesAnyErrorNamingFileRowAndColumnAndChangesNothing) {
  Tables t;
  struct Case {
    std::string text;
    std::string message;
    // Only the last case sets an option: first belongs to another table format, so it is an error
    // with a Channel column.
    csv::ImportOptions options = {};
  } cases[] = {
      {"Channel,Receive MHz\n1,512.0000\n",
       "t.csv: row 2, Receive MHz: error: 512.0000 MHz is outside the band of model 47-5102B, "
       "450.0000 to 470.0000 MHz"},
      {"Channel,Receive Tone\n1,1O7.2\n",
       "t.csv: row 2, Receive Tone: error: \"1O7.2\" is not a CTCSS tone in Hz or a DCS code "
       "such as D023N"},
      {"Channel,Transmit Tone\n1,107.3\n",
       "t.csv: row 2, Transmit Tone: error: the radio has no CTCSS tone 107.3 Hz"},
      {"Channel,Receive Tone\n1,69.3\n",
       "t.csv: row 2, Receive Tone: error: the radio has no CTCSS tone 69.3 Hz"},
      {"Channel,Receive Tone\n1,D089N\n",
       "t.csv: row 2, Receive Tone: error: \"089\" is not a DCS code of three octal digits"},
      {"Channel,Receive Tone\n1,D23\n",
       "t.csv: row 2, Receive Tone: error: \"D23\" is not a DCS code: D, three octal digits, N "
       "or I (D023N)"},
      {"Channel,Transmit MHz\n1,45x.1\n",
       "t.csv: row 2, Transmit MHz: error: \"45x.1\" is not a frequency in MHz"},
      {"Channel,Transmit MHz\n1,458.2125001\n",
       "t.csv: row 2, Transmit MHz: error: \"458.2125001\" has more than 6 decimals of a MHz"},
      {"Channel,Name\n3,A\n4,B\n3,C\n", "t.csv: row 4: error: channel 3 is also on row 2"},
      {"Channel,Name\n321,A\n",
       "t.csv: row 2, Channel: error: the radio has channels 1 to 320, not 321"},
      {"Channel,Name\nten,A\n", "t.csv: row 2, Channel: error: \"ten\" is not a channel number"},
      {"Channel,Scrambler\n1,maybe\n", "t.csv: row 2, Scrambler: error: \"maybe\" is not Y or N"},
      {"Channel,Power\n1,High\n", "t.csv: row 2, Power: error: \"High\" is not Normal or Low"},
      {"Channel,Aux Signaling\n1,Type 4\n",
       "t.csv: row 2, Aux Signaling: error: \"Type 4\" is not Type 1, Type 2, Type 3 or None"},
      {"Channel,Burst Hz\n1,500.0\n",
       "t.csv: row 2, Burst Hz: error: 500.0 Hz is outside the burst tones 694.4 to 3125.0 Hz"},
      {"Channel,Burst Seconds\n1,4.0\n",
       "t.csv: row 2, Burst Seconds: error: 4.0 s is outside the burst durations 0.1 to 3.2 s"},
      {"Channel,Name\n1,\xC3\x89LAN\n",
       "t.csv: row 2, Name: error: the name \"\\xC3\\x89LAN\" holds a character the radio cannot "
       "show (it shows ASCII letters, digits, spaces and signs)"},
      {"Channel,Name\n1,A,B\n",
       "t.csv: row 2, cell 3: error: the row has more cells than the header"},
      {"Channel,Name\n1,\"AB\n", "t.csv: row 2, cell 2: error: a quoted cell is not closed"},
      {"Name,Receive MHz\nA,453.0\n",
       "t.csv: row 1: error: the header has no Channel column (the program's columns) and no "
       "Location and Frequency columns (CHIRP's)"},
      {"Channel,Name,name\n1,A,B\n",
       "t.csv: row 1, name: error: the column appears twice (columns 2 and 3)"},
      {"", "t.csv: error: the file is empty: it needs a header row"},
      {"Channel,Name\n1,A\n",
       "t.csv: error: --first is for CHIRP tables; this one has the program's own columns",
       {.first = 1}},
  };
  for (const Case& c : cases) {
    image::PromPtr p = sheet_test::demo();
    image::PromPtr before = copy_of(*p);
    const csv::Imported r = import(*p, c.text, t, c.options);
    EXPECT_FALSE(r.ok()) << c.text;
    EXPECT_TRUE(has_message(r, c.message)) << c.text << "\n" << messages_of(r);
    // A refused import must also report no channel as changed, so that a caller can rely on the
    // list alone.
    EXPECT_TRUE(r.changed.empty()) << c.text;
    EXPECT_TRUE(same_bytes(*p, *before)) << c.text;
  }
}

// The reading goes on after the first error, so one run lists them all. Channel 1's row is good,
// but it is not applied while other rows have errors.
TEST(ChannelSheetImport, AllErrorsAreListedAndGoodRowsWaitForThem) {
  Tables t;
  image::PromPtr p = sheet_test::demo();
  image::PromPtr before = copy_of(*p);
  const csv::Imported r = import(*p,
                                 "Channel,Name,Receive MHz\n"
                                 "1,GOOD,453.5000\n"
                                 "2,,999\n"
                                 "3,,abc\n",
                                 t);
  // Both bad rows count, but only 999 is a proper number that the radio cannot hold; "abc" is not
  // a number at all and alone would not set unfit_refused.
  EXPECT_EQ(r.errors, 2) << messages_of(r);
  EXPECT_TRUE(r.unfit_refused);  // 999 MHz is a number the band does not take
  EXPECT_TRUE(same_bytes(*p, *before));
}

// Two kinds of failure are kept apart. A well-formed value that this radio cannot hold drops its
// row and is no error when skip_unfit is set; a cell that cannot be read stays an error in either
// case.
TEST(ChannelSheetImport, SkipUnfitLeavesOutWhatTheRadioCannotHoldButNotBadCells) {
  Tables t;
  image::PromPtr p = sheet_test::demo();
  // Rows 3 to 5 each have one unfit value: a frequency outside the band, a tone the radio lacks
  // and a channel number above 320. Row 2 is the only one that fits.
  const std::string table =
      "Channel,Name,Receive MHz,Receive Tone\n"
      "1,KEPT,453.5000,\n"
      "2,,146.5200,\n"
      "3,,,69.3\n"
      "400,X,,\n";
  const csv::Imported r = import(*p, table, t, {.skip_unfit = true});
  ASSERT_TRUE(r.ok()) << messages_of(r);
  EXPECT_EQ(r.skipped, 3);
  EXPECT_EQ(r.changed, (std::vector<int>{1}));
  EXPECT_TRUE(has_message(r,
                          "t.csv: row 3, Receive MHz: skipped: 146.5200 MHz is outside the "
                          "band of model 47-5102B, 450.0000 to 470.0000 MHz"))
      << messages_of(r);
  EXPECT_TRUE(has_message(r,
                          "t.csv: row 4, Receive Tone: skipped: the radio has no CTCSS tone "
                          "69.3 Hz"));
  EXPECT_TRUE(has_message(r,
                          "t.csv: row 5, Channel: skipped: the radio has channels 1 to 320, "
                          "not 400"));
  // Channel 2 still has the demo's 453.2375 MHz, so nothing of the skipped row was written.
  EXPECT_EQ(fields_of(*p, 2, t).rx.frequency, 4532375);

  image::PromPtr q = sheet_test::demo();
  // The same table with a sixth row. Its "4x1.0" is not a number, so skip_unfit does not cover it
  // and the whole import fails.
  const csv::Imported bad = import(*q, table + "5,,4x1.0,\n", t, {.skip_unfit = true});
  EXPECT_FALSE(bad.ok());
  EXPECT_TRUE(has_message(bad,
                          "t.csv: row 6, Receive MHz: error: \"4x1.0\" is not a frequency "
                          "in MHz"));
}

// Both rows differ from the image, where channels 1 and 4 are in group 1, yet the import succeeds
// and changes no byte. The single message, placed at the first such row, stands for the whole
// column.
TEST(ChannelSheetImport, GroupsAreOnlyShown) {
  Tables t;
  image::PromPtr p = sheet_test::demo();
  image::PromPtr before = copy_of(*p);
  const csv::Imported r = import(*p, "Channel,Groups\n1,2 3\n4,\n", t);
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(same_bytes(*p, *before));
  ASSERT_EQ(r.messages.size(), 1u) << messages_of(r);
  EXPECT_EQ(r.messages[0].text,
            "t.csv: row 2, Groups: warning: the Groups column is only shown: an import does not "
            "change channel lists (the Groups editor does)");
}

// A name for a radio that shows none is not an error: the names are left aside and the frequencies
// of the same rows are still taken. Two rows carry names, but the warning comes once, at the
// first.
TEST(ChannelSheetImport, ARadioWithoutNamesKeepsItsNames) {
  Tables t;
  image::PromPtr p = with_model("47-5101B", t);  // control head type 1: no names
  const csv::Imported r = import(*p,
                                 "Channel,Name,Receive MHz\n"
                                 "1,ONE,451.0000\n"
                                 "2,TWO,452.0000\n",
                                 t);
  ASSERT_TRUE(r.ok()) << messages_of(r);
  EXPECT_EQ(r.changed, (std::vector<int>{1, 2}));
  ASSERT_EQ(r.messages.size(), 1u) << messages_of(r);
  EXPECT_EQ(r.messages[0].text,
            "t.csv: row 2, Name: warning: model 47-5101B shows no channel names: the names of "
            "this table are not used");
  // Six blanks rather than "ONE": the cell did not reach the record.
  EXPECT_EQ(fields_of(*p, 1, t).name, "      ");
  EXPECT_EQ(fields_of(*p, 1, t).rx.frequency, 4510000);
}

TEST(ChannelSheetImport, NeedsAModelTheTableKnows) {
  Tables t;
  image::PromPtr p = sheet_test::demo();
  // Copies the eight characters without the terminating zero, which would otherwise overwrite the
  // byte after the model number.
  std::memcpy(image::PROM_ptr(p.get(), image::kIdentBase), "47-9999Z", 8);
  image::PromPtr before = copy_of(*p);
  const csv::Imported r = import(*p, "Channel,Name\n1,A\n", t);
  EXPECT_FALSE(r.ok());
  // The message starts with the image's name and has no row, because the fault lies in the image
  // and not in the table. Without a known model there is no band to check frequencies against, so
  // even a table with names only is refused.
  EXPECT_TRUE(has_message(r,
                          "demo.hex: error: model number \"47-9999Z\" is not in the model "
                          "table, so its band is not known; enter a valid model number "
                          "(Edit, Radio-ID) first"))
      << messages_of(r);
  EXPECT_TRUE(same_bytes(*p, *before));
}

// An empty Receive MHz cell and a 0 in Transmit MHz both mean no frequency. A channel without a
// receive frequency counts as undefined.
TEST(ChannelSheetImport, ClearingTheReceiveFrequencyUndefinesTheChannel) {
  Tables t;
  image::PromPtr p = sheet_test::demo();
  const csv::Imported r = import(*p, "Channel,Receive MHz,Transmit MHz\n24,,0\n", t);
  ASSERT_TRUE(r.ok()) << messages_of(r);
  const channels::ChannelFields f = fields_of(*p, 24, t);
  EXPECT_FALSE(f.rx.programmed);
  EXPECT_FALSE(f.tx.programmed);
  // The header and 23 channels: channel 24 is no longer exported, since a plain export leaves out
  // undefined channels.
  EXPECT_EQ(lines_of(csv::export_channels(*p, {}, t.view()).text).size(), 24u);
}

}  // namespace
