// The command line of a subcommand: its options, in any order, and its file arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct Args {
  std::string command;
  std::vector<std::string> ports;  // the items of every -p, in order
  std::vector<std::string> files;  // the arguments that are not options
  std::string output;              // -o
  std::string trace;               // --trace
  bool verify = false;             // --verify
  bool keep_identity = false;      // --keep-identity
  bool accept_damaged = false;     // --accept-damaged
  bool quiet = false;
  bool json = false;
  bool help = false;
  // export and import of channels
  bool all = false;         // --all
  std::string format;       // --format
  bool dry_run = false;     // --dry-run
  std::string first;        // --first
  bool skip_unfit = false;  // --skip-unfit
};

// False with `error` set for an unknown option, one without its value, or a -p that names no
// port.
bool parse_args(const std::vector<std::string_view>& args, Args& out, std::string& error);

}  // namespace cli
