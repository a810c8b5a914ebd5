// Opening files so that nothing is lost when something goes wrong.
//
// A file the program writes is built as a new file beside the old one and put in the old one's
// place only when every byte of it has been written and flushed to the disk: a full disk, an
// I/O error or a crash leaves the previous file exactly as it was. The new file takes the old
// one's permissions (and owner, where allowed); a symbolic link is followed, so the file it
// names is replaced and the link stays. A target that exists but is not a regular file (a
// device, a FIFO) cannot be replaced and is written in place. A FIFO whose reader goes away
// gives a failed write only where SIGPIPE is ignored, as the program does for its whole run
// (base/signals.h); elsewhere the signal ends the process.
//
// The new file is hidden, ".NAME.XXXXXX" beside NAME. A save that never ended (a crash, a kill
// during the sync) leaves it behind; the next save of NAME removes such leftovers of its own:
// files of exactly that form, of this user, that no running save holds and that have not
// changed for some seconds.
//
// Reading accepts regular files only, so a directory, a device or a FIFO is refused at once
// instead of blocking or feeding the reader without end.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace image {

class SafeWriter {
 public:
  // Opens `path` for writing. Returns none and sets `error` (an errno value) when the target
  // cannot be written: a directory, a missing folder, a read-only file, a FIFO nobody reads.
  static std::unique_ptr<SafeWriter> open(const std::string& path, int& error);

  SafeWriter(const SafeWriter&) = delete;
  SafeWriter& operator=(const SafeWriter&) = delete;
  // Without a successful commit the new file is removed and the old one stays.
  ~SafeWriter();

  std::FILE* stream() const { return stream_; }
  // True when the target is a regular file that the new one replaces on commit.
  bool replaces() const { return !temp_path_.empty(); }
  const std::string& target() const { return target_; }

  // Flushes and syncs the new file, closes it and renames it over the target. False (with
  // `error` set) when any write, the flush, the sync, the close or the rename failed; the old
  // file is then untouched and the new one removed.
  bool commit(int& error);

 private:
  SafeWriter() = default;
  void discard();

  std::FILE* stream_ = nullptr;
  std::string target_;     // the file that ends up holding the data (symbolic links resolved)
  std::string temp_path_;  // the new file beside it; empty when writing in place
};

// Opens a regular file for reading; none (with `error` set, EINVAL for a file that is not a
// regular one) otherwise. Never blocks on a FIFO.
std::FILE* open_regular_for_reading(const std::string& path, int& error);

// Where the data written to `path` ends up: every symbolic link on the way followed, a
// dangling one to the file it would create. Gives `path` itself when nothing needs resolving.
std::string resolve_links(const std::string& path);

}  // namespace image
