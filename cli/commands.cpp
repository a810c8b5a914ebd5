// The subcommands: their command lines, the checks and messages around each transfer, and
// what they print.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/signals.h"
#include "base/text.h"
#include "channels/ctcss.h"
#include "cli/args.h"
#include "cli/channel_csv.h"
#include "cli/cli.h"
#include "cli/field_diff.h"
#include "cli/file_checks.h"
#include "cli/fleet.h"
#include "cli/identity.h"
#include "cli/line_dialog.h"
#include "cli/port_list.h"
#include "cli/ports.h"
#include "cli/tables.h"
#include "groups/group_codec.h"
#include "groups/list_codec.h"
#include "image/address_map.h"
#include "image/backup.h"
#include "image/model_table.h"
#include "image/record_file.h"
#include "image/safe_file.h"
#include "link/connection.h"
#include "link/transfer_commands.h"
#include "link/workspace.h"
#include "port/registry.h"
#include "radio/ident_codec.h"
#include "radio/ident_state.h"
#include "reports/printer.h"
#include "reports/report_text.h"
#include "sim/sim_port.h"

namespace cli {
namespace {

// Each command's line of the usage.
struct CommandUsage {
  std::string_view command;
  const char* synopsis;
};
constexpr CommandUsage kSynopses[] = {
    {"upload", "arv upload   -p PORTS -o FILE [--quiet] [--json] [--trace FILE]\n"},
    {"download",
     "arv download -p PORTS FILE [--verify] [--keep-identity] [--accept-damaged]\n"
     "                    [--quiet] [--json] [--trace FILE]\n"},
    {"verify",
     "arv verify   -p PORTS FILE [--keep-identity] [--accept-damaged] [--quiet] [--json]\n"
     "                    [--trace FILE]\n"},
    {"diff", "arv diff     OLD [NEW] [--accept-damaged] [--quiet] [--json]\n"},
    {"report", "arv report   channel|group|option|dump FILE [--accept-damaged]\n"},
    {"export", "arv export   channels IMAGE [-o FILE.csv] [--all] [--format chirp]\n"},
    {"import",
     "arv import   channels IMAGE FILE.csv -o OUT.hex [--dry-run] [--first N]\n"
     "                    [--skip-unfit]\n"},
    {"ports", "arv ports    [--json]\n"},
};

constexpr const char* kRules =
    "PORTS: COMn, a device path, rfc2217://HOST:PORT or sim[:OPTIONS], several separated by\n"
    "commas. The options of a sim are separated by commas too: after a sim, every item of the\n"
    "form NAME or NAME=VALUE, NAME in lower case (paced, image=/tmp/x/a.hex), is one of its\n"
    "options, and any other item (COMn, a path, rfc2217://..., sim) begins the next port.\n"
    "Without -p, the port of the setup (arv.cfg).\n"
    "--keep-identity: each radio keeps its own serial number, customer and date texts (radios\n"
    "of the file's model only). --accept-damaged: use a file with damaged records, or one that\n"
    "loaded only part-way, instead of refusing it. Differences read FILE -> radio, OLD -> NEW.\n"
    "Messages go to standard error, results to standard output (--json: one JSON document).\n"
    "Exit status: 0 passed, 1 a radio failed, differed or was stopped (diff: the files differ;\n"
    "import: the table has errors), 2 a wrong command line, a file that cannot be used, or\n"
    "output that could not be written.\n"
    "Channel tables: Channel, Name, Receive MHz, Receive Tone, Transmit MHz, Transmit Tone,\n"
    "Burst Tone, Transpond Tone, Burst Hz, Burst Seconds, Power, Scrambler, Aux Signaling,\n"
    "Groups (shown only); tones 107.2, D023N, D754I. import also reads CHIRP's CSV.\n";

// The whole usage, for --help.
std::string usage_text() {
  std::string text;
  for (const CommandUsage& u : kSynopses)
    text += (text.empty() ? "Usage: " : "       ") + std::string(u.synopsis);
  return text + kRules;
}

// Standard output, keeping the first failure to write to it: a full disk or a closed pipe is
// an error of the command, never a quiet loss.
class Output {
 public:
  explicit Output(std::FILE* f) : f_(f) {}
  void text(std::string_view t) {
    if (!t.empty() && std::fwrite(t.data(), 1, t.size(), f_) != t.size()) failed(errno);
  }
  void line(std::string_view t) {
    text(t);
    text("\n");
  }
  // Flushes; false, with the reason in plain words, when anything could not be written.
  bool finish(std::string& reason) {
    if (std::fflush(f_) != 0) failed(errno);
    if (error_ == 0 && std::ferror(f_)) error_ = EIO;
    if (error_ == 0) return true;
    image::FileReport report;
    report.writing = true;
    report.error = error_;
    reason = image::file_failure_reason(image::kIhWriteFailed, report);
    return false;
  }

