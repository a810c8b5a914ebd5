// The workspace: a run's state as a value, two of which hold nothing in common, and File,
// Load's work on one.
#include "link/workspace.h"

#include <gtest/gtest.h>

#include <cstring>

#include "image/address_map.h"
#include "image/record_file.h"
#include "tests/dialog/recording_dialog.h"
#include "tests/image/temp_dir.h"

namespace comm {
namespace {

using image::FlagEvent;

// A configuration file holding `model` as its model number.
std::string file_with_model(const testing_files::TempDir& dir, const char* name,
                            const char* model) {
  Workspace w;
  Status st = kOk;
  // EXPECT rather than ASSERT, because gtest's fatal checks return without a value and this
  // function returns a string.
  EXPECT_TRUE(make_configuration(w, st));
  // Copies exactly eight bytes and no terminator. Both models used here, 47-1101A and 47-0000Z,
  // are eight characters long; a literal of fewer than seven would be read past its end.
  std::memcpy(image::PROM_ptr(w.configuration.get(), image::kIdentBase), model, 8);
  const std::string path = dir.file(name);
  image::PR1_stf(w.configuration.get(), path.c_str(), st);
  EXPECT_EQ(st, kOk);
  return path;
}

// Both workspaces get a configuration, but only a loads a file, while b is told of one editor
// event. Anything of a's load that turned up in b would show state shared between them.
TEST(Workspace, TwoSideBySideHoldIndependentState) {
  testing_files::TempDir dir;
  Status st = kOk;
  image::ModelTablePtr models = image::MTAB_init(st);
  Workspace a, b;
  ASSERT_TRUE(make_configuration(a, st));
  ASSERT_TRUE(make_configuration(b, st));
  EXPECT_EQ(image::PROM_extent(a.configuration.get()), image::kImageSize);

  test_dialog::RecordingDialog quiet = test_dialog::RecordingDialog::silent();
  const LoadOutcome loaded =
      load_configuration(a, file_with_model(dir, "a.hex", "47-1101A"), models.get(), quiet);
  ASSERT_EQ(loaded.status, kOk);
  EXPECT_FALSE(loaded.assumed_valid);
  a.set_file_name("a.hex");
  // Gives b data without a file: prom_has_data must be true afterwards while file_in_use stays
  // false and the ident stays invalid.
  b.note(FlagEvent::EditorAccepted);

  EXPECT_TRUE(a.flags.file_in_use && a.flags.file_current && a.flags.prom_has_data);
  EXPECT_FALSE(b.flags.file_in_use);
  EXPECT_TRUE(b.flags.prom_has_data);
  EXPECT_EQ(a.file_name, "a.hex");
  EXPECT_EQ(b.file_name, "");
  EXPECT_TRUE(radio::RD_valid(a.ident));
  EXPECT_STREQ(radio::RD_model(a.ident), "47-1101A");
  EXPECT_FALSE(radio::RD_valid(b.ident));
  EXPECT_STREQ(radio::RD_model(b.ident), "");
  // Each one's connection record is its own image's block, and only while its model is valid.
  EXPECT_EQ(a.identification(), image::PROM_ptr(a.configuration.get(), image::kIdentBase));
  EXPECT_EQ(b.identification(), nullptr);
  EXPECT_FALSE(a.comm_ready());
}

TEST(Workspace, LoadSetsTheFlagsAndAssumesAnUnknownModelValid) {
  testing_files::TempDir dir;
  Status st = kOk;
  image::ModelTablePtr models = image::MTAB_init(st);
  struct Case {
    const char* name;
    std::string path;
    Status status;
    bool assumed_valid, valid, file_current;
  } cases[] = {
      {"known model", file_with_model(dir, "k.hex", "47-1101A"), kOk, false, true, true},
      {"unknown model", file_with_model(dir, "u.hex", "47-0000Z"), kOk, true, true, true},
      {"no such file", dir.file("missing.hex"), image::kIhCannotOpen, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new workspace for each case: the missing file expects its flags false, which flags left by
    // an earlier load would spoil.
    Workspace ws;
    ASSERT_TRUE(make_configuration(ws, st));
    test_dialog::RecordingDialog quiet = test_dialog::RecordingDialog::silent();
    const LoadOutcome o = load_configuration(ws, c.path, models.get(), quiet);
    EXPECT_EQ(o.status, c.status);
    // Status is kOk and the ident valid for the known and the unknown model alike, so this field
    // alone tells the two apart.
    EXPECT_EQ(o.assumed_valid, c.assumed_valid);
    EXPECT_EQ(radio::RD_valid(ws.ident), c.valid);
    EXPECT_EQ(ws.flags.file_current, c.file_current);
    // The file_current column serves both flags: a load sets them together or, when the file
    // cannot be opened, neither.
    EXPECT_EQ(ws.flags.file_in_use, c.file_current);
  }
}

TEST(Workspace, FileNameKeepsEightyCharacters) {
  Workspace ws;
  // Longer than kFileNameSize, so that the cut shows: of 100 characters, kFileNameSize remain.
  ws.set_file_name(std::string(100, 'n'));
  EXPECT_EQ(ws.file_name, std::string(image::kFileNameSize, 'n'));
}

}  // namespace
}  // namespace comm
