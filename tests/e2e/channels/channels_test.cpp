// The Channels command through the real program: the CHANNEL DATA FORM's rows, moving between
// channels, the checks and roundings of its fields, the CTCSS and DCS forms, and what F10 and
// Esc leave in the image (read back through a saved file and decoded with the channel codec).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channels/channel_codec.h"
#include "image/address_map.h"
#include "tests/e2e/channels/channel_fixture.h"

namespace e2e {
namespace {

using harness::Key;
using harness::Session;

constexpr const char* kRxFreq = "Receive Channel Freq (MHz)";
constexpr const char* kTxFreq = "Transmit Channel Freq (MHz)";
constexpr const char* kRxType = "Receive Signaling Type";
constexpr const char* kTxType = "Transmit Signaling Type";
constexpr const char* kBurstFreq = "Burst Frequency (Hz)";
constexpr const char* kNumber = "Channel Number";
constexpr int kShownCol = 1 + 50;  // the tone or code beside a signaling type

// The form window's inside starts at screen row 3 (window at row 2, then its border).
constexpr int kTop = 3;
// The one field of the CTCSS and DCS forms: window at row 7, column 25, field on its row 2 at
// column 4, the input one column after the label.
constexpr int kSubRow = 7 + 1 + 2;
constexpr int kCtcssCol = 25 + 1 + 4 + 16;
constexpr int kDcsCol = 25 + 1 + 4 + 9;

std::vector<std::uint8_t> channel_bytes(const std::vector<std::uint8_t>& image, int number) {
  const auto at = image.begin() + image::channel_address(number);
  return {at, at + image::kChannelSize};
}

// Chooses an entry of a field's choice list: F2, then the entry's first letter and Enter.
void choose(ChannelsRun& run, const std::string& label, const std::string& entry) {
  run.go_to(label);
  run.s().press(Key::F2);
  ASSERT_TRUE(run.s().wait_for(entry)) << run.s().dump();
  run.s().keys(entry.substr(0, 1));
  run.s().press(Key::Enter);
  ASSERT_TRUE(run.wait_field(label, entry)) << run.s().dump();
}

TEST(ChannelForm, RowsColumnsAndKeyLines) {
  struct Case {
    const char* model;
    bool names;
  } cases[] = {{"47-3102A", true}, {"47-3101A", false}};
  for (const Case& c : cases) {
    ChannelsRun run(Model{.number = c.model});
    Session& s = run.s();
    run.open_form();
    const int name_rows = c.names ? 1 : 0;
    struct Row {
      int row;  // inside the window, with the name row
      int col;
      const char* label;
    } rows[] = {
        {0, 7, kNumber},
        {2, 7, "Receive Parameters"},
        {3, 10, kRxFreq},
        {4, 10, kRxType},
        {5, 7, "Transmit Parameters"},
        {6, 10, kTxFreq},
        {7, 10, kTxType},
        {8, 7, "Burst-Tone/Transpond-Tone Parameters"},
        {9, 10, "PTT Burst Tone Enable"},
        {10, 10, "Transpond Tone Enable"},
        {11, 10, kBurstFreq},
        {12, 10, "Burst Duration (sec)"},
        {13, 7, "Miscellaneous Parameters"},
        {14, 10, "RF Power Selection"},
        {15, 10, "Scrambler"},
        {16, 10, "Auxiliary Signaling Type"},
    };
    for (const Row& r : rows) {
      const int screen_row = kTop + (r.row == 0 ? 0 : r.row - 1 + name_rows);
      EXPECT_EQ(s.text(screen_row, 1 + r.col, static_cast<int>(std::string(r.label).size())),
                r.label)
          << c.model << ": " << r.label << "\n"
          << s.dump();
    }
    EXPECT_EQ(row_of(s, "Channel Name"), c.names ? kTop + 1 : -1) << c.model;
    // An erased channel as the form shows it.
    EXPECT_EQ(run.field(kRxFreq, 9), "   0.0000");
    EXPECT_EQ(run.field(kRxType, 5), "None ");
    EXPECT_EQ(run.field("PTT Burst Tone Enable", 3), " N ");
    EXPECT_EQ(run.field(kBurstFreq, 7), "  702.2");
    EXPECT_EQ(run.field("Burst Duration (sec)", 4), " 3.2");
    EXPECT_EQ(run.field("RF Power Selection", 6), "Normal");
    EXPECT_EQ(run.field("Auxiliary Signaling Type", 6), "None  ");
    // The key lines centred where every form has them: the exit keys on the third row from
    // the window's bottom (screen row 22 of a window from row 2 to 24), the paging keys above.
    EXPECT_EQ(s.text(22, 1 + (78 - 40) / 2, 40), "<F10> Normal Exit   <Esc> Abort Changes ")
        << s.dump();
    EXPECT_EQ(s.text(21, 1 + (78 - 41) / 2, 41), "<PgUp> Prev Channel  <PgDn> Next Channel ");
    EXPECT_EQ(s.row(23).find("<F10>"), std::string::npos) << "nothing on the last inside row";
    EXPECT_TRUE(s.wait_for("Press <F1> for help."));
    EXPECT_EQ(s.cursor(), std::make_pair(kTop, 1 + 37)) << "the form starts in Channel Number";
    // Prompts and help keys of two kinds of rows.
    run.go_to(kRxType);
    EXPECT_TRUE(s.wait_for("Press <F2> for SIGNALING choices.  Press <F1> for help."));
    s.press(Key::F1);
    EXPECT_TRUE(s.wait_for("SIGNALING TYPE")) << s.dump();
    s.press(Key::Esc);
    ASSERT_TRUE(s.wait_gone("SIGNALING TYPE"));
    run.go_to("Scrambler");
    EXPECT_TRUE(s.wait_for("Type Y to Enable or N to Disable.  Press <F1> for help."));
    s.press(Key::Esc);
    ASSERT_TRUE(s.wait_gone(" CHANNEL DATA FORM "));
    EXPECT_TRUE(on_bar(s, "Edit:")) << "the command stays on the Edit bar";
  }
}

// A channel name takes what the radio stores, printable ASCII: both bytes of an e-acute typed
// in UTF-8 are refused with the bell, so no other letters reach the image in their place.
TEST(ChannelForm, ANameTakesOnlyPrintableAscii) {
  ChannelsRun run(Model{});
  Session& s = run.s();
  run.open_form();
  run.go_to("Channel Name");
  const int bells = s.bell_count();
  s.keys("a\xC3\xA9" "b");
  ASSERT_TRUE(run.wait_field("Channel Name", "AB    ")) << s.dump();
  EXPECT_TRUE(s.wait_until([&](Session& x) { return x.bell_count() >= bells + 2; }, "two bells"));
  s.press(Key::F10);
  ASSERT_TRUE(s.wait_gone(" CHANNEL DATA FORM "));
  const channels::ChannelTable table = table_of(run.save("ascii.cfg", false));
  EXPECT_TRUE(table[0].named);
  EXPECT_EQ(std::string(table[0].name), "AB    ");
}

// Without a control head that shows names there is no name row; F10 rewrites the names the
// image holds as they were.
TEST(ChannelForm, NamesWithoutANameRowAreRewrittenUnchanged) {
  const Model model{.number = "47-3101A"};
  std::vector<std::uint8_t> image = model_image(model);
  const char* names[] = {"PATROL", "BASE 2"};
  for (int i = 0; i < 2; ++i) {
    for (int k = 0; k < 6; ++k) image[image::channel_address(3 + i) + k] = names[i][k] & 0x7F;
  }
  ChannelsRun run(model, image);
  run.open_form();
  EXPECT_EQ(row_of(run.s(), "Channel Name"), -1);
  run.s().press(Key::PgDn, 3);
  ASSERT_TRUE(run.wait_channel(4));
  run.enter(kRxFreq, "151.4");
  ASSERT_TRUE(run.wait_field(kRxFreq, " 151.4000"));
  run.s().press(Key::F10);
  ASSERT_TRUE(run.s().wait_gone(" CHANNEL DATA FORM "));
  const std::vector<std::uint8_t> saved = run.save("names.cfg", false);
  for (int i = 0; i < 2; ++i) {
    const channels::ChannelTable table = table_of(saved);
    EXPECT_TRUE(table[static_cast<std::size_t>(2 + i)].named);
    EXPECT_EQ(std::string(table[static_cast<std::size_t>(2 + i)].name), names[i]);
  }
  EXPECT_EQ(channel_of(saved, 4, model_band(model)).rx.frequency, 1514000);
}

// PgUp on channel 1 shows the last channel, PgDn on the last shows channel 1; every channel
// left keeps its edits, and F10 takes them all (and the file is no longer current).
TEST(ChannelForm, PagingWrapsAndKeepsTheEdits) {
  ChannelsRun run(Model{});
  Session& s = run.s();
  run.open_form();
  s.press(Key::PgUp);
  ASSERT_TRUE(run.wait_channel(320)) << s.dump();
  run.enter(kRxFreq, "151.4062");
  ASSERT_TRUE(run.wait_field(kRxFreq, " 151.4125")) << "rounded to the 12.5 kHz step";
  s.press(Key::PgDn);
  ASSERT_TRUE(run.wait_channel(1)) << s.dump();
  EXPECT_TRUE(run.wait_field(kRxFreq, "   0.0000")) << "channel 1 is shown, not 320 again";
  run.enter(kTxFreq, "151.406");
  ASSERT_TRUE(run.wait_field(kTxFreq, " 151.4000"));
  s.press(Key::PgUp);
  ASSERT_TRUE(run.wait_channel(320));
  EXPECT_TRUE(run.wait_field(kRxFreq, " 151.4125")) << "channel 320 kept its edit";
  s.press(Key::PgDn);
  ASSERT_TRUE(run.wait_channel(1));
  EXPECT_TRUE(run.wait_field(kTxFreq, " 151.4000")) << "channel 1 kept its edit";
  s.press(Key::PgDn);
  ASSERT_TRUE(run.wait_channel(2));
  s.press(Key::F10);
  ASSERT_TRUE(s.wait_gone(" CHANNEL DATA FORM "));
  EXPECT_TRUE(s.wait_for("File Save Required")) << s.dump();
  // The form starts at channel 1 again, with what F10 took.
  run.open_form(true);
  EXPECT_TRUE(run.wait_field(kTxFreq, " 151.4000"));
  s.press(Key::PgUp);
  ASSERT_TRUE(run.wait_channel(320));
  EXPECT_TRUE(run.wait_field(kRxFreq, " 151.4125"));
  s.press(Key::Esc);
  ASSERT_TRUE(s.wait_gone(" CHANNEL DATA FORM "));

  const std::vector<std::uint8_t> saved = run.save("paged.cfg", false);
  const radio::Band band = model_band(run.model());
  EXPECT_EQ(channel_of(saved, 320, band).rx.frequency, 1514125);
  EXPECT_EQ(channel_of(saved, 1, band).tx.frequency, 1514000);
  EXPECT_EQ(channel_of(saved, 1, band).rx.frequency, 0);
  EXPECT_FALSE(channel_of(saved, 1, band).rx.programmed);
  // Every other channel is the erased one it was.
  for (int n = 2; n < 320; ++n) ASSERT_EQ(channel_bytes(saved, n), channel_bytes(run.loaded(), n));
}

// A number typed into Channel Number: out of range, it becomes the limit with the message and
// still shows that channel; in range, it shows it at once. The channels left keep their edits.
TEST(ChannelForm, ChannelNumberTypedWithItsLimits) {
  ChannelsRun run(Model{});
  Session& s = run.s();
  run.open_form();
  run.enter(kRxFreq, "140");
  struct Step {
    const char* typed;
    int shown;
    const char* message;  // empty: none
    const char* rx;       // the channel's receive frequency once shown
    const char* edit;     // typed into its transmit frequency then
  } steps[] = {
      {"999", 320, "Sorry, entered number is greater than 320", "   0.0000", "150"},
      {"0", 1, "Sorry, entered number is less than 1", " 140.0000", "141"},
      {"25", 25, "", "   0.0000", "142"},
  };
  for (const Step& st : steps) {
    run.go_to(kNumber);
    s.keys(st.typed);
    s.press(Key::Enter);
    if (*st.message) {
      run.expect_message(st.message);
    }
    ASSERT_TRUE(run.wait_channel(st.shown)) << st.typed << "\n" << s.dump();
    EXPECT_TRUE(run.wait_field(kRxFreq, st.rx)) << st.typed;
    run.enter(kTxFreq, st.edit);
    ASSERT_TRUE(run.wait_field(kTxFreq, std::string(" ") + st.edit + ".0000"));
  }
  ASSERT_TRUE(s.wait_idle());
  EXPECT_EQ(s.screen().find("Sorry"), std::string::npos);
  s.press(Key::F10);
  ASSERT_TRUE(s.wait_gone(" CHANNEL DATA FORM "));
  const std::vector<std::uint8_t> saved = run.save("typed.cfg", false);
  const radio::Band band = model_band(run.model());
  EXPECT_EQ(channel_of(saved, 1, band).rx.frequency, 1400000);
  EXPECT_EQ(channel_of(saved, 1, band).tx.frequency, 1410000);
  EXPECT_EQ(channel_of(saved, 320, band).tx.frequency, 1500000);
  EXPECT_EQ(channel_of(saved, 25, band).tx.frequency, 1420000);
}

// PgUp and PgDn step from a channel number typed outside 1..320 as from any other, and the
// range check then has its say: 999 back is 998, which shows the limit's message and channel
// 320; 999 on is past the last channel, which is channel 1. Each channel shown takes an edit.
TEST(ChannelForm, PagingFromATypedChannelNumber) {
  ChannelsRun run(Model{});
  Session& s = run.s();
  run.open_form();
  struct Step {
    const char* typed;
    Key key;
    const char* message;  // empty: none
    int shown;
    const char* edit;  // typed into its transmit frequency then
  } steps[] = {
      {"999", Key::PgUp, "Sorry, entered number is greater than 320", 320, "150"},
      {"24", Key::PgDn, "", 25, "142"},
      {"999", Key::PgDn, "", 1, "141"},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(std::string(st.typed) + " " + harness::key_name(st.key));
    run.go_to(kNumber);
    s.keys(st.typed);
    s.press(st.key);
    if (*st.message) run.expect_message(st.message);
    ASSERT_TRUE(run.wait_channel(st.shown)) << s.dump();
    run.enter(kTxFreq, st.edit);
    ASSERT_TRUE(run.wait_field(kTxFreq, std::string(" ") + st.edit + ".0000"));
  }
  ASSERT_TRUE(s.wait_idle());
  EXPECT_EQ(s.screen().find("Sorry"), std::string::npos) << s.dump();
  s.press(Key::F10);
  ASSERT_TRUE(s.wait_gone(" CHANNEL DATA FORM "));
  const std::vector<std::uint8_t> saved = run.save("stepped.cfg", false);
  const radio::Band band = model_band(run.model());
  EXPECT_EQ(channel_of(saved, 320, band).tx.frequency, 1500000);
  EXPECT_EQ(channel_of(saved, 25, band).tx.frequency, 1420000);
  EXPECT_EQ(channel_of(saved, 1, band).tx.frequency, 1410000);
}

// A frequency the range check replaces stops PgDn and F10 alike: the form stays on the channel
// with 0 shown and the cursor on the field, and only what is then accepted reaches the image.
TEST(ChannelForm, AFrequencyTheRangeCheckReplacesKeepsTheChannel) {
  for (const Key leave : {Key::PgDn, Key::F10}) {
    SCOPED_TRACE(harness::key_name(leave));
    ChannelsRun run(Model{});
    Session& s = run.s();
    run.open_form();
    run.go_to(kRxFreq);
    s.keys("100");
    s.press(leave);
    run.expect_message("Sorry, entered number is less than 136.0000");
    EXPECT_TRUE(run.wait_field(kRxFreq, "   0.0000"));
    EXPECT_TRUE(run.wait_channel(1)) << s.dump();
    EXPECT_EQ(s.cursor().first, row_of(s, kRxFreq)) << "the cursor stays on the field";
    s.keys("140");
    s.press(Key::F10);
    ASSERT_TRUE(s.wait_gone(" CHANNEL DATA FORM ")) << s.dump();
    const std::vector<std::uint8_t> saved = run.save("kept.cfg", false);
    EXPECT_EQ(channel_of(saved, 1, model_band(run.model())).rx.frequency, 1400000);
    for (int n = 2; n <= 320; ++n)
      ASSERT_EQ(channel_bytes(saved, n), channel_bytes(run.loaded(), n)) << n;
  }
}

// Out of the band a frequency becomes 0 (not programmed) with the band's limit in the
// message; 0 itself is taken silently; a frequency in the band is rounded to the step.
TEST(ChannelForm, FrequenciesOutsideTheBandAndTheChannelStep) {
  ChannelsRun run(Model{});
  Session& s = run.s();
  run.open_form();
  struct Case {
    const char* typed;
    const char* message;  // empty: none
    const char* shown;
  } cases[] = {
      {"100", "Sorry, entered number is less than 136.0000", "   0.0000"},
      {"160.0125", "Sorry, entered number is greater than 160.0000", "   0.0000"},
      {"151.4062", "", " 151.4125"},
      {"0", "", "   0.0000"},
      {"136", "", " 136.0000"},
  };
  for (const Case& c : cases) {
    run.enter(kRxFreq, c.typed);
    if (*c.message) {
      run.expect_message(c.message);
    } else {
      ASSERT_TRUE(run.wait_until_left(kRxFreq)) << c.typed;
      ASSERT_TRUE(s.wait_idle());
      EXPECT_EQ(s.screen().find("Sorry"), std::string::npos) << c.typed;
    }
    EXPECT_TRUE(run.wait_field(kRxFreq, c.shown)) << c.typed << "\n" << s.dump();
  }
  s.press(Key::F10);
  ASSERT_TRUE(s.wait_gone(" CHANNEL DATA FORM "));
  const std::vector<std::uint8_t> saved = run.save("band.cfg", false);
  EXPECT_EQ(channel_of(saved, 1, model_band(run.model())).rx.frequency, 1360000);
}

// The burst tone moves to a tone the radio can make.
TEST(ChannelForm, BurstToneSnapsToAProducibleTone) {
  ChannelsRun run(Model{});
  run.open_form();
  struct Case {
    const char* typed;
    const char* shown;
  } cases[] = {{"1750", " 1736.1"}, {"1800", " 1785.7"}};
  for (const Case& c : cases) {
    run.enter(kBurstFreq, c.typed);
    EXPECT_TRUE(run.wait_field(kBurstFreq, c.shown)) << c.typed << "\n" << run.s().dump();
  }
}

// CTCSS: only tones of the table (or 0, no tone); Esc in the small form keeps the tone there
// was, and without one the channel ends with no signaling on that side. PgDn there belongs to
// the small form.
TEST(ChannelForm, CtcssFormTakesOnlyTableTones) {
  ChannelsRun run(Model{});
  Session& s = run.s();
  run.open_form();
  choose(run, kRxType, "CTCSS");
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_for(" RECEIVE CTCSS FORM ")) << s.dump();
  EXPECT_TRUE(s.wait_for("CTCSS Frequency"));
  // The message names the refused tone as typed, a negative one with its sign once.
  for (const std::string typed : {"141.3", "-67.5"}) {
    s.keys(typed);
    s.press(Key::Enter);
    run.expect_message("Sorry, " + typed +
                       " is NOT a valid CTCSS frequency.  Press <F1> for help.");
    ASSERT_TRUE(s.wait_for_at(kSubRow, kCtcssCol, "   0.0")) << "the refused tone becomes 0\n"
                                                             << s.dump();
    EXPECT_TRUE(s.wait_for(" RECEIVE CTCSS FORM ")) << "the cursor stays in the small form";
  }
  // 0 is no tone: Enter takes it without a second word.
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_gone(" RECEIVE CTCSS FORM ")) << s.dump();
  ASSERT_TRUE(s.wait_for_at(row_of(s, kRxType), kShownCol, "    0.0")) << s.dump();
  ASSERT_TRUE(s.wait_idle());
  EXPECT_EQ(s.screen().find("Sorry"), std::string::npos) << s.dump();

