// The RX-TX test below the screen, over the simulated radio in virtual time: the test channel
// taken from the form into the RX/TX test image and kept between tests, the records RX and TX
// send and the state the radio is left in, the form left with Esc, a channel that cannot be
// used, the model gate, and link failures with their messages.
#include "link/rxtx_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channels/channel_codec.h"
#include "channels/ctcss.h"
#include "link/commands.h"
#include "link/connection.h"
#include "link/plain_words.h"
#include "link/port_setup.h"
#include "radio/ident_state.h"
#include "tests/dialog/recording_dialog.h"
#include "tests/transfer/sim_link.h"

namespace {

using transfer_test::SimLink;

constexpr const char* kNoRadio = "Unable to communicate with radio.";
constexpr std::int32_t kRx = 1514125;  // 151.4125 MHz
constexpr std::int32_t kTx = 1556250;  // 155.6250 MHz
constexpr std::int32_t kOtherRx = 1450000;

enum class Item { Rx, Tx };

// What the fake form does with the channel it is shown.
struct FormStep {
  bool accept = true;
  std::int32_t rx = kRx;  // typed into the receive frequency (0: left unprogrammed)
  std::int32_t tx = kTx;
};

class RxTxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Status status = kOk;
    configuration_ = image::PROM_creat(0x2000, 0xFF, status);
    rxtx_ = image::PROM_creat(0x20, 0xFF, status);
    ctcss_ = channels::CT_init(status);
    ASSERT_EQ(status, kOk);
    for (int i = 0; i < comm::kIdentBytes; ++i) {
      configuration_->bytes[0x1880 + i] = static_cast<std::uint8_t>(0x41 + i);
    }
    radio::IdentState& s = ws_.ident;
    s.reference = 125;
    s.lower_limit = 1360000;
    s.upper_limit = 1740000;
    radio::RD_set_valid(ws_.ident);
  }

  void use_radio(sim::Options options) { sim_ = std::make_unique<SimLink>(std::move(options)); }
  sim::Radio& radio() { return *sim_->radio; }

  comm::TestChannelForm form() {
    return [this](channels::ChannelFields& fields, channels::ChannelTable& table,
                  const radio::Band& band) {
      dialog_.log.push_back("FORM");
      shown_.push_back(fields.rx.frequency);
      EXPECT_EQ(table.size(), 1u);
      fields.rx.frequency = form_.rx;
      fields.tx.frequency = form_.tx;
      // What the form does with the channel shown on its way out.
      channels::CH_from_fld(table[0], fields, ctcss_.get(), band);
      return form_.accept;
    };
  }
  comm::ModeBar mode_bar() {
    return [this](const std::function<int()>& rx, const std::function<int()>& tx,
                  const std::string& note) {
      dialog_.log.push_back("BAR");
      for (Item i : items_) {
        EXPECT_EQ(i == Item::Rx ? rx() : tx(), 0);
        notes_.push_back(note);  // what the bar's row says after the item
      }
      dialog_.log.push_back("BAR LEFT");
    };
  }

  int run() {
    const std::function<bool()> gate = [this] {
      dialog_.log.push_back("GATE");
      return gate_open_;
    };
    // The workspace holds this test's link while the command runs.
    ws_.link = std::move(sim_->link);
    ws_.link->ready = port_ready_;
    const int code = comm::rxtx_test_command(ws_, rxtx_.get(), defined_, ctcss_.get(), dialog_,
                                             form(), mode_bar(), gate);
    sim_->link = std::move(ws_.link);
    return code;
  }

  // The test image's channel record, as RX and TX must send it.
  std::vector<std::uint8_t> channel_bytes() const {
    return {rxtx_->bytes.begin(), rxtx_->bytes.begin() + comm::kTestChannelBytes};
  }
  // The types of the records the radio took, in order.
  std::string types() const {
    std::string t;
    for (const sim::Frame& f : sim_->radio->frames()) {
      if (f.refused.empty()) t += f.type() + " ";
    }
    return t;
  }
  // The channel the test image holds, decoded.
  channels::ChannelEntry image_channel() {
    test_dialog::RecordingDialog quiet = test_dialog::RecordingDialog::silent();
    channels::ChannelStorePtr store;
    channels::ChannelTablePtr table;
    channels::ChannelFieldsPtr fields;
    EXPECT_TRUE(channels::CH_creat(rxtx_.get(), 0x00, 0x10, 1, ctcss_.get(),
                                   radio::RD_band(ws_.ident), store, table, fields, quiet));
    return (*table)[0];
  }
  // The PLEASE WAIT entry while a connection is made on this test's link.
  std::string connecting() { return "WAIT " + comm::connecting_text(*sim_->get()); }

  std::unique_ptr<SimLink> sim_ = std::make_unique<SimLink>();
  comm::Workspace ws_;
  image::PromPtr& configuration_ = ws_.configuration;
  bool port_ready_ = true;  // comm_ready while the test runs
  image::PromPtr rxtx_;
  channels::CtcssTablePtr ctcss_;
  Status status_ = kOk;
  test_dialog::RecordingDialog dialog_;
  std::vector<std::int32_t> shown_;  // the receive frequency the form was shown each time
  FormStep form_;
  std::vector<Item> items_;
  std::vector<std::string> notes_;
  bool defined_ = false;
  bool gate_open_ = true;
};

