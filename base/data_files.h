// Where the shipped data files (help texts, choice lists, the defaults image, the simulated
// radio's configuration) are read from. A plain path lookup, so that libraries without a
// screen find the same copies the screens do.
#pragma once

#include <string>

namespace base {

// `name` itself when it exists in the current directory; else <directory of the running
// program>/data/<name> or <its parent>/data/<name> when that exists (a build tree runs from
// its own copy); else the installed copy seen from the program's own folder
// (<bin>/../share/arv/<name> whatever the prefix); else ARV_INSTALL_DATADIR/<name>. Never used for the
// user's own setup file.
std::string data_file_path(const std::string& name);

}  // namespace base
