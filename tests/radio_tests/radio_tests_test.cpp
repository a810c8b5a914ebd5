// The Radio Test menu's commands below the screen, over the simulated radio in virtual time:
// the records each sequence sends and the holds between them, what the radio is left showing,
// a PC key during a sequence with both answers, link failures, the model gate, and the key
// test's window lines.
#include "link/radio_tests.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "link/commands.h"
#include "link/connection.h"
#include "link/plain_words.h"
#include "link/port_setup.h"
#include "port/clock.h"
#include "radio/ident_state.h"
#include "tests/dialog/recording_dialog.h"
#include "tests/transfer/sim_link.h"

namespace {

using namespace std::chrono_literals;
using transfer_test::SimLink;
using Clock = port::Clock;

constexpr const char* kNoRadio = "Unable to communicate with radio.";
constexpr int kWindowRows = 19;  // inside the KEY TEST window's border

// A record as the radio received it: types, address, data.
struct Sent {
  std::string type;
  std::uint16_t address;
  std::vector<std::uint8_t> data;
  bool operator==(const Sent&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Sent& s) {
  out << s.type << '@' << std::hex << s.address << '[';
  for (std::uint8_t b : s.data) out << ' ' << int{b};
  return out << " ]" << std::dec;
}

// The KEY TEST window: every drawing kept; its first drawing and its closing logged among the
// dialog's calls.
struct FakeKeyWindow final : comm::KeyWindow {
  explicit FakeKeyWindow(test_dialog::RecordingDialog& d) : dialog(d) {}
  void draw(const std::vector<std::string>& lines) override {
    if (windows.empty()) dialog.log.push_back("WINDOW");
    windows.push_back(lines);
  }
  void close() override { dialog.log.push_back("WINDOW CLOSE"); }

  test_dialog::RecordingDialog& dialog;
  std::vector<std::vector<std::string>> windows;  // every drawing of the window
};

enum class Cmd { Unmute, Mute, Beep, Dtmf, Lamp, Display, Key };

class RadioTests : public ::testing::Test {
 protected:
  void SetUp() override {
    Status status = kOk;
    image_ = image::PROM_creat(0x2000, 0xFF, status);
    ASSERT_EQ(status, kOk);
    for (int i = 0; i < comm::kIdentBytes; ++i) {
      image_->bytes[0x1880 + i] = static_cast<std::uint8_t>(0x30 + i);
    }
  }

  void use_radio(sim::Options options) { sim_ = std::make_unique<SimLink>(std::move(options)); }
  sim::Radio& radio() { return *sim_->radio; }
  port::VirtualClock& clock() { return sim_->clock; }

  int run(Cmd test) {
    const std::function<bool()> gate = [this] {
      dialog_.log.push_back("GATE");
      return gate_open_;
    };
    // The workspace holds this test's link while the command runs.
    ws_.link = std::move(sim_->link);
    ws_.link->ready = port_ready_;
    int code = 99;
    switch (test) {
      case Cmd::Unmute:
        code = comm::mute_command(ws_, false, dialog_);
        break;
      case Cmd::Mute:
        code = comm::mute_command(ws_, true, dialog_);
        break;
      case Cmd::Beep:
        code = comm::beep_command(ws_, dialog_);
        break;
      case Cmd::Dtmf:
        code = comm::dtmf_command(ws_, dialog_);
        break;
      case Cmd::Lamp:
        code = comm::lamp_command(ws_, dialog_, gate);
        break;
      case Cmd::Display:
        code = comm::display_command(ws_, dialog_, gate);
        break;
      case Cmd::Key:
        code = comm::key_command(ws_, dialog_, window_, kWindowRows);
        break;
    }
    sim_->link = std::move(ws_.link);
    return code;
  }

