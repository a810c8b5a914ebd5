#include "app/command_line.h"

namespace app {

CommandLine scan_command_line(const std::vector<std::string_view>& args) {
  CommandLine result;
  for (std::string_view arg : args) {
    if (arg.empty() || arg[0] != '-') break;
    if (arg == "--help") {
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