  run.go_to(kRxType);
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_for(" RECEIVE CTCSS FORM "));
  ASSERT_TRUE(s.wait_for_at(kSubRow, kCtcssCol, "   0.0")) << s.dump();
  s.keys("141.2");
  s.press(Key::PgDn);  // moves past the one field: the small form is accepted
  ASSERT_TRUE(s.wait_gone(" RECEIVE CTCSS FORM ")) << s.dump();
  ASSERT_TRUE(s.wait_for_at(row_of(s, kRxType), kShownCol, "  141.2")) << s.dump();
  EXPECT_TRUE(run.wait_channel(1)) << "PgDn in the small form does not change the channel";

  // Through the type again: the small form offers the tone; Esc keeps it.
  run.go_to(kRxType);
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_for(" RECEIVE CTCSS FORM "));
  ASSERT_TRUE(s.wait_for_at(kSubRow, kCtcssCol, " 141.2")) << s.dump();
  s.keys("67.0");
  s.press(Key::Esc);
  ASSERT_TRUE(s.wait_gone(" RECEIVE CTCSS FORM "));
  EXPECT_TRUE(s.wait_for_at(row_of(s, kRxType), kShownCol, "  141.2"));

  // CTCSS on the transmit side, and Esc with no tone before.
  choose(run, kTxType, "CTCSS");
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_for(" TRANSMIT CTCSS FORM "));
  s.keys("100");
  s.press(Key::Esc);
  ASSERT_TRUE(s.wait_gone(" TRANSMIT CTCSS FORM "));
  s.press(Key::F10);
  ASSERT_TRUE(s.wait_gone(" CHANNEL DATA FORM "));

  const std::vector<std::uint8_t> saved = run.save("ctcss.cfg", false);
  const channels::ChannelFields ch = channel_of(saved, 1, model_band(run.model()));
  EXPECT_EQ(ch.rx.signaling_text, "CTCSS");
  EXPECT_EQ(ch.rx.ctcss_frequency, 1412);
  EXPECT_EQ(ch.tx.signaling_text, "None") << "CTCSS without a tone is no signaling";
  EXPECT_EQ(saved[image::channel_address(1) + 10], 0xFF);
}

