// How a run ends by a signal, through the real program in a terminal: the terminal is given
// back whatever the signal, unsaved edits are kept in a recovery file of the run's own on
// SIGHUP and SIGTERM, the next start tells of every such file, Load takes each back, and a
// file done with is set aside.
#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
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

// Ends a run that holds unsaved edits with SIGTERM.
void end_with_unsaved_edits(Session& s) {
  ASSERT_EQ(kill(s.pid(), SIGTERM), 0);
  EXPECT_EQ(s.wait_exit(), 128 + SIGTERM);
}

// Starts a run that shows the recovery notices and returns once the title box is gone.
// `told` are the lines the notices must show, one box after the other.
void start_past_notices(Session& s, const std::vector<std::pair<std::string, std::string>>& told) {
  for (const auto& [line1, line2] : told) {
    ASSERT_TRUE(s.wait_for(line1));
    EXPECT_TRUE(s.wait_for(" A T T E N T I O N ! "));
    EXPECT_TRUE(s.wait_for(line2));
    s.keys(" ");
    ASSERT_TRUE(s.wait_gone(line1));
  }
  ASSERT_TRUE(s.wait_for(" <<  Press ANY KEY to Continue  >> "));
  EXPECT_EQ(s.screen().find(" A T T E N T I O N ! "), std::string::npos) << "no more notices";
  dismiss_title(s);
}

std::string notice_line2(const std::string& path) {
  return "\"" + path + "\": use File, Load to go on with them.";
}

// Opens File, Load, checks the name the form offers and takes it with Enter.
void load_offered(Session& s, const std::string& offered) {
  open_menu(s, {"File", "Load"});
  ASSERT_TRUE(s.wait_for(" FILE NAME FORM "));
  ASSERT_TRUE(s.wait_for("Load from disk using filename:"));
  EXPECT_TRUE(s.wait_for(offered)) << "the recovery file is offered";
  s.press(harness::Key::Enter);
  ASSERT_TRUE(s.wait_gone(" FILE NAME FORM "));
}