// The channel accepted in the form goes into the test image with its check byte; TX and RX each
// open a connection of their own with the identification block and send the channel; leaving
// the bar puts the radio into receive test once more, and the line is released.
TEST_F(RxTxTest, TheAcceptedChannelIsSentByTxAndRxAndTheRadioIsLeftReceiving) {
  items_ = {Item::Tx, Item::Rx, Item::Tx};
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(defined_);
  const channels::ChannelEntry entry = image_channel();
  EXPECT_TRUE(channels::CH_defined(entry));
  channels::ChannelFields shown;
  channels::CH_to_fld(shown, entry, ctcss_.get(), radio::RD_band(ws_.ident));
  EXPECT_EQ(shown.rx.frequency, kRx);
  EXPECT_EQ(shown.tx.frequency, kTx);
  // The check byte is the one the codec gives the record; nothing past it is touched.
  {
    image::PromPtr copy = image::PROM_creat(0x20, 0xFF, status_);
    std::copy(rxtx_->bytes.begin(), rxtx_->bytes.begin() + 16, copy->bytes.begin());
    test_dialog::RecordingDialog quiet = test_dialog::RecordingDialog::silent();
    channels::ChannelStorePtr store;
    channels::ChannelTablePtr table;
    channels::ChannelFieldsPtr fields;
    ASSERT_TRUE(channels::CH_creat(copy.get(), 0x00, 0x10, 1, ctcss_.get(),
                                   radio::RD_band(ws_.ident), store, table, fields, quiet));
    channels::CH_encode(*store, *table, 1);
    EXPECT_EQ(copy->bytes[0x10], rxtx_->bytes[0x10]);
  }
  for (std::size_t a = 0x11; a < 0x20; ++a) EXPECT_EQ(rxtx_->bytes[a], 0xFF) << a;

  EXPECT_EQ(types(), "T0 T3 T0 T2 T0 T3 T0 T2 ");
  const std::vector<std::uint8_t> ident(configuration_->bytes.begin() + 0x1880,
                                        configuration_->bytes.begin() + 0x18A0);
  for (const sim::Frame& f : radio().frames()) {
    EXPECT_EQ(f.refused, "") << f.text;
    EXPECT_EQ(f.address, 0);
    if (f.type() == "T0") {
      EXPECT_EQ(f.data, ident);
    } else {
      EXPECT_EQ(f.data, channel_bytes()) << f.text;
    }
  }
  EXPECT_EQ(radio().test_mode(), 0);
  EXPECT_EQ(radio().test_channel(), channel_bytes());
  EXPECT_FALSE(radio().dtr());
  std::vector<std::string> expected = {"GATE", "FORM", "BAR"};
  for (int i = 0; i < 3; ++i) {
    expected.insert(expected.end(), {"COMM ON", connecting(), "WAIT END", "COMM OFF"});
  }
  expected.push_back("BAR LEFT");
  expected.insert(expected.end(), {"COMM ON", connecting(), "WAIT END", "COMM OFF"});
  EXPECT_EQ(dialog_.log, expected);
}