// A tone or code the sub-form refuses keeps the sub-form up with the message, whether Enter
// or F10 left the field: the channel keeps its signaling until a good value is accepted, and
// Esc there keeps what the channel had (channel 3 of the demonstration radio: CTCSS 107.2;
// channel 4: DCS 023).
TEST(ChannelForm, ARefusedToneOrCodeKeepsTheChannelsSignaling) {
  struct Case {
    int channel;
    const char* label;
    const char* title;
    const char* typed;
    const char* message;
    int col;
    const char* refused;  // the field after the message
    const char* then;     // typed before F10 in the sub-form; null: Esc
  } cases[] = {
      {3, kRxType, " RECEIVE CTCSS FORM ", "141.3",
       "Sorry, 141.3 is NOT a valid CTCSS frequency.  Press <F1> for help.", kCtcssCol, "   0.0",
       nullptr},
      {3, kTxType, " TRANSMIT CTCSS FORM ", "141.3",
       "Sorry, 141.3 is NOT a valid CTCSS frequency.  Press <F1> for help.", kCtcssCol, "   0.0",
       "141.2"},
      {4, kRxType, " RECEIVE DCS FORM ", "7777", "Sorry, entered number is greater than 777",
       kDcsCol, "   0", nullptr},
      {4, kTxType, " TRANSMIT DCS FORM ", "7777", "Sorry, entered number is greater than 777",
       kDcsCol, "   0", "754"},
  };
  const Model demo{.number = "47-5102B"};
  const std::vector<std::uint8_t> loaded = image_of(read_file(shipped("demo.hex")));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.title) + c.typed);
    ChannelsRun run(demo, loaded);
    Session& s = run.s();
    run.open_form();
    s.press(Key::PgDn, c.channel - 1);
    ASSERT_TRUE(run.wait_channel(c.channel));
    run.go_to(c.label);
    s.press(Key::Enter);  // the type stays: the sub-form offers the tone or code there is
    ASSERT_TRUE(s.wait_for(c.title)) << s.dump();
    s.keys(c.typed);
    s.press(Key::F10);
    run.expect_message(c.message);
    ASSERT_TRUE(s.wait_idle());
    EXPECT_NE(s.screen().find(c.title), std::string::npos) << "the sub-form stays\n" << s.dump();
    EXPECT_TRUE(s.wait_for_at(kSubRow, c.col, c.refused)) << s.dump();
    EXPECT_EQ(s.cursor().first, kSubRow) << "the cursor stays on the field";
    if (c.then) {
      s.keys(c.then);
      s.press(Key::F10);
    } else {
      s.press(Key::Esc);
    }
    ASSERT_TRUE(s.wait_gone(c.title)) << s.dump();
    s.press(Key::F10);
    ASSERT_TRUE(s.wait_gone(" CHANNEL DATA FORM ")) << s.dump();
    const std::vector<std::uint8_t> saved = run.save("signaling.cfg", false);
    const radio::Band band = model_band(demo);
    const channels::ChannelFields before = channel_of(loaded, c.channel, band);
    const channels::ChannelFields after = channel_of(saved, c.channel, band);
    const bool rx = std::string(c.label) == kRxType;
    const channels::ChannelFields::Side& changed = rx ? after.rx : after.tx;
    const channels::ChannelFields::Side& kept = rx ? before.rx : before.tx;
    EXPECT_EQ(changed.signaling_text, kept.signaling_text);
    if (c.col == kCtcssCol) {
      EXPECT_EQ(changed.ctcss_frequency, c.then ? 1412 : kept.ctcss_frequency);
    } else {
      EXPECT_EQ(changed.dcs_code, c.then ? 754 : kept.dcs_code);
    }
    // The other side, and every other channel, as they were.
    EXPECT_EQ(rx ? after.tx.signaling_shown : after.rx.signaling_shown,
              rx ? before.tx.signaling_shown : before.rx.signaling_shown);
    for (int n = 1; n <= 320; ++n) {
      if (n == c.channel) continue;
      ASSERT_EQ(channel_bytes(saved, n), channel_bytes(loaded, n)) << n;
    }
  }
}

