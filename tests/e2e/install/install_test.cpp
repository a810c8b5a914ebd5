// The program as `cmake --install` lays it out, in a prefix other than the one it was
// configured for: started from an empty directory it finds its help, choice-list and defaults
// files, and still does once the whole installed tree has moved elsewhere.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/harness/session.h"

namespace {

namespace fs = std::filesystem;
using harness::Key;
using harness::Options;
using harness::Session;

std::string read_all(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs arv from `prefix`/bin in a fresh empty directory: the title box, then (one key later,
// so no defaults-file message stood in front of it) the main screen, then help from the help
// file, then Quit.
void runs_from(const fs::path& prefix) {
  Options o;
  o.program = (prefix / "bin" / "arv").string();
  Session s = Session::start(o);
  ASSERT_TRUE(s.wait_for(" <<  Press ANY KEY to Continue  >> "));
  EXPECT_TRUE(s.wait_for("ARVELLO Radio Programmer"));
  EXPECT_EQ(s.screen().find("Problem"), std::string::npos) << s.dump();
  EXPECT_TRUE(fs::is_empty(s.cwd())) << "nothing copied or written into the current directory";
  s.keys(" ");
  ASSERT_TRUE(s.wait_for_at(0, 0, "Command:"));
  EXPECT_TRUE(s.wait_for("Local Configuration Data is Clear"));
  s.press(Key::Right);  // File
  ASSERT_TRUE(s.wait_for_at(1, 0, "Save or Load Configuration Data to/from a disk."));
  s.press(Key::F1);
  ASSERT_TRUE(s.wait_for(" HELP SCREEN "));
  EXPECT_TRUE(s.wait_for("FILE MENU"));
  s.press(Key::Esc);
  ASSERT_TRUE(s.wait_gone(" HELP SCREEN "));
  s.open("Quit");  // nothing to lose: leaves at once
  EXPECT_EQ(s.wait_exit(), 0);
}

TEST(Install, TheInstalledProgramFindsItsFilesInAnyPrefix) {
  const fs::path top = harness::make_temp_dir();
  const fs::path prefix = top / "prefix";
  const fs::path log = top / "install.log";
  const std::string command = std::string("'") + ARV_TEST_CMAKE + "' --install '" +
                              ARV_TEST_BINARY_DIR + "' --prefix '" + prefix.string() + "' >'" +
                              log.string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command << "\n" << read_all(log);
  EXPECT_TRUE(fs::is_regular_file(prefix / "bin" / "arv"));
  EXPECT_FALSE(fs::exists(prefix / "bin" / "arv-test")) << "the tests' build is not installed";
  for (const char* name : {"arv.hlp", "arv.chl", "arv.clr"}) {
    EXPECT_TRUE(fs::is_regular_file(prefix / "share" / "arv" / name)) << name;
  }

  SCOPED_TRACE("as installed");
  runs_from(prefix);
  {
    SCOPED_TRACE("the installed tree moved elsewhere");
    const fs::path moved = top / "moved";
    fs::rename(prefix, moved);
    runs_from(moved);
  }
  harness::remove_tree(top.string());
}

}  // namespace
