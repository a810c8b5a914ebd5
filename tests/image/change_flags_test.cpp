/*
 * Checks the rules that decide when configuration data would be lost, as tables of flag states
 * with expected answers. One group feeds hand-made states to `unsaved_edits`, another applies a
 * single `FlagEvent` to a state through `after` and compares the whole result. The last two tests
 * join both halves: they run events first and then question the resulting state. No state is
 * shared between tests, so a row can be added or moved without affecting another.
 */
#include "image/change_flags.h"

#include <gtest/gtest.h>

namespace image {
namespace {

// Argument order is file in use, file current, the same pair for the radio, then whether the image
// holds data. All five are plain bools, so swapped arguments still compile and only change what a
// row means.
ChangeFlags flags(bool fiu, bool fc, bool riu, bool rc, bool data) {
  // The braces fill the members in declaration order, so reordering them in `ChangeFlags` would
  // silently alter the rows below.
  return ChangeFlags{fiu, fc, riu, rc, data};
}

// The rows pin down this rule: with data present, the answer is true if neither file nor radio is
// in use, or if one in use is not current. A current file does not make up for a stale radio:
// (1,1,1,0,1) gives true. Without data the answer is false even with a stale file.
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
  // With every flag set, a row starting here shows which flags the event clears. Flags an event
  // must set need a row that starts with them false, as "save ok" does for the data flag.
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
      {"load damaged with radio", flags(false, false, true, true, false), FlagEvent::LoadDamaged,
       flags(true, false, true, false, true)},
      {"load damaged over a file", any, FlagEvent::LoadDamaged,
       flags(true, false, true, false, true)},
      {"recovery loaded over a file and a radio", any, FlagEvent::RecoveryLoaded,
       flags(false, false, true, false, true)},
      {"recovery loaded, was clear", flags(false, false, false, false, false),
       FlagEvent::RecoveryLoaded, flags(false, false, false, false, true)},
      {"load failed partway", any, FlagEvent::LoadFailedPartway,
       flags(false, false, true, false, true)},
      {"load failed partway, was clear", flags(false, false, false, false, false),
       FlagEvent::LoadFailedPartway, flags(false, false, false, false, true)},
      {"load failed before any record", any, FlagEvent::LoadFailedNothing,
       flags(false, false, true, false, false)},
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
      {"upload failed", any, FlagEvent::UploadFailed, flags(true, false, false, false, false)},
  };
  // All five flags are compared, so a row also fails when an event disturbs a flag it should have
  // left alone.
  for (const Case& c : cases) EXPECT_EQ(after(c.before, c.event), c.after) << c.what;
}

// The load makes the file current and the edit clears that while keeping it in use, which is what
// makes it stale.
TEST(ChangeFlags, LoadThenEditAsksOnQuit) {
  ChangeFlags f = after(after(ChangeFlags{}, FlagEvent::LoadSucceeded), FlagEvent::EditorAccepted);
  EXPECT_TRUE(f.file_in_use);
  EXPECT_FALSE(f.file_current);
  EXPECT_TRUE(f.prom_has_data);
  EXPECT_TRUE(file_stale(f));
  EXPECT_TRUE(unsaved_edits(f));
}

// What the status panel and Quit make of a load that did not end cleanly: every one of them
// leaves something unsaved or at least tells that the radio no longer matches.
TEST(ChangeFlags, LoadsThatDidNotEndCleanly) {
  // Starts with the radio in use and current, so the staleness found below can only come from the
  // load event.
  const ChangeFlags downloaded = flags(false, false, true, true, true);
  struct Case {
    const char* what;
    FlagEvent event;
    bool unsaved;
  } cases[] = {
      {"damaged records", FlagEvent::LoadDamaged, true},
      {"failed partway", FlagEvent::LoadFailedPartway, true},
      {"failed before any record", FlagEvent::LoadFailedNothing, false},
  };
  for (const Case& c : cases) {
    const ChangeFlags f = after(downloaded, c.event);
    EXPECT_TRUE(radio_stale(f)) << c.what;
    // A load that failed before any record leaves the data flag false, so nothing counts as
    // unsaved although the radio is stale.
    EXPECT_EQ(unsaved_edits(f), c.unsaved) << c.what;
    EXPECT_FALSE(f.file_current) << c.what;
  }
}

}  // namespace
}  // namespace image