// DCS: a minus sign in front gives an inverted code, shown as -023 and stored inverted.
TEST(ChannelForm, DcsCodeWithPolarity) {
  ChannelsRun run(Model{});
  Session& s = run.s();
  run.open_form();
  struct Case {
    const char* label;
    const char* title;
    const char* typed;
    const char* shown;
  } cases[] = {
      {kRxType, " RECEIVE DCS FORM ", "754", "   +754"},
      {kTxType, " TRANSMIT DCS FORM ", "-23", "   -023"},
  };
  for (const Case& c : cases) {
    choose(run, c.label, "DCS");
    s.press(Key::Enter);
    ASSERT_TRUE(s.wait_for(c.title)) << s.dump();
    EXPECT_TRUE(s.wait_for_at(kSubRow, kDcsCol, "   0")) << "no code before\n" << s.dump();
    s.keys(c.typed);
    s.press(Key::Enter);
    ASSERT_TRUE(s.wait_gone(c.title)) << s.dump();
    EXPECT_TRUE(s.wait_for_at(row_of(s, c.label), kShownCol, c.shown)) << s.dump();
  }
  s.press(Key::F10);
  ASSERT_TRUE(s.wait_gone(" CHANNEL DATA FORM "));
  const std::vector<std::uint8_t> saved = run.save("dcs.cfg", false);
  const std::size_t at = image::channel_address(1);
  // Bits 31-20 of each word: DCS, the polarity bit, the three octal digits.
  EXPECT_EQ(saved[at + 6] << 4 | saved[at + 7] >> 4, 0x7EC & ~0x200) << "754 normal";
  EXPECT_EQ(saved[at + 10] << 4 | saved[at + 11] >> 4, 0x413 | 0x200) << "023 inverted";
  const channels::ChannelFields ch = channel_of(saved, 1, model_band(run.model()));
  EXPECT_EQ(ch.tx.dcs_code, -23);
  EXPECT_EQ(ch.rx.dcs_code, 754);
}

