// Reading the program's own files: regular files only, never blocking, within a size.
#include "base/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

namespace base {
namespace {

namespace fs = std::filesystem;

// Gives each test its own temporary directory, removed afterwards with whatever the test put
// there.
class Files : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
    // string.
    std::string pattern = (fs::temp_directory_path() / "arv-files-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  // remove_all deletes symbolic links without following them: the link goes, /dev/zero stays.
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

TEST_F(Files, WhatIsRefusedAndWhy) {
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", path("zero"));
  std::ofstream(path("text")) << "four";
  fs::create_symlink("text", path("link"));
  const struct {
    std::string path;
    bool opens;
    int error;
  } cases[] = {
      {path("text"), true, 0},
      {path("link"), true, 0},        // a link to a regular file is followed
      {path("fifo"), false, EINVAL},  // refused at once, not waited on for a writer
      {path("zero"), false, EINVAL},
      {"/dev/null", false, EINVAL},
      {dir_.string(), false, EISDIR},
      {path("missing"), false, ENOENT},
  };
  for (const auto& c : cases) {
    // Starts at a value that matches no case, so a successful open has to set the error to 0
    // itself.
    int error = -1;
    const int fd = open_regular(c.path, error);
    EXPECT_EQ(fd >= 0, c.opens) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
    if (fd >= 0) close(fd);
  }
}

TEST_F(Files, ReadsUpToTheLimit) {
  std::ofstream(path("text")) << "four";
  const struct {
    std::size_t max;
    bool ok;
    int error;
  } cases[] = {{4, true, 0}, {100, true, 0}, {3, false, EFBIG}};
  for (const auto& c : cases) {
    // The old content shows that a successful read replaces the string: "old" must become "four",
    // not "oldfour".
    std::string text = "old";
    int error = -1;
    EXPECT_EQ(read_regular_file(path("text"), c.max, text, error), c.ok) << c.max;
    EXPECT_EQ(error, c.error) << c.max;
    if (c.ok) {
      EXPECT_EQ(text, "four");
    }
    // Holds for a refused read too: with a limit of 3 the string may end up with at most 4 bytes,
    // one past the limit.
    EXPECT_LE(text.size(), c.max + 1);
  }
}

}  // namespace
}  // namespace base
