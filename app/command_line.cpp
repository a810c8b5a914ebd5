/*
 * Makes one pass from left to right, so when an option is repeated the later value replaces the
 * earlier one.
 */
#include "app/command_line.h"

namespace app {

CommandLine scan_command_line(const std::vector<std::string_view>& args) {
  CommandLine result;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg.empty() || arg[0] != '-') break;
    if (arg == "--trace") {
      // Takes the next argument whatever it looks like, even one starting with "-"; as the last
      // argument, --trace changes nothing.
      if (i + 1 < args.size()) result.trace = std::string(args[++i]);
    } else if (arg.starts_with("--trace=")) {
      // "--trace=" is 8 characters, so "--trace=a.log" leaves "a.log".
      result.trace = std::string(arg.substr(8));
    } else if (arg == "--help") {
      result.help = true;
    } else if (arg == "--version") {
      result.version = true;
    } else if (arg.size() >= 2 && arg[1] == 'm') {
      result.model_table = true;
    }
  }
  return result;
}

}  // namespace app
