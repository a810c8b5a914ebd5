// The Radio Test menu's Mute, Unmute, Beep, DTMF, Lamp, Display and Key items through the real
// program in a terminal, with the simulated radio on COM1 (ARV_COM1=sim, options after the
// colon). What the radio was left in is read from the state file the simulated radio keeps
// (state=FILE): the test's own folder holds it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/message_boxes.h"
#include "tests/harness/session.h"

namespace {

using e2e::box_shows;
using e2e::kLine1Row;
using harness::Key;
using harness::Session;
using namespace std::chrono_literals;

constexpr const char* kNoRadio = "Unable to communicate with radio.";
constexpr const char* kAbort = "CANCEL to stop, OK to continue.";
constexpr const char* kBeepWait = " Beep Sequence Test in Progress ... ";
constexpr const char* kDtmfWait = " DTMF Sequence Test in Progress ... ";
constexpr const char* kLampWait = " Lamp Sequence Test in Progress ... ";
constexpr const char* kDisplayWait = " Display Sequence Test in Progress ... ";
constexpr const char* kIdent = "47-3101A|SN 0042|ACME TAXI|01/02/03";
constexpr const char* kStateFile = "radio-state.txt";

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Start {
  std::string sim = "blank";  // the simulated radio's options; the state file is added
  std::string ident;          // a valid identification state after start-up
  std::string com1;           // ARV_COM1 as it stands, in place of the simulated radio
};

// arv in a folder of its own with the shipped data files and the simulated radio on COM1; the
// title box is closed.
class Arv {
 public:
  explicit Arv(const Start& start) : dir_(harness::make_temp_dir()) {
    harness::copy_data_files(dir_);
    harness::Options options{.cwd = dir_, .timeout = 30s};
    options.env.emplace_back("ARV_COM1", start.com1.empty()
                                             ? "sim:" + start.sim + (start.sim.empty() ? "" : ",") +
                                                   "state=" + state_path()
                                             : start.com1);
    if (!start.ident.empty()) options.env.emplace_back("ARV_TEST_IDENT", start.ident);
    session_ = std::make_unique<Session>(Session::start(options));
  }
  ~Arv() {
    session_.reset();
    harness::remove_tree(dir_);
  }
  Session& s() { return *session_; }
  std::string state_path() const { return dir_ + "/" + kStateFile; }
  // The radio's state file as it stands.
  std::string state() const { return read_file(state_path()); }
  // One line of it ("lamp 0F: 07"), without its end.
  std::string state_line(const std::string& name) const {
    const std::string text = state();
    const std::size_t at = text.find(name + ": ");
    if (at == std::string::npos) return "(no " + name + ")";
    return text.substr(at, text.find('\n', at) - at);
  }
  // How many records the radio received since power-on.
  int records() const {
    std::smatch m;
    const std::string text = state();
    static const std::regex count(R"(records: (\d+) \((\d+) refused\))");
    if (!std::regex_search(text, m, count)) return -1;
    EXPECT_EQ(m[2], "0") << "the radio refused a record:\n" << text;
    return std::stoi(m[1]);
  }

 private:
  std::string dir_;
  std::unique_ptr<Session> session_;
};

std::unique_ptr<Arv> started(const Start& start) {
  auto arv = std::make_unique<Arv>(start);
  arv->s().dismiss_title();
  return arv;
}

// Waits for the ATTENTION box with both lines and closes it with a key.
void attention(Session& s, const std::string& line1, const std::string& line2) {
  ASSERT_TRUE(box_shows(s, " A T T E N T I O N ! ", line1, line2)) << s.dump();
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_gone(line1));
}

// The PLEASE WAIT box with `text` on its text row.
bool waiting_with(Session& s, const std::string& text) {
  return s.wait_until(
      [&](Session& x) {
        return x.text(5, 10, 60).find(" P L E A S E   W A I T ") != std::string::npos &&
               x.text(kLine1Row, 11, 58).find(text) != std::string::npos;
      },
      "the PLEASE WAIT box with \"" + text + "\"");
}

// A key pressed while a sequence runs: the question, answered OK or Cancel.
void interrupt(Session& s, bool ok) {
  s.keys(" ");
  ASSERT_TRUE(box_shows(s, " P L E A S E   A D V I S E ", kAbort, "")) << s.dump();
  if (ok) s.press(Key::Right);
  s.press(Key::Enter);
}

bool on_bar(Session& s, const std::string& title) {
  return s.wait_until([&](Session& x) { return x.row(0).rfind(title, 0) == 0; },
                      "row 0 shows the bar " + title);
}