// PgDn over a signaling type that did not change goes straight to the next channel; over a
// type just chosen it first asks for the tone.
TEST(ChannelForm, PagingOverASignalingType) {
  ChannelsRun run(Model{});
  Session& s = run.s();
  run.open_form();
  choose(run, kRxType, "CTCSS");
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_for(" RECEIVE CTCSS FORM "));
  s.keys("100");
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_gone(" RECEIVE CTCSS FORM "));
  run.go_to(kRxType);
  s.press(Key::PgDn);
  ASSERT_TRUE(run.wait_channel(2));
  ASSERT_TRUE(s.wait_idle());
  EXPECT_EQ(s.screen().find(" RECEIVE CTCSS FORM "), std::string::npos) << s.dump();

  choose(run, kRxType, "CTCSS");
  s.press(Key::PgDn);
  ASSERT_TRUE(s.wait_for(" RECEIVE CTCSS FORM ")) << s.dump();
  s.keys("123");
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_gone(" RECEIVE CTCSS FORM "));
  ASSERT_TRUE(run.wait_channel(3)) << s.dump();
  s.press(Key::F10);
  ASSERT_TRUE(s.wait_gone(" CHANNEL DATA FORM "));
  const std::vector<std::uint8_t> saved = run.save("paging.cfg", false);
  const radio::Band band = model_band(run.model());
  EXPECT_EQ(channel_of(saved, 1, band).rx.ctcss_frequency, 1000);
  EXPECT_EQ(channel_of(saved, 2, band).rx.ctcss_frequency, 1230);
}

