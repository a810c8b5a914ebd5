/*
 * Checks where a backup of a radio image goes, what it is called and that it can be read back.
 * Name and folder are tested as plain functions of their arguments, with a fixed time and a
 * made-up environment. The writing tests work in a temporary folder, load each file into a new
 * image and compare the bytes. The last one has several threads write under the same name at once.
 */
#include "image/backup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "image/record_file.h"

namespace {

namespace fs = std::filesystem;

constexpr std::time_t kWhen = 1798101231;  // 2026-12-24 08:33:51 UTC

// Trailing blanks of the padded texts are dropped, the space and the slash inside a serial number
// become underscores, and a text of blanks alone becomes "unknown".
TEST(Backup, NamesCarryModelSerialAndTheTimeInUtc) {
  struct Case {
    const char* model;
    const char* serial;
    const char* name;
  };
  const Case cases[] = {
      {"47-3101A", "0042", "47-3101A-0042-20261224T083351Z.hex"},
      {"47-4101 ", "SN 77/A         ", "47-4101-SN_77_A-20261224T083351Z.hex"},
      {"        ", "                ", "unknown-unknown-20261224T083351Z.hex"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(image::backup_name(c.model, c.serial, kWhen), c.name);
  }
}

TEST(Backup, TheFolderFollowsXdgDataHomeElseHome) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string folder;
  };
  // A relative XDG_DATA_HOME is passed over as if it were not set, and with neither variable the
  // folder is an empty string.
  const Case cases[] = {
      {{{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/u"}}, "/data/arv/backups"},
      {{{"XDG_DATA_HOME", "relative"}, {"HOME", "/home/u"}}, "/home/u/.local/share/arv/backups"},
      {{{"HOME", "/home/u"}}, "/home/u/.local/share/arv/backups"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    // Stands in for getenv: null means not set. The pointer it returns points into c.env, which
    // outlives the call.
    EXPECT_EQ(image::backup_folder([&c](const char* name) -> const char* {
                const auto it = c.env.find(name);
                return it == c.env.end() ? nullptr : it->second.c_str();
              }),
              c.folder);
  }
}

TEST(Backup, WritesTheImageAndNeverOverwritesAnEarlierOne) {
  const fs::path top = fs::temp_directory_path() / ("arv-backup-test-" + std::to_string(getpid()));
  // A folder left by an earlier run with the same process id would already hold the first name,
  // and the file expected without a suffix would get one.
  fs::remove_all(top);
  Status st = kOk;
  image::PromPtr p = image::PROM_creat(0x2000, 0xFF, st);
  // The value is cut to eight bits, so address 0x56 holds 0x102 as 0x02. Neighbouring bytes
  // differ, so data shifted by a few places shows in the comparison.
  for (std::uint32_t a = 0; a < 0x2000; ++a) p->bytes[a] = static_cast<std::uint8_t>(a * 3);
  p->extent = 0x2000;
  const image::BackupResult first =
      image::write_backup((top / "b").string(), p.get(), "47-3101A", "0042", kWhen);
  // Same model, serial number and second, hence the same name: this one has to step aside to the
  // -2 suffix.
  const image::BackupResult second =
      image::write_backup((top / "b").string(), p.get(), "47-3101A", "0042", kWhen);
  ASSERT_TRUE(first.written) << first.error;
  ASSERT_TRUE(second.written) << second.error;
  EXPECT_EQ(fs::path(first.path).filename(), "47-3101A-0042-20261224T083351Z.hex");
  EXPECT_EQ(fs::path(second.path).filename(), "47-3101A-0042-20261224T083351Z-2.hex");
  image::PromPtr back = image::PROM_creat(0x2000, 0xFF, st);
  image::PR1_lff(back.get(), first.path.c_str(), st);
  EXPECT_EQ(st, kOk);
  EXPECT_EQ(back->bytes, p->bytes);

  // A plain file where a folder is needed makes the write fail whatever rights the test runs with.
  std::FILE* f = std::fopen((top / "plain").c_str(), "w");
  std::fclose(f);
  const image::BackupResult refused =
      image::write_backup((top / "plain" / "b").string(), p.get(), "47-3101A", "0042", kWhen);
  EXPECT_FALSE(refused.written);
  EXPECT_NE(refused.error.find("plain"), std::string::npos) << refused.error;
  fs::remove_all(top);
}

// Runs backing up radios of one model and serial number at the same moment (each thread here
// stands for another run) keep every image: no backup replaces another, each file holds the
// image of the one that wrote it, and nothing half-made is left in the folder.
TEST(Backup, BackupsMadeAtTheSameMomentNeverReplaceOneAnother) {
  const fs::path top =
      fs::temp_directory_path() / ("arv-backup-race-test-" + std::to_string(getpid()));
  fs::remove_all(top);
  const std::string folder = (top / "b").string();
  constexpr int kWriters = 4;
  constexpr int kRounds = 20;
  std::vector<image::PromPtr> images;
  for (int w = 0; w < kWriters; ++w) {
    Status st = kOk;
    images.push_back(image::PROM_creat(0x2000, 0xFF, st));
    // Each writer's image is one repeated value, 0x10, 0x20, 0x30 or 0x40, so a file with bytes
    // from two writers matches neither.
    std::fill(images.back()->bytes.begin(), images.back()->bytes.end(),
              static_cast<std::uint8_t>(0x10 * (w + 1)));
    images.back()->extent = 0x2000;
  }
  std::map<std::string, int> writer_of;  // the file, and whose image it must hold
  for (int round = 0; round < kRounds; ++round) {
    // Sized before the threads start: each writes only its own element, so no lock is needed.
    std::vector<image::BackupResult> results(kWriters);
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
      // w is captured by value because the loop goes on changing it while the thread runs.
      writers.emplace_back([&, w] {
        results[w] = image::write_backup(folder, images[w].get(), "47-3101A", "0042", kWhen);
      });
    }
    // All are joined before the first ASSERT, since leaving the test with a running std::thread
    // would terminate the program.
    for (std::thread& t : writers) t.join();
    for (int w = 0; w < kWriters; ++w) {
      ASSERT_TRUE(results[w].written) << results[w].error;
      // emplace refuses a key it already has, so a path handed out twice, in this round or an
      // earlier one, fails here.
      EXPECT_TRUE(writer_of.emplace(results[w].path, w).second)
          << "taken twice: " << results[w].path;
    }
  }
  std::set<std::string> in_folder;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
    in_folder.insert(e.path().string());
  }
  // 4 writers times 20 rounds make 80 files: a replaced backup would give fewer, a leftover
  // partial file more.
  EXPECT_EQ(in_folder.size(), std::size_t{kWriters * kRounds});
  for (const auto& [path, w] : writer_of) {
    SCOPED_TRACE(path);
    EXPECT_EQ(in_folder.count(path), 1u);
    Status st = kOk;
    image::PromPtr back = image::PROM_creat(0x2000, 0xFF, st);
    image::PR1_lff(back.get(), path.c_str(), st);
    EXPECT_EQ(st, kOk);
    EXPECT_EQ(back->bytes, images[w]->bytes);
  }
  fs::remove_all(top);
}

}  // namespace
