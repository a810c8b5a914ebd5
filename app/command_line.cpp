/*
 * Turns the argument list into a CommandLine: parse_options matches the arguments against
 * kOptions, and a switch on each found option's id sets the matching field. Fields of absent
 * options keep their defaults.
 */
#include "app/command_line.h"

#include "base/options.h"

namespace app {
namespace {

enum Option { kTrace, kHelp, kVersion };

constexpr base::OptionSpec kOptions[] = {
    {.id = kTrace, .name = "trace", .takes_value = true},
    {.id = kHelp, .name = "help"},
    {.id = kVersion, .name = "version"},
};

}  // namespace

CommandLine scan_command_line(const std::vector<std::string_view>& args) {
  CommandLine result;
  const base::ParsedArgs parsed = base::parse_options(args, kOptions, base::Scan::UpToFirstOperand);
  for (const base::FoundOption& o : parsed.options) {
    switch (o.id) {
      case kTrace:
        // Without a value the path set so far stays; of several with values, the last in the list
        // wins.
        if (!o.missing_value) result.trace = o.value;
        break;
      case kHelp:
        result.help = true;
        break;
      case kVersion:
        result.version = true;
        break;
      // "-model" has its 'm' at index 1 and matches; "--model" has '-' there and does not.
      default:
        // Any other option whose second character is a lower-case 'm' turns the switch on.
        if (o.word.size() >= 2 && o.word[1] == 'm') result.model_table = true;
        break;
    }
  }
  return result;
}

}  // namespace app
