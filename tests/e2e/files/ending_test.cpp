// How a run ends by a signal, through the real program in a terminal: the terminal is given
// back whatever the signal, unsaved edits are kept in arv-recover.hex on SIGHUP and SIGTERM,
// and the next start tells of that file.
#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/files/e2e_files.h"

namespace e2e {
namespace {

using harness::Session;

constexpr const char* kRecovery = "arv-recover.hex";
constexpr const char* kNotice1 = "The last run ended with unsaved edits, kept in";
constexpr const char* kNotice2 = "\"arv-recover.hex\": use File, Load to go on with them.";

// A defaults image of its own, so that what the recovery file holds is known byte by byte.
std::vector<std::uint8_t> marked_image() {
  std::vector<std::uint8_t> bytes(0x2000, 0xFF);
  for (std::size_t i = 0; i < bytes.size(); i += 7) bytes[i] = static_cast<std::uint8_t>(i >> 3);
  set_model(bytes, "47-1101A");
  return bytes;
}

// A folder with the shipped help and choice files and the marked defaults image.
std::string prepared_dir() {
  const std::string dir = harness::make_temp_dir();
  harness::copy_data_files(dir);
  write_file(dir + "/arv.clr", records_of(marked_image()));
  return dir;
}

class Ending : public testing::Test {
 protected:
  // SIGQUIT would leave a core file.
  void SetUp() override {
    struct rlimit none = {0, 0};
    getrlimit(RLIMIT_CORE, &saved_);
    setrlimit(RLIMIT_CORE, &none);
  }
  void TearDown() override { setrlimit(RLIMIT_CORE, &saved_); }

 private:
  struct rlimit saved_ = {};
};

TEST_F(Ending, EverySignalGivesTheTerminalBack) {
  const struct {
    int signal;
    const char* name;
    bool edits;  // the image holds edits saved nowhere
    bool kept;   // arv-recover.hex is written
  } cases[] = {
      {SIGHUP, "SIGHUP", true, true},     {SIGTERM, "SIGTERM", true, true},
      {SIGTERM, "SIGTERM", false, false}, {SIGINT, "SIGINT", true, false},
      {SIGQUIT, "SIGQUIT", true, false},  {SIGUSR1, "SIGUSR1", true, false},
      {SIGUSR2, "SIGUSR2", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.edits ? " with unsaved edits" : " with nothing to lose"));
    const std::string dir = prepared_dir();
    {
      // "D": the image holds data that no file and no radio has.
      Session s = start_in(dir, StartOptions{.flags = c.edits ? "D" : ""});
      ASSERT_TRUE(s.wait_for(c.edits ? "Local Configuration Contains Data"
                                     : "Local Configuration Data is Clear"));
      EXPECT_TRUE(s.alternate_screen());
      EXPECT_FALSE(s.line_mode());
      ASSERT_EQ(kill(s.pid(), c.signal), 0);
      EXPECT_EQ(s.wait_exit(), 128 + c.signal) << "the run ends by the signal itself";
      EXPECT_FALSE(s.alternate_screen()) << s.dump();
      EXPECT_TRUE(s.line_mode());
      EXPECT_TRUE(s.cursor_visible());
    }
    const std::string recovery = dir + "/" + kRecovery;
    ASSERT_EQ(std::filesystem::exists(recovery), c.kept);
    if (c.kept) {
      const std::string text = read_file(recovery);
      EXPECT_EQ(crlf_lines(text).size(), 513u) << "a whole configuration file";
      EXPECT_EQ(image_of(text), marked_image());
    }
    harness::remove_tree(dir);
  }
}

// The next start in the folder says where the edits are, and File, Load brings them back.
TEST_F(Ending, TheNextStartTellsOfTheRecoveryFile) {
  const std::string dir = prepared_dir();
  {
    Session s = start_in(dir, StartOptions{.flags = "D"});
    ASSERT_TRUE(s.wait_for("Local Configuration Contains Data"));
    ASSERT_EQ(kill(s.pid(), SIGTERM), 0);
    EXPECT_EQ(s.wait_exit(), 128 + SIGTERM);
  }
  // Another defaults image: what Load brings back must come from the recovery file.
  write_file(dir + "/arv.clr", ":00000001FF\r\n");
  {
    Session s = start_in(dir, StartOptions{.dismiss = false});
    ASSERT_TRUE(s.wait_for(kNotice1));
    EXPECT_TRUE(s.wait_for(" A T T E N T I O N ! "));
    EXPECT_TRUE(s.wait_for(kNotice2));
    s.keys(" ");
    ASSERT_TRUE(s.wait_gone(kNotice1));
    dismiss_title(s);
    ASSERT_TRUE(s.wait_for("Local Configuration Data is Clear"));
    open_menu(s, {"File", "Load"});
    enter_file_name(s, "Load from disk using filename:", kRecovery);
    ASSERT_TRUE(s.wait_for("File and Local Configuration Data Same"));
    EXPECT_TRUE(s.wait_for(kRecovery));
    EXPECT_TRUE(s.wait_for("Local Configuration Contains Data"));
    // The file is the image as it was: saving it gives the same bytes back.
    open_menu(s, {"File", "Save"});
    answer(s, "File is current with PROM data!  Save anyway?", true);
    enter_file_name(s, "Save to disk using filename:", "again.cfg");
    ASSERT_TRUE(s.wait_for("again.cfg"));
    EXPECT_EQ(image_of(read_file(dir + "/again.cfg")), marked_image());
  }
  harness::remove_tree(dir);
}

}  // namespace
}  // namespace e2e
