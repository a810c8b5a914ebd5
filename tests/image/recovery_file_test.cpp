// Recovery files below the screen: their names, where they are looked for, and in what order
// a start tells of them.
#include "image/recovery_file.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace image {
namespace {

using testing_files::TempDir;
using testing_files::write_text;

TEST(RecoveryFile, TheNamesRecoveryFilesTake) {
  const struct {
    const char* name;
    bool recovery;
  } cases[] = {
      {"arv-recover.hex", true},        {"arv-recover-2.hex", true},
      {"arv-recover-10.hex", true},     {"arv-recover-1.hex", false},
      {"arv-recover-02.hex", false},    {"arv-recover-.hex", false},
      {"arv-recover-2x.hex", false},    {"arv-recover.hex.old", false},
      {"arv-recover-2.hex.old", false}, {".new-arv-recover-Ab12Cd", false},
      {"xarv-recover.hex", false},      {"arv-recover.HEX", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_recovery_name(c.name), c.recovery) << c.name;
}

TEST(RecoveryFile, TheStateFolderFollowsXdgStateHomeElseHome) {
  const struct {
    std::map<std::string, std::string> env;
    std::string folder;
  } cases[] = {
      {{{"XDG_STATE_HOME", "/state"}, {"HOME", "/home/u"}}, "/state/arv"},
      {{{"XDG_STATE_HOME", "relative"}, {"HOME", "/home/u"}}, "/home/u/.local/state/arv"},
      {{{"XDG_STATE_HOME", ""}, {"HOME", "/home/u"}}, "/home/u/.local/state/arv"},
      {{{"HOME", "/home/u"}}, "/home/u/.local/state/arv"},
      {{}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(recovery_state_folder([&c](const char* name) -> const char* {
                const auto it = c.env.find(name);
                return it == c.env.end() ? nullptr : it->second.c_str();
              }),
              c.folder);
  }
}

// Found in the current folder by their bare names, then in the state folder by their paths,
// each folder in the order the names were taken; only regular files of those names count.
TEST(RecoveryFile, FoundHereThenInTheStateFolderInTheOrderTaken) {
  TempDir here, state;
  for (const char* name : {"arv-recover-10.hex", "arv-recover-2.hex", "arv-recover.hex",
                           "arv-recover.hex.old", "other.hex"}) {
    write_text(here.file(name), ":00000001FF\r\n");
  }
  std::filesystem::create_directory(here.file("arv-recover-3.hex"));  // a folder: no file
  write_text(state.file("arv-recover-4.hex"), ":00000001FF\r\n");
  const std::filesystem::path was = std::filesystem::current_path();
  std::filesystem::current_path(here.path());
  const std::vector<std::string> found = find_recovery_files(state.path().string());
  EXPECT_TRUE(is_recovery_file("arv-recover-2.hex", state.path().string()));
  EXPECT_TRUE(is_recovery_file(state.file("arv-recover-4.hex"), state.path().string()));
  EXPECT_FALSE(is_recovery_file(state.file("arv-recover-4.hex"), ""));
  EXPECT_FALSE(is_recovery_file("arv-recover-3.hex", state.path().string()));
  EXPECT_FALSE(is_recovery_file("other.hex", state.path().string()));
  // The same folder named twice is looked in once.
  const std::vector<std::string> once = find_recovery_files(here.path().string());
  std::filesystem::current_path(was);
  EXPECT_EQ(found,
            (std::vector<std::string>{"arv-recover.hex", "arv-recover-2.hex", "arv-recover-10.hex",
                                      state.file("arv-recover-4.hex")}));
  EXPECT_EQ(once.size(), 3u);
}

}  // namespace
}  // namespace image
