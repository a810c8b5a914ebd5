// The RADIO IDENTIFICATION FORM through the real program: its layout, a model number entered
// into a cleared image, the changes a valid model number allows, the reference frequency check,
// and what F10 and Esc leave in the image and the status panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/radio/radio_forms.h"

namespace e2e {
namespace {

using harness::Key;
using harness::Session;

constexpr int kLabelCol = 10;
constexpr int kInputCol = 40;
constexpr int kModelRow = 2, kInjectionRow = 3, kReferenceRow = 4, kSerialRow = 5;
constexpr const char* kUnknown = " is an UNKNOWN model number.  Press <F1> for help.";
constexpr const char* kHeadOnly = "Sorry, only changes to control head type allowed.";
constexpr const char* kBadReference = "Sorry, only 12.5 and 5.0 are valid frequencies.";

void open_radio_id(Session& s) {
  open_menu(s, {"Edit", "Radio-ID"});
  ASSERT_TRUE(s.wait_for(kRadioIdTitle));
  ASSERT_TRUE(cursor_at(s, kModelRow, kInputCol + 3)) << "on the first character after 47-";
}

std::string field(Session& s, int row, int col, int width) {
  return s.text(screen_row(row), screen_col(col), width);
}

TEST(RadioId, FormLayout) {
  ArvRun run(StartOptions{});
  Session& s = run.session();
  open_radio_id(s);
  struct Row {
    int row;
    const char* label;
  } rows[] = {{2, "Model Number"},  {3, "Injection Aspect"}, {4, "PLL Reference Freq"},
              {5, "Serial Number"}, {6, "Customer"},         {7, "Date/Time"}};
  for (const Row& r : rows) {
    const std::string label = r.label;
    EXPECT_EQ(field(s, r.row, kLabelCol, static_cast<int>(label.size())), label) << s.dump();
  }
  EXPECT_EQ(field(s, kModelRow, kInputCol, 8), "47-     ") << "the fixed prefix of every model";
  EXPECT_EQ(field(s, kReferenceRow, kInputCol + 1, 5), "  0.0") << "kHz with one decimal";
  // The footer on row h - 3 of the 23 rows the window spans.
  EXPECT_EQ(s.text(screen_row(19), screen_col((78 - 40) / 2), 40), kFooter) << s.dump();
  EXPECT_TRUE(s.wait_for("Required entry for normal radio function.  Press <F1> for help."));
  s.press(Key::F1);
  EXPECT_TRUE(s.wait_for("MODEL NUMBER"));
  s.press(Key::Esc);
  ASSERT_TRUE(s.wait_gone("MODEL NUMBER"));
  s.press(Key::Esc);
  ASSERT_TRUE(form_closed(s, kRadioIdTitle));
  EXPECT_TRUE(on_bar(s, "Edit:")) << "Radio-ID returns to its own bar";
}

// A cleared image has no model number; entering one the table knows fills in the side and the
// reference, F10 makes it valid: the status panel shows the identification and the saved file
// holds the model number and the synthesizer constants of the model's row.
TEST(RadioId, KnownModelMakesAClearedImageValid) {
  struct Case {
    const char* model;
    const char* side;
    const char* reference;  // as shown, kHz
    bool reference_editable;
    std::int32_t rx_offset;
    std::uint16_t reference_word, synth_word, band_start, rx_centre, tx_centre;
    std::int32_t duplex_steps;
    std::uint8_t head;  // byte 0x189A: bit 0 set without names
    std::uint16_t upper_bcd, lower_bcd;
  } cases[] = {
      {"47-5102A", "Low Side ", " 12.5", true, -700000, 125, 1024, 15859, 108, 130, 5600, 0xFE,
       0x0430, 0x0406},
      {"47-1101A", "High Side", "  2.5", false, 107000, 25, 0x4000 | 5120, 1171, 136, 103, -4280,
       0xFF, 0x0036, 0x0030},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    ArvRun run(StartOptions{});
    Session& s = run.session();
    open_radio_id(s);
    s.keys(std::string(c.model).substr(3));
    s.press(Key::Enter);
    ASSERT_TRUE(s.wait_for_at(screen_row(kInjectionRow), screen_col(kInputCol), c.side))
        << s.dump();
    // The reference is drawn after the side: wait for it rather than read it at once.
    EXPECT_TRUE(s.wait_for_at(screen_row(kReferenceRow), screen_col(kInputCol + 1), c.reference))
        << s.dump();
    EXPECT_TRUE(cursor_at(s, kInjectionRow, kInputCol)) << "the side can still be chosen";
    s.press(Key::Enter);
    if (c.reference_editable) {
      EXPECT_TRUE(cursor_at(s, kReferenceRow, kInputCol + 1));
      s.press(Key::Enter);
    }
    EXPECT_TRUE(cursor_at(s, kSerialRow, kInputCol)) << "past a reference that cannot change";
    s.keys("sn-0001");
    s.press(Key::Enter);
    s.keys("acme taxi");
    s.press(Key::F10);
    ASSERT_TRUE(form_closed(s, kRadioIdTitle));
    EXPECT_TRUE(s.wait_for(c.model)) << "the status panel shows the model number";
    EXPECT_TRUE(s.wait_for("SN-0001"));
    EXPECT_TRUE(s.wait_for("ACME TAXI"));
    EXPECT_TRUE(s.wait_for("Local Configuration Contains Data"));

    const auto b = save_image(s, "valid.cfg");
    EXPECT_EQ(text_at(b, 0x1880, 8), c.model);
    EXPECT_EQ(static_cast<std::int32_t>(big32(b, 0x1888)), c.rx_offset);
    EXPECT_EQ(big32(b, 0x188C), 0u);
    EXPECT_EQ(big16(b, 0x1890), c.reference_word);
    EXPECT_EQ(big16(b, 0x1892), c.synth_word);
    EXPECT_EQ(big16(b, 0x1894), c.band_start);
    EXPECT_EQ(big16(b, 0x1896), c.rx_centre);
    EXPECT_EQ(big16(b, 0x1898), c.tx_centre);
    EXPECT_EQ(b[0x189A], c.head);
    EXPECT_EQ(big16(b, 0x189C), c.upper_bcd);
    EXPECT_EQ(big16(b, 0x189E), c.lower_bcd);
    EXPECT_EQ(text_at(b, 0x18A0, 16), "SN-0001         ");
    EXPECT_EQ(text_at(b, 0x18B0, 16), "ACME TAXI       ");
    EXPECT_EQ(text_at(b, 0x18C0, 16), std::string(16, '\xFF')) << "a blank date stays erased";
    EXPECT_EQ(static_cast<std::int32_t>(big32(b, 0x18D9)), c.duplex_steps);
  }
}

// Right after a model number is entered the side can still be chosen from the list; the
// synthesizer constants follow the side accepted.
TEST(RadioId, SideChosenAfterTheModelNumber) {
  ArvRun run(StartOptions{});
  Session& s = run.session();
  open_radio_id(s);
  s.keys("5102A");
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_for_at(screen_row(kInjectionRow), screen_col(kInputCol), "Low Side "));
  s.keys("h");  // typing is refused: the side comes only from the list
  EXPECT_TRUE(s.wait_for("This is a protected field - no edit privileges"));
  s.press(Key::F2);
  ASSERT_TRUE(s.wait_for("High Side")) << s.dump();
  s.keys("H");
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_for_at(screen_row(kInjectionRow), screen_col(kInputCol), "High Side"));
  s.press(Key::F10);
  ASSERT_TRUE(form_closed(s, kRadioIdTitle));
  const auto b = save_image(s, "high.cfg");
  EXPECT_EQ(static_cast<std::int32_t>(big32(b, 0x1888)), 700000);
  EXPECT_EQ(big16(b, 0x1892), 1024);
  EXPECT_NE(big16(b, 0x1896), 108) << "the receive centre code of the other side";
  EXPECT_EQ(big16(b, 0x1898), 130) << "the transmit side has no offset";
  EXPECT_EQ(static_cast<std::int32_t>(big32(b, 0x18D9)), -5600);
}

