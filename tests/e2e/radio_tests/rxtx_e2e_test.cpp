// The Radio Test menu's RX-TX item through the real program in a terminal, with the simulated
// radio on COM1 keeping its state file in the run's folder: the test channel entered in the
// CHANNEL DATA FORM, RX and TX on the RX/TX Mode bar, the radio left receiving when the bar is
// left, Esc on the form, the model gate and a failing line.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "image/address_map.h"
#include "tests/e2e/channels/channel_fixture.h"
#include "tests/e2e/message_boxes.h"

namespace e2e {
namespace {

using harness::Key;
using harness::Session;

constexpr const char* kStateFile = "radio-state.txt";
constexpr const char* kForm = " CHANNEL DATA FORM ";
constexpr const char* kRxFreq = "Receive Channel Freq (MHz)";
constexpr const char* kTxFreq = "Transmit Channel Freq (MHz)";
constexpr const char* kAttention = " A T T E N T I O N ! ";

StartOptions with_radio(const std::string& sim) {
  StartOptions o;
  o.env.emplace_back("ARV_COM1", "sim:" + sim + ",state=" + kStateFile);
  return o;
}

// Waits for the ATTENTION box with both lines and closes it with a key.
void attention(Session& s, const std::string& line1, const std::string& line2) {
  ASSERT_TRUE(e2e::box_shows(s, kAttention, line1, line2)) << s.dump();
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_gone(line1)) << s.dump();
}

class RxTxRun {
 public:
  explicit RxTxRun(const std::string& sim = "blank", const Model& model = {})
      : run_(model, {}, with_radio(sim)) {}
  ChannelsRun& run() { return run_; }
  Session& s() { return run_.s(); }

  std::string state() const { return read_file(run_.dir() + "/" + kStateFile); }
  // One line of the radio's state file ("test mode: receive"), without its end.
  std::string state_line(const std::string& name) const {
    const std::string text = state();
    const std::size_t at = text.find(name + ":");
    if (at == std::string::npos) return "(no " + name + ")";
    return text.substr(at, text.find('\n', at) - at);
  }
  bool wait_state(const std::string& line) {
    return s().wait_until(
        [&](Session&) { return state_line(line.substr(0, line.find(':'))) == line; },
        "the radio's state \"" + line + "\"");
  }
  // The channel the radio was last given for its test, decoded with the model's band.
  channels::ChannelFields test_channel() const {
    std::istringstream hex(state_line("test channel").substr(std::string("test channel:").size()));
    std::vector<std::uint8_t> image(image::kImageSize, 0xFF);
    unsigned byte = 0;
    for (std::size_t i = 0; i < 16 && (hex >> std::hex >> byte); ++i) {
      image[image::channel_address(1) + i] = static_cast<std::uint8_t>(byte);
    }
    return channel_of(image, 1, model_band(run_.model()));
  }

  // Radio / Test / RX-TX from the top bar (or from the Radio Test bar, `again`), until the form
  // is drawn whole.
  void open(bool again = false) {
    if (again) {
      ASSERT_TRUE(on_bar(s(), "Radio Test:")) << s().dump();
      open_menu(s(), {"RX-TX"});
    } else {
      open_menu(s(), {"Radio", "Test", "RX-TX"});
    }
    ASSERT_TRUE(s().wait_for(kForm)) << s().dump();
    ASSERT_TRUE(s().wait_for("<F10> Normal Exit   <Esc> Abort Changes ")) << s().dump();
    ASSERT_TRUE(s().wait_idle());
  }
  // An item of the RX/TX Mode bar, and the line released after it (MENU in the corner).
  void item(const char* name) {
    ASSERT_TRUE(on_bar(s(), "RX/TX Mode:")) << s().dump();
    open_menu(s(), {name});
  }

