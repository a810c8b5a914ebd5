// The five change flags: how the configuration image relates to the last file saved and to
// the radio. They are the only record of "changed since"; nothing compares bytes to decide.
#pragma once

namespace image {

struct ChangeFlags {
  bool file_in_use = false;    // a disk file is associated with the image
  bool file_current = false;   // that file holds exactly the image's data
  bool radio_in_use = false;   // the image has been exchanged with the connected radio
  bool radio_current = false;  // the radio holds exactly the image's data
  bool prom_has_data = false;  // loaded, uploaded or edited (false: the image "is Clear")
  bool operator==(const ChangeFlags&) const = default;
};

constexpr bool file_stale(const ChangeFlags& f) {
  return f.file_in_use && !f.file_current;
}
constexpr bool radio_stale(const ChangeFlags& f) {
  return f.radio_in_use && !f.radio_current;
}
constexpr bool never_saved(const ChangeFlags& f) {
  return !f.file_in_use && !f.radio_in_use;
}
constexpr bool unsaved_edits(const ChangeFlags& f) {
  return f.prom_has_data && (file_stale(f) || radio_stale(f) || never_saved(f));
}

// The events that change the flags, each a pure step from the flags before to the flags after.
enum class FlagEvent {
  StartUp,  // after the defaults file
  SaveSucceeded,
  SaveFailed,
  LoadSucceeded,
  LoadDamaged,        // loaded to the end record, but some data records had a wrong checksum
  LoadFailed,         // the file could not be opened: the image is untouched
  RecoveryLoaded,     // a recovery file loaded: edits that no file in use holds
  LoadFailedPartway,  // failed after records were loaded: the image is filled, partly loaded
  LoadFailedNothing,  // failed after opening, before any record: the image is all fill bytes
  Clear,              // whatever the defaults file did
  EditorAccepted,     // a form left with F10, changed or not
  DownloadSucceeded,  // Download or Download/Verify
  DownloadFailed,
  VerifyMatched,   // Verify ran to the end and no byte differed
  VerifyDiffered,  // Verify ran to the end with differences, or was stopped at one
  UploadSucceeded,
  UploadFailed,  // the image was reloaded from the defaults file
};

constexpr ChangeFlags after(ChangeFlags f, FlagEvent e) {
  switch (e) {
    case FlagEvent::StartUp:
    case FlagEvent::Clear:
      return ChangeFlags{};
    case FlagEvent::SaveSucceeded:
      f.file_in_use = f.file_current = f.prom_has_data = true;
      break;
    case FlagEvent::SaveFailed:
    case FlagEvent::LoadFailed:
      f.file_in_use = f.file_current = false;
      break;
    case FlagEvent::LoadSucceeded:
    case FlagEvent::LoadDamaged:
      f.file_in_use = f.file_current = f.prom_has_data = true;
      if (f.radio_in_use) f.radio_current = false;
      // A damaged file is in use, but the image is not what it holds: a Save must not quietly
      // rewrite the damage with good checksums.
      if (e == FlagEvent::LoadDamaged) f.file_current = false;
      break;
    case FlagEvent::RecoveryLoaded:
      // The recovery file is set aside once loaded: the edits it held are saved nowhere.
      f.file_in_use = f.file_current = false;
      f.prom_has_data = true;
      if (f.radio_in_use) f.radio_current = false;
      break;
    case FlagEvent::LoadFailedPartway:
    case FlagEvent::LoadFailedNothing:
      // The image was replaced, so it matches neither the radio nor any file; what was read
      // is kept for the user to rescue, and counts as data only when there is some.
      f.file_in_use = f.file_current = f.radio_current = false;
      f.prom_has_data = e == FlagEvent::LoadFailedPartway;
      break;
    case FlagEvent::EditorAccepted:
      f.file_current = f.radio_current = false;
      f.prom_has_data = true;
      break;
    case FlagEvent::DownloadSucceeded:
    case FlagEvent::UploadSucceeded:
      if (e == FlagEvent::UploadSucceeded && f.file_in_use) f.file_current = false;
      f.radio_in_use = f.radio_current = f.prom_has_data = true;
      break;
    case FlagEvent::DownloadFailed:
      f.radio_in_use = f.radio_current = false;
      break;
    case FlagEvent::VerifyMatched:
      f.radio_current = true;
      break;
    case FlagEvent::VerifyDiffered:
      f.radio_current = false;
      break;
    case FlagEvent::UploadFailed:
      // The defaults are not what any file in use holds.
      f.file_current = f.radio_in_use = f.radio_current = f.prom_has_data = false;
      break;
  }
  return f;
}

// One event applied to a workspace's flags.
constexpr void note(ChangeFlags& flags, FlagEvent e) {
  flags = after(flags, e);
}

}  // namespace image