// Without a valid model number only a model the table knows gets past the field; <F1> after
// the message shows the field's help.
TEST(RadioId, UnknownModelIsRefused) {
  ArvRun run(StartOptions{});
  Session& s = run.session();
  open_radio_id(s);
  for (const char* typed : {"9999Z", "5102a"}) {  // lower case is upper-cased: 47-5102A is known
    s.keys(typed);
    s.press(Key::Enter);
    if (std::string(typed) == "5102a") break;
    ASSERT_TRUE(s.wait_for(std::string("Sorry, 47-9999Z") + kUnknown)) << s.dump();
    s.press(Key::F1);
    EXPECT_TRUE(s.wait_for("MODEL NUMBER")) << "F1 goes on to the help";
    s.press(Key::Esc);
    ASSERT_TRUE(s.wait_gone("MODEL NUMBER"));
    EXPECT_TRUE(cursor_at(s, kModelRow, kInputCol + 3)) << "the cursor stays on the field";
    EXPECT_EQ(field(s, kInjectionRow, kInputCol, 9), "         ") << "nothing filled in";
  }
  EXPECT_TRUE(s.wait_for_at(screen_row(kInjectionRow), screen_col(kInputCol), "Low Side"));
  EXPECT_TRUE(cursor_at(s, kInjectionRow, kInputCol));
}