// Whether the bar is reached depends on the flag kept in the run and on what the image holds
// after the form: an accepted channel without a receive frequency, or Esc before any channel
// was accepted, cannot be used; Esc after an earlier accepted channel goes on with that one,
// the form's edits dropped.
TEST_F(RxTxTest, TheChannelKeptInTheRunDecidesWhetherTheBarIsReached) {
  struct Case {
    const char* name;
    bool earlier;  // a test of this run accepted channel kOtherRx before
    FormStep form;
    bool bar;
    bool defined_after;
    std::int32_t image_rx;  // the receive frequency the test image holds afterwards
  };
  const Case cases[] = {
      {"accepted", false, {true, kRx, kTx}, true, true, kRx},
      {"Esc, nothing before", false, {false, kRx, kTx}, false, false, 0},
      {"accepted without a receive frequency", false, {true, 0, kTx}, false, true, 0},
      {"Esc keeps the earlier channel", true, {false, kRx, kTx}, true, true, kOtherRx},
      {"accepted over the earlier one", true, {true, kRx, kTx}, true, true, kRx},
      {"the earlier one cleared", true, {true, 0, 0}, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    use_radio({});
    rxtx_ = image::PROM_creat(0x20, 0xFF, status_);
    defined_ = false;
    if (c.earlier) {
      form_ = {true, kOtherRx, kTx};
      items_ = {};
      run();
      ASSERT_TRUE(defined_);
      radio().clear_frames();
    }
    dialog_.log.clear();
    shown_.clear();
    form_ = c.form;
    items_ = {Item::Tx};
    EXPECT_EQ(run(), 0);
    // The form starts from what the image holds.
    EXPECT_EQ(shown_, std::vector<std::int32_t>{c.earlier ? kOtherRx : 0});
    EXPECT_EQ(defined_, c.defined_after);
    channels::ChannelFields held;
    channels::CH_to_fld(held, image_channel(), ctcss_.get(), radio::RD_band(ws_.ident));
    EXPECT_EQ(held.rx.frequency, c.image_rx);
    if (c.bar) {
      EXPECT_EQ(types(), "T0 T3 T0 T2 ");
      EXPECT_EQ(radio().test_mode(), 0);
      EXPECT_EQ(radio().test_channel(), channel_bytes());
    } else {
      EXPECT_EQ(dialog_.log,
                (std::vector<std::string>{"GATE", "FORM",
                                          std::string("ATTENTION ") + comm::kRxTxNotValid + " / " +
                                              comm::kRxTxNotValidWhy}));
      EXPECT_TRUE(radio().frames().empty());
      // Nothing is sent: the radio stays as the earlier test left it.
      EXPECT_EQ(radio().test_mode(), c.earlier ? 0 : -1);
    }
  }
}

// The bar's row says TRANSMITTING with the frequency once the radio took TX, and nothing once
// it took RX.
TEST_F(RxTxTest, TheBarSaysWhenTheRadioTransmits) {
  items_ = {Item::Tx, Item::Rx, Item::Tx};
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(notes_, (std::vector<std::string>{"TRANSMITTING on 155.6250 MHz", "",
                                              "TRANSMITTING on 155.6250 MHz"}));
}

// TX never sends a channel whose transmit frequency is outside the band of the model in force
// (or not programmed): the box says why, nothing goes to the radio, and the bar's row says
// nothing of transmitting. A channel kept from an earlier test is read under the band in force
// now: accepted in band, it may be outside the band of a model applied since.
TEST_F(RxTxTest, TxOutsideTheBandIsRefusedAndSendsNothing) {
  struct Case {
    const char* name;
    std::int32_t tx;             // typed into the form
    std::uint32_t lower, upper;  // the band when the bar runs
    std::string why;
  };
  const Case cases[] = {
      {"above the band", 1750000, 1360000, 1740000,
       "175.0000 MHz is outside the band, 136-174 MHz."},
      {"below the band", 1355000, 1360000, 1740000,
       "135.5000 MHz is outside the band, 136-174 MHz."},
      {"not programmed", 0, 1360000, 1740000, "The test channel has no transmit frequency."},
      {"a model applied since", kTx, 4500000, 4700000,
       "155.6250 MHz is outside the band, 450-470 MHz."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    use_radio({});
    rxtx_ = image::PROM_creat(0x20, 0xFF, status_);
    defined_ = false;
    form_ = {true, kRx, c.tx};
    if (c.lower != ws_.ident.lower_limit) {  // accepted in band first, then a new band
      items_ = {};
      run();
      radio().clear_frames();
      ws_.ident.lower_limit = c.lower;
      ws_.ident.upper_limit = c.upper;
      form_.accept = false;  // Esc: the kept channel as it is
    }
    dialog_.log.clear();
    notes_.clear();
    items_ = {Item::Tx};
    EXPECT_EQ(run(), 0);
    const std::vector<std::string> expected = {
        "GATE",       "FORM",
        "BAR",        std::string("ATTENTION ") + comm::kTxRefused + " / " + c.why,
        "BAR LEFT",   "COMM ON",
        connecting(), "WAIT END",
        "COMM OFF"};
    EXPECT_EQ(dialog_.log, expected);
    EXPECT_EQ(types(), "T0 T2 ") << "only the receive test made on leaving the bar";
    EXPECT_EQ(notes_, std::vector<std::string>{""});
    ws_.ident.lower_limit = 1360000;
    ws_.ident.upper_limit = 1740000;
  }
}

// A shut gate ends the test with 0 before the form, with nothing sent and the image as it was.
TEST_F(RxTxTest, AShutModelGateEndsItBeforeTheForm) {
  gate_open_ = false;
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(dialog_.log, std::vector<std::string>{"GATE"});
  EXPECT_TRUE(radio().frames().empty());
  EXPECT_FALSE(defined_);
  for (std::uint8_t b : rxtx_->bytes) EXPECT_EQ(b, 0xFF);
}

// Failures of the line are told by the RX and TX items, each for itself: no port, a
// connection record not answered, and a test record not taken ("Unable to set" with the
// mode). The line is released every time.
TEST_F(RxTxTest, LinkFailuresAreToldByTheItemThatMetThem) {
  struct Case {
    const char* name;
    bool port;
    sim::Faults faults;
    std::vector<std::string> after_bar;  // what each connection said, TX on the bar then RX
  };
  const std::string no_port = std::string("ATTENTION ") + kNoRadio + " /  / " +
                              std::string(comm::plain_words(comm::kLinkOpenFailed));
  const std::string no_cts_init = std::string("ATTENTION ") + kNoRadio + " / RC1_init(0105) / " +
                                  std::string(comm::plain_words(comm::kLinkNoCts));
  const std::string tx_failed = std::string("ATTENTION ") + comm::kUnableToSet + " / " +
                                comm::kTxModeFailed + " / " +
                                std::string(comm::plain_words(comm::kLinkNoCts));
  const std::string wait = connecting();
  const Case cases[] = {
      {"no port", false, {}, {no_port, no_port}},
      {"the connection record not answered",
       true,
       {.cts_never = true},
       {"COMM ON", wait, "WAIT END", "TRACE RC1_init(0105)", no_cts_init, "COMM OFF", "COMM ON",
        wait, "WAIT END", "TRACE RC1_init(0105)", no_cts_init, "COMM OFF"}},
      {"the test record not taken",
       true,
       {.silent_after = 1},
       {"COMM ON", wait, "WAIT END", tx_failed, "COMM OFF", "COMM ON", wait, "WAIT END",
        "TRACE RC1_init(0105)", no_cts_init, "COMM OFF"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Options options;
    options.faults = c.faults;
    use_radio(options);
    port_ready_ = c.port;
    dialog_.log.clear();
    items_ = {Item::Tx};
    EXPECT_EQ(run(), 0);
    std::vector<std::string> expected = {"GATE", "FORM", "BAR"};
    expected.insert(expected.end(), c.after_bar.begin(),
                    c.after_bar.begin() + static_cast<long>(c.after_bar.size()) / 2);
    expected.push_back("BAR LEFT");
    expected.insert(expected.end(), c.after_bar.begin() + static_cast<long>(c.after_bar.size()) / 2,
                    c.after_bar.end());
    EXPECT_EQ(dialog_.log, expected);
    EXPECT_TRUE(defined_) << "the channel is kept for the next test";
    EXPECT_EQ(radio().test_mode(), -1);
    EXPECT_FALSE(radio().dtr());
  }
}

// A test image too small for the channel and its check byte: the creator's message, and the
// test ends there.
TEST_F(RxTxTest, ATestImageThatCannotHoldTheChannelIsReported) {
  rxtx_ = image::PROM_creat(0x10, 0xFF, status_);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(dialog_.log,
            (std::vector<std::string>{"GATE", "TRACE CH_creat(0303)",
                                      "ATTENTION Problem with Prom image. / CH_creat(0303)"}));
  EXPECT_TRUE(radio().frames().empty());
  EXPECT_FALSE(defined_);
}

}  // namespace
