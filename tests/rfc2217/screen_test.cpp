// A radio behind a serial port server, on the screen: the real program in a terminal with COM1
// on pyserial's RFC 2217 server, an Upload that comes home with its backup, and one whose
// server goes away part-way, told in the ATTENTION box as the server's doing. Skipped, saying
// why, where no python3 has pyserial.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/message_boxes.h"
#include "tests/harness/session.h"
#include "tests/rfc2217/peer.h"

namespace {

using e2e::box_line;
using e2e::kLine1Row;
using e2e::rows_of;
using harness::Key;
using harness::Session;
using namespace std::chrono_literals;

struct ArvOnCom1 {
  explicit ArvOnCom1(const std::string& com1) : dir(harness::make_temp_dir()) {
    harness::copy_data_files(dir);
    harness::Options o{.cwd = dir, .timeout = 30s};
    o.env.emplace_back("ARV_COM1", com1);
    o.env.emplace_back("XDG_DATA_HOME", dir + "/data-home");
    session = std::make_unique<Session>(Session::start(o));
    session->dismiss_title();
  }
  ~ArvOnCom1() {
    session.reset();
    harness::remove_tree(dir);
  }
  std::string dir;
  std::unique_ptr<Session> session;
};

// The two rows under the trace line of an ATTENTION box, with its prompt below them.
bool words_show(Session& s, const std::string& words) {
  std::vector<std::string> want = rows_of(words);
  if (want.size() == 1) want.push_back("");
  return s.wait_until(
      [&](Session& x) {
        return x.screen().find("Press ANY KEY to Continue") != std::string::npos &&
               box_line(x, 10) == want[0] && box_line(x, 11) == want[1];
      },
      "under the trace line: \"" + words + "\"");
}

TEST(NetworkRadioOnScreen, AnUploadComesHomeAndAServerThatGoesAwayIsNamed) {
  if (peer::python().empty()) GTEST_SKIP() << peer::kMissing;
  const std::string dump = harness::make_temp_dir();
  {
    peer::Server server;
    std::string error;
    ASSERT_TRUE(server.start({.sim = "image=" ARV_TEST_SOURCE_DIR "/data/demo.hex"},
                             dump + "/radio.bin", error))
        << error;
    ArvOnCom1 run(server.target());
    Session& s = *run.session;
    s.open({"Radio", "Upload"});
    ASSERT_TRUE(s.wait_until(
        [](Session& x) {
          return box_line(x, kLine1Row) == "Upload complete.  Backup of the radio saved as" &&
                 !box_line(x, kLine1Row + 1).empty();
        },
        "the Upload's completion box"))
        << s.dump();
    s.press(Key::Enter);
    ASSERT_TRUE(s.wait_gone("Upload complete."));
  }
  {
    peer::Server server;
    std::string error;
    ASSERT_TRUE(
        server.start({.sim = "image=" ARV_TEST_SOURCE_DIR "/data/demo.hex", .close_after = 150},
                     dump + "/radio.bin", error))
        << error;
    ArvOnCom1 run(server.target());
    Session& s = *run.session;
    s.open({"Radio", "Upload"});
    ASSERT_TRUE(s.wait_for(" A T T E N T I O N ! ", 30s)) << s.dump();
    EXPECT_TRUE(s.wait_for("Unable to communicate with radio.")) << s.dump();
    EXPECT_TRUE(s.wait_for("PR1_upload(01")) << s.dump();
    EXPECT_TRUE(
        words_show(s, server.name() + " closed the connection: check the server and the network."))
        << s.dump();
  }
  harness::remove_tree(dump);
}

}  // namespace
