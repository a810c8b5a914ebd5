// The channels of a configuration file as a table, without the screen:
//
//   arv export channels IMAGE [-o FILE.csv] [--all] [--format chirp]
//   arv import channels IMAGE FILE.csv -o OUT.hex [--dry-run] [--first N] [--skip-unfit]
//
// export writes the table on standard output, or into FILE.csv; import reads one (the
// program's columns or CHIRP's) and writes IMAGE with those channels changed into OUT.hex, or
// with --dry-run lists what would change as `arv diff` does. Messages go to standard error,
// each naming the file, its row and column. Exit status 0 done, 1 the table has errors (then
// nothing is written) or the output could not be saved, 2 a wrong command line or a file that
// cannot be read.
#pragma once

#include <functional>
#include <string>

#include "cli/args.h"
#include "cli/cli.h"

namespace cli {

// Prints the problem and the usage; gives the exit status for a wrong command line.
using UsageError = std::function<int(const std::string& problem)>;

int export_channels(const Args& args, const Environment& env, const UsageError& usage);
int import_channels(const Args& args, const Environment& env, const UsageError& usage);

}  // namespace cli