// With a valid model number only the control head type (the seventh character) may change,
// and only to a model the table knows; the side and reference are shown, not visited.
TEST(RadioId, ValidModelAllowsOnlyTheControlHeadType) {
  ArvRun run(StartOptions{});
  Session& s = run.session();
  open_radio_id(s);
  s.keys("5101A");
  s.press(Key::F10);
  ASSERT_TRUE(form_closed(s, kRadioIdTitle));
  ASSERT_TRUE(s.wait_for("47-5101A"));

  struct Step {
    const char* typed;
    std::string message;  // empty: accepted
    const char* shown;    // the field afterwards
  } steps[] = {
      {"5201A", kHeadOnly, "47-5101A"},
      {"5101B", kHeadOnly, "47-5101A"},
      {"5104A", std::string("Sorry, 47-5104A") + kUnknown, "47-5104A"},
      {"5102A", "", "47-5102A"},
  };
  s.press(Key::Home);  // the Edit bar is still open
  open_menu(s, {"Radio-ID"});
  ASSERT_TRUE(s.wait_for(kRadioIdTitle));
  ASSERT_TRUE(s.wait_for_at(screen_row(kModelRow), screen_col(kInputCol), "47-5101A"));
  for (const Step& st : steps) {
    SCOPED_TRACE(st.typed);
    ASSERT_TRUE(cursor_at(s, kModelRow, kInputCol + 3));
    s.keys(st.typed);
    s.press(Key::Enter);
    if (st.message.empty()) break;
    ASSERT_TRUE(s.wait_for(st.message)) << s.dump();
    EXPECT_EQ(field(s, kModelRow, kInputCol, 8), st.shown);
    s.press(Key::Home);  // any key takes the message away
    ASSERT_TRUE(s.wait_gone(st.message));
  }
  EXPECT_TRUE(cursor_at(s, kSerialRow, kInputCol)) << "side and reference are display-only";
  s.press(Key::F10);
  ASSERT_TRUE(form_closed(s, kRadioIdTitle));
  EXPECT_TRUE(s.wait_for("47-5102A"));
  const auto b = save_image(s, "head.cfg");
  EXPECT_EQ(text_at(b, 0x1880, 8), "47-5102A");
  EXPECT_EQ(b[0x189A] & 1, 0) << "head type 2 shows names";
  EXPECT_EQ(big16(b, 0x1892), 1024) << "the model's constants stay";
}