  // The records after the connection record.
  std::vector<Sent> sent_after_t0() const {
    std::vector<Sent> out;
    const auto& frames = sim_->radio->frames();
    for (std::size_t i = 1; i < frames.size(); ++i) {
      out.push_back({frames[i].type(), frames[i].address, frames[i].data});
    }
    return out;
  }
  // Every record was taken by the strict radio (none refused).
  void expect_all_taken() const {
    for (const sim::Frame& f : sim_->radio->frames()) {
      EXPECT_EQ(f.refused, "") << f.text;
    }
  }
  std::string connecting() { return "WAIT " + comm::connecting_text(*sim_->get()); }
  // The log of a test that ran its sequence to the end without a word (the lamp and display
  // tests ask the model gate first).
  std::vector<std::string> quiet_log(Cmd test, const char* wait_text) {
    std::vector<std::string> log = {"COMM ON",  connecting(),
                                    "WAIT END", std::string("WAIT ") + wait_text,
                                    "WAIT END", "COMM OFF"};
    if (gated(test)) log.insert(log.begin(), "GATE");
    return log;
  }
  static bool gated(Cmd test) { return test == Cmd::Lamp || test == Cmd::Display; }
  void fresh_dialog() {
    dialog_ = {};
    window_.windows.clear();
  }

  std::unique_ptr<SimLink> sim_ = std::make_unique<SimLink>();
  comm::Workspace ws_;
  image::PromPtr& image_ = ws_.configuration;
  bool port_ready_ = true;  // comm_ready while a test runs
  test_dialog::RecordingDialog dialog_;
  FakeKeyWindow window_{dialog_};
  bool gate_open_ = true;
};

// What the tone sequences send: each pattern inverted to port 2, released, then to port 3,
// released.
std::vector<Sent> tone_records(const std::vector<std::uint8_t>& patterns) {
  std::vector<Sent> out;
  for (std::uint8_t p : patterns) {
    for (std::uint16_t port : {2, 3}) {
      out.push_back({"T8", port, {static_cast<std::uint8_t>(~p)}});
      out.push_back({"T8", port, {0xFF}});
    }
  }
  return out;
}

std::vector<Sent> lamp_records(const std::vector<std::uint8_t>& codes, bool final_code) {
  std::vector<Sent> out;
  for (std::uint8_t c : codes) {
    out.push_back({"T6", 0x0F, {c}});
    out.push_back({"T6", 0x0E, {c}});
  }
  if (final_code) out.push_back({"T6", 0x0F, {0x07}});
  return out;
}

// Each character to positions n down to 1.
std::vector<Sent> display_records(const std::string& characters, int n) {
  std::vector<Sent> out;
  for (char c : characters) {
    for (int p = n; p >= 1; --p) {
      out.push_back({"T6", static_cast<std::uint16_t>(p), {static_cast<std::uint8_t>(c)}});
    }
  }
  return out;
}

std::string printable_range() {
  std::string s;
  for (int c = 0x20; c <= 0x5F; ++c) s.push_back(static_cast<char>(c));
  return s;
}

const std::vector<std::uint8_t> kBeeps = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40};
const std::vector<std::uint8_t> kDtmf = {0x11, 0x21, 0x41, 0x12, 0x22, 0x42,
                                         0x14, 0x24, 0x44, 0x18, 0x28, 0x48};
const std::vector<std::uint8_t> kLamps = {0x00, 0x02, 0x05, 0x06, 0x04,
                                          0x03, 0x01, 0x07, 0x00, 0x0C};

// Each sequence run to its end: the records in order, every one taken by the radio, the
// connection record each test opens with, and what the radio is left in.
TEST_F(RadioTests, EachSequenceSendsItsTableAndLeavesTheRadioAtRest) {
  struct Case {
    const char* name;
    Cmd test;
    bool names;
    const char* wait;
    std::vector<Sent> records;
    std::size_t t0_bytes;  // with a valid model number
    std::string display;   // positions 1 to 12 afterwards
    std::uint8_t lamp_0e, lamp_0f;
  };
  const Case cases[] = {
      {"beep", Cmd::Beep, false, comm::kBeepWait, tone_records(kBeeps), 2, "", 0, 0},
      {"dtmf", Cmd::Dtmf, false, comm::kDtmfWait, tone_records(kDtmf), 2, "", 0, 0},
      {"lamp", Cmd::Lamp, false, comm::kLampWait, lamp_records(kLamps, true), 32, "", 0x0C, 0x07},
      {"display of three", Cmd::Display, false, comm::kDisplayWait,
       [] {
         auto r = display_records("0123456789ABCDEF-", 3);
         auto blank = display_records(" ", 3);
         r.insert(r.end(), blank.begin(), blank.end());
         return r;
       }(),
       32, "            ", 0, 0},
      {"display of twelve", Cmd::Display, true, comm::kDisplayWait,
       [] {
         auto r = display_records("0123456789ABCDEF-" + printable_range() + " ", 12);
         return r;
       }(),
       32, "            ", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Options options;
    options.memory.assign(0x2000, 0xFF);
    use_radio(options);
    // Something on the display beforehand, so that blanking shows.
    radio::RD_set_valid(ws_.ident);
    ws_.ident.names = c.names;
    fresh_dialog();
    EXPECT_EQ(run(c.test), 0);
    EXPECT_EQ(sent_after_t0(), c.records);
    expect_all_taken();
    ASSERT_FALSE(radio().frames().empty());
    EXPECT_EQ(radio().frames()[0].type(), "T0");
    EXPECT_EQ(radio().frames()[0].data.size(), c.t0_bytes);
    if (c.t0_bytes == 32) {
      EXPECT_EQ(radio().identification(),
                std::vector<std::uint8_t>(image_->bytes.begin() + 0x1880,
                                          image_->bytes.begin() + 0x18A0));
    }
    EXPECT_EQ(dialog_.log, quiet_log(c.test, c.wait));
    EXPECT_EQ(radio().tone(2), 0xFF);
    EXPECT_EQ(radio().tone(3), 0xFF);
    if (!c.display.empty()) {
      EXPECT_EQ(radio().display_text(), c.display);
    }
    EXPECT_EQ(radio().lamp(0x0E), c.lamp_0e);
    EXPECT_EQ(radio().lamp(0x0F), c.lamp_0f);
    EXPECT_FALSE(radio().dtr()) << "the line is released";
  }
}

// The tones and lamps are held nine ticks before their release or latch; each display
// character stays eighteen ticks; the connection is not held longer than that.
TEST_F(RadioTests, HoldsAreTicksOfTheLinksClock) {
  struct Case {
    Cmd test;
    std::size_t step;  // records per pattern (a record and its release) or character
    std::uint64_t hold;
  } cases[] = {{Cmd::Beep, 2, 9}, {Cmd::Lamp, 2, 9}, {Cmd::Display, 3, 18}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.test));
    use_radio({});
    radio::RD_set_valid(ws_.ident);
    fresh_dialog();
    run(c.test);
    const std::vector<sim::Frame>& f = radio().frames();
    ASSERT_GT(f.size(), 2 * c.step);
    // For the tones and lamps: each record and its release or latch; for the display: the
    // last record of one character and the first of the next.
    const std::size_t from = c.test == Cmd::Display ? c.step - 1 : 0;
    for (std::size_t i = 1; i + c.step < f.size(); i += c.step) {
      const sim::Frame& a = f[i + from];
      const sim::Frame& b = f[i + from + 1];
      EXPECT_EQ(port::ticks(b.at) - port::ticks(a.at), c.hold) << a.text << b.text;
    }
  }
}

