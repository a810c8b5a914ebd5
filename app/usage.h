// The texts `arv --help` and `arv --version` print on standard output instead of starting
// the screen: how to call the program, the release, the device behind each COM port and the
// data files it would read.
#pragma once

#include <functional>
#include <string>

#include "port/com_ports.h"

namespace app {

// Where a data file would be read from (kit::data_file_path in the program).
using DataFilePath = std::function<std::string(const std::string& name)>;

// The release and one line per COM port: COM1 to COM4, and any COM5 to COM9 whose ARV_COMn
// is set.
std::string version_text(const port::EnvLookup& getenv_fn);
// The synopsis, the switches, the settings read from the environment, the data files and
// where each would be found now, the terminal it needs and the exit status; then the
// version text.
std::string usage_text(const port::EnvLookup& getenv_fn, const DataFilePath& data_path);

}  // namespace app
