/*
 * Turns a subcommand's words into an Args. The first word becomes the command, and
 * base::parse_options matches the rest against kOptions. parse_args then walks the options found
 * and stores each by its Option id, stopping with a message at the first bad one. Values stay
 * text, so whether an option suits the command is left to the command's own code.
 */
#include "cli/args.h"

#include "base/options.h"
#include "port/com_ports.h"

namespace cli {
namespace {

enum Option {
  kPort,
  kOutput,
  kTrace,
  kVerify,
  kKeepIdentity,
  kAcceptDamaged,
  kQuiet,
  kJson,
  kHelp,
  kAll,
  kFormat,
  kDryRun,
  kFirst,
  kSkipUnfit,
};

// Each id needs its case in the switch of parse_args; without one the option would be accepted and
// do nothing.
constexpr base::OptionSpec kOptions[] = {
    {.id = kPort, .letter = 'p', .name = "port", .takes_value = true},
    {.id = kOutput, .letter = 'o', .name = "output", .takes_value = true},
    {.id = kTrace, .name = "trace", .takes_value = true},
    {.id = kVerify, .name = "verify"},
    {.id = kKeepIdentity, .name = "keep-identity"},
    {.id = kAcceptDamaged, .name = "accept-damaged"},
    {.id = kQuiet, .letter = 'q', .name = "quiet"},
    {.id = kJson, .name = "json"},
    {.id = kHelp, .letter = 'h', .name = "help"},
    {.id = kAll, .name = "all"},
    {.id = kFormat, .name = "format", .takes_value = true},
    {.id = kDryRun, .name = "dry-run"},
    {.id = kFirst, .name = "first", .takes_value = true},
    {.id = kSkipUnfit, .name = "skip-unfit"},
};

}  // namespace

bool parse_args(const std::vector<std::string_view>& args, Args& out, std::string& error) {
  out = Args{};
  if (args.empty()) {
    error = "no command";
    return false;
  }
  out.command = std::string(args[0]);
  const std::vector<std::string_view> rest(args.begin() + 1, args.end());
  base::ParsedArgs parsed = base::parse_options(rest, kOptions, base::Scan::Anywhere);
  for (const base::FoundOption& o : parsed.options) {
    // Option ids start at 0, which leaves negative ones free to mark a word that is not in this
    // table.
    if (o.id < 0) {
      error = "unknown option " + o.word;
      return false;
    }
    if (o.missing_value) {
      error = "option " + o.word + " needs a value";
      return false;
    }
    switch (o.id) {
      case kPort: {
        // One value can name several ports, and a repeated -p adds to the list; for the other
        // options with a value, the last one given wins.
        std::vector<std::string> items = port::split_targets(o.value);
        if (items.empty()) {
          error = "option " + o.word + " names no port";
          return false;
        }
        for (std::string& item : items) out.ports.push_back(std::move(item));
        break;
      }
      case kOutput:
        out.output = o.value;
        break;
      case kTrace:
        out.trace = o.value;
        break;
      case kVerify:
        out.verify = true;
        break;
      case kKeepIdentity:
        out.keep_identity = true;
        break;
      case kAcceptDamaged:
        out.accept_damaged = true;
        break;
      case kQuiet:
        out.quiet = true;
        break;
      case kJson:
        out.json = true;
        break;
      case kHelp:
        out.help = true;
        break;
      case kAll:
        out.all = true;
        break;
      case kFormat:
        out.format = o.value;
        break;
      case kDryRun:
        out.dry_run = true;
        break;
      case kFirst:
        out.first = o.value;
        break;
      case kSkipUnfit:
        out.skip_unfit = true;
        break;
    }
  }
  // Filled only once every option has passed, so files stays empty after a failure in the loop.
  out.files = std::move(parsed.operands);
  return true;
}

}  // namespace cli