// A PC key during a sequence asks whether to go on, after the pattern that was playing:
// Cancel stops before the next one (the lamps still get their final code, the display is
// still blanked); OK goes on to the end. The key is taken, so it asks only once.
TEST_F(RadioTests, APcKeyAsksAndTheAnswerDecides) {
  struct Case {
    const char* name;
    Cmd test;
    const char* type;   // the records counted for the key
    std::size_t after;  // the key is pressed once the radio has this many of them
    bool ok;
    std::vector<Sent> records;
  };
  const auto display_then_blank = [](const std::string& shown) {
    auto r = display_records(shown, 3);
    auto blank = display_records(" ", 3);
    r.insert(r.end(), blank.begin(), blank.end());
    return r;
  };
  const std::vector<std::uint8_t> three_beeps(kBeeps.begin(), kBeeps.begin() + 3);
  const std::vector<std::uint8_t> three_lamps(kLamps.begin(), kLamps.begin() + 3);
  const Case cases[] = {
      {"beep, cancel", Cmd::Beep, "T8", 9, false, tone_records(three_beeps)},
      {"beep, ok", Cmd::Beep, "T8", 9, true, tone_records(kBeeps)},
      {"dtmf, cancel on the first", Cmd::Dtmf, "T8", 1, false, tone_records({0x11})},
      {"lamp, cancel", Cmd::Lamp, "T6", 5, false, lamp_records(three_lamps, true)},
      {"lamp, ok", Cmd::Lamp, "T6", 5, true, lamp_records(kLamps, true)},
      // Pressed while "2" is written: asked at once after it, before its pause.
      {"display, cancel", Cmd::Display, "T6", 7, false, display_then_blank("012")},
      {"display, ok", Cmd::Display, "T6", 7, true, display_then_blank("0123456789ABCDEF-")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    use_radio({});
    radio::RD_set_valid(ws_.ident);
    fresh_dialog();
    dialog_.answers = {c.ok};
    const std::string type = c.type;
    dialog_.press_when([this, type, n = c.after] { return radio().frames_of(type).size() >= n; });
    EXPECT_EQ(run(c.test), 0);
    EXPECT_EQ(dialog_.questions(), std::vector<std::string>{comm::kAbortQuestion});
    EXPECT_TRUE(dialog_.keys.empty()) << "the key was taken";
    EXPECT_EQ(sent_after_t0(), c.records);
    expect_all_taken();
    EXPECT_EQ(radio().tone(2), 0xFF);
    EXPECT_EQ(radio().tone(3), 0xFF);
    // The question comes while the sequence's box is up.
    const auto at = [this](const std::string& entry) {
      return std::find(dialog_.log.begin(), dialog_.log.end(), entry) - dialog_.log.begin();
    };
    EXPECT_LT(at("KEY"), at("ADVISE " + std::string(comm::kAbortQuestion)));
    EXPECT_GT(at("KEY"), at(std::string("WAIT ") + (c.test == Cmd::Beep   ? comm::kBeepWait
                                                    : c.test == Cmd::Dtmf ? comm::kDtmfWait
                                                    : c.test == Cmd::Lamp ? comm::kLampWait
                                                                          : comm::kDisplayWait)));
  }
}

// A display test stopped during its pause: the question comes after the pause too.
TEST_F(RadioTests, TheDisplayChecksAgainAfterEachPause) {
  radio::RD_set_valid(ws_.ident);
  const Clock::time_point start = clock().now();
  dialog_.answers = {false};
  // Pressed half-way through the pause after "0" (its three records come at once).
  dialog_.press_when([this, start] {
    return radio().frames_of("T6").size() == 3 && clock().now() >= start + 500ms;
  });
  run(Cmd::Display);
  auto expected = display_records("0 ", 3);
  EXPECT_EQ(sent_after_t0(), expected);
  EXPECT_EQ(radio().display_text(), "            ");
}

// A record that fails ends the sequence quietly: no message, no more records (the display is
// not blanked: the line is gone), the connection ended and the line released.
TEST_F(RadioTests, ALinkFailureEndsASequenceWithoutAWord) {
  struct Case {
    const char* name;
    Cmd test;
    int silent_after;  // frames, the connection record included
    std::size_t sent;  // records that reached the radio after the connection record
  };
  const Case cases[] = {
      {"beep", Cmd::Beep, 4, 3},
      {"dtmf", Cmd::Dtmf, 2, 1},
      {"lamp", Cmd::Lamp, 6, 5},
      {"display", Cmd::Display, 8, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Options options;
    options.faults.silent_after = c.silent_after;
    use_radio(options);
    radio::RD_set_valid(ws_.ident);
    fresh_dialog();
    EXPECT_EQ(run(c.test), 0);
    std::size_t taken = 0;
    for (const sim::Frame& f : radio().frames()) taken += f.refused.empty() ? 1 : 0;
    EXPECT_EQ(taken, c.sent + 1);
    const std::vector<std::string> log = dialog_.log;
    EXPECT_TRUE(std::none_of(log.begin(), log.end(),
                             [](const std::string& l) { return l.starts_with("ATTENTION"); }));
    EXPECT_EQ(log.back(), "COMM OFF");
    EXPECT_FALSE(radio().dtr());
    EXPECT_FALSE(radio().rts());
  }
  // The display stopped there shows what it had, not blanks: "1" at positions 1 and 2, "2"
  // already at position 3.
  EXPECT_EQ(radio().display_text(), "112         ");
}

TEST_F(RadioTests, MuteAndUnmuteSendTheirRecordAndNothingElse) {
  radio::RD_set_valid(ws_.ident);  // still without the identification
  EXPECT_EQ(run(Cmd::Mute), 0);
  EXPECT_EQ(sent_after_t0(), (std::vector<Sent>{{"T5", 0, {}}}));
  EXPECT_EQ(radio().frames()[0].data, (std::vector<std::uint8_t>{'4', '7'}));
  EXPECT_EQ(radio().audio(), sim::Radio::Audio::Muted);
  EXPECT_EQ(dialog_.log,
            (std::vector<std::string>{"COMM ON", connecting(), "WAIT END", "COMM OFF"}));
  radio().clear_frames();
  EXPECT_EQ(run(Cmd::Unmute), 0);
  EXPECT_EQ(sent_after_t0(), (std::vector<Sent>{{"T4", 0, {}}}));
  EXPECT_EQ(radio().audio(), sim::Radio::Audio::Unmuted);
  expect_all_taken();
  EXPECT_FALSE(radio().dtr());
}

// A radio that does not take the mute record: nothing is said.
TEST_F(RadioTests, AFailedMuteIsNotShown) {
  sim::Options options;
  options.faults.silent_after = 1;
  use_radio(options);
  EXPECT_EQ(run(Cmd::Mute), 0);
  EXPECT_EQ(dialog_.log,
            (std::vector<std::string>{"COMM ON", connecting(), "WAIT END", "COMM OFF"}));
  EXPECT_EQ(radio().audio(), sim::Radio::Audio::Squelch);
}

// The lamp and display tests ask the gate first, before the port is even looked at; a shut
// gate ends them with -1 and nothing sent. The others never ask.
TEST_F(RadioTests, TheModelGateComesFirstForLampAndDisplay) {
  struct Case {
    Cmd test;
    bool gated;
  } cases[] = {{Cmd::Unmute, false}, {Cmd::Mute, false},   {Cmd::Beep, false}, {Cmd::Dtmf, false},
               {Cmd::Lamp, true},    {Cmd::Display, true}, {Cmd::Key, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.test));
    port_ready_ = false;
    gate_open_ = false;
    fresh_dialog();
    const int code = run(c.test);
    if (c.gated) {
      EXPECT_EQ(code, -1);
      EXPECT_EQ(dialog_.log, std::vector<std::string>{"GATE"});
    } else {
      EXPECT_EQ(code, 0);
      EXPECT_EQ(dialog_.log,
                std::vector<std::string>{std::string("ATTENTION ") + kNoRadio + " /  / " +
                                         std::string(comm::plain_words(comm::kLinkOpenFailed))});
    }
    EXPECT_TRUE(radio().frames().empty());
  }
}

// Without a port every test says so and returns 0 (the gated ones once the gate is open).
TEST_F(RadioTests, WithoutAPortEveryTestSaysSo) {
  port_ready_ = false;
  for (Cmd t : {Cmd::Unmute, Cmd::Mute, Cmd::Beep, Cmd::Dtmf, Cmd::Lamp, Cmd::Display, Cmd::Key}) {
    SCOPED_TRACE(static_cast<int>(t));
    fresh_dialog();
    EXPECT_EQ(run(t), 0);
    ASSERT_FALSE(dialog_.log.empty());
    EXPECT_EQ(dialog_.log.back(), std::string("ATTENTION ") + kNoRadio + " /  / " +
                                      std::string(comm::plain_words(comm::kLinkOpenFailed)));
  }
  EXPECT_TRUE(radio().frames().empty());
}

// A radio that does not answer the connection record: the connection's own message, and the
// test's work is skipped.
TEST_F(RadioTests, AnUnansweredConnectionSkipsTheTest) {
  for (Cmd t : {Cmd::Beep, Cmd::Lamp, Cmd::Key}) {
    SCOPED_TRACE(static_cast<int>(t));
    sim::Options options;
    options.faults.cts_never = true;
    use_radio(options);
    fresh_dialog();
    EXPECT_EQ(run(t), 0);
    std::vector<std::string> expected = {"COMM ON",
                                         connecting(),
                                         "WAIT END",
                                         "TRACE RC1_init(0105)",
                                         std::string("ATTENTION ") + kNoRadio +
                                             " / RC1_init(0105) / " +
                                             std::string(comm::plain_words(comm::kLinkNoCts)),
                                         "COMM OFF"};
    if (gated(t)) expected.insert(expected.begin(), "GATE");
    EXPECT_EQ(dialog_.log, expected);
  }
}

TEST(RadioTestAbort, AsksOnlyWhenAPcKeyWasPressed) {
  struct Case {
    bool key;
    bool answer;
    bool result;
    std::vector<std::string> log;
  } cases[] = {
      {false, false, true, {}},
      {true, false, false, {"KEY", std::string("ADVISE ") + comm::kAbortQuestion}},
      {true, true, true, {"KEY", std::string("ADVISE ") + comm::kAbortQuestion}},
  };
  for (const Case& c : cases) {
    test_dialog::RecordingDialog dialog;
    if (c.key) dialog.press_when([] { return true; });
    dialog.answers = {c.answer};
    EXPECT_EQ(comm::RC1_check_abort(dialog), c.result);
    EXPECT_EQ(dialog.log, c.log);
  }
}

// The window's lines after each key report, in order.
TEST(KeyTestLines, EachReportOnItsLine) {
  struct Case {
    const char* name;
    std::vector<int> codes;
    std::vector<std::string> lines;
  } cases[] = {
      {"nothing yet", {}, {"Waiting ..."}},
      {"pressed", {0x1A}, {"1A - ADD/ENT  "}},
      {"pressed and released", {0x1A, 0x1F}, {"1A - ADD/ENT  1F - RELEASE  ", "Waiting ..."}},
      {"two keys",
       {0x0E, 0x1F, 0x40, 0x1F},
       {"0E - ONE  1F - RELEASE  ", "40 - PTT  1F - RELEASE  ", "Waiting ..."}},
      {"a second key before the release takes the line", {0x1A, 0x0E}, {"0E - ONE  "}},
      {"a release on its own", {0x1F}, {"1F - RELEASE  ", "Waiting ..."}},
      {"unknown codes", {0x28, 0x1B}, {"1B - UNKNOWN  "}},
      {"invalid", {0x00}, {"00 - INVALID  "}},
  };
  for (const Case& c : cases) {
    comm::KeyTestLines lines(kWindowRows);
    for (int code : c.codes) lines.report(code);
    EXPECT_EQ(lines.lines(), c.lines) << c.name;
  }
}

// A full window moves its lines up one for each new line.
TEST(KeyTestLines, AFullWindowMovesUp) {
  comm::KeyTestLines lines(3);
  for (int code : {0x05, 0x1F, 0x06, 0x1F, 0x07, 0x1F}) lines.report(code);
  EXPECT_EQ(lines.lines(), (std::vector<std::string>{"06 - NINE  1F - RELEASE  ",
                                                     "07 - EIGHT  1F - RELEASE  ", "Waiting ..."}));
}

// The key test: the window with "Waiting ...", T7, each report drawn as it comes, and the end
// on a PC key without a question, the window closed after the key.
TEST_F(RadioTests, TheKeyTestShowsEachReportUntilAPcKey) {
  sim::Options options;
  options.keys = {{0x1A, 300ms}, {0x1F, 200ms}, {0x40, 1s}, {0x1F, 100ms}};
  use_radio(options);
  radio::RD_set_valid(ws_.ident);  // the key test still opens without the identification
  const Clock::time_point start = clock().now();
  dialog_.press_when([this, start] { return clock().now() >= start + 10s; });
  EXPECT_EQ(run(Cmd::Key), 0);
  const std::vector<std::vector<std::string>> expected = {
      {"Waiting ..."},
      {"1A - ADD/ENT  "},
      {"1A - ADD/ENT  1F - RELEASE  ", "Waiting ..."},
      {"1A - ADD/ENT  1F - RELEASE  ", "40 - PTT  "},
      {"1A - ADD/ENT  1F - RELEASE  ", "40 - PTT  1F - RELEASE  ", "Waiting ..."},
  };
  EXPECT_EQ(window_.windows, expected);
  EXPECT_EQ(dialog_.log, (std::vector<std::string>{"COMM ON", connecting(), "WAIT END", "WINDOW",
                                                   "KEY", "WINDOW CLOSE", "COMM OFF"}));
  EXPECT_EQ(sent_after_t0(), (std::vector<Sent>{{"T7", 0, {}}}));
  EXPECT_EQ(radio().frames()[0].data.size(), 2u);
  expect_all_taken();
  EXPECT_EQ(radio().key_requests(), 1);
  EXPECT_FALSE(radio().dtr());
  // The test waited on the line, not on a spinning clock: ten seconds of polls.
  EXPECT_GE(clock().now() - start, 10s);
  EXPECT_LT(clock().now() - start, 11s);
}

// A radio that reports nothing leaves the test waiting, without a time-out, until a PC key;
// then it ends without a word.
TEST_F(RadioTests, ASilentRadioWaitsForThePcKey) {
  const Clock::time_point start = clock().now();
  dialog_.press_when([this, start] { return clock().now() >= start + 10min; });
  EXPECT_EQ(run(Cmd::Key), 0);
  EXPECT_EQ(window_.windows, (std::vector<std::vector<std::string>>{{"Waiting ..."}}));
  EXPECT_EQ(dialog_.log, (std::vector<std::string>{"COMM ON", connecting(), "WAIT END", "WINDOW",
                                                   "KEY", "WINDOW CLOSE", "COMM OFF"}));
}

// A record of another kind in place of a key report shows as code 0.
TEST_F(RadioTests, AnotherRecordShowsAsCodeZero) {
  const Clock::time_point start = clock().now();
  bool sent = false;
  dialog_.press_when([&] {
    if (!sent && radio().key_requests() == 1) {
      radio().send_raw("R9030000FC\r\n");
      sent = true;
    }
    return clock().now() >= start + 5s;
  });
  run(Cmd::Key);
  ASSERT_EQ(window_.windows.size(), 2u);
  EXPECT_EQ(window_.windows.back(), std::vector<std::string>{"00 - INVALID  "});
}

// A failing link stops the reading; the window stays until a PC key (waited for), then the
// problem is told with its trace line.
TEST_F(RadioTests, ALinkFailureInTheKeyTestIsToldAfterThePcKey) {
  struct Case {
    const char* name;
    std::function<void(sim::Options&)> fault;
    const char* raw;  // sent by the radio after the request, instead of a script
    Status status;
    std::size_t drawings;  // of the window
  } cases[] = {
      {"the request not taken", [](sim::Options& o) { o.faults.silent_after = 1; }, nullptr,
       comm::kLinkNoCts, 1},
      {"a report with a bad checksum",
       [](sim::Options& o) {
         o.faults.bad_checksum_frame = 2;
         o.keys = {{0x1A, 100ms}, {0x1F, 100ms}};
       },
       nullptr, comm::kLinkBadChecksum, 2},
      {"a report that breaks off", [](sim::Options&) {}, "R704000", comm::kLinkRxTimeout, 1},
      {"a line error in a report",
       [](sim::Options& o) {
         o.faults.line_error_frame = 1;
         o.keys = {{0x1A, 100ms}};
       },
       nullptr, comm::kLinkRxError, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Options options;
    c.fault(options);
    use_radio(options);
    fresh_dialog();
    bool raw_sent = false;
    // The PC key comes long after the failure: the test must not have ended by itself.
    const Clock::time_point start = clock().now();
    dialog_.press_when([&, start] {
      if (c.raw && !raw_sent && radio().key_requests() == 1) {
        radio().send_raw(c.raw);
        raw_sent = true;
      }
      return clock().now() >= start + 1h;
    });
    EXPECT_EQ(run(Cmd::Key), 0);
    const std::string line = trace_line("RC1_wfd_key_test", c.status);
    const std::vector<std::string> expected = {
        "COMM ON",
        connecting(),
        "WAIT END",
        "WINDOW",
        "KEY",
        "WINDOW CLOSE",
        "TRACE " + line,
        std::string("ATTENTION ") + comm::kKeyTestProblem + " / " + line +
            (comm::plain_words(c.status).empty()
                 ? ""
                 : " / " + std::string(comm::plain_words(c.status))),
        "COMM OFF"};
    EXPECT_EQ(dialog_.log, expected);
    EXPECT_EQ(window_.windows.size(), c.drawings);
    EXPECT_LT(clock().now() - start, 1h) << "the reading went on after the failure";
    EXPECT_FALSE(radio().dtr());
  }
}

}  // namespace
