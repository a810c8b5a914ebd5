// The subcommands: their command lines, the checks and messages around each transfer, and
// what they print.
#include <cmath>
#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/text.h"
#include "channels/ctcss.h"
#include "cli/args.h"
#include "cli/channel_csv.h"
#include "cli/cli.h"
#include "cli/field_diff.h"
#include "cli/fleet.h"
#include "cli/line_dialog.h"
#include "cli/port_list.h"
#include "cli/ports.h"
#include "groups/group_codec.h"
#include "groups/list_codec.h"
#include "image/address_map.h"
#include "image/backup.h"
#include "image/model_table.h"
#include "image/record_file.h"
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

constexpr const char* kUsage =
    "Usage: arv upload   -p PORTS -o FILE [--quiet] [--json] [--trace FILE]\n"
    "       arv download -p PORTS FILE [--verify] [--quiet] [--json] [--trace FILE]\n"
    "       arv verify   -p PORTS FILE [--quiet] [--json] [--trace FILE]\n"
    "       arv diff     FILE_A [FILE_B]\n"
    "       arv report   channel|group|option|dump FILE\n"
    "       arv export   channels IMAGE [-o FILE.csv] [--all] [--format chirp]\n"
    "       arv import   channels IMAGE FILE.csv -o OUT.hex [--dry-run] [--first N]\n"
    "                    [--skip-unfit]\n"
    "       arv ports [--json]\n"
    "PORTS: COMn, a device path, rfc2217://HOST:PORT or sim[:options], several separated by\n"
    "commas; without -p, the port of the setup (arv.cfg). Exit status: 0 passed, 1 a radio\n"
    "failed or differed (diff: the files differ; import: the table has errors), 2 a wrong\n"
    "command line or file.\n"
    "Channel tables: Channel, Name, Receive MHz, Receive Tone, Transmit MHz, Transmit Tone,\n"
    "Burst Tone, Transpond Tone, Burst Hz, Burst Seconds, Power, Scrambler, Aux Signaling,\n"
    "Groups (shown only); tones 107.2, D023N, D754I. import also reads CHIRP's CSV.\n";

struct Context {
  const Environment& env;
  Args args;
  port::PortRegistry ports;  // filled once, read by every port's thread

  void err(const std::string& line) const { std::fprintf(env.err, "%s\n", line.c_str()); }
  int usage(const std::string& problem) const {
    std::fprintf(env.err, "arv %s: %s\n%s", args.command.c_str(), problem.c_str(), kUsage);
    return kExitUsage;
  }
};

