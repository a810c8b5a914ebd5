// The command line: options up to the first argument that does not start with "-".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app {

struct CommandLine {
  bool model_table = false;  // "-m...": adds the Model-Table item to the Command menu
  bool help = false;         // "--help": print the usage and leave without the screen
  bool version = false;      // "--version": print the release and the ports, likewise
  std::string trace;         // "--trace FILE" or "--trace=FILE": the serial trace's file
};

// Options are examined from the first argument; the first argument that is not an option ends
// the scan. "--help" and "--version" ask for a text instead of a run; "--trace" takes the
// argument after it (or after its "=") as the serial trace's file; any other option whose
// second character is a lower-case 'm' turns the switch on; any other option is ignored.
CommandLine scan_command_line(const std::vector<std::string_view>& args);

}  // namespace app