// PgDn on a receive frequency that is not a number: the message, and the user stays on the
// channel; once the field is mended, F10 takes this channel and goes nowhere else.
TEST(ChannelForm, PagingRefusedByAFieldThatIsNotANumber) {
  ChannelsRun run(Model{});
  Session& s = run.s();
  run.open_form();
  run.go_to(kRxFreq);
  s.keys("1-5");
  s.press(Key::PgDn);
  ASSERT_TRUE(s.wait_for("Sorry, that is not a number.  Press <F1> for help.")) << s.dump();
  s.press(Key::Backspace, 2);  // the first also takes the message away
  ASSERT_TRUE(s.wait_gone("Sorry, that is not a number."));
  s.keys("50");
  ASSERT_TRUE(run.wait_channel(1)) << "the form still shows channel 1\n" << s.dump();
  s.press(Key::F10);
  ASSERT_TRUE(s.wait_gone(" CHANNEL DATA FORM ")) << s.dump();
  const std::vector<std::uint8_t> saved = run.save("mended.cfg", false);
  EXPECT_EQ(channel_of(saved, 1, model_band(run.model())).rx.frequency, 1500000);
  EXPECT_EQ(channel_bytes(saved, 2), channel_bytes(run.loaded(), 2));
}

// Without a valid model number the command asks for one first (the gate's box, then the
// Radio-ID form). Leaving Radio-ID without one goes back to the top bar without the form; a
// model entered there makes the form, with that model's band for the frequency limits.
TEST(ChannelForm, ThroughTheModelGate) {
  constexpr const char* kNotValid = "Model Number is not Valid.";
  constexpr const char* kRadioId = " RADIO IDENTIFICATION FORM ";
  struct Case {
    const char* model;  // typed after the fixed "47-"; empty: Esc on the Radio-ID form
    const char* refused;
  } cases[] = {{"", ""}, {"5102A", "Sorry, entered number is less than 406.0000"}};
  for (const Case& c : cases) {
    ArvRun run(StartOptions{});
    Session& s = run.session();
    open_menu(s, {"Edit", "Channels"});
    ASSERT_TRUE(s.wait_for(kNotValid)) << s.dump();
    EXPECT_TRUE(s.wait_for("Please enter a valid model number before continuing."));
    s.press(Key::Enter);
    ASSERT_TRUE(s.wait_for(kRadioId)) << s.dump();
    if (!*c.model) {
      s.press(Key::Esc);
      ASSERT_TRUE(s.wait_gone(kRadioId));
      EXPECT_TRUE(on_bar(s, "Command:")) << "-1: back to the top bar";
      ASSERT_TRUE(s.wait_idle());
      EXPECT_EQ(s.screen().find(" CHANNEL DATA FORM "), std::string::npos);
      continue;
    }
    s.keys(c.model);
    s.press(Key::F10);
    ASSERT_TRUE(s.wait_for(" CHANNEL DATA FORM ")) << s.dump();
    const int row = row_of(s, kRxFreq);
    ASSERT_GT(row, 0);
    s.press(Key::Down, 2);  // Channel Number, Channel Name (the model shows names)
    ASSERT_TRUE(s.wait_until([&](Session& x) { return x.cursor() == std::make_pair(row, 41); },
                             "the cursor in the receive frequency"))
        << s.dump();
    s.keys("400");
    s.press(Key::Enter);
    ASSERT_TRUE(s.wait_for(c.refused)) << s.dump();
    s.keys(" ");
    ASSERT_TRUE(s.wait_gone(c.refused));
    s.press(Key::Esc);
    ASSERT_TRUE(s.wait_gone(" CHANNEL DATA FORM "));
    EXPECT_TRUE(on_bar(s, "Edit:"));
  }
}

