// The program without its screen, for scripts and for programming a fleet of radios:
//
//   arv upload   -p PORTS -o FILE            read each radio into a configuration file
//   arv download -p PORTS FILE [--verify]    write a file to each radio (--verify: block by
//                                            block, each block read back)
//   arv verify   -p PORTS FILE               compare each radio with a file, every difference
//   arv diff     OLD [NEW]                   the fields in which two files differ (one file:
//                                            against the defaults file arv.clr)
//   arv report   channel|group|option|dump FILE
//   arv export channels IMAGE [-o CSV]        the channels as a table (cli/channel_csv.h)
//   arv import channels IMAGE CSV -o OUT      a table's channels into a configuration
//   arv ports [--json]                       COM1 to COM8 and what each stands for, every
//                                            serial device present; whether each opens
//
// Transfers take --quiet (no progress, no table), --json (one JSON array of the ports on
// standard output instead of the table) and --trace FILE (as ARV_TRACE=FILE: every byte and
// line change, one file per port); download and verify take --keep-identity (each radio keeps
// its own serial number, customer and date texts). A file with damaged records, or one that
// loaded only part-way, is refused unless --accept-damaged is given. Without -p the port is
// the one the setup (arv.cfg) names. Messages go to standard error, results to standard
// output. Exit status: 0 all passed, 1 a radio failed, differed or was stopped (diff: the
// files differ), 2 the command line or a file named on it was wrong, the trace could not be
// written, or standard output could not be written.
#pragma once

#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "port/serial_devices.h"

namespace cli {

constexpr int kExitPassed = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

struct Environment {
  std::function<const char*(const char*)> getenv;
  // Where a shipped data file is read from (arv.clr): the current directory's copy, else the
  // installed one.
  std::function<std::string(const std::string&)> data_path;
  // The setup's port, 0 = COM1, for commands without -p.
  std::function<int()> default_port;
  std::function<std::time_t()> wall_clock;  // for the backups' names
  port::DeviceRoots roots;                  // where `ports` looks for serial devices
  std::FILE* out = stdout;
  std::FILE* err = stderr;
  bool err_is_terminal = false;
  // A transfer catches the ending signals (Ctrl-C, SIGTERM, SIGHUP; base/signals.h) and stops
  // its ports cleanly. Off where the process is not the program's own (a test).
  bool catch_signals = false;
};

// True when `first` (the program's first argument) names a subcommand.
bool is_subcommand(std::string_view first);

// Runs the subcommand `args[0]` with the arguments after it; the exit status.
int run(const std::vector<std::string_view>& args, const Environment& env);

}  // namespace cli