// Where the reference can be chosen, it must be 12.5 or 5.0 kHz; 5.0 moves the constants that
// follow from it. Left with Enter or F10, a refused reference shows 12.5 and keeps the cursor:
// F10 does not accept it.
TEST(RadioId, ReferenceIsTwelveAndAHalfOrFive) {
  for (const Key leave : {Key::Enter, Key::F10}) {
    SCOPED_TRACE(harness::key_name(leave));
    ArvRun run(StartOptions{});
    Session& s = run.session();
    open_radio_id(s);
    s.keys("6101 ");
    s.press(Key::Enter, 2);
    ASSERT_TRUE(cursor_at(s, kReferenceRow, kInputCol + 1));
    EXPECT_EQ(field(s, kReferenceRow, kInputCol + 1, 5), " 12.5");
    s.keys("6.2");
    s.press(leave);
    ASSERT_TRUE(s.wait_for(kBadReference)) << s.dump();
    EXPECT_EQ(field(s, kReferenceRow, kInputCol + 1, 5), " 12.5");
    s.keys("x");  // any key takes the message away; it is not typed
    ASSERT_TRUE(s.wait_gone(kBadReference));
    EXPECT_TRUE(cursor_at(s, kReferenceRow, kInputCol + 1));
    EXPECT_EQ(field(s, kReferenceRow, kInputCol + 1, 5), " 12.5");
    EXPECT_NE(s.screen().find(kRadioIdTitle), std::string::npos) << "the form goes on";
    s.keys("5.0");
    s.press(Key::Enter);
    EXPECT_TRUE(cursor_at(s, kSerialRow, kInputCol));
    s.press(Key::F10);
    ASSERT_TRUE(form_closed(s, kRadioIdTitle));
    const auto b = save_image(s, "five.cfg");
    EXPECT_EQ(text_at(b, 0x1880, 8), "47-6101 ");
    EXPECT_EQ(big16(b, 0x1890), 50);
    EXPECT_EQ(big16(b, 0x1892), 2560) << "the divider follows the accepted reference";
    EXPECT_EQ(static_cast<std::int32_t>(big32(b, 0x18D9)), 14000);
  }
}

// Text fields take what the radio stores, printable ASCII: both bytes of an e-acute typed in
// UTF-8 are refused with the bell. Such a byte in a loaded file shows as a space, and F10
// writes the space.
TEST(RadioId, TextFieldsTakeOnlyPrintableAscii) {
  ArvRun run(StartOptions{});
  Session& s = run.session();
  std::vector<std::uint8_t> b = image_of(read_file(shipped("demo.hex")));
  ASSERT_EQ(text_at(b, 0x18B0, 16), "LAKESIDE UTILITY");
  b[0x18B0 + 2] = 0xE9;
  write_file(s.cwd() + "/accent.cfg", records_of(b));
  open_menu(s, {"File", "Load"});
  enter_file_name(s, "Load from disk using filename:", "accent.cfg");
  ASSERT_TRUE(s.wait_for("File and Local Configuration Data Same")) << s.dump();
  open_radio_id(s);
  EXPECT_EQ(field(s, kSerialRow + 1, kInputCol, 16), "LA ESIDE UTILITY") << s.dump();
  s.press(Key::Down);  // side and reference are display-only under a valid model
  ASSERT_TRUE(cursor_at(s, kSerialRow, kInputCol));
  const int bells = s.bell_count();
  s.keys("sn\xC3\xA9-1");
  ASSERT_TRUE(s.wait_for_at(screen_row(kSerialRow), screen_col(kInputCol), "SN-1            "))
      << s.dump();
  EXPECT_TRUE(s.wait_until([&](Session& x) { return x.bell_count() >= bells + 2; }, "two bells"));
  s.press(Key::F10);
  ASSERT_TRUE(form_closed(s, kRadioIdTitle));
  const auto saved = save_image(s, "ascii.cfg");
  EXPECT_EQ(text_at(saved, 0x18A0, 16), "SN-1            ");
  EXPECT_EQ(text_at(saved, 0x18B0, 16), "LA ESIDE UTILITY");
}