// The COMM indicator is gone again: the corner shows MENU.
bool line_released(Session& s) {
  return s.wait_for_at(0, 76, "MENU");
}

// Runs an item of the Radio Test bar from the top bar.
void radio_test(Session& s, const char* item) {
  ASSERT_TRUE(on_bar(s, "Command:"));
  s.open("Radio", "Test");
  ASSERT_TRUE(on_bar(s, "Radio Test:"));
  s.open(item);
}

// Mute Test's items, from the Radio Test bar.
void mute_item(Session& s, const char* item) {
  ASSERT_TRUE(on_bar(s, "Radio Test:"));
  s.open("Mute");
  ASSERT_TRUE(on_bar(s, "Mute Test:"));
  s.open(item);
}

TEST(RadioTestMenu, MuteAndUnmuteSetTheRadiosAudioAndStayOnTheBar) {
  auto arv = started({});
  Session& s = arv->s();
  ASSERT_TRUE(on_bar(s, "Command:"));
  s.open("Radio", "Test");
  mute_item(s, "Mute");
  // The corner shows COMM while the connecting box grows, then MENU again.
  ASSERT_TRUE(s.wait_for_at(0, 76, "COMM"));
  ASSERT_TRUE(line_released(s));
  EXPECT_TRUE(on_bar(s, "Mute Test:"));
  EXPECT_EQ(arv->state_line("audio"), "audio: muted");
  EXPECT_EQ(arv->state_line("connection"), "connection: closed");
  s.open("Unmute");
  ASSERT_TRUE(s.wait_for_at(0, 76, "COMM"));
  ASSERT_TRUE(line_released(s));
  EXPECT_TRUE(on_bar(s, "Mute Test:"));
  EXPECT_EQ(arv->state_line("audio"), "audio: unmuted");
  // T0 and T5, then T0 and T4.
  EXPECT_EQ(arv->records(), 4);
}

// The beep sequence run to its end: the box while it plays, the tones released, back on the
// bar.
TEST(RadioTestMenu, BeepPlaysEveryToneAndReleasesThem) {
  auto arv = started({});
  Session& s = arv->s();
  radio_test(s, "Beep");
  ASSERT_TRUE(waiting_with(s, kBeepWait));
  EXPECT_TRUE(s.wait_for_at(0, 76, "COMM"));
  ASSERT_TRUE(s.wait_gone(kBeepWait, 60s));
  EXPECT_TRUE(on_bar(s, "Radio Test:"));
  EXPECT_TRUE(line_released(s));
  ASSERT_TRUE(s.wait_idle());
  EXPECT_EQ(s.screen().find(" A T T E N T I O N ! "), std::string::npos);
  EXPECT_EQ(arv->records(), 1 + 7 * 4);
  EXPECT_EQ(arv->state_line("tone 2"), "tone 2: FF");
  EXPECT_EQ(arv->state_line("tone 3"), "tone 3: FF");
}

// The radio falls silent after the third tone record: the sequence stops without a message
// once the link gives up, and the line is released.
TEST(RadioTestMenu, ALinkFailureEndsTheBeepSequenceQuietly) {
  auto arv = started({.sim = "blank,silent-after=4"});
  Session& s = arv->s();
  radio_test(s, "Beep");
  ASSERT_TRUE(waiting_with(s, kBeepWait));
  ASSERT_TRUE(s.wait_gone(kBeepWait));
  EXPECT_TRUE(on_bar(s, "Radio Test:"));
  EXPECT_TRUE(line_released(s));
  ASSERT_TRUE(s.wait_idle());
  EXPECT_EQ(s.screen().find(" A T T E N T I O N ! "), std::string::npos);
  EXPECT_EQ(arv->records(), 4);
  EXPECT_EQ(arv->state_line("connection"), "connection: closed");
}

// A key during the DTMF sequence: OK goes on (the box is back), Cancel at the next key stops
// it before its end.
TEST(RadioTestMenu, DtmfGoesOnAfterOkAndStopsAfterCancel) {
  auto arv = started({});
  Session& s = arv->s();
  radio_test(s, "DTMF");
  ASSERT_TRUE(waiting_with(s, kDtmfWait));
  interrupt(s, true);
  ASSERT_TRUE(waiting_with(s, kDtmfWait)) << "the sequence goes on under its box";
  const int after_ok = arv->records();
  interrupt(s, false);
  ASSERT_TRUE(s.wait_gone(kDtmfWait));
  EXPECT_TRUE(on_bar(s, "Radio Test:"));
  EXPECT_TRUE(line_released(s));
  const int records = arv->records();
  EXPECT_GT(records, after_ok) << "more pairs were played after OK";
  EXPECT_LT(records, 1 + 12 * 4) << "Cancel stopped the sequence";
  EXPECT_EQ((records - 1) % 4, 0) << "each pair ends released on both ports";
  EXPECT_EQ(arv->state_line("tone 2"), "tone 2: FF");
  EXPECT_EQ(arv->state_line("tone 3"), "tone 3: FF");
}

