// What the command line tells of a configuration file it was given, in the screen's words, so
// that every command tells it the same way.
#pragma once

#include <string>

#include "cli/cli.h"
#include "image/record_file.h"

namespace cli {

// "Unable to load file (IH-0205)  nosuch.hex: No such file": the screen's message, the file
// and the reason; `what` is the message ("Unable to load file", "Can't save to file").
std::string file_failure_line(const char* what, Status status, const std::string& name,
                              const image::FileReport& report);

// A file that was read with damaged records, or only part-way (`loaded` the load's status):
// "corrupt.hex: File has 1 damaged record(s)  first at address 0030" on standard error, and
// unless `accepted`, that it is not used. True when the command goes on with the file.
bool tell_damaged(const Environment& env, const std::string& name, const image::FileReport& report,
                  bool accepted);

}  // namespace cli