// A new radio, its identification block erased, is read in with "Assuming Valid.": that is no
// factory model to protect, and a model of the table is taken as on a cleared image, typed or
// chosen from the field's list (F2: every model with its band and reference). The side and
// reference come from the model's row; F10 applies it.
TEST(RadioId, ANewRadioIsGivenAModelNumber) {
  for (const bool from_list : {false, true}) {
    SCOPED_TRACE(from_list ? "chosen from the list" : "typed");
    struct Dir {
      std::string path = harness::make_temp_dir();
      ~Dir() { harness::remove_tree(path); }
    } dir;
    harness::copy_data_files(dir.path);
    Session s = Session::start(
        {.cwd = dir.path,
         .env = {{"ARV_COM1", "sim:blank"}, {"XDG_DATA_HOME", dir.path + "/data-home"}}});
    s.dismiss_title();
    open_menu(s, {"Radio", "Upload"});
    ASSERT_TRUE(s.wait_for("from radio.  Assuming Valid.")) << s.dump();
    s.press(Key::Enter);
    // The backup is named on the status panel, with no box of its own.
    ASSERT_TRUE(s.wait_for("Backup of the radio: unknown-unknown-")) << s.dump();
    ASSERT_TRUE(on_bar(s, "Command:"));
    open_radio_id(s);
    EXPECT_EQ(field(s, kModelRow, kInputCol, 8), "47-     ") << "the erased model reads blank";
    if (from_list) {
      s.press(Key::F2);
      ASSERT_TRUE(s.wait_for("47-1101A    30-36 MHz   2.5 kHz")) << s.dump();
      // Table order: 84 models before 47-5101A, then 5102A, 5103A, 5101B, 5102B.
      s.press(Key::PgDn, 5);  // 18 entries a page: entry 90
      s.press(Key::Up, 2);
      ASSERT_TRUE(s.wait_for("47-5102B  450-470 MHz  12.5 kHz")) << s.dump();
      s.press(Key::Enter);
      ASSERT_TRUE(s.wait_for_at(screen_row(kModelRow), screen_col(kInputCol), "47-5102B"))
          << s.dump();
    } else {
      s.keys("5102B");
    }
    s.press(Key::Enter);
    ASSERT_TRUE(s.wait_for_at(screen_row(kInjectionRow), screen_col(kInputCol), "Low Side "))
        << s.dump();
    EXPECT_TRUE(s.wait_for_at(screen_row(kReferenceRow), screen_col(kInputCol + 1), " 12.5"));
    ASSERT_TRUE(s.wait_idle());
    EXPECT_EQ(s.screen().find(kHeadOnly), std::string::npos) << s.dump();
    s.press(Key::F10);
    ASSERT_TRUE(form_closed(s, kRadioIdTitle));
    EXPECT_TRUE(s.wait_for("47-5102B")) << "the status panel shows the model";
    const auto b = save_image(s, "new.cfg");
    EXPECT_EQ(text_at(b, 0x1880, 8), "47-5102B");
    EXPECT_EQ(static_cast<std::int32_t>(big32(b, 0x1888)), -700000) << "low-side injection";
    EXPECT_EQ(big16(b, 0x1890), 125) << "12.5 kHz";
    EXPECT_EQ(big16(b, 0x189C), 0x0470) << "the band's upper limit";
    EXPECT_EQ(big16(b, 0x189E), 0x0450) << "the band's lower limit";
  }
}

// Esc leaves the image and the change flags as they were, even after a model number was
// entered and the fields were filled in from it.
TEST(RadioId, EscChangesNothing) {
  ArvRun run(StartOptions{});
  Session& s = run.session();
  open_radio_id(s);
  s.keys("5102A");
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_for("Low Side"));
  s.press(Key::Enter, 2);
  s.keys("sn-0001");
  s.press(Key::Esc);
  ASSERT_TRUE(form_closed(s, kRadioIdTitle));
  EXPECT_TRUE(s.wait_for("Local Configuration Data is Clear")) << "flags untouched";
  EXPECT_EQ(s.screen().find("47-5102A"), std::string::npos) << "no identification shown";
  const auto b = save_image(s, "same.cfg",
                            {"Prom does not contain any data!  Save anyway?",
                             "Model Number is not valid!  Save anyway?"});
  EXPECT_TRUE(b == image_of(read_file(shipped("arv.clr")))) << "the defaults as loaded";
}

}  // namespace
}  // namespace e2e