 private:
  void failed(int error) {
    if (error_ == 0) error_ = error != 0 ? error : EIO;
  }
  std::FILE* f_;
  int error_ = 0;
};

struct Context {
  const Environment& env;
  Args args;
  port::PortRegistry ports;  // filled once, read by every port's thread
  Output out;

  void err(const std::string& line) const { std::fprintf(env.err, "%s\n", line.c_str()); }
  // A wrong command line: what is wrong, the command's usage, and where to read more.
  int usage(const std::string& problem) const {
    std::string text = "arv " + args.command + ": " + problem + "\n";
    for (const CommandUsage& u : kSynopses) {
      if (u.command == args.command) text += "Usage: " + std::string(u.synopsis);
    }
    text += "(arv " + (is_subcommand(args.command) ? args.command + " " : std::string()) +
            "--help tells more)\n";
    std::fputs(text.c_str(), env.err);
    return kExitUsage;
  }
  // The command's exit status, or 2 when what it wrote did not all reach standard output.
  int finish(int status) {
    std::string reason;
    if (out.finish(reason)) return status;
    err("arv " + args.command + ": standard output could not be written: " + reason);
    return std::max(status, kExitUsage);
  }
};

// The options a command takes; any other is refused, naming the commands it is for.
struct Takes {
  bool ports = false;
  bool output = false;
  bool trace = false;
  bool verify = false;
  bool keep = false;
  bool damaged = false;
  bool quiet = false;
  bool json = false;
  bool channels = false;  // the options of export and import
};

int refuse_others(const Context& c, const Takes& t) {
  const Args& a = c.args;
  if (!t.ports && !a.ports.empty()) return c.usage("-p is for upload, download and verify");
  if (!t.output && !a.output.empty()) return c.usage("-o is for upload, export and import");
  if (!t.trace && !a.trace.empty()) return c.usage("--trace is for upload, download and verify");
  if (!t.verify && a.verify) return c.usage("--verify is for download");
  if (!t.keep && a.keep_identity) return c.usage("--keep-identity is for download and verify");
  if (!t.damaged && a.accept_damaged)
    return c.usage("--accept-damaged is for download, verify, diff, report, export and import");
  if (!t.quiet && a.quiet) return c.usage("--quiet is for upload, download, verify and diff");
  if (!t.json && a.json) return c.usage("--json is for upload, download, verify, diff and ports");
  if (!t.channels && (a.all || !a.format.empty() || a.dry_run || !a.first.empty() || a.skip_unfit))
    return c.usage(
        "--all, --format, --dry-run, --first and --skip-unfit are for export and import");
  return kExitPassed;
}

// A configuration file into a workspace as File, Load reads it, and what Load would tell of
// it: why it cannot be read, its damaged records, and (with `warn`) a model number the table
// does not know. A file with damaged records, or one that loaded only part-way, is refused
// unless the command line accepts it (it is then still told of). False when the file is not
// to be used.
bool load_file(const Context& c, comm::Workspace& ws, const std::string& name,
               image::ModelTable* models, bool warn = true) {
  Status status = kOk;
  if (!comm::make_configuration(ws, status)) return false;
  LineDialog tell({.out = c.env.err});
  const comm::LoadOutcome loaded = comm::load_configuration(ws, name, models, tell);
  const image::FileReport& report = loaded.report;
  if (loaded.status != kOk) {
    c.err(file_failure_line("Unable to load file", loaded.status, name, report));
    // Nothing of a file that could not be opened, or held no record, is of any use.
    if (report.records == 0) return false;
    if (!c.args.accept_damaged) {
      c.err(name + ": not used; --accept-damaged uses what it holds all the same");
      return false;
    }
  } else if (report.damaged > 0 && !tell_damaged(c.env, name, report, c.args.accept_damaged)) {
    return false;
  }
  if (loaded.assumed_valid && warn)
    c.err("Warning:  Unknown Model Number  from file.  Assuming Valid.");
  return true;
}

const char* outcome_word(Outcome o) {
  switch (o) {
    case Outcome::Passed:
      return "passed";
    case Outcome::Differed:
      return "differed";
    case Outcome::Stopped:
      return "stopped";
    case Outcome::Failed:
      break;
  }
  return "failed";
}

nlohmann::ordered_json text_or_null(const std::string& text) {
  return text.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(text);
}

// One JSON document, on a line of its own. Bytes of a radio's texts that are no UTF-8 are
// replaced rather than refused.
void print_json(Context& c, const nlohmann::ordered_json& document) {
  c.out.line(document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::string result_column(const PortResult& r) {
  std::string result = r.message;
  if (!r.second.empty()) result += "  " + r.second;
  return result;
}

// The differences each port found, the radio's against the file, and the table of how each
// port ended (or one JSON array of the ports).
void print_results(Context& c, const std::vector<PortSpec>& ports,
                   const std::vector<PortResult>& results, const std::vector<std::string>& files,
                   const std::string& file_name) {
  const bool several = ports.size() > 1;
  if (c.args.json) {
    nlohmann::ordered_json all = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < results.size(); ++i) {
      const PortResult& r = results[i];
      nlohmann::ordered_json o = {
          {"port", ports[i].label},
          {"device", r.device},
          {"model", text_or_null(r.model)},
          {"serial", text_or_null(r.serial)},
          {"result", outcome_word(r.outcome)},
          {"message", r.message},
          {"detail", r.second},
          {"explanation", r.words},
          {"seconds", std::round(r.seconds * 1000) / 1000},
      };
      if (!files[i].empty()) o["file"] = files[i];
      if (!r.backup.empty()) o["backup"] = r.backup;
      o["notes"] = r.notes;
      nlohmann::ordered_json differences = nlohmann::ordered_json::array();
      for (const FieldDifference& d : r.differences) {
        differences.push_back({{"field", d.field}, {"file", d.a}, {"radio", d.b}});
      }
      o["differences"] = std::move(differences);
      all.push_back(std::move(o));
    }
    print_json(c, all);
    return;
  }
  for (std::size_t i = 0; i < results.size(); ++i) {
    const std::string prefix = several ? ports[i].label + ": " : "";
    if (!results[i].differences.empty()) c.out.line(prefix + file_name + " -> radio");
    for (const FieldDifference& d : results[i].differences) c.out.line(prefix + d.text());
  }
  if (c.args.quiet) return;
  // Every column as wide as its widest entry, so that long port names keep the columns.
  std::size_t port_width = 4, model_width = 5, serial_width = 6;
  for (std::size_t i = 0; i < results.size(); ++i) {
    port_width = std::max(port_width, ports[i].label.size());
    model_width = std::max(model_width, results[i].model.size());
    serial_width = std::max(serial_width, results[i].serial.size());
  }
  const auto row = [&](const std::string& port, const std::string& model, const std::string& serial,
                       const std::string& time, const std::string& result) {
    const auto padded = [](const std::string& s, std::size_t w) {
      return s + std::string(w > s.size() ? w - s.size() : 0, ' ');
    };
    c.out.line(padded(port, port_width) + "  " + padded(model, model_width) + "  " +
               padded(serial, serial_width) + "  " +
               std::string(time.size() < 8 ? 8 - time.size() : 0, ' ') + time + "  " + result);
  };
  row("PORT", "MODEL", "SERIAL", "TIME", "RESULT");
  for (std::size_t i = 0; i < results.size(); ++i) {
    const PortResult& r = results[i];
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1fs", r.seconds);
    row(ports[i].label, r.model.empty() ? "-" : r.model, r.serial.empty() ? "-" : r.serial, seconds,
        result_column(r));
  }
}

// The ports of -p, or the setup's one: each a port the run can use, each named once. A
// simulated radio whose options it would refuse is refused here, before anything starts.
bool resolve_ports(const Context& c, std::vector<PortSpec>& wanted_ports, std::string& error) {
  std::vector<std::string> items = c.args.ports;
  if (items.empty()) {
    const int index = c.env.default_port ? c.env.default_port() : 0;
    items.push_back("COM" + std::to_string(index + 1));
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    PortSpec wanted;
    if (!port_spec(items[i], static_cast<int>(i) + 1, c.env.getenv, wanted, error)) return false;
    if (wanted.target.simulated() && !sim::check_simulated(wanted.target, error)) {
      error = items[i] + ": " + error;
      return false;
    }
    wanted_ports.push_back(std::move(wanted));
  }
  return distinct_ports(wanted_ports, error);
}

// --quiet wins over everything else. Otherwise it is the error stream that decides, not standard
// output, because progress is written to `env.err`; redirecting the results does not change how
// progress looks.
Display display_for(const Context& c) {
  if (c.args.quiet) return Display::None;
  return c.env.err_is_terminal ? Display::Terminal : Display::Plain;
}

// --trace takes precedence over the ARV_TRACE variable. The result is empty when neither names a
// file, including when the environment supplies no getenv function.
std::string trace_path(const Context& c) {
  if (!c.args.trace.empty()) return c.args.trace;
  const char* t = c.env.getenv ? c.env.getenv("ARV_TRACE") : nullptr;
  return t ? t : "";
}

std::string defaults_path(const Context& c) {
  return c.env.data_path ? c.env.data_path(image::kDefaultsFileName)
                         : std::string(image::kDefaultsFileName);
}

FleetRun fleet_run(const Context& c, std::vector<PortSpec> ports) {
  FleetRun run;
  run.ports = std::move(ports);
  run.registry = &c.ports;
  run.trace_path = trace_path(c);
  run.display = display_for(c);
  run.progress_out = c.env.err;
  run.stop_on_signal = c.env.catch_signals;
  return run;
}

// Runs the job on every port, with the ending signals caught for the time it takes.
FleetOutcome transfer(const Context& c, const FleetRun& run) {
  if (c.env.catch_signals) base::install_ending_signals();
  FleetOutcome outcome = run_fleet(run);
  if (!outcome.trace_opened) c.err("arv: cannot write the serial trace: " + outcome.trace_error);
  return outcome;
}

// 0 when every port passed and the trace (if any) is whole; 1 when a port failed, differed
// or was stopped; 2 when the trace could not be written.
int exit_status(const FleetOutcome& outcome) {
  int status = kExitPassed;
  for (const PortResult& r : outcome.results) {
    if (r.outcome != Outcome::Passed) status = kExitFailed;
  }
  return outcome.trace_error.empty() ? status : kExitUsage;
}

void tell_failures(const Context& c, const FleetRun& run, const FleetOutcome& outcome) {
  for (std::size_t i = 0; i < outcome.results.size(); ++i) {
    const PortResult& r = outcome.results[i];
    const std::string& label = run.ports[i].label;
    for (const std::string& note : r.notes) c.err(label + ": " + note);
    if (r.outcome == Outcome::Passed) continue;
    // The progress display has shown the message already; what it means comes after it.
    if (run.display == Display::None) {
      c.err(label + ": " + r.message + (r.second.empty() ? "" : "  " + r.second));
    }
    if (!r.words.empty()) c.err(label + ": " + r.words);
  }
  if (!outcome.trace_error.empty() && outcome.trace_opened) {
    c.err("arv: the serial trace is not whole: " + outcome.trace_error);
  }
}

// A port's workspace made from the one the main thread loaded: a copy of its image, flags and
// identification state.
bool copy_workspace(const comm::Workspace& from, comm::Workspace& to) {
  Status status = kOk;
  if (!comm::make_configuration(to, status)) return false;
  image::PROM_dup(to.configuration.get(), from.configuration.get(), status);
  to.flags = from.flags;
  to.ident = from.ident;
  return status == kOk;
}

// The work stopped between two connections, as a transfer the stop ends.
bool stopped_between(LineDialog& dialog, PortResult& r) {
  if (!dialog.cancel_requested()) return false;
  r.message = comm::kNoRadioMessage;
  r.words = comm::kStoppedWords;
  return true;
}

// Before a port's image goes to its radio (or is compared with it): the radio's own serial
// number, customer and date texts in place of the file's. False, with the result set, when the
// radio cannot be read or is another model than the file, so that nothing is written.
bool keep_radio_identity(comm::Workspace& ws, image::ModelTable* models, bool verify,
                         LineDialog& dialog, PortResult& r) {
  RadioIdentity radio;
  const bool read = read_radio_identity(ws, dialog, radio);
  if (failure_into(dialog, r) || !read) return false;
  r.model = radio.model;
  r.serial = radio.serial;
  if (stopped_between(dialog, r)) return false;
  if (!same_model(ws.configuration.get(), radio)) {
    r.message = "Radio is another model than the file.";
    r.second = "radio " + (radio.model.empty() ? "none" : "\"" + radio.model + "\"") + ", file \"" +
               table_text(radio::RD_model(ws.ident)) + "\"";
    r.words = verify ? "Nothing was compared. A radio keeps its identity only against the file "
                       "of its own model; without --keep-identity the whole file is compared."
                     : "Nothing was written. A radio keeps its identity only with the file of "
                       "its own model; without --keep-identity the whole file is written.";
    return false;
  }
  keep_identity_texts(ws.configuration.get(), radio);
  base::SilentDialog quiet;
  radio::RD_refresh(ws.ident, ws.configuration.get(), models, true, quiet);
  radio::RD_set_valid(ws.ident);  // the file's model, valid or assumed so, as loaded
  return true;
}

// Download, Download/Verify and Verify of one file: the Radio menu's commands on every port.
int download_or_verify(Context& c, bool verify) {
  if (const int st = refuse_others(c, {.ports = true,
                                       .trace = true,
                                       .verify = !verify,
                                       .keep = true,
                                       .damaged = true,
                                       .quiet = true,
                                       .json = true});
      st != kExitPassed)
    return st;
  if (c.args.files.size() != 1) return c.usage("one configuration file, please");
  std::vector<PortSpec> wanted_ports;
  std::string error;
  if (!resolve_ports(c, wanted_ports, error)) return c.usage(error);
  Tables tables;
  if (!tables.make()) return kExitFailed;
  const std::string& name = c.args.files[0];
  comm::Workspace loaded;
  if (!load_file(c, loaded, name, tables.models.get())) return kExitUsage;
  const comm::Workspace& file = loaded;
  const bool dl_verify = c.args.verify;
  const bool keep = c.args.keep_identity;
  const std::string defaults = defaults_path(c);

  FleetRun run = fleet_run(c, wanted_ports);
  run.job.prepare = [&file](comm::Workspace& ws, PortResult& r) {
    if (copy_workspace(file, ws)) return true;
    r.message = "Not enough memory.";
    return false;
  };
  run.job.work = [verify, dl_verify, keep, &defaults](comm::Workspace& ws, LineDialog& dialog,
                                                      PortResult& r) {
    Tables own;
    if (!own.make()) return;
    if (keep && !keep_radio_identity(ws, own.models.get(), verify, dialog, r)) return;
    // What the radio holds once the command is through, when it passes: the image sent.
    const std::string model = table_text(radio::RD_model(ws.ident));
    const std::string serial = table_text(radio::RD_serial(ws.ident));
    // Verify's differences, byte by byte: the radio's image is the port's with them.
    std::vector<std::pair<std::uint16_t, std::uint8_t>> differing;
    const comm::TransferSetup setup{
        .models = own.models.get(),
        .defaults_file = defaults,
        .verify_difference =
            [&differing](std::uint16_t at, std::uint8_t, std::uint8_t radio_byte) {
              differing.emplace_back(at, radio_byte);
            },
    };
    if (verify) {
      comm::verify_command(ws, setup, dialog);
    } else if (dl_verify) {
      comm::dl_verify_command(ws, setup, dialog);
    } else {
      comm::download_command(ws, setup, dialog);
    }
    if (failure_into(dialog, r)) return;
    r.notes.clear();
    if (!verify) {
      r.outcome = Outcome::Passed;
      r.message = dl_verify ? "Download/Verify complete." : "Download complete.";
      r.model = model;
      r.serial = serial;
      return;
    }
    if (differing.empty()) {
      r.outcome = Outcome::Passed;
      r.message = "Local configuration same as in Radio.";
      r.second = "Verify PASS!";
      r.model = model;
      r.serial = serial;
      return;
    }
    Status status = kOk;
    r.image = image::PROM_creat(image::kImageSize, image::kImageFill, status);
    if (!r.image) return;
    image::PROM_dup(r.image.get(), ws.configuration.get(), status);
    for (const auto& [at, byte] : differing) r.image->bytes[at] = byte;
    r.outcome = Outcome::Differed;
    r.message = "Local configuration is NOT same as Radio.";
    // What the radio holds is known from what it sent.
    identity_texts(r.image.get(), r.model, r.serial);
    // With its identity kept, the differences are counted against the image it was
    // compared with: the file with the radio's own texts.
    r.differences =
        differences(ws.configuration.get(), r.image.get(), own.models.get(), own.ctcss.get());
    r.second = std::to_string(r.differences.size()) +
               (r.differences.size() == 1 ? " difference" : " differences");
  };
  const FleetOutcome outcome = transfer(c, run);
  if (!outcome.trace_opened) return kExitUsage;
  tell_failures(c, run, outcome);
  print_results(c, wanted_ports, outcome.results, std::vector<std::string>(outcome.results.size()),
                name);
  return c.finish(exit_status(outcome));
}

// Upload on every port, each radio's image into a file of its own (and a backup of it).
int upload(Context& c) {
  if (const int st = refuse_others(
          c, {.ports = true, .output = true, .trace = true, .quiet = true, .json = true});
      st != kExitPassed)
    return st;
  if (!c.args.files.empty()) return c.usage("upload takes no file argument; name it with -o");
  if (c.args.output.empty()) return c.usage("name the file to write with -o FILE");
  std::vector<PortSpec> wanted_ports;
  std::string error;
  if (!resolve_ports(c, wanted_ports, error)) return c.usage(error);
  // Every file the upload will write must be one it can write: found out now, not after
  // the radios have been read.
  for (const PortSpec& p : wanted_ports) {
    const std::string path = per_port_path(c.args.output, p.tag, wanted_ports.size() > 1);
    image::FileReport report;
    report.writing = true;
    if (!image::SafeWriter::open(path, report.error)) {
      c.err(file_failure_line("Can't save to file", image::kIhCannotOpen, path, report));
      return kExitUsage;
    }
  }
  Tables tables;
  if (!tables.make()) return kExitFailed;
  // Each port starts as the program does, from the defaults file; its identification goes
  // with the connection record when the model table knows it.
  comm::Workspace start;
  {
    Status status = kOk;
    if (!comm::make_configuration(start, status)) return kExitFailed;
    image::FileReport report;
    image::PR1_lff(start.configuration.get(), defaults_path(c).c_str(), status, &report);
    if (status != kOk) {
      c.err(std::string("Unable to initialize with \"") + image::kDefaultsFileName + "\"  " +
            image::file_failure_reason(status, report));
    }
    base::SilentDialog quiet;
    radio::RD_refresh(start.ident, start.configuration.get(), tables.models.get(), true, quiet);
    start.note(image::FlagEvent::StartUp);
  }
  const comm::Workspace& defaults_ws = start;
  const std::string defaults = defaults_path(c);
  const std::string folder = image::backup_folder(c.env.getenv);
  const std::function<std::time_t()> wall_clock = c.env.wall_clock;

  FleetRun run = fleet_run(c, wanted_ports);
  run.job.prepare = [&defaults_ws](comm::Workspace& ws, PortResult& r) {
    if (copy_workspace(defaults_ws, ws)) return true;
    r.message = "Not enough memory.";
    return false;
  };
  run.job.work = [&defaults, &folder, &wall_clock](comm::Workspace& ws, LineDialog& dialog,
                                                   PortResult& r) {
    Tables own;
    if (!own.make()) return;
    const comm::TransferSetup setup{
        .models = own.models.get(),
        .defaults_file = defaults,
        .backup_folder = folder,
        .wall_clock = wall_clock,
        .backup_written =
            [&r](const std::string& path, const std::string& why) {
              r.backup = path;
              r.notes.push_back(path.empty() ? "no backup saved: " + why
                                             : "backup saved as " + path);
            },
    };
    std::vector<std::string> backup_notes;
    comm::upload_command(ws, setup, dialog);
    if (failure_into(dialog, r)) {
      r.notes.clear();
      r.backup.clear();
      return;
    }
    // A backup that failed has a box of its own that says what its note says; the warning
    // comes before it.
    backup_notes.swap(r.notes);
    notes_into(dialog, r);
    std::vector<std::string> notes;
    for (const std::string& note : r.notes) {
      if (note.starts_with(comm::kBackupFailed)) continue;
      notes.push_back(note);
    }
    notes.insert(notes.end(), backup_notes.begin(), backup_notes.end());
    r.notes = std::move(notes);
    r.outcome = Outcome::Passed;
    r.message = "Upload complete.";
    r.model = table_text(radio::RD_model(ws.ident));
    r.serial = table_text(radio::RD_serial(ws.ident));
    r.image = std::move(ws.configuration);
  };
  FleetOutcome outcome = transfer(c, run);
  if (!outcome.trace_opened) return kExitUsage;
  std::vector<std::string> files(outcome.results.size());
  for (std::size_t i = 0; i < outcome.results.size(); ++i) {
    PortResult& r = outcome.results[i];
    if (r.outcome != Outcome::Passed || !r.image) continue;
    const std::string path =
        per_port_path(c.args.output, wanted_ports[i].tag, wanted_ports.size() > 1);
    Status status = kOk;
    image::FileReport report;
    image::PR1_stf(r.image.get(), path.c_str(), status, &report);
    if (status != kOk) {
      char line[64];
      std::snprintf(line, sizeof line, "%s (IH-%04X)", "Can't save to file",
                    static_cast<unsigned>(status));
      r.outcome = Outcome::Failed;
      r.message = line;
      r.second = path;
      r.words = image::file_failure_reason(status, report);
    } else {
      files[i] = path;
    }
  }
  tell_failures(c, run, outcome);
  print_results(c, wanted_ports, outcome.results, files, "");
  return c.finish(exit_status(outcome));
}

// The fields in which two files differ, OLD -> NEW; one file is compared with the defaults.
int diff(Context& c) {
  if (const int st = refuse_others(c, {.damaged = true, .quiet = true, .json = true});
      st != kExitPassed)
    return st;
  if (c.args.files.empty() || c.args.files.size() > 2) return c.usage("one or two files, please");
  Tables tables;
  if (!tables.make()) return kExitFailed;
  std::string a = c.args.files[0];
  std::string b;
  if (c.args.files.size() == 2) {
    b = c.args.files[1];
  } else {
    b = a;
    a = defaults_path(c);
  }
  comm::Workspace wa, wb;
  if (!load_file(c, wa, a, tables.models.get(), false)) return kExitUsage;
  if (!load_file(c, wb, b, tables.models.get(), false)) return kExitUsage;
  const std::vector<FieldDifference> found = differences(
      wa.configuration.get(), wb.configuration.get(), tables.models.get(), tables.ctcss.get());
  if (c.args.json) {
    nlohmann::ordered_json all = nlohmann::ordered_json::array();
    for (const FieldDifference& d : found) {
      all.push_back({{"field", d.field}, {"old", d.a}, {"new", d.b}});
    }
    print_json(c, all);
  } else if (!c.args.quiet && !found.empty()) {
    c.out.line(a + " -> " + b);
    for (const FieldDifference& d : found) c.out.line(d.text());
  }
  return c.finish(found.empty() ? kExitPassed : kExitFailed);
}

// A report of a configuration file on standard output, as File writes it (UTF-8): the file is
// read as Load reads it, its model number applied as Load applies it (an unknown one assumed
// valid, with Load's warning), and the report built from its records.
int report(Context& c) {
  if (const int st = refuse_others(c, {.damaged = true}); st != kExitPassed) return st;
  if (c.args.files.size() != 2)
    return c.usage("a report (channel, group, option or dump) and a file");
  const std::string& which = c.args.files[0];
  if (which != "channel" && which != "group" && which != "option" && which != "dump")
    return c.usage("no report called \"" + which + "\"");
  Tables tables;
  if (!tables.make()) return kExitFailed;
  comm::Workspace ws;
  if (!load_file(c, ws, c.args.files[1], tables.models.get(), which != "dump")) return kExitUsage;
  image::Prom* p = ws.configuration.get();
  const radio::IdentState& state = ws.ident;
  LineDialog tell({.out = c.env.err});
  const reports::ReportSink out = [&c](std::string_view piece) {
    reports::for_each_report_line(
        piece, [&c](std::string_view line) { c.out.line(reports::output_text(line, false)); });
  };
  if (which == "dump") {
    reports::dump_report(out, p);
    return c.finish(kExitPassed);
  }
  radio::IdentStorePtr ident_store;
  radio::IdentRecordPtr record;
  radio::IdentFieldsPtr ident_fields;
  if (!radio::RD_creat(p, ident_store, record, ident_fields, tell)) return kExitFailed;
  const reports::IdentTexts texts = reports::ident_texts(state);
  if (which == "option") {
    reports::option_report(out, *record, *ident_fields, texts);
  } else {
    const radio::Band band = radio::RD_band(state);
    channels::ChannelStorePtr channel_store;
    channels::ChannelTablePtr channel_table;
    channels::ChannelFieldsPtr channel_fields;
    if (!channels::CH_creat(p, image::kChannelBase, image::kCheckBase, image::kChannelCount,
                            tables.ctcss.get(), band, channel_store, channel_table, channel_fields,
                            tell))
      return kExitFailed;
    const reports::ChannelSource source{
        .table = channel_table.get(), .ctcss = tables.ctcss.get(), .band = &band};
    if (which == "channel") {
      reports::channel_report(out, *record, texts, source);
    } else {
      groups::GroupStorePtr group_store;
      groups::GroupTablePtr group_table;
      groups::GroupFieldsPtr group_fields;
      groups::ListStorePtr list_store;
      groups::PoolTablePtr pool;
      groups::GroupListsPtr lists;
      if (!groups::GR_creat(p, group_store, group_table, group_fields, tell) ||
          !groups::GS_creat(p, list_store, pool, lists, tell))
        return kExitFailed;
      reports::group_report(out, *record, *ident_fields, texts, source, *group_table, *lists);
    }
  }
  return c.finish(tell.messages().empty() ? kExitPassed : kExitFailed);
}

// Runs `write` with a stream of its own for standard output, then hands what it wrote to the
// command's output, so that a failed write is told with its reason whoever wrote it.
template <typename Write>
int through_output(Context& c, const Write& write) {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* captured = open_memstream(&text, &size);
  if (!captured) return kExitFailed;
  const int status = write(captured);
  std::fclose(captured);
  c.out.text(std::string_view(text, size));
  std::free(text);
  return c.finish(status);
}

int ports(Context& c) {
  if (const int st = refuse_others(c, {.json = true}); st != kExitPassed) return st;
  if (!c.args.files.empty()) return c.usage("ports takes no arguments");
  return through_output(c, [&c](std::FILE* out) {
    list_ports({.getenv = c.env.getenv, .roots = c.env.roots, .json = c.args.json, .out = out},
               c.ports);
    return kExitPassed;
  });
}

}  // namespace

bool is_subcommand(std::string_view first) {
  return first == "upload" || first == "download" || first == "verify" || first == "diff" ||
         first == "ports" || first == "report" || first == "export" || first == "import";
}

int run(const std::vector<std::string_view>& args, const Environment& env) {
  Context c{env, {}, sim::program_ports(), Output(env.out)};
  std::string error;
  if (!parse_args(args, c.args, error)) {
    c.args.command = args.empty() ? "" : std::string(args[0]);
    return c.usage(error);
  }
  if (c.args.help) {
    c.out.text(usage_text());
    return c.finish(kExitPassed);
  }
  if (c.args.command == "upload") return upload(c);
  if (c.args.command == "download") return download_or_verify(c, false);
  if (c.args.command == "verify") return download_or_verify(c, true);
  if (c.args.command == "diff") return diff(c);
  if (c.args.command == "ports") return ports(c);
  if (c.args.command == "report") return report(c);
  if (c.args.command == "export" || c.args.command == "import") {
    if (const int st = refuse_others(c, {.output = true, .damaged = true, .channels = true});
        st != kExitPassed)
      return st;
  }
  const UsageError usage = [&c](const std::string& problem) { return c.usage(problem); };
  const auto channels = [&](auto command) {
    return through_output(c, [&](std::FILE* out) {
      Environment own = env;
      own.out = out;
      return command(c.args, own, usage);
    });
  };
  if (c.args.command == "export") return channels(export_channels);
  if (c.args.command == "import") return channels(import_channels);
  return c.usage("not a subcommand");
}

}  // namespace cli
