// Running one transfer on several radio ports at once, each on its own link.
//
// Concurrency: one thread per port. The link's operations are written as waits on their own
// port (every wait ends in a poll of that port's descriptor, or of the simulated radio's next
// event, with a deadline), so a port's whole transfer runs unchanged in a thread of its own
// and costs nothing while it waits; an event loop over all ports would need every link
// operation rewritten as a state machine. What the threads do not share: each has its own
// link, port, frame record, trace file and images. What they share is guarded: the register
// of live images (image/prom.cpp) and the progress board below. The identification state,
// the change flags and comm_ready are never touched by a port's thread: the main thread works
// out the connection record before the threads start and reads the images they bring back
// after they end.
//
// The main thread draws the progress while the ports work: on a terminal one line per port,
// redrawn in place four times a second (bar, bytes, time left); otherwise a plain line per
// port at every quarter and at its end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "cli/port_list.h"
#include "image/prom.h"
#include "link/link.h"
#include "link/transfer.h"

namespace cli {

enum class Outcome { Passed, Failed, Differed };

struct PortResult {
  Outcome outcome = Outcome::Failed;
  std::string message;  // the screen's message for how it ended
  std::string second;   // its second line (a trace line, a file name), may be empty
  std::string words;    // what a failure means in plain words, may be empty
  std::string device;   // what the port stands for
  std::string model;    // of the radio, or of the file written to it
  std::string serial;
  double seconds = 0;
  image::PromPtr image;            // what the radio held (upload and verify)
  std::vector<std::string> lines;  // the differences found (verify)
  std::vector<std::string> notes;  // further messages (a warning, the backup)
};

// The work inside a connection, on a port's own thread. It sets the outcome and messages.
using PortWork = std::function<void(comm::Link* link, const comm::TransferProgress& progress,
                                    PortResult& result)>;

enum class Display { None, Terminal, Plain };

struct FleetRun {
  std::vector<PortSpec> ports;
  // What the connection record carries: 32 bytes of an identification block, or none for
  // the model prefix. Read by every thread, written by none.
  const std::uint8_t* identification = nullptr;
  PortWork work;
  std::string trace_path;  // empty: no trace; one file per port (per_port_path)
  Display display = Display::None;
  std::FILE* progress_out = stderr;
};

// Runs the work on every port and returns one result per port, in the order given. A port
// that cannot be opened or whose radio does not answer the connection record fails on its
// own; the others go on.
std::vector<PortResult> run_fleet(const FleetRun& run, std::string& trace_error);

}  // namespace cli
