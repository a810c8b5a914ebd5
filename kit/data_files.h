// Where the shipped data files (help texts, choice lists, the defaults image) are read from.
#pragma once

#include <string>

namespace kit {

// `name` itself when it exists in the current directory; else <directory of the running
// program>/data/<name> or <its parent>/data/<name> when that exists (a build tree runs from
// its own copy); else the installed copy beside the program (<its directory>/../share/arv/<name>
// for the usual layout), wherever the install went; else ARV_INSTALL_DATADIR/<name>. Never used
// for the user's own setup file.
std::string data_file_path(const std::string& name);

}  // namespace kit