// Cancelled, the lamp test still leaves the lamps on their final code.
TEST(RadioTestMenu, LampCancelledStillEndsOnTheFinalCode) {
  auto arv = started({.ident = kIdent});
  Session& s = arv->s();
  radio_test(s, "Lamp");
  ASSERT_TRUE(waiting_with(s, kLampWait));
  interrupt(s, false);
  ASSERT_TRUE(s.wait_gone(kLampWait));
  EXPECT_TRUE(on_bar(s, "Radio Test:"));
  EXPECT_TRUE(line_released(s));
  EXPECT_LT(arv->records(), 1 + 10 * 2 + 1);
  EXPECT_EQ(arv->state_line("lamp 0F"), "lamp 0F: 07");
  EXPECT_TRUE(arv->state().find("last record: T604000F07E5") != std::string::npos) << arv->state();
}

// Cancelled, the display test still blanks the display; with a model whose control head shows
// no names it writes three positions. Its box says how to stop it, on the row above its
// bottom border (where a transfer's box says how to stop the transfer).
TEST(RadioTestMenu, DisplayCancelledIsBlankedAtTheEnd) {
  auto arv = started({.ident = kIdent});
  Session& s = arv->s();
  radio_test(s, "Display");
  ASSERT_TRUE(waiting_with(s, kDisplayWait));
  EXPECT_TRUE(
      s.wait_for_at(13, e2e::kInsideCol + (e2e::kInsideCols - 21) / 2, "Press any key to stop"))
      << s.dump();
  interrupt(s, false);
  ASSERT_TRUE(s.wait_gone(kDisplayWait));
  EXPECT_TRUE(on_bar(s, "Radio Test:"));
  EXPECT_TRUE(line_released(s));
  EXPECT_EQ(arv->state_line("display"), "display: |            |");
  const int records = arv->records();
  EXPECT_EQ((records - 1) % 3, 0) << "every character to three positions";
  EXPECT_GT(records, 1 + 3) << "something was shown before the blanks";
  EXPECT_LT(records, 1 + 18 * 3) << "Cancel stopped the sequence";
}

// Lamp and Display ask for a valid model number first; leaving the Radio-ID form without one
// ends them on the top bar with nothing sent.
TEST(RadioTestMenu, LampAndDisplayNeedAValidModelNumber) {
  auto arv = started({});
  Session& s = arv->s();
  for (const char* item : {"Lamp", "Display"}) {
    SCOPED_TRACE(item);
    radio_test(s, item);
    attention(s, "Model Number is not Valid.",
              "Please enter a valid model number before continuing.");
    ASSERT_TRUE(s.wait_for(" RADIO IDENTIFICATION FORM ")) << s.dump();
    s.press(Key::Esc);
    EXPECT_TRUE(on_bar(s, "Command:"));
  }
  EXPECT_EQ(arv->records(), 0);
}

// Every test without a port: the message, and the bar stays.
TEST(RadioTestMenu, WithoutAPortEachTestSaysSo) {
  Arv arv({.ident = kIdent, .com1 = "/nonexistent/ttyS9"});
  Session& s = arv.s();
  ASSERT_TRUE(s.wait_for("Unable to open comm port 1.  0107")) << s.dump();
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_gone("Unable to open comm port 1."));
  s.dismiss_title();
  ASSERT_TRUE(on_bar(s, "Command:"));
  s.open("Radio", "Test");
  for (const char* item : {"Beep", "DTMF", "Lamp", "Display", "Key"}) {
    SCOPED_TRACE(item);
    ASSERT_TRUE(on_bar(s, "Radio Test:"));
    s.open(item);
    attention(s, kNoRadio, "");
    EXPECT_TRUE(on_bar(s, "Radio Test:"));
  }
  for (const char* item : {"Unmute", "Mute"}) {
    SCOPED_TRACE(item);
    mute_item(s, item);
    attention(s, kNoRadio, "");
    EXPECT_TRUE(on_bar(s, "Mute Test:"));
    s.press(Key::Esc);
  }
}

// The KEY TEST window: rows 2 to 22, its title on the top border, the reports on their lines.
constexpr int kKeyFirstRow = 3;  // inside the border
bool key_line(Session& s, int line, const std::string& text) {
  return s.wait_until(
      [&](Session& x) {
        return x.text(kKeyFirstRow + line, 1, 78) == text + std::string(78 - text.size(), ' ');
      },
      "key test line " + std::to_string(line) + " \"" + text + "\"");
}