// A text of the radio's as the table shows it: control bytes as spaces, blanks around it gone.
std::string trimmed(const char* text) {
  const std::string s = base::shown_text(text);
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The tables every command reads, made on the thread that uses them.
struct Tables {
  image::ModelTablePtr models;
  channels::CtcssTablePtr ctcss;
  bool make() {
    Status st = kOk;
    models = image::MTAB_init(st);
    ctcss = channels::CT_init(st);
    return models && ctcss;
  }
};

// A configuration file into a workspace as File, Load reads it; the message Load shows when
// it cannot, and (with `warn`) its warning for a model number the table does not know.
bool load_file(const Context& c, comm::Workspace& ws, const std::string& name,
               image::ModelTable* models, bool warn = true) {
  Status status = kOk;
  if (!comm::make_configuration(ws, status)) return false;
  LineDialog tell({.out = c.env.err});
  const comm::LoadOutcome loaded = comm::load_configuration(ws, name, models, tell);
  if (loaded.status != kOk) {
    char line[64];
    std::snprintf(line, sizeof line, "%s (IH-%04X)", "Unable to load file",
                  static_cast<unsigned>(loaded.status));
    c.err(std::string(line) + "  " + name);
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
    case Outcome::Failed:
      break;
  }
  return "failed";
}

void print_results(const Context& c, const std::vector<PortSpec>& ports,
                   const std::vector<PortResult>& results, const std::vector<std::string>& files) {
  std::FILE* out = c.env.out;
  const bool several = ports.size() > 1;
  if (c.args.json) {
    for (std::size_t i = 0; i < results.size(); ++i) {
      const PortResult& r = results[i];
      nlohmann::ordered_json o = {
          {"port", ports[i].label},
          {"device", r.device},
          {"model", r.model},
          {"serial", r.serial},
          {"result", outcome_word(r.outcome)},
          {"message", r.message},
          {"detail", r.second},
          {"explanation", r.words},
          {"seconds", std::round(r.seconds * 1000) / 1000},
      };
      if (!files[i].empty()) o["file"] = files[i];
      if (!r.backup.empty()) o["backup"] = r.backup;
      o["differences"] = r.lines;
      const std::string text = o.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      std::fprintf(out, "%s\n", text.c_str());
    }
    std::fflush(out);
    return;
  }
  for (std::size_t i = 0; i < results.size(); ++i) {
    for (const std::string& line : results[i].lines) {
      if (several) {
        std::fprintf(out, "%s: %s\n", ports[i].label.c_str(), line.c_str());
      } else {
        std::fprintf(out, "%s\n", line.c_str());
      }
    }
  }
  if (!c.args.quiet) {
    std::fprintf(out, "%-16s %-9s %-17s %8s  %s\n", "PORT", "MODEL", "SERIAL", "TIME", "RESULT");
    for (std::size_t i = 0; i < results.size(); ++i) {
      const PortResult& r = results[i];
      std::string result = r.message;
      if (!r.second.empty()) result += "  " + r.second;
      std::fprintf(out, "%-16s %-9s %-17s %7.1fs  %s\n", ports[i].label.c_str(),
                   r.model.empty() ? "-" : r.model.c_str(),
                   r.serial.empty() ? "-" : r.serial.c_str(), r.seconds, result.c_str());
    }
  }
  std::fflush(out);
}

// The ports of -p, or the setup's one.
bool resolve_ports(const Context& c, std::vector<PortSpec>& wanted_ports, std::string& error) {
  std::vector<std::string> items = c.args.ports;
  if (items.empty()) {
    const int index = c.env.default_port ? c.env.default_port() : 0;
    items.push_back("COM" + std::to_string(index + 1));
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    PortSpec wanted;
    if (!port_spec(items[i], static_cast<int>(i) + 1, c.env.getenv, wanted, error)) return false;
    wanted_ports.push_back(std::move(wanted));
  }
  return true;
}

Display display_for(const Context& c) {
  if (c.args.quiet) return Display::None;
  return c.env.err_is_terminal ? Display::Terminal : Display::Plain;
}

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
  return run;
}

// Runs the job on every port; 2 when the trace cannot be written.
int transfer(const Context& c, const FleetRun& run, std::vector<PortResult>& results) {
  std::string trace_error;
  results = run_fleet(run, trace_error);
  if (!trace_error.empty()) {
    c.err("arv: cannot write the serial trace: " + trace_error);
    return kExitUsage;
  }
  return kExitPassed;
}

int exit_status(const std::vector<PortResult>& results) {
  for (const PortResult& r : results) {
    if (r.outcome != Outcome::Passed) return kExitFailed;
  }
  return kExitPassed;
}

