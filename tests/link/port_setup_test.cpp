// Opening the radio port at start-up and after Setup, with the messages the user sees, and
// the connection procedure around every radio command.
#include "link/port_setup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "image/address_map.h"
#include "link/commands.h"
#include "link/connection.h"
#include "port/termios_port.h"
#include "radio/ident_state.h"
#include "sim/sim_port.h"
#include "tests/dialog/recording_dialog.h"
#include "tests/link/rig.h"
#include "tests/port/fake_sys.h"

namespace {

using port::Clock;

// Sets an environment variable for the life of the object.
class Env {
 public:
  // A null value removes the variable for the life of the object, which is not the same as setting
  // it to an empty string.
  Env(const char* name, const char* value) : name_(name) {
    // The old value is copied into a string before the change, because setenv and unsetenv may
    // invalidate what getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  // Puts back the old value, or removes the variable if there was none. Objects for the same
  // variable may be nested: they are destroyed in reverse order, so the outer value returns first
  // and the original last.
  ~Env() {
    if (old_) {
      ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }

 private:
  std::string name_;
  // Empty when the variable was not set, which the destructor must tell apart from a variable set
  // to an empty string.
  std::optional<std::string> old_;
};

// The backends the program opens its port with: serial devices and the simulated radio.
comm::PortOpener program_opener() {
  // The simulated radios live as long as the opener that made them: links that keep one opener
  // find their radio again, and a second call here stands for a new program start.
  return sim::program_ports().opener();
}

// Runs LINK_startup with one ARV_COM variable set and checks the outcome, the link's own ready
// flag and the open port against one another. A port that fails to open still leaves a link
// object, which Setup needs for a later reopen.
TEST(Startup, OpensTheConfiguredPort) {
  struct Case {
    const char* name;
    const char* variable;
    std::string value;  // empty: unset
    // Counts from 0, while the variable names and the messages count from 1: index 1 is ARV_COM2
    // and "comm port 2".
    std::uint16_t index;
    bool ready;
    // What the user sees; it ends in the status as four hexadecimal digits, 0107 for
    // kLinkOpenFailed. The reason is kept apart and names the device or option at fault.
    std::string message;
    std::string reason;
  } cases[] = {
      {"simulated radio, erased", "ARV_COM1", "sim:blank", 0, true, "", ""},
      {"second port", "ARV_COM2", "sim:paced,blank", 1, true, "", ""},
      {"simulated radio holding a file", "ARV_COM1",
       "sim:image=" + std::string(ARV_TEST_SOURCE_DIR) + "/data/demo.hex", 0, true, "", ""},
      {"simulated radio's file missing", "ARV_COM1", "sim:image=/nonexistent/radio.hex", 0, false,
       "Unable to open comm port 1.  0107",
       "simulated radio: cannot load \"/nonexistent/radio.hex\": no such file"},
      {"misread outside the radio's memory", "ARV_COM2", "sim:blank,misread=7FFF/1", 1, false,
       "Unable to open comm port 2.  0107",
       "simulated radio: misread address 7FFF is outside its memory (8000-9FFF)"},
      {"missing device", "ARV_COM1", "/dev/arv-none", 0, false, "Unable to open comm port 1.  0107",
       "/dev/arv-none does not exist"},
      {"bad simulator option", "ARV_COM2", "sim:sideways", 1, false,
       "Unable to open comm port 2.  0107", "simulated radio: unknown option \"sideways\""},
      {"no device for COM5", "ARV_COM5", "", 4, false, "Unable to open comm port 5.  0107",
       "COM5 has no device; set ARV_COM5 to one"},
  };
  for (const Case& c : cases) {
    // Made anew for each case, so that the variable of one case is gone before the next one sets
    // its own.
    Env env(c.variable, c.value.empty() ? nullptr : c.value.c_str());
    comm::LinkPtr link;
    const comm::PortOutcome o = comm::LINK_startup(link, c.index, program_opener());
    ASSERT_TRUE(link) << c.name;
    EXPECT_EQ(o.ready, c.ready) << c.name;
    EXPECT_EQ((link && link->ready), c.ready) << c.name;
    EXPECT_EQ(o.status, c.ready ? kOk : comm::kLinkOpenFailed) << c.name;
    EXPECT_EQ(o.message, c.message) << c.name;
    EXPECT_EQ(o.reason, c.reason) << c.name;
    EXPECT_EQ(comm::LINK_is_open(link.get()), c.ready) << c.name;
    // Takes the pointer by reference and leaves it null, for a link that opened and for one that
    // did not.
    comm::LINK_shutdown(link);
    EXPECT_FALSE(link);
    EXPECT_FALSE((link && link->ready));
  }
}

// The link on its own opens serial devices only: the simulated radio is the program's to add.
TEST(Startup, WithoutTheSimulatorASimTargetCannotBeAttached) {
  // Without an opener argument the link keeps its own one, which does not know "sim". The target
  // is still recorded in the link's device, though nothing could be attached.
  Env env("ARV_COM2", "sim");
  comm::LinkPtr link;
  const comm::PortOutcome o = comm::LINK_startup(link, 1);
  ASSERT_TRUE(link);
  EXPECT_FALSE(o.ready);
  EXPECT_EQ(o.status, comm::kLinkOpenFailed);
  EXPECT_EQ(o.message, "Unable to open comm port 2.  0107");
  EXPECT_EQ(o.reason, "COM2 cannot be attached");
  EXPECT_EQ(link->device, "sim");
  comm::LINK_shutdown(link);
}

TEST(Startup, NoMemoryForTheLink) {
  comm::LinkPtr link;
  // The third argument can also be a function that makes the link. When it returns null there is
  // no port to try, so its status goes into the outcome and the message names no port number.
  const comm::PortOutcome o = comm::LINK_startup(link, 0, [](Status& st) {
    st = kNoMemory;
    return comm::LinkPtr();
  });
  EXPECT_FALSE(link);
  EXPECT_FALSE(o.ready);
  EXPECT_FALSE((link && link->ready));
  EXPECT_EQ(o.status, kNoMemory);
  EXPECT_EQ(o.message, "No memory to open comm port.  0001");
  EXPECT_EQ(o.reason, "");
}

// A default device that is not there: the reason also says how to choose another one.
TEST(Startup, MissingDefaultDeviceSaysHowToChooseAnother) {
  // The variable must be unset here, even if the environment of the test run has one: the hint to
  // set ARV_COM3 belongs to a device that was chosen by default.
  Env env("ARV_COM3", nullptr);
  // The clock and the fake driver are declared before the link, so they are destroyed after it;
  // the port inside the link refers to both.
  port::VirtualClock clock;
  porttest::FakeSys sys(clock);
  sys.fail["open"] = -ENOENT;
  comm::LinkPtr link;
  // The function puts the clock and the fake driver into the link before LINK_startup opens the
  // port. The port number is still resolved by the real code, so the reason and the link's device
  // show the default for COM3.
  const comm::PortOutcome o = comm::LINK_startup(link, 2, [&](Status& st) {
    comm::LinkPtr l = comm::LINK_create(st);
    l->clock = &clock;
    l->opener = [&sys](const port::PortTarget& t, Clock& c) {
      return std::make_unique<port::TermiosPort>(t.device, sys, c);
    };
    return l;
  });
  EXPECT_EQ(o.message, "Unable to open comm port 3.  0107");
  EXPECT_EQ(o.reason, "/dev/ttyUSB0 does not exist; set ARV_COM3 to choose another");
  EXPECT_EQ(link->device, "/dev/ttyUSB0");
}

// Starts on a port that fails, moves to one that works, and goes back. The last step shows that a
// failed reopen clears the ready flag; the link does not fall back to the port that worked before.
TEST(Setup, ReopensOnTheNewPort) {
  Env com1("ARV_COM1", "/dev/arv-none");
  Env com2("ARV_COM2", "sim:blank");
  comm::LinkPtr link;
  EXPECT_FALSE(comm::LINK_startup(link, 0, program_opener()).ready);
  comm::PortOutcome o = comm::LINK_reopen(link.get(), 1);
  EXPECT_TRUE(o.ready);
  EXPECT_TRUE(o.message.empty());
  EXPECT_TRUE((link && link->ready));
  EXPECT_EQ(link->port_number, 1);
  // Reopening a port that is already open must succeed: the old one has to be closed first and not
  // stand in the way.
  o = comm::LINK_reopen(link.get(), 1);  // the same port again
  EXPECT_TRUE(o.ready);
  o = comm::LINK_reopen(link.get(), 0);
  EXPECT_FALSE(o.ready);
  EXPECT_FALSE((link && link->ready));
  EXPECT_EQ(o.message, "Unable to open comm port 1.  0107");
  EXPECT_EQ(o.reason, "/dev/arv-none does not exist");
  comm::LINK_shutdown(link);

  // Without a link object (it could not be made at start-up) Setup does nothing.
  o = comm::LINK_reopen(nullptr, 1);
  EXPECT_FALSE(o.ready);
  EXPECT_TRUE(o.message.empty());
  EXPECT_FALSE((link && link->ready));
}

// The simulated radio at the end of the port (the link's port must be open on one).
sim::Radio& radio_of(comm::Link* link) {
  // The cast gives null for a port that is not simulated, so the tests assert a successful open
  // before they call this. Ask again after a reopen, since another port number or other options
  // lead to another radio.
  auto* port = dynamic_cast<sim::SimPort*>(link->port.get());
  EXPECT_NE(port, nullptr);
  return port->radio();
}

// A radio keeps its memory while the program closes and opens its port again, as Setup does;
// another port, or the same one set to other options, leads to another radio.
TEST(Setup, TheSimulatedRadioKeepsItsMemoryAcrossAReopen) {
  // Both ports have the same options on purpose: the radios must be told apart by their port, not
  // only by the text of the setting.
  Env com1("ARV_COM1", "sim:blank");
  Env com2("ARV_COM2", "sim:blank");
  comm::LinkPtr link;
  ASSERT_TRUE(comm::LINK_startup(link, 0, program_opener()).ready);
  // Written straight into the radio's memory, not through the link. An erased radio reads FF, so
  // 5A proves the same memory and FF a fresh one.
  radio_of(link.get()).poke(0x8123, 0x5A);

  ASSERT_TRUE(comm::LINK_reopen(link.get(), 0).ready);
  EXPECT_EQ(radio_of(link.get()).peek(0x8123), 0x5A) << "the same port again";

  ASSERT_TRUE(comm::LINK_reopen(link.get(), 1).ready);
  EXPECT_EQ(radio_of(link.get()).peek(0x8123), 0xFF) << "COM2 has a radio of its own";
  radio_of(link.get()).poke(0x8123, 0x33);
  ASSERT_TRUE(comm::LINK_reopen(link.get(), 0).ready);
  EXPECT_EQ(radio_of(link.get()).peek(0x8123), 0x5A) << "back on COM1";

  {
    // Hides the outer value until the end of the block; after that ARV_COM1 is "sim:blank" again.
    Env other("ARV_COM1", "sim:blank,paced");
    ASSERT_TRUE(comm::LINK_reopen(link.get(), 0).ready);
    EXPECT_EQ(radio_of(link.get()).peek(0x8123), 0xFF) << "other options: another radio";
  }
  // COM2 must still hold its 33 after COM1 was opened with two different settings: a change on one
  // port does not discard the other's radio.
  ASSERT_TRUE(comm::LINK_reopen(link.get(), 1).ready);
  EXPECT_EQ(radio_of(link.get()).peek(0x8123), 0x33);
  comm::LINK_shutdown(link);

  // Another program start (another opener) starts with a fresh radio.
  ASSERT_TRUE(comm::LINK_startup(link, 0, program_opener()).ready);
  EXPECT_EQ(radio_of(link.get()).peek(0x8123), 0xFF);
  comm::LINK_shutdown(link);
}

class ConnectionProcedure : public ::testing::Test {
 protected:
  void SetUp() override {
    Status st = 0xFFFF;
    // Filled with FF, then the 32 identification bytes get their own index as value. A byte sent
    // from the wrong place in the image would therefore differ from its position in the frame.
    configuration = image::PROM_creat(image::kImageSize, 0xFF, st);
    for (int i = 0; i < 32; ++i) configuration->bytes[image::kIdentBase + i] = std::uint8_t(i);
  }
  image::PromPtr configuration;
  radio::IdentState state;
};

// With the ready flag off, RC1_connection returns 0 without calling the work. The log holds one
// message and no COMM ON, so the line was not even tried. The middle part of the message is blank
// because no call failed; the next test has RC1_init(0105) there.
TEST_F(ConnectionProcedure, NoPortMeansNoConnection) {
  linktest::Rig r;
  r.link->ready = false;
  // The model is valid, so the missing port is the only thing left that can stop the connection.
  radio::RD_set_valid(state);
  test_dialog::RecordingDialog dialog;
  bool worked = false;
  const int code = comm::RC1_connection(r.link.get(), radio::RD_block(state, configuration.get()),
                                        dialog, [&](comm::Link*) {
                                          worked = true;
                                          // Differs from the 0 expected below, so the result alone
                                          // would also show that the work had run.
                                          return -1;
                                        });
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(worked);
  EXPECT_EQ(dialog.log,
            std::vector<std::string>{"ATTENTION Unable to communicate with radio. /  / The serial "
                                     "port is not open: choose one that works in Setup."});
}

// The radio never raises CTS, so the first frame fails with 0105 and the work is not called. The
// order of the log matters: the waiting box is closed before the message appears, and COMM OFF
// comes last, after a failure too.
TEST_F(ConnectionProcedure, RadioThatDoesNotAnswer) {
  sim::Options o;
  o.faults.cts_never = true;
  linktest::Rig r(o);
  // Only the name shown in the waiting box; the link still talks to the simulated radio of the
  // rig.
  r.link->device = "/dev/ttyUSB0";
  r.link->ready = true;
  radio::RD_set_valid(state);
  test_dialog::RecordingDialog dialog;
  bool worked = false;
  const int code = comm::RC1_connection(r.link.get(), radio::RD_block(state, configuration.get()),
                                        dialog, [&](comm::Link*) {
                                          worked = true;
                                          return -1;
                                        });
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(worked);
  EXPECT_EQ(dialog.log,
            (std::vector<std::string>{
                "COMM ON", "WAIT Connecting to the radio on COM1 (/dev/ttyUSB0)...", "WAIT END",
                "TRACE RC1_init(0105)",
                "ATTENTION Unable to communicate with radio. / RC1_init(0105) / The radio does not "
                "answer: check the cable, the radio's power and the port in Setup.",
                "COMM OFF"}));
  EXPECT_FALSE(r.radio->dtr()) << "the connection was ended";
}

TEST_F(ConnectionProcedure, IdentificationOnlyWhenAskedForAndTheModelIsValid) {
  struct Case {
    bool ask;
    bool valid;
    // Data bytes of the first frame of the connection: all 32 of the identification when it was
    // asked for and the model is valid, otherwise 2.
    std::size_t t0_bytes;
  } cases[] = {{true, true, 32}, {true, false, 2}, {false, true, 2}, {false, false, 2}};
  for (const Case& c : cases) {
    linktest::Rig r;
    r.link->device = "sim";
    r.link->ready = true;
    if (c.valid) {
      radio::RD_set_valid(state);
    } else {
      // The state belongs to the fixture and lasts through the loop, so the flag left by the case
      // before must be cleared explicitly.
      radio::RD_clear_valid(state);
    }
    test_dialog::RecordingDialog dialog;
    // What a command passes: its workspace's block when it asks for one.
    const std::uint8_t* identification =
        c.ask ? radio::RD_block(state, configuration.get()) : nullptr;
    // The work sends a single command, so two frames are expected in all: one from the connection
    // itself and the T5 from here. Its return value comes back as the result of RC1_connection, -1
    // when the command went well.
    const int code = comm::RC1_connection(r.link.get(), identification, dialog, [&](comm::Link* l) {
      Status st = 0xFFFF;
      comm::RC1_mute(l, 0, st);
      return st == kOk ? -1 : 0;
    });
    EXPECT_EQ(code, -1);
    EXPECT_EQ(dialog.log,
              (std::vector<std::string>{"COMM ON",
                                        "WAIT Connecting to the radio on COM1 (simulated radio)...",
                                        "WAIT END", "COMM OFF"}));
    ASSERT_EQ(r.radio->frames().size(), 2u);
    EXPECT_EQ(r.radio->frames()[0].data.size(), c.t0_bytes) << c.ask << c.valid;
    if (c.t0_bytes == 32) {
      // The last of the 32 bytes, whose value is its index: the block was sent to its end and from
      // its start.
      EXPECT_EQ(r.radio->frames()[0].data[31], 31);
    }
    EXPECT_EQ(r.radio->frames()[1].type(), "T5");
    EXPECT_FALSE(r.radio->dtr());
  }
}

}  // namespace