TEST(KeyTest, ShowsAKeyAndItsReleaseThenWaitsAndEndsOnAPcKey) {
  auto arv = started({.sim = "blank,keys=1A+1F,key-gap=300"});
  Session& s = arv->s();
  radio_test(s, "Key");
  ASSERT_TRUE(s.wait_for_at(2, 35, " KEY TEST ")) << s.dump();
  ASSERT_TRUE(key_line(s, 0, "1A - ADD/ENT  1F - RELEASE  "));
  ASSERT_TRUE(key_line(s, 1, "Waiting ..."));
  // How it ends, centred on the last row inside the window.
  EXPECT_TRUE(s.wait_for_at(21, 1 + (78 - 21) / 2, "Press any key to stop")) << s.dump();
  // The bottom border on row 22 is the same line as the top one.
  EXPECT_NE(s.cell(2, 20).text, " ");
  EXPECT_EQ(s.cell(22, 20).text, s.cell(2, 20).text) << s.dump();
  EXPECT_TRUE(s.wait_for_at(0, 76, "COMM")) << "the line is held while the test runs";
  s.keys("x");
  ASSERT_TRUE(s.wait_gone(" KEY TEST "));
  EXPECT_TRUE(on_bar(s, "Radio Test:"));
  EXPECT_TRUE(line_released(s));
  ASSERT_TRUE(s.wait_idle());
  EXPECT_EQ(s.screen().find(" A T T E N T I O N ! "), std::string::npos) << "no message";
  EXPECT_EQ(arv->state_line("key requests"), "key requests: 1");
}

// The demonstration radio presses a few keys of its own.
TEST(KeyTest, TheDemoRadioShowsItsScriptedKeys) {
  auto arv = started({.sim = "blank,key-gap=100"});
  Session& s = arv->s();
  radio_test(s, "Key");
  ASSERT_TRUE(key_line(s, 0, "0E - ONE  1F - RELEASE  "));
  ASSERT_TRUE(key_line(s, 1, "0D - TWO  1F - RELEASE  "));
  ASSERT_TRUE(key_line(s, 2, "1A - ADD/ENT  1F - RELEASE  "));
  ASSERT_TRUE(key_line(s, 3, "40 - PTT  1F - RELEASE  "));
  ASSERT_TRUE(key_line(s, 4, "Waiting ..."));
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_gone(" KEY TEST "));
  EXPECT_TRUE(on_bar(s, "Radio Test:"));
}

// A report with a bad checksum: the reading stops, the window stays until a PC key, then the
// problem with its trace line.
TEST(KeyTest, ALinkFailureIsToldAfterThePcKey) {
  auto arv = started({.sim = "blank,keys=1A+1F,key-gap=200,bad-checksum=2"});
  Session& s = arv->s();
  radio_test(s, "Key");
  ASSERT_TRUE(key_line(s, 0, "1A - ADD/ENT  "));
  ASSERT_TRUE(s.wait_idle());
  EXPECT_TRUE(key_line(s, 0, "1A - ADD/ENT  ")) << "the release never shows";
  EXPECT_TRUE(s.wait_for(" KEY TEST ")) << "the window waits for the PC key";
  EXPECT_EQ(s.screen().find(" A T T E N T I O N ! "), std::string::npos);
  s.keys("x");
  attention(s, "Problem with key test.", "RC1_wfd_key_test(0103)");
  EXPECT_EQ(s.screen().find(" KEY TEST "), std::string::npos);
  EXPECT_TRUE(on_bar(s, "Radio Test:"));
  EXPECT_TRUE(line_released(s));
}

// A radio that babbles (characters that make no record): the window says there is noise on
// the line, and Esc ends the test as on a quiet line, without a message.
TEST(KeyTest, NoiseOnTheLineIsToldAndEscEndsTheTestAsOnAQuietLine) {
  auto arv = started({.sim = "blank,babble"});
  Session& s = arv->s();
  radio_test(s, "Key");
  ASSERT_TRUE(key_line(s, 0, "Waiting ...  noise on the line, no key report"));
  s.press(Key::Esc);
  ASSERT_TRUE(s.wait_gone(" KEY TEST "));
  EXPECT_TRUE(on_bar(s, "Radio Test:"));
  EXPECT_TRUE(line_released(s));
  ASSERT_TRUE(s.wait_idle());
  EXPECT_EQ(s.screen().find(" A T T E N T I O N ! "), std::string::npos) << "no message";
}

}  // namespace