// Esc after edits on several channels leaves the image and the change flags as they were.
TEST(ChannelForm, EscAfterSeveralChannelsChangesNothing) {
  ChannelsRun run(Model{});
  Session& s = run.s();
  run.open_form();
  run.enter(kRxFreq, "150");
  ASSERT_TRUE(run.wait_field(kRxFreq, " 150.0000"));
  s.press(Key::PgDn);
  ASSERT_TRUE(run.wait_channel(2));
  s.keys("300");
  s.press(Key::Enter);
  ASSERT_TRUE(run.wait_channel(300));
  choose(run, kRxType, "DCS");
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_for(" RECEIVE DCS FORM "));
  s.keys("-123");
  s.press(Key::F10);
  ASSERT_TRUE(s.wait_gone(" RECEIVE DCS FORM "));
  run.enter(kTxFreq, "155");
  ASSERT_TRUE(run.wait_field(kTxFreq, " 155.0000"));
  s.press(Key::PgUp);
  ASSERT_TRUE(run.wait_channel(299));
  s.press(Key::Esc);
  ASSERT_TRUE(s.wait_gone(" CHANNEL DATA FORM "));
  EXPECT_TRUE(s.wait_for("File and Local Configuration Data Same")) << s.dump();
  ASSERT_TRUE(s.wait_idle());
  EXPECT_EQ(s.screen().find("File Save Required"), std::string::npos);
  EXPECT_EQ(run.save("esc.cfg", true), run.loaded());
}

}  // namespace
}  // namespace e2e