void tell_failures(const Context& c, const FleetRun& run, const std::vector<PortResult>& results) {
  for (std::size_t i = 0; i < results.size(); ++i) {
    const PortResult& r = results[i];
    const std::string& label = run.ports[i].label;
    for (const std::string& note : r.notes) c.err(label + ": " + note);
    if (r.outcome == Outcome::Passed) continue;
    // The progress display has shown the message already; what it means comes after it.
    if (run.display == Display::None) {
      c.err(label + ": " + r.message + (r.second.empty() ? "" : "  " + r.second));
    }
    if (!r.words.empty()) c.err(label + ": " + r.words);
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

// Download, Download/Verify and Verify of one file: the Radio menu's commands on every port.
int download_or_verify(const Context& c, bool verify) {
  if (c.args.files.size() != 1) return c.usage("one configuration file, please");
  if (!c.args.output.empty()) return c.usage("-o is for upload");
  if (verify && c.args.verify) return c.usage("--verify is for download");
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
  const std::string defaults = defaults_path(c);

  FleetRun run = fleet_run(c, wanted_ports);
  run.job.prepare = [&file](comm::Workspace& ws, PortResult& r) {
    if (copy_workspace(file, ws)) return true;
    r.message = "Not enough memory.";
    return false;
  };
  run.job.work = [verify, dl_verify, &defaults](comm::Workspace& ws, LineDialog& dialog,
                                                PortResult& r) {
    Tables own;
    if (!own.make()) return;
    // Verify's differences, byte by byte: the radio's image is the file's with them.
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
    notes_into(dialog, r);
    if (!verify) {
      r.outcome = Outcome::Passed;
      r.message = dl_verify ? "Download/Verify complete." : "Download complete.";
      r.notes.clear();
      return;
    }
    r.notes.clear();
    if (differing.empty()) {
      r.outcome = Outcome::Passed;
      r.message = "Local configuration same as in Radio.";
      r.second = "Verify PASS!";
      return;
    }
    Status status = kOk;
    r.image = image::PROM_creat(image::kImageSize, image::kImageFill, status);
    if (!r.image) return;
    image::PROM_dup(r.image.get(), ws.configuration.get(), status);
    for (const auto& [at, byte] : differing) r.image->bytes[at] = byte;
    r.outcome = Outcome::Differed;
    r.message = "Local configuration is NOT same as Radio.";
  };
  std::vector<PortResult> results;
  if (const int st = transfer(c, run, results); st != kExitPassed) return st;
  for (PortResult& r : results) {
    r.model = trimmed(radio::RD_model(file.ident));
    r.serial = trimmed(radio::RD_serial(file.ident));
    if (r.outcome == Outcome::Differed && r.image) {
      r.lines = field_differences(file.configuration.get(), r.image.get(), tables.models.get(),
                                  tables.ctcss.get());
      r.second =
          std::to_string(r.lines.size()) + (r.lines.size() == 1 ? " difference" : " differences");
    }
  }
  tell_failures(c, run, results);
  print_results(c, wanted_ports, results, std::vector<std::string>(results.size()));
  return exit_status(results);
}

// Upload on every port, each radio's image into a file of its own (and a backup of it).
int upload(const Context& c) {
  if (!c.args.files.empty()) return c.usage("upload takes no file argument; name it with -o");
  if (c.args.output.empty()) return c.usage("name the file to write with -o FILE");
  if (c.args.verify) return c.usage("--verify is for download");
  std::vector<PortSpec> wanted_ports;
  std::string error;
  if (!resolve_ports(c, wanted_ports, error)) return c.usage(error);
  Tables tables;
  if (!tables.make()) return kExitFailed;
  // Each port starts as the program does, from the defaults file; its identification goes
  // with the connection record when the model table knows it.
  comm::Workspace start;
  {
    Status status = kOk;
    if (!comm::make_configuration(start, status)) return kExitFailed;
    image::PR1_lff(start.configuration.get(), defaults_path(c).c_str(), status);
    if (status != kOk) {
      c.err(std::string("Unable to initialize with \"") + image::kDefaultsFileName + "\"");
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
    // The backup's own box says what its note says; the warning comes before it.
    backup_notes.swap(r.notes);
    notes_into(dialog, r);
    std::vector<std::string> notes;
    for (const std::string& note : r.notes) {
      if (note.starts_with(comm::kBackupSaved) || note.starts_with(comm::kBackupFailed)) continue;
      notes.push_back(note);
    }
    notes.insert(notes.end(), backup_notes.begin(), backup_notes.end());
    r.notes = std::move(notes);
    r.outcome = Outcome::Passed;
    r.message = "Upload complete.";
    r.model = trimmed(radio::RD_model(ws.ident));
    r.serial = trimmed(radio::RD_serial(ws.ident));
    r.image = std::move(ws.configuration);
  };
  std::vector<PortResult> results;
  if (const int st = transfer(c, run, results); st != kExitPassed) return st;
  std::vector<std::string> files(results.size());
  for (std::size_t i = 0; i < results.size(); ++i) {
    PortResult& r = results[i];
    if (r.outcome != Outcome::Passed || !r.image) continue;
    const std::string path =
        per_port_path(c.args.output, wanted_ports[i].tag, wanted_ports.size() > 1);
    Status status = kOk;
    image::PR1_stf(r.image.get(), path.c_str(), status);
    if (status != kOk) {
      char line[64];
      std::snprintf(line, sizeof line, "%s (IH-%04X)", "Can't save to file",
                    static_cast<unsigned>(status));
      r.outcome = Outcome::Failed;
      r.message = line;
      r.second = path;
    } else {
      files[i] = path;
    }
  }
  tell_failures(c, run, results);
  print_results(c, wanted_ports, results, files);
  return exit_status(results);
}

int diff(const Context& c) {
  if (c.args.files.empty() || c.args.files.size() > 2) return c.usage("one or two files, please");
  if (!c.args.ports.empty() || !c.args.output.empty()) return c.usage("diff reads files only");
  Tables tables;
  if (!tables.make()) return kExitFailed;
  std::string a = c.args.files[0];
  std::string b;
  if (c.args.files.size() == 2) {
    b = c.args.files[1];
  } else {
    b = a;
    a = c.env.data_path ? c.env.data_path(image::kDefaultsFileName)
                        : std::string(image::kDefaultsFileName);
  }
  comm::Workspace wa, wb;
  if (!load_file(c, wa, a, tables.models.get(), false)) return kExitUsage;
  if (!load_file(c, wb, b, tables.models.get(), false)) return kExitUsage;
  const std::vector<std::string> lines = field_differences(
      wa.configuration.get(), wb.configuration.get(), tables.models.get(), tables.ctcss.get());
  for (const std::string& line : lines) std::fprintf(c.env.out, "%s\n", line.c_str());
  std::fflush(c.env.out);
  return lines.empty() ? kExitPassed : kExitFailed;
}

// A report of a configuration file on standard output, as File writes it (UTF-8): the file is
// read as Load reads it, its model number applied as Load applies it (an unknown one assumed
// valid, with Load's warning), and the report built from its records.
int report(const Context& c) {
  if (c.args.files.size() != 2)
    return c.usage("a report (channel, group, option or dump) and a file");
  if (!c.args.ports.empty() || !c.args.output.empty()) return c.usage("report reads a file only");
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
    reports::for_each_report_line(piece, [&c](std::string_view line) {
      const std::string text = reports::output_text(line, false);
      std::fprintf(c.env.out, "%s\n", text.c_str());
    });
  };
  if (which == "dump") {
    reports::dump_report(out, p);
    std::fflush(c.env.out);
    return kExitPassed;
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
  std::fflush(c.env.out);
  return tell.messages().empty() ? kExitPassed : kExitFailed;
}

int ports(const Context& c) {
  if (!c.args.files.empty() || !c.args.ports.empty()) return c.usage("ports takes no arguments");
  list_ports({.getenv = c.env.getenv, .roots = c.env.roots, .json = c.args.json, .out = c.env.out},
             c.ports);
  return kExitPassed;
}

}  // namespace

bool is_subcommand(std::string_view first) {
  return first == "upload" || first == "download" || first == "verify" || first == "diff" ||
         first == "ports" || first == "report" || first == "export" || first == "import";
}

int run(const std::vector<std::string_view>& args, const Environment& env) {
  Context c{env, {}, sim::program_ports()};
  std::string error;
  if (!parse_args(args, c.args, error)) {
    c.args.command = args.empty() ? "" : std::string(args[0]);
    return c.usage(error);
  }
  if (c.args.help) {
    std::fputs(kUsage, env.out);
    return kExitPassed;
  }
  if (c.args.command == "upload") return upload(c);
  if (c.args.command == "download") return download_or_verify(c, false);
  if (c.args.command == "verify") return download_or_verify(c, true);
  if (c.args.command == "diff") return diff(c);
  if (c.args.command == "ports") return ports(c);
  if (c.args.command == "report") return report(c);
  const UsageError usage = [&c](const std::string& problem) { return c.usage(problem); };
  if (c.args.command == "export") return export_channels(c.args, env, usage);
  if (c.args.command == "import") return import_channels(c.args, env, usage);
  return c.usage("not a subcommand");
}

}  // namespace cli
