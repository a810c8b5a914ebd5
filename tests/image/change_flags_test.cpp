#include "image/change_flags.h"

#include <gtest/gtest.h>

namespace image {
namespace {

ChangeFlags flags(bool fiu, bool fc, bool riu, bool rc, bool data) {
  return ChangeFlags{fiu, fc, riu, rc, data};
}

TEST(ChangeFlags, UnsavedEdits) {
  struct Case {
    ChangeFlags f;
    bool unsaved;
  } cases[] = {
      {flags(false, false, false, false, false), false},  // clear: nothing to lose
      {flags(false, false, false, false, true), true},    // never saved
      {flags(true, true, false, false, true), false},     // saved to file
      {flags(true, false, false, false, true), true},     // file stale
      {flags(false, false, true, true, true), false},     // downloaded
      {flags(false, false, true, false, true), true},     // radio stale
      {flags(true, true, true, false, true), true},       // file current, radio stale
      {flags(true, false, true, false, false), false},    // no data
  };
  for (const Case& c : cases) EXPECT_EQ(unsaved_edits(c.f), c.unsaved);
}

TEST(ChangeFlags, Events) {
  const ChangeFlags any = flags(true, true, true, true, true);
  struct Case {
    const char* what;
    ChangeFlags before;
    FlagEvent event;
    ChangeFlags after;
  } cases[] = {
      {"clear", any, FlagEvent::Clear, flags(false, false, false, false, false)},
      {"save ok", flags(false, false, true, false, false), FlagEvent::SaveSucceeded,
       flags(true, true, true, false, true)},
      {"save failed", any, FlagEvent::SaveFailed, flags(false, false, true, true, true)},
      {"load ok with radio", flags(false, false, true, true, false), FlagEvent::LoadSucceeded,
       flags(true, true, true, false, true)},
      {"load ok no radio", flags(false, false, false, true, false), FlagEvent::LoadSucceeded,
       flags(true, true, false, true, true)},
      {"load failed", any, FlagEvent::LoadFailed, flags(false, false, true, true, true)},
      {"edit", any, FlagEvent::EditorAccepted, flags(true, false, true, false, true)},
      {"download ok", flags(true, true, false, false, false), FlagEvent::DownloadSucceeded,
       flags(true, true, true, true, true)},
      {"download failed", any, FlagEvent::DownloadFailed, flags(true, true, false, false, true)},
      {"verify same", flags(false, false, true, false, true), FlagEvent::VerifyMatched,
       flags(false, false, true, true, true)},
      {"verify differs", any, FlagEvent::VerifyDiffered, flags(true, true, true, false, true)},
      {"upload with file", flags(true, true, false, false, false), FlagEvent::UploadSucceeded,
       flags(true, false, true, true, true)},
      {"upload no file", flags(false, false, false, false, false), FlagEvent::UploadSucceeded,
       flags(false, false, true, true, true)},
      {"upload failed", any, FlagEvent::UploadFailed, flags(true, true, false, false, false)},
  };
  for (const Case& c : cases) EXPECT_EQ(after(c.before, c.event), c.after) << c.what;
}

TEST(ChangeFlags, LoadThenEditAsksOnQuit) {
  ChangeFlags f = after(after(ChangeFlags{}, FlagEvent::LoadSucceeded), FlagEvent::EditorAccepted);
  EXPECT_TRUE(f.file_in_use);
  EXPECT_FALSE(f.file_current);
  EXPECT_TRUE(f.prom_has_data);
  EXPECT_TRUE(file_stale(f));
  EXPECT_TRUE(unsaved_edits(f));
}

}  // namespace
}  // namespace image
