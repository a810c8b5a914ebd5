// Running one command on several radio ports at once, each port with a workspace and a link of
// its own.
//
// Concurrency: one thread per port. The link's operations are written as waits on their own
// port (every wait ends in a poll of that port's descriptor, or of the simulated radio's next
// event, with a deadline), so a port's whole command runs unchanged in a thread of its own and
// costs nothing while it waits; an event loop over all ports would need every link operation
// rewritten as a state machine. A port's thread owns its workspace (image, flags,
// identification state, link), its trace file and its result; the threads share only what is
// read-only (the port registry and the job, as const references) and the progress board below,
// which guards itself.
//
// The main thread draws the progress while the ports work: on a terminal one line per port,
// redrawn in place four times a second (bar, bytes, time left); otherwise a plain line per
// port at every quarter and at its end.
//
// An ending signal (Ctrl-C, SIGTERM, SIGHUP) stops the run cleanly: the main thread sees it
// through the signal pipe of base/signals.h (the handler itself does nothing but write to it)
// and asks every port's dialog to stop; each transfer then ends at its next frame as a stopped
// one, and its connection ends as every connection does (RTS and DTR dropped). A second signal
// ends the program at once.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "cli/field_diff.h"
#include "cli/line_dialog.h"
#include "cli/port_list.h"
#include "image/prom.h"
#include "link/workspace.h"
#include "port/registry.h"

namespace cli {

enum class Outcome { Passed, Failed, Differed, Stopped };

struct PortResult {
  Outcome outcome = Outcome::Failed;
  std::string message;  // the screen's message for how it ended
  std::string second;   // its second line (a trace line, a file name), may be empty
  std::string words;    // what a failure means in plain words, may be empty
  std::string device;   // what the port stands for
  // What the radio holds as far as the run knows (read from it, or written to it); empty
  // when it does not know (the port never opened, the radio never answered).
  std::string model;
  std::string serial;
  double seconds = 0;
  image::PromPtr image;                      // what the radio held (upload and verify)
  std::vector<FieldDifference> differences;  // the radio's against the file (verify)
  std::vector<std::string> notes;            // further messages (a warning, the backup)
  std::string backup;                        // the backup an upload wrote
};

// What a command told the person at the keyboard on one port, as the command line reports
// it: the first message told as a failure is the port's result (true when there was one);
// the others are its notes, each as one line.
bool failure_into(const LineDialog& dialog, PortResult& result);
void notes_into(const LineDialog& dialog, PortResult& result);

// The work on one port, on the port's own thread. `prepare` fills the port's workspace before
// its link opens (false, with the result's messages set, when it cannot); `work` runs the
// command once the port is open, with the port's dialog: it writes nothing (the board draws
// the progress), keeps every message and answers every question OK.
struct PortJob {
  std::function<bool(comm::Workspace& ws, PortResult& result)> prepare;
  std::function<void(comm::Workspace& ws, LineDialog& dialog, PortResult& result)> work;
};

enum class Display { None, Terminal, Plain };

struct FleetRun {
  std::vector<PortSpec> ports;
  const port::PortRegistry* registry = nullptr;  // how each port is opened
  PortJob job;
  std::string trace_path;  // empty: no trace; one file per port (per_port_path)
  Display display = Display::None;
  std::FILE* progress_out = stderr;
  // Watch for the ending signals (base/signals.h, installed by the caller) and stop the
  // ports when one comes.
  bool stop_on_signal = false;
};

struct FleetOutcome {
  std::vector<PortResult> results;  // one per port, in the order given
  // A trace that could not be opened (nothing ran) or stopped being written (the ports went
  // on): the file and why; empty when the trace was whole.
  std::string trace_error;
  bool trace_opened = true;  // false: a trace file could not be opened, and no port ran
  int signal = 0;            // the ending signal that stopped the run; 0 none
};

// Runs the job on every port. A port that cannot be opened or whose radio does not answer
// fails on its own; the others go on.
FleetOutcome run_fleet(const FleetRun& run);

// How a signal is named to the user: "Ctrl-C (SIGINT)", "SIGTERM".
std::string signal_name(int signal);

}  // namespace cli
