// The network port against a server nobody here wrote: pyserial's RFC 2217 port manager, with
// the simulated radio behind it (radio_server.py, radio_line). The transfers run through the
// link as the program runs them, at 115200 baud so that a Download takes seconds, not 85 of
// them; the radio's memory is read from its dump, not through the client under test.
// Skipped, saying why, where no python3 has pyserial.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "image/prom.h"
#include "link/commands.h"
#include "link/link.h"
#include "link/transfer.h"
#include "port/rfc2217_port.h"
#include "sim/radio.h"
#include "sim/sim_port.h"
#include "tests/e2e/cli/child.h"
#include "tests/rfc2217/peer.h"

namespace {

constexpr std::uint16_t kFastBaud = 57600;

class Folder {
 public:
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "arv-rfc2217-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string path(const std::string& name) const { return path_ + "/" + name; }
  const std::string& root() const { return path_; }

 private:
  std::string path_;
};

// A link on the program's own openers (the network ones among them), opened on `target`.
struct Line {
  Line(const std::string& target, unsigned baud) {
    Status status = kOk;
    link = comm::LINK_create(status);
    link->opener = sim::program_ports().opener();
    int com_number = 0;
    port::PortTarget t;
    std::string error;
    EXPECT_TRUE(port::parse_target(target, {}, t, com_number, error)) << error;
    comm::LINK_open_target(link.get(), t, 0, static_cast<std::uint16_t>(baud), status);
    opened = status == kOk;
  }
  ~Line() { comm::LINK_destroy(link); }
  comm::LinkPtr link;
  bool opened = false;
};

image::PromPtr pattern_image(std::uint8_t salt) {
  Status status = kOk;
  image::PromPtr p = image::PROM_creat(0x2000, 0xFF, status);
  for (std::uint32_t a = 0; a < 0x2000; ++a) {
    p->bytes[a] = static_cast<std::uint8_t>(a * 7 + salt + (a >> 8));
  }
  p->bytes[0x0123] = 0xFF;  // 0xFF crosses Telnet doubled
  return p;
}

#define REQUIRE_PEER()                                          \
  do {                                                          \
    if (peer::python().empty()) GTEST_SKIP() << peer::kMissing; \
  } while (0)

TEST(Pyserial, DownloadVerifyAndUploadByteForByte) {
  REQUIRE_PEER();
  Folder dir;
  peer::Server server;
  std::string error;
  ASSERT_TRUE(server.start({}, dir.path("radio.bin"), error)) << error;
  const image::PromPtr image = pattern_image(3);
  {
    Line line(server.target(), kFastBaud);
    ASSERT_TRUE(line.opened) << line.link->open_reason;
    comm::Link* link = line.link.get();
    Status status = kOk;

    comm::RC1_init(link, nullptr, status);
    ASSERT_EQ(status, kOk);
    comm::PR1_download(image.get(), link, status);
    ASSERT_EQ(status, kOk);
    std::uint8_t radio_byte = 0;
    EXPECT_EQ(comm::PR1_verify(image.get(), link, 0, comm::kMaxUnits, radio_byte, status), 0x2000);
    EXPECT_EQ(status, kOk);
    // A difference in the image is found where it is.
    image::PromPtr changed = pattern_image(3);
    changed->bytes[0x1234] ^= 0x5A;
    EXPECT_EQ(comm::PR1_verify(changed.get(), link, 0, comm::kMaxUnits, radio_byte, status),
              0x1234);
    EXPECT_EQ(status, comm::kVerifyDiffers);
    EXPECT_EQ(radio_byte, image->bytes[0x1234]);
    image::PromPtr read = image::PROM_creat(0x2000, 0x00, status);
    comm::PR1_upload(read.get(), link, status);
    ASSERT_EQ(status, kOk);
    comm::RC1_term(link, status);
    EXPECT_EQ(read->bytes, image->bytes) << "the Upload read back what the Download wrote";
    EXPECT_TRUE(link->port->trouble().empty()) << link->port->trouble();
  }
  ASSERT_TRUE(server.stop());
  const std::vector<std::uint8_t> memory = server.memory();
  ASSERT_EQ(memory.size(), 0x2000u);
  EXPECT_EQ(memory, image->bytes) << "the radio holds what was downloaded";
  int t1 = 0;
  for (const std::string& f : server.frames()) {
    EXPECT_EQ(f.substr(3), "taken") << f;  // every frame whole, under RTS, in order
    t1 += f.rfind("T1 ", 0) == 0;
  }
  EXPECT_EQ(t1, 0x2000 / 32);
}

// The radio's own faults reach the link through the server as on a local port: CTS that never
// rises (at the link's time-out), a receive error (NOTIFY-LINESTATE) in its reply.
TEST(Pyserial, ARadiosFaultsReachTheLinkAsOnALocalPort) {
  REQUIRE_PEER();
  struct Case {
    const char* sim;
    Status init;    // RC1_init's status
    Status upload;  // then PR1_upload's
  } cases[] = {
      {"blank,cts-never", comm::kLinkNoCts, kOk},
      {"blank,line-error=1", kOk, comm::kLinkRxError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sim);
    Folder dir;
    peer::Server server;
    std::string error;
    ASSERT_TRUE(server.start({.sim = c.sim}, dir.path("radio.bin"), error)) << error;
    Line line(server.target(), kFastBaud);
    ASSERT_TRUE(line.opened) << line.link->open_reason;
    Status status = kOk;
    comm::RC1_init(line.link.get(), nullptr, status);
    EXPECT_EQ(status, c.init);
    if (status == kOk) {
      image::PromPtr read = image::PROM_creat(0x2000, 0x00, status);
      comm::PR1_upload(read.get(), line.link.get(), status);
      EXPECT_EQ(status, c.upload);
    }
    EXPECT_TRUE(line.link->port->trouble().empty()) << "the server is still there";
    comm::RC1_term(line.link.get(), status);
  }
}

TEST(Pyserial, AServerThatClosesMidTransferEndsItAsALinkFailureAndIsDialledAgain) {
  REQUIRE_PEER();
  Folder dir;
  peer::Server server;
  std::string error;
  ASSERT_TRUE(server.start({.close_after = 3000}, dir.path("radio.bin"), error)) << error;
  Line line(server.target(), kFastBaud);
  ASSERT_TRUE(line.opened) << line.link->open_reason;
  comm::Link* link = line.link.get();
  const image::PromPtr image = pattern_image(9);
  Status status = kOk;
  comm::RC1_init(link, nullptr, status);
  ASSERT_EQ(status, kOk);
  comm::PR1_download(image.get(), link, status);
  EXPECT_EQ(status, comm::kLinkNoCts);
  EXPECT_EQ(link->port->trouble(), server.name() + " closed the connection");
  comm::RC1_term(link, status);

  // The next connection dials the server again, and the radio answers.
  comm::RC1_init(link, nullptr, status);
  ASSERT_EQ(status, kOk);
  EXPECT_TRUE(link->port->trouble().empty()) << link->port->trouble();
  image::PromPtr read = image::PROM_creat(0x2000, 0x00, status);
  comm::PR1_upload(read.get(), link, status);
  EXPECT_EQ(status, kOk);
  comm::RC1_term(link, status);
}

TEST(Pyserial, AServerThatRefusesTheBaudRateSaysWhichItKeeps) {
  REQUIRE_PEER();
  Folder dir;
  peer::Server server;
  std::string error;
  ASSERT_TRUE(server.start({.keeps_baud = 9600}, dir.path("radio.bin"), error)) << error;
  Line line(server.target(), comm::kBaud);
  EXPECT_FALSE(line.opened);
  EXPECT_EQ(line.link->open_reason, server.name() + " refuses 2400 baud (it keeps 9600)");
}

// The real program: `arv upload` from a radio behind the server, and `arv ports` naming it.
TEST(Pyserial, TheProgramUploadsFromARadioOnTheNetwork) {
  REQUIRE_PEER();
  Folder dir;
  peer::Server server;
  std::string error;
  // A radio that holds the demonstration configuration.
  ASSERT_TRUE(server.start({.sim = "image=" ARV_TEST_SOURCE_DIR "/data/demo.hex"},
                           dir.path("radio.bin"), error))
      << error;
  e2e::Child child;
  child.cwd = dir.root();
  child.args = {"upload", "--quiet", "-p", server.target(), "-o", "radio.hex"};
  child.env = {{"XDG_DATA_HOME", dir.path("data")}};
  const e2e::Run up = e2e::run_child(ARV_TEST_BINARY_DIR "/arv", child);
  EXPECT_EQ(up.status, 0) << up.err;
  std::vector<std::uint8_t> demo, uploaded;
  std::string reason;
  ASSERT_TRUE(sim::load_memory(ARV_TEST_SOURCE_DIR "/data/demo.hex", demo, reason)) << reason;
  ASSERT_TRUE(sim::load_memory(dir.path("radio.hex"), uploaded, reason)) << reason;
  EXPECT_EQ(uploaded, demo);

  // A fleet across two servers at once: a file for each, named after its server.
  peer::Server second;
  ASSERT_TRUE(second.start({.sim = "image=" ARV_TEST_SOURCE_DIR "/data/demo.hex"},
                           dir.path("second.bin"), error))
      << error;
  child.args = {"upload", "--quiet",  "-p", server.target() + "," + second.target(),
                "-o",     "fleet.hex"};
  const e2e::Run fleet = e2e::run_child(ARV_TEST_BINARY_DIR "/arv", child);
  EXPECT_EQ(fleet.status, 0) << fleet.err;
  for (const peer::Server* s : {&server, &second}) {
    std::vector<std::uint8_t> got;
    const std::string name = dir.path("fleet-127.0.0.1-" + std::to_string(s->port()) + ".hex");
    ASSERT_TRUE(sim::load_memory(name, got, reason)) << name << ": " << reason;
    EXPECT_EQ(got, demo);
  }

  child.args = {"ports"};
  child.env["ARV_COM6"] = server.target();
  const e2e::Run ports = e2e::run_child(ARV_TEST_BINARY_DIR "/arv", child);
  EXPECT_EQ(ports.status, 0) << ports.err;
  EXPECT_NE(ports.out.find("COM6   " + server.target() + " (ARV_COM6)"), std::string::npos)
      << ports.out;
  EXPECT_NE(ports.out.find("can be opened"), std::string::npos) << ports.out;
}

// The real program, a Download whose server goes away: the port's result says so.
TEST(Pyserial, TheProgramSaysTheServerClosedTheConnection) {
  REQUIRE_PEER();
  Folder dir;
  peer::Server server;
  std::string error;
  ASSERT_TRUE(server.start({.close_after = 200}, dir.path("radio.bin"), error)) << error;
  e2e::Child child;
  child.cwd = dir.root();
  child.args = {"download", "--json", "-p", server.target(), ARV_TEST_SOURCE_DIR "/data/demo.hex"};
  const e2e::Run r = e2e::run_child(ARV_TEST_BINARY_DIR "/arv", child);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.out.find("\"result\":\"failed\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(server.name() + " closed the connection: check the server and the network."),
            std::string::npos)
      << r.out;
}

}  // namespace
