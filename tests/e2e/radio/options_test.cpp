// The OPTION PARAMETERS FORM and the model-number gate through the real program: the gate's box
// and the Radio-ID form it leads to, the rows with and without names, the delays' steps and
// limits, and Esc leaving the image and the change flags alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/radio/radio_forms.h"

namespace e2e {
namespace {

using harness::Key;
using harness::Session;

constexpr const char* kNotValid = "Model Number is not Valid.";
constexpr const char* kPleaseEnter = "Please enter a valid model number before continuing.";
constexpr int kRightLabel = 40;
constexpr int kRightCol = 70;
constexpr int kDcsCol = 67;

// Options on a configuration without a valid model number: the gate's box, then the Radio-ID
// form, where `model` is entered and accepted; the option form follows.
void options_through_the_gate(Session& s, const std::string& model) {
  open_menu(s, {"Edit", "Options"});
  ASSERT_TRUE(s.wait_for(kNotValid));
  ASSERT_TRUE(s.wait_for(kPleaseEnter));
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_for(kRadioIdTitle)) << s.dump();
  s.keys(model.substr(3));
  s.press(Key::F10);
  ASSERT_TRUE(s.wait_for(kOptionsTitle)) << s.dump();
}

// The form row of a label in the right column, from the screen.
int right_row(Session& s, const std::string& label) {
  for (int r = 0; r < 21; ++r)
    if (s.text(screen_row(r), screen_col(kRightLabel), static_cast<int>(label.size())) == label)
      return r;
  return -1;
}
int left_row(Session& s, const std::string& label) {
  for (int r = 0; r < 21; ++r)
    if (s.text(screen_row(r), screen_col(0), static_cast<int>(label.size())) == label) return r;
  return -1;
}

// The Squelch Tones/Codes and One Touch Group Select rows are there only when the control head
// shows names (head type 2); without them the right column's rows below close up.
TEST(Options, RowsWithAndWithoutNames) {
  struct Case {
    const char* model;
    bool names;
  } cases[] = {{"47-5102A", true}, {"47-5101A", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    ArvRun run(StartOptions{});
    Session& s = run.session();
    options_through_the_gate(s, c.model);
    const int shift = c.names ? 0 : 1;
    struct Left {
      const char* label;
      int row;
    } left[] = {
        {"Beep Volume (Choice)", 0}, {"  Message Detected", 1}, {"  Selective Call Receipt", 5},
        {"Front Panel Config", 6},   {"Option Port Type", 7},   {"Auxiliary Key Enable (Y/N)", 8},
        {"  Aux Key 1", 9},          {"  Aux Key 8", 16}};
    for (const Left& l : left) EXPECT_EQ(left_row(s, l.label), l.row) << l.label << s.dump();
    EXPECT_EQ(left_row(s, "Squelch Tones/Codes"), c.names ? 17 : -1);
    struct Right {
      const char* label;
      int row;  // with names
    } right[] = {{"Enable Scan & Pri Sampling?", 0}, {"Scan Hold w/Mic Off-Hook?", 1},
                 {"One Button Scan+Priority?", 2},   {"Mute Rcv Until Called?", 4},
                 {"Momentary Channel Knob?", 5},     {"Equipped for Full Duplex?", 6},
                 {"Alternate Aspect Different?", 7}, {"Noise-Squelch Delay (msec)", 8},
                 {"CTCSS-Squelch Delay (msec)", 9},  {"DCS-Squelch Delay (msec)", 10}};
    for (const Right& r : right)
      EXPECT_EQ(right_row(s, r.label), r.row - (r.row > 3 ? shift : 0)) << r.label;
    EXPECT_EQ(right_row(s, "One Touch Group Select?"), c.names ? 3 : -1);
    // The shipped defaults, as the form shows them.
    EXPECT_EQ(s.text(screen_row(1), screen_col(26), 11), "High Volume");
    EXPECT_EQ(s.text(screen_row(3), screen_col(26), 11), "Low Volume ");
    EXPECT_EQ(s.text(screen_row(6), screen_col(24), 8), "Standard");
    EXPECT_EQ(s.text(screen_row(7), screen_col(24), 6), "None  ");
    EXPECT_EQ(s.text(screen_row(9), screen_col(15), 3), " N ");
    EXPECT_EQ(s.text(screen_row(0), screen_col(kRightCol), 3), " Y ");
    EXPECT_EQ(s.text(screen_row(8 - shift), screen_col(kRightCol), 4), " 100");
    EXPECT_EQ(s.text(screen_row(10 - shift), screen_col(kDcsCol), 7), " 186.00");
    if (c.names) {
      EXPECT_EQ(s.text(screen_row(17), screen_col(24), 13), "Permit Both  ");
    }
    EXPECT_EQ(s.text(screen_row(19), screen_col((78 - 40) / 2), 40), kFooter);
    s.press(Key::Esc);
    ASSERT_TRUE(form_closed(s, kOptionsTitle));
    EXPECT_TRUE(on_bar(s, "Edit:"));
  }
}

// The delays keep to the radio's steps and limits once left: 5 ms for the noise and CTCSS
// squelch, 7.44 ms for DCS; what F10 keeps is what the radio gets.
TEST(Options, DelaysRoundToTheirStepsAndLimits) {
  ArvRun run(StartOptions{});
  Session& s = run.session();
  options_through_the_gate(s, "47-5102A");
  constexpr int kNoise = 8, kCtcss = 9, kDcs = 10;
  // Up from the first field wraps round to the last: the DCS delay, then CTCSS, then noise.
  s.press(Key::Up);
  ASSERT_TRUE(cursor_at(s, kDcs, kDcsCol));
  struct Step {
    int row, col;
    const char* typed;
    const char* shown;
  } steps[] = {
      {kDcs, kDcsCol, "1000", " 996.96"},  {kDcs, kDcsCol, "5000", "1897.20"},
      {kDcs, kDcsCol, "100", "  96.72"},   {kCtcss, kRightCol, "13", "  15"},
      {kNoise, kRightCol, "1300", "1275"}, {kNoise, kRightCol, "-3", "   0"},
      {kNoise, kRightCol, "7", "   5"},    {kNoise, kRightCol, "8", "  10"},
  };
  int row = kDcs;
  for (const Step& st : steps) {
    SCOPED_TRACE(st.typed);
    for (; row > st.row; --row) s.press(Key::Up);  // the delays are one above the other
    ASSERT_TRUE(cursor_at(s, st.row, st.col));
    s.keys(st.typed);
    s.press(Key::Enter);  // leaving rounds; the cursor moves on (from the last: to the first)
    EXPECT_TRUE(s.wait_for_at(screen_row(st.row), screen_col(st.col), st.shown)) << s.dump();
    s.press(Key::Up);  // back to the field
  }
  s.press(Key::F10);
  ASSERT_TRUE(form_closed(s, kOptionsTitle));
  const auto b = save_image(s, "delays.cfg");
  EXPECT_EQ(b[0x18D2], 2) << "noise 10 ms";
  EXPECT_EQ(b[0x18D3], 3) << "CTCSS 15 ms";
  EXPECT_EQ(b[0x18D4], 13) << "DCS 96.72 ms";
}

// Choices and answers reach the block when the form is accepted.
TEST(Options, ChoicesAndAnswersAreWrittenOnF10) {
  ArvRun run(StartOptions{});
  Session& s = run.session();
  options_through_the_gate(s, "47-5102A");
  s.press(Key::F2);  // Message Detected
  ASSERT_TRUE(s.wait_for("Silent")) << s.dump();
  s.keys("S");
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_for_at(screen_row(1), screen_col(26), "Silent     "));
  s.press(Key::Enter, 5);  // to Front Panel Config
  ASSERT_TRUE(cursor_at(s, 6, 24));
  s.press(Key::F2);
  s.keys("C");
  s.press(Key::Down);  // Config 2
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_for_at(screen_row(6), screen_col(24), "Config 2"));
  s.press(Key::Enter, 2);  // Aux Key 1
  ASSERT_TRUE(cursor_at(s, 9, 16));
  s.keys("y");
  s.press(Key::F10);
  ASSERT_TRUE(form_closed(s, kOptionsTitle));
  EXPECT_TRUE(on_bar(s, "Edit:")) << "Options returns to its own bar";
  const auto b = save_image(s, "options.cfg");
  EXPECT_EQ(b[0x18D1] >> 6, 0) << "beep A silent";
  EXPECT_EQ(b[0x18D6] >> 4, 1) << "Config 2";
  EXPECT_EQ(b[0x18D7], 0x01) << "aux key 1 enabled";
}