 private:
  ChannelsRun run_;
};

// The main path: the form over the one test channel (no Channel Number row, no paging line),
// RX and TX each setting the radio, Esc leaving it in receive test; the channel is kept, so
// the next RX-TX test shows it and Esc there goes on with it.
TEST(RxTxMenu, TheTestChannelDrivesRxAndTxAndTheRadioIsLeftReceiving) {
  RxTxRun r;
  Session& s = r.s();
  r.open();
  EXPECT_LT(row_of(s, "Channel Number"), 0) << s.dump();
  EXPECT_EQ(s.screen().find("<PgUp> Prev Channel"), std::string::npos);
  EXPECT_TRUE(r.run().wait_field(kRxFreq, "   0.0000"));
  // With one channel PgUp and PgDn move between fields, as in any form.
  r.run().go_to(kTxFreq);
  s.press(Key::PgUp);
  const int type_row = row_of(s, "Receive Signaling Type");
  EXPECT_TRUE(s.wait_until([&](Session& x) { return x.cursor() == std::make_pair(type_row, 41); },
                           "the cursor in the receive signaling type"))
      << s.dump();
  s.press(Key::PgDn);
  EXPECT_TRUE(
      s.wait_until([&](Session& x) { return x.cursor() == std::make_pair(row_of(x, kTxFreq), 41); },
                   "the cursor back in the transmit frequency"))
      << s.dump();
  EXPECT_TRUE(s.wait_for(kForm));
  r.run().enter(kRxFreq, "151.4125");
  ASSERT_TRUE(r.run().wait_field(kRxFreq, " 151.4125"));
  r.run().enter(kTxFreq, "155.625");
  ASSERT_TRUE(r.run().wait_field(kTxFreq, " 155.6250"));
  s.press(Key::F10);
  ASSERT_TRUE(s.wait_gone(kForm)) << s.dump();
  ASSERT_TRUE(on_bar(s, "RX/TX Mode:")) << s.dump();
  EXPECT_TRUE(s.wait_for("Switch radio into receive mode."));
  EXPECT_EQ(r.state_line("test mode"), "test mode: none") << "nothing sent before an item";

  r.item("RX");
  ASSERT_TRUE(r.wait_state("test mode: receive"));
  ASSERT_TRUE(s.wait_for_at(0, 76, "MENU")) << s.dump();
  EXPECT_EQ(r.test_channel().rx.frequency, 1514125);
  EXPECT_EQ(r.test_channel().tx.frequency, 1556250);
  r.item("TX");
  ASSERT_TRUE(r.wait_state("test mode: transmit"));
  ASSERT_TRUE(s.wait_for_at(0, 76, "MENU")) << s.dump();
  EXPECT_TRUE(on_bar(s, "RX/TX Mode:"));

  s.press(Key::Esc);
  ASSERT_TRUE(r.wait_state("test mode: receive"));
  ASSERT_TRUE(on_bar(s, "Radio Test:")) << s.dump();
  ASSERT_TRUE(r.wait_state("connection: closed"));
  ASSERT_TRUE(s.wait_idle());
  EXPECT_EQ(s.screen().find(kAttention), std::string::npos) << s.dump();
  // T0 and T2, T0 and T3, T0 and T2: none refused.
  EXPECT_NE(r.state().find("records: 6 (0 refused)"), std::string::npos) << r.state();

  // The next test starts from the kept channel; Esc on the form goes on with it.
  r.open(true);
  EXPECT_TRUE(r.run().wait_field(kRxFreq, " 151.4125")) << s.dump();
  r.run().enter(kRxFreq, "140");
  ASSERT_TRUE(r.run().wait_field(kRxFreq, " 140.0000"));
  s.press(Key::Esc);
  ASSERT_TRUE(s.wait_gone(kForm)) << s.dump();
  ASSERT_TRUE(on_bar(s, "RX/TX Mode:")) << s.dump();
  r.item("TX");
  ASSERT_TRUE(r.wait_state("test mode: transmit"));
  EXPECT_EQ(r.test_channel().rx.frequency, 1514125) << "the edit left with Esc is dropped";
}

// While the radio transmits, the bar's line says so with the frequency; RX ends that. The
// channel is kept for the run, and after Clear and a model of another band TX refuses it and
// sends nothing: 47-5102B's 460.0125 / 465.0000 MHz (divide values 31201 and 37200 at 12.5
// kHz) read under 47-3101A (2.5 kHz, 21.4 MHz low side, 136-160 MHz) are 99.4025 / 93.0000.
TEST(RxTxMenu, TxSaysSoAndNeverLeavesTheBand) {
  const Model uhf{.number = "47-5102B"};
  RxTxRun r("blank", uhf);
  Session& s = r.s();
  r.open();
  r.run().enter(kRxFreq, "460.0125");
  ASSERT_TRUE(r.run().wait_field(kRxFreq, " 460.0125"));
  r.run().enter(kTxFreq, "465");
  ASSERT_TRUE(r.run().wait_field(kTxFreq, " 465.0000"));
  s.press(Key::F10);
  ASSERT_TRUE(s.wait_gone(kForm)) << s.dump();
  r.item("TX");
  ASSERT_TRUE(r.wait_state("test mode: transmit"));
  EXPECT_TRUE(s.wait_for_at(0, 47, "TRANSMITTING on 465.0000 MHz")) << s.dump();
  EXPECT_TRUE(on_bar(s, "RX/TX Mode:"));
  r.item("RX");
  ASSERT_TRUE(r.wait_state("test mode: receive"));
  EXPECT_TRUE(s.wait_gone("TRANSMITTING")) << s.dump();
  s.press(Key::Esc);
  ASSERT_TRUE(on_bar(s, "Radio Test:")) << s.dump();
  ASSERT_TRUE(r.wait_state("connection: closed"));
  const std::string records = r.state_line("records");

  // Clear, then the test under a model of another band.
  s.press(Key::Esc);
  s.press(Key::Esc);
  ASSERT_TRUE(on_bar(s, "Command:")) << s.dump();
  open_menu(s, {"Edit", "Clear"});
  attention(s, "PROM Clear Complete.", "");
  s.press(Key::Esc);
  ASSERT_TRUE(on_bar(s, "Command:")) << s.dump();
  open_menu(s, {"Radio", "Test", "RX-TX"});
  attention(s, "Model Number is not Valid.",
            "Please enter a valid model number before continuing.");
  ASSERT_TRUE(s.wait_for(" RADIO IDENTIFICATION FORM ")) << s.dump();
  s.keys("3101A");
  s.press(Key::F10);
  ASSERT_TRUE(s.wait_for(kForm)) << s.dump();
  EXPECT_TRUE(r.run().wait_field(kRxFreq, "  99.4025")) << s.dump();
  EXPECT_TRUE(r.run().wait_field(kTxFreq, "  93.0000"));
  s.press(Key::Esc);  // the kept channel, as it is
  ASSERT_TRUE(s.wait_gone(kForm)) << s.dump();
  r.item("TX");
  attention(s, "Cannot do TX Test.", "93.0000 MHz is outside the band, 136-160 MHz.");
  EXPECT_TRUE(on_bar(s, "RX/TX Mode:")) << s.dump();
  ASSERT_TRUE(s.wait_idle());
  EXPECT_EQ(s.screen().find("TRANSMITTING"), std::string::npos) << s.dump();
  EXPECT_EQ(r.state_line("records"), records) << "TX sent nothing";
  EXPECT_EQ(r.state_line("test mode"), "test mode: receive");
}

// Esc on the form before any channel was accepted: nothing to test on, and nothing sent.
TEST(RxTxMenu, EscOnTheFormWithoutAChannelCannotTest) {
  RxTxRun r;
  Session& s = r.s();
  r.open();
  r.run().enter(kRxFreq, "151.4125");
  ASSERT_TRUE(r.run().wait_field(kRxFreq, " 151.4125"));
  s.press(Key::Esc);
  attention(s, "Cannot do RX/TX Test.", "Channel data not valid.");
  EXPECT_TRUE(on_bar(s, "Radio Test:")) << s.dump();
  EXPECT_EQ(r.state_line("records"), "records: 0 (0 refused)") << "nothing was sent";
}

// Without a valid model number the test asks for one; leaving the Radio-ID form without one
// ends it on the Radio Test bar with nothing sent.
TEST(RxTxMenu, WithoutAValidModelNumberItAsksAndStaysOnTheBar) {
  ArvRun run(with_radio("blank"));
  Session& s = run.session();
  open_menu(s, {"Radio", "Test", "RX-TX"});
  attention(s, "Model Number is not Valid.",
            "Please enter a valid model number before continuing.");
  ASSERT_TRUE(s.wait_for(" RADIO IDENTIFICATION FORM ")) << s.dump();
  s.press(Key::Esc);
  ASSERT_TRUE(s.wait_gone(" RADIO IDENTIFICATION FORM "));
  EXPECT_TRUE(stays_on_bar(s, "Radio Test:")) << s.dump();
  EXPECT_EQ(s.screen().find(kForm), std::string::npos);
  EXPECT_NE(read_file(run.dir() + "/" + kStateFile).find("records: 0 (0 refused)"),
            std::string::npos)
      << "nothing was sent";
}

// A radio that takes the connection record and nothing after it: TX says it could not set the
// mode; leaving the bar tries RX once more, whose connection is not answered.
TEST(RxTxMenu, AFailingLineIsToldByTheItem) {
  RxTxRun r("blank,silent-after=1");
  Session& s = r.s();
  r.open();
  r.run().enter(kRxFreq, "151.4125");
  ASSERT_TRUE(r.run().wait_field(kRxFreq, " 151.4125"));
  r.run().enter(kTxFreq, "155.625");
  ASSERT_TRUE(r.run().wait_field(kTxFreq, " 155.6250"));
  s.press(Key::F10);
  ASSERT_TRUE(s.wait_gone(kForm)) << s.dump();
  r.item("TX");
  attention(s, "Unable to set", "TX test mode.");
  ASSERT_TRUE(on_bar(s, "RX/TX Mode:")) << s.dump();
  s.press(Key::Esc);
  attention(s, "Unable to communicate with radio.", "RC1_init(0105)");
  EXPECT_TRUE(on_bar(s, "Radio Test:")) << s.dump();
  EXPECT_TRUE(s.wait_for_at(0, 76, "MENU")) << "the line is released";
  EXPECT_EQ(r.state_line("test mode"), "test mode: none");
}

}  // namespace
}  // namespace e2e