// The next start in the folder says where the edits are; File, Load offers the file and
// brings them back. The file is then set aside and told of no more, and the edits count as
// saved nowhere (no file is in use, Quit asks), so that they are saved somewhere lasting.
TEST_F(Ending, TheNextStartTellsOfTheRecoveryFileAndLoadTakesItBack) {
  const std::string dir = prepared_dir();
  {
    Session s = start_in(dir, StartOptions{.flags = "D"});
    ASSERT_TRUE(s.wait_for("Local Configuration Contains Data"));
    end_with_unsaved_edits(s);
    EXPECT_TRUE(s.wait_for("arv: Terminated: unsaved edits kept in arv-recover.hex"));
  }
  // Another defaults image: what Load brings back must come from the recovery file.
  write_file(dir + "/arv.clr", ":00000001FF\r\n");
  {
    Session s = start_in(dir, StartOptions{.dismiss = false});
    start_past_notices(s, {{kNotice1, kNotice2}});
    ASSERT_TRUE(s.wait_for("Local Configuration Data is Clear"));
    load_offered(s, kRecovery);
    ASSERT_TRUE(s.wait_for("Local Configuration Contains Data"));
    EXPECT_TRUE(s.wait_for("No Disk File In Use"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/" + kRecovery));
    EXPECT_EQ(image_of(read_file(dir + "/" + kRecovery + ".old")), marked_image());
    // The edits are saved nowhere yet: Save offers no name, and what it saves is the image
    // as it was.
    open_menu(s, {"File", "Save"});
    ASSERT_TRUE(s.wait_for(" FILE NAME FORM "));
    ASSERT_TRUE(s.wait_idle());
    EXPECT_EQ(s.screen().find(kRecovery), std::string::npos) << s.dump();
    s.press(harness::Key::Esc);
    ASSERT_TRUE(s.wait_gone(" FILE NAME FORM "));
    open_menu(s, {"File", "Save"});
    enter_file_name(s, "Save to disk using filename:", "again.cfg");
    ASSERT_TRUE(s.wait_for("File and Local Configuration Data Same"));
    EXPECT_EQ(image_of(read_file(dir + "/again.cfg")), marked_image());
  }
  {
    Session s = start_in(dir, StartOptions{.dismiss = false});
    start_past_notices(s, {});
    // Nothing to load back: Load offers the file in use no more than any other.
    open_menu(s, {"File", "Load"});
    ASSERT_TRUE(s.wait_for(" FILE NAME FORM "));
    ASSERT_TRUE(s.wait_idle());
    EXPECT_EQ(s.screen().find(kRecovery), std::string::npos) << s.dump();
  }
  harness::remove_tree(dir);
}

// Two runs in one folder, each with edits of its own, ended one after the other: each keeps
// its edits in a file of its own, the next start tells of both, and Load takes back each.
TEST_F(Ending, TwoRunsInOneFolderKeepBothEdits) {
  const std::string dir = prepared_dir();
  std::vector<std::uint8_t> second = marked_image();
  for (std::size_t i = 0x40; i < 0x80; ++i) second[i] = 0x5A;
  {
    Session first_run = start_in(dir, StartOptions{.flags = "D"});
    ASSERT_TRUE(first_run.wait_for("Local Configuration Contains Data"));
    write_file(dir + "/arv.clr", records_of(second));  // what the second run starts with
    Session second_run = start_in(dir, StartOptions{.flags = "D"});
    ASSERT_TRUE(second_run.wait_for("Local Configuration Contains Data"));
    end_with_unsaved_edits(first_run);
    end_with_unsaved_edits(second_run);
    EXPECT_TRUE(first_run.wait_for("unsaved edits kept in arv-recover.hex"));
    EXPECT_TRUE(second_run.wait_for("unsaved edits kept in arv-recover-2.hex"));
  }
  EXPECT_EQ(image_of(read_file(dir + "/arv-recover.hex")), marked_image());
  EXPECT_EQ(image_of(read_file(dir + "/arv-recover-2.hex")), second);
  {
    Session s = start_in(dir, StartOptions{.dismiss = false});
    start_past_notices(
        s,
        {{"A run ended with unsaved edits (1 of 2), kept in", notice_line2("arv-recover.hex")},
         {"A run ended with unsaved edits (2 of 2), kept in", notice_line2("arv-recover-2.hex")}});
    load_offered(s, "arv-recover.hex");
    ASSERT_TRUE(s.wait_for("Local Configuration Contains Data"));
    open_menu(s, {"File", "Save"});
    enter_file_name(s, "Save to disk using filename:", "first.cfg");
    ASSERT_TRUE(s.wait_for("File and Local Configuration Data Same"));
    load_offered(s, "arv-recover-2.hex");
    ASSERT_TRUE(s.wait_for("No Disk File In Use"));
    open_menu(s, {"File", "Save"});
    enter_file_name(s, "Save to disk using filename:", "second.cfg");
    ASSERT_TRUE(s.wait_for("File and Local Configuration Data Same"));
  }
  EXPECT_EQ(image_of(read_file(dir + "/first.cfg")), marked_image());
  EXPECT_EQ(image_of(read_file(dir + "/second.cfg")), second);
  EXPECT_FALSE(std::filesystem::exists(dir + "/arv-recover.hex"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/arv-recover-2.hex"));
  EXPECT_TRUE(std::filesystem::exists(dir + "/arv-recover.hex.old"));
  EXPECT_TRUE(std::filesystem::exists(dir + "/arv-recover-2.hex.old"));
  harness::remove_tree(dir);
}

// A run whose folder takes no new file (here: the folder has gone while it ran) keeps its
// edits in the state folder and says so; a start anywhere tells of that file by its path and
// Load takes it back from there.
TEST_F(Ending, AFolderThatCannotBeWrittenKeepsTheEditsInTheStateFolder) {
  const std::string state = harness::make_temp_dir();
  const std::string kept = state + "/arv/arv-recover.hex";
  {
    const std::string dir = prepared_dir();
    Session s = start_in(dir, StartOptions{.flags = "D", .env = {{"XDG_STATE_HOME", state}}});
    ASSERT_TRUE(s.wait_for("Local Configuration Contains Data"));
    harness::remove_tree(dir);
    end_with_unsaved_edits(s);
    EXPECT_TRUE(s.wait_for("unsaved edits kept in " + kept)) << s.dump();
    EXPECT_TRUE(s.wait_for("(not in this folder: No such file or directory)"));
  }
  EXPECT_EQ(image_of(read_file(kept)), marked_image());
  const std::string elsewhere = prepared_dir();
  write_file(elsewhere + "/arv.clr", ":00000001FF\r\n");
  {
    Session s =
        start_in(elsewhere, StartOptions{.dismiss = false, .env = {{"XDG_STATE_HOME", state}}});
    start_past_notices(s, {{kNotice1, "\"" + kept + "\":"}});
    load_offered(s, kept);
    ASSERT_TRUE(s.wait_for("Local Configuration Contains Data"));
    open_menu(s, {"File", "Save"});
    enter_file_name(s, "Save to disk using filename:", "here.cfg");
    ASSERT_TRUE(s.wait_for("File and Local Configuration Data Same"));
  }
  EXPECT_EQ(image_of(read_file(elsewhere + "/here.cfg")), marked_image());
  EXPECT_FALSE(std::filesystem::exists(kept));
  EXPECT_TRUE(std::filesystem::exists(kept + ".old"));
  harness::remove_tree(elsewhere);
  harness::remove_tree(state);
}

// A run that a start told of a recovery file and that ends by Quit with nothing unsaved sets
// the file aside; one that leaves edits unsaved keeps it, and a newer file that has taken the
// name meanwhile is not the one told of.
TEST_F(Ending, AQuitWithNothingUnsavedSetsTheToldFileAside) {
  const struct {
    const char* name;
    const char* flags;  // the second run's flags: "D" holds unsaved edits
    bool replaced;      // another run's file takes the name while the second run runs
    bool set_aside;
  } cases[] = {
      {"nothing unsaved", "", false, true},
      {"unsaved edits left by OK", "D", false, false},
      {"a newer file of the same name", "", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = prepared_dir();
    {
      Session s = start_in(dir, StartOptions{.flags = "D"});
      ASSERT_TRUE(s.wait_for("Local Configuration Contains Data"));
      end_with_unsaved_edits(s);
    }
    const std::string recovery = dir + "/" + kRecovery;
    ASSERT_TRUE(std::filesystem::exists(recovery));
    {
      Session s = start_in(dir, StartOptions{.flags = c.flags, .dismiss = false});
      start_past_notices(s, {{kNotice1, kNotice2}});
      if (c.replaced) {
        std::filesystem::remove(recovery);
        write_file(recovery, records_of(marked_image()));
      }
      ASSERT_TRUE(s.wait_for_at(0, 0, "Command:"));
      open_menu(s, {"Quit"});
      if (*c.flags != '\0') answer(s, "Configuration has not been saved to File or Radio.", true);
      EXPECT_EQ(s.wait_exit(), 0);
    }
    EXPECT_EQ(std::filesystem::exists(recovery), !c.set_aside);
    EXPECT_EQ(std::filesystem::exists(recovery + ".old"), c.set_aside);
    harness::remove_tree(dir);
  }
}

}  // namespace
}  // namespace e2e
