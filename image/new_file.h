// Saving an image under a name that no other file has, for files that many runs may write into
// one folder at the same moment (backups, recovery files): none of them ever replaces another.
//
// The whole file is first written under a hidden name of its own; only then does it take the
// first free name of STEM.hex, STEM-2.hex, STEM-3.hex ..., exclusively: a name that another run
// takes meanwhile is passed over, never replaced, and a reader never sees half a file under
// one of those names.
#pragma once

#include <string>

#include "base/status.h"
#include "image/prom.h"

namespace image {

struct NewFile {
  std::string path;  // the file written: FOLDER/NAME, or NAME alone for the current folder
  Status status = kOk;
  int error = 0;  // the errno of the failure, when one is known
};

// Saves `image` in `folder` (empty: the current folder), which must exist. False when nothing
// was written (status: the record layer's, kIhCannotOpen when the folder takes no new file);
// whatever was begun is removed again.
bool save_as_new_file(const Prom* image, const std::string& folder, const std::string& stem,
                      NewFile& result);

}  // namespace image