// Leaving the Radio-ID form without a valid model number ends Options (back to the top bar)
// without its form; nothing changed.
TEST(Options, GateLeftWithoutAValidModel) {
  ArvRun run(StartOptions{});
  Session& s = run.session();
  open_menu(s, {"Edit", "Options"});
  ASSERT_TRUE(s.wait_for(kNotValid));
  EXPECT_TRUE(s.wait_for(kPleaseEnter));
  EXPECT_TRUE(s.wait_for("A T T E N T I O N !"));
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_for(kRadioIdTitle));
  s.keys("5102A");
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_for("Low Side"));
  s.press(Key::Esc);
  ASSERT_TRUE(form_closed(s, kRadioIdTitle));
  EXPECT_TRUE(on_bar(s, "Command:")) << "-1: back to the top bar";
  ASSERT_TRUE(s.wait_idle());
  EXPECT_EQ(s.screen().find(kOptionsTitle), std::string::npos);
  EXPECT_TRUE(s.wait_for("Local Configuration Data is Clear"));
}

// With a valid model number the gate lets Options through at once; Esc on the option form,
// like Esc on the Radio-ID form, leaves a loaded image and its flags as they were.
TEST(Options, EscOnEitherFormLeavesALoadedImageAlone) {
  ArvRun run(StartOptions{});
  Session& s = run.session();
  std::vector<std::uint8_t> bytes = image_of(read_file(shipped("arv.clr")));
  set_model(bytes, "47-5102A");
  write_file(run.dir() + "/known.cfg", records_of(bytes));
  open_menu(s, {"File", "Load"});
  enter_file_name(s, "Load from disk using filename:", "known.cfg");
  ASSERT_TRUE(s.wait_for("File and Local Configuration Data Same")) << s.dump();
  ASSERT_TRUE(s.wait_for("47-5102A"));

  open_menu(s, {"Edit", "Options"});
  ASSERT_TRUE(s.wait_for(kOptionsTitle)) << "no box with a valid model number";
  EXPECT_EQ(s.screen().find(kNotValid), std::string::npos);
  s.press(Key::Enter, 7);  // Aux Key 1
  ASSERT_TRUE(cursor_at(s, 9, 16));
  s.keys("y");
  ASSERT_TRUE(s.wait_for_at(screen_row(9), screen_col(15), " Y "));
  s.press(Key::Esc);
  ASSERT_TRUE(form_closed(s, kOptionsTitle));

  open_menu(s, {"Radio-ID"});
  ASSERT_TRUE(s.wait_for(kRadioIdTitle));
  s.keys("5103A");
  s.press(Key::Enter);
  ASSERT_TRUE(cursor_at(s, 5, 40)) << "a head type the table knows is taken";
  s.keys("changed");
  ASSERT_TRUE(s.wait_for("CHANGED"));
  s.press(Key::Esc);
  ASSERT_TRUE(form_closed(s, kRadioIdTitle));
  EXPECT_TRUE(s.wait_for("File and Local Configuration Data Same")) << "flags untouched";
  EXPECT_TRUE(s.wait_for("47-5102A"));
  const auto b = save_image(s, "again.cfg", {"File is current with PROM data!  Save anyway?"});
  EXPECT_TRUE(b == bytes) << "the image as loaded";
}

}  // namespace
}  // namespace e2e
