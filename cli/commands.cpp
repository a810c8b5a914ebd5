// The subcommands: their command lines, the checks and messages around each transfer, and
// what they print.
#include <algorithm>
#include <memory>

#include "base/text.h"
#include "channels/ctcss.h"
#include "cli/args.h"
#include "cli/cli.h"
#include "cli/field_diff.h"
#include "cli/fleet.h"
#include "cli/line_dialog.h"
#include "cli/port_list.h"
#include "groups/group_codec.h"
#include "groups/list_codec.h"
#include "image/address_map.h"
#include "image/backup.h"
#include "image/file_name.h"
#include "image/model_table.h"
#include "image/record_file.h"
#include "link/commands.h"
#include "link/connection.h"
#include "link/plain_words.h"
#include "link/transfer.h"
#include "port/trace_port.h"
#include "radio/ident_codec.h"
#include "radio/ident_state.h"
#include "reports/printer.h"
#include "reports/report_text.h"
#include "sim/sim_port.h"

namespace cli {
namespace {

constexpr int kListedComs = 8;

constexpr const char* kUsage =
    "Usage: arv upload   -p PORTS -o FILE [--quiet] [--json] [--trace FILE]\n"
    "       arv download -p PORTS FILE [--verify] [--quiet] [--json] [--trace FILE]\n"
    "       arv verify   -p PORTS FILE [--quiet] [--json] [--trace FILE]\n"
    "       arv diff     FILE_A [FILE_B]\n"
    "       arv report   channel|group|option|dump FILE\n"
    "       arv ports\n"
    "PORTS: COMn, a device path or sim[:options], several separated by commas; without -p,\n"
    "the port of the setup (arv.cfg). Exit status: 0 passed, 1 a radio failed or differed\n"
    "(diff: the files differ), 2 a wrong command line or file.\n";

struct Context {
  const Environment& env;
  Args args;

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

// The identification block of an image, decoded.
radio::IdentRecord identification_of(image::Prom* p) {
  radio::IdentRecord record;
  radio::IdentStore store{p, image::kIdentBase, image::kIdentSize,
                          image::PROM_ptr(p, image::kIdentBase)};
  radio::RD_decode(record, store);
  return record;
}

bool model_known(image::ModelTable* models, const radio::IdentRecord& record) {
  Status st = kOk;
  image::MTAB_lookup(models, record.model, st);
  return st == image::kMtabFound;
}

// A configuration file into a fresh image, as Load reads it; the message Load shows when it
// cannot.
image::PromPtr load_file(const Context& c, const std::string& name) {
  Status status = kOk;
  image::PromPtr p = image::PROM_creat(image::kImageSize, image::kImageFill, status);
  if (!p) return nullptr;
  image::PR1_lff(p.get(), name.c_str(), status);
  if (status != kOk) {
    char line[64];
    std::snprintf(line, sizeof line, "%s (IH-%04X)", "Unable to load file",
                  static_cast<unsigned>(status));
    c.err(std::string(line) + "  " + name);
    return nullptr;
  }
  return p;
}

std::string json_text(const std::string& s) {
  std::string out = "\"";
  for (unsigned char ch : s) {
    switch (ch) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        if (ch < 0x20) {
          char esc[8];
          std::snprintf(esc, sizeof esc, "\\u%04x", ch);
          out += esc;
        } else {
          out += static_cast<char>(ch);
        }
    }
  }
  return out + "\"";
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

struct Extra {
  std::string file;    // upload: the file written
  std::string backup;  // upload: the backup written
};

void print_results(const Context& c, const std::vector<PortSpec>& ports,
                   const std::vector<PortResult>& results, const std::vector<Extra>& extras) {
  std::FILE* out = c.env.out;
  const bool several = ports.size() > 1;
  for (std::size_t i = 0; i < results.size(); ++i) {
    if (c.args.json) continue;
    for (const std::string& line : results[i].lines) {
      if (several) {
        std::fprintf(out, "%s: %s\n", ports[i].label.c_str(), line.c_str());
      } else {
        std::fprintf(out, "%s\n", line.c_str());
      }
    }
  }
  if (c.args.json) {
    for (std::size_t i = 0; i < results.size(); ++i) {
      const PortResult& r = results[i];
      std::string o =
          "{\"port\":" + json_text(ports[i].label) + ",\"device\":" + json_text(r.device) +
          ",\"model\":" + json_text(r.model) + ",\"serial\":" + json_text(r.serial) +
          ",\"result\":" + json_text(outcome_word(r.outcome)) +
          ",\"message\":" + json_text(r.message) + ",\"detail\":" + json_text(r.second) +
          ",\"explanation\":" + json_text(r.words);
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%.3f", r.seconds);
      o += std::string(",\"seconds\":") + seconds;
      if (!extras[i].file.empty()) o += ",\"file\":" + json_text(extras[i].file);
      if (!extras[i].backup.empty()) o += ",\"backup\":" + json_text(extras[i].backup);
      o += ",\"differences\":[";
      for (std::size_t k = 0; k < r.lines.size(); ++k) {
        if (k) o += ",";
        o += json_text(r.lines[k]);
      }
      o += "]}";
      std::fprintf(out, "%s\n", o.c_str());
    }
  } else if (!c.args.quiet) {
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

// Runs the work on every port; 2 when the trace cannot be written.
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

// Reads the radio's memory back block by block, as Verify does, into `radio`.
void read_back(image::Prom* radio, comm::Link* link, const comm::TransferProgress& progress,
               Status& status) {
  const std::uint32_t size = image::PROM_size(radio);
  const std::uint32_t block = comm::kMaxUnits * comm::kUnitBytes;
  std::uint32_t address = 0;
  std::uint32_t in_block = 0;
  auto saved = std::move(link->observer);
  link->observer = [&](comm::LinkEvent e) {
    const comm::LinkFrame* f = link->frame.get();
    if (e == comm::LinkEvent::FrameReceived && link->frame_status == kOk && f->type1 == 'R' &&
        f->type2 == '1') {
      in_block += f->length;
      progress(std::min(size, address + in_block), size);
    }
  };
  progress(0, size);
  status = kOk;
  for (; address < size && status == kOk; address += block) {
    in_block = 0;
    const auto n = static_cast<std::uint16_t>(std::min(block, size - address));
    comm::PR1_read_radio(radio, static_cast<std::uint16_t>(address),
                         static_cast<std::uint16_t>(comm::kRadioBase + address), n, link, status);
  }
  link->observer = std::move(saved);
}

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

int download_or_verify(const Context& c, bool verify) {
  if (c.args.files.size() != 1) return c.usage("one configuration file, please");
  if (!c.args.output.empty()) return c.usage("-o is for upload");
  std::vector<PortSpec> wanted_ports;
  std::string error;
  if (!resolve_ports(c, wanted_ports, error)) return c.usage(error);
  Tables tables;
  if (!tables.make()) return kExitFailed;
  const std::string& name = c.args.files[0];
  image::PromPtr file = load_file(c, name);
  if (!file) return kExitUsage;
  const radio::IdentRecord ident = identification_of(file.get());
  // As after Load: an unknown model number is taken as valid, so the connection record
  // carries the file's identification.
  if (!model_known(tables.models.get(), ident)) {
    c.err("Warning:  Unknown Model Number  from file.  Assuming Valid.");
  }
  const image::Prom* image = file.get();
  FleetRun run;
  run.ports = wanted_ports;
  run.identification = image::PROM_ptr(image, image::kIdentBase);
  run.trace_path = trace_path(c);
  run.display = display_for(c);
  run.progress_out = c.env.err;
  const bool dl_verify = c.args.verify;
  if (!verify && !dl_verify) {
    run.work = [image](comm::Link* link, const comm::TransferProgress& progress, PortResult& r) {
      Status status = kOk;
      comm::PR1_download(image, link, status, progress);
      if (status == kOk) {
        r.outcome = Outcome::Passed;
        r.message = "Download complete.";
      } else {
        r.message = comm::kNoRadioMessage;
        r.second = trace_line("PR1_download", status);
        r.words = std::string(comm::plain_words(status));
      }
    };
  } else if (!verify) {
    run.work = [image](comm::Link* link, const comm::TransferProgress& progress, PortResult& r) {
      Status status = kOk;
      const std::uint16_t at = comm::PR1_dl_verify(image, link, comm::kMaxUnits, status, progress);
      if (status == kOk) {
        r.outcome = Outcome::Passed;
        r.message = "Download/Verify complete.";
      } else if (status == comm::kBlockNeverEqual) {
        char line[80];
        std::snprintf(line, sizeof line, "%s %04X (PR1-%04X)",
                      "Unable to write to radio near address", static_cast<unsigned>(at),
                      static_cast<unsigned>(status));
        r.message = "Partial Download!";
        r.second = line;
      } else {
        r.message = "Problem talking to radio.";
        r.second = trace_line("PR1_dl_verify", status);
        r.words = std::string(comm::plain_words(status));
      }
    };
  } else {
    if (dl_verify) return c.usage("--verify is for download");
    run.work = [image](comm::Link* link, const comm::TransferProgress& progress, PortResult& r) {
      Status status = kOk;
      image::PromPtr radio = image::PROM_creat(image::kImageSize, image::kImageFill, status);
      if (!radio) return;
      read_back(radio.get(), link, progress, status);
      if (status != kOk) {
        r.message = "Problem talking to Radio.";
        r.second = trace_line("PR1_verify", status);
        r.words = std::string(comm::plain_words(status));
        return;
      }
      if (image::PROM_equal(image, 0, radio.get(), 0, image::kImageSize)) {
        r.outcome = Outcome::Passed;
        r.message = "Local configuration same as in Radio.";
        r.second = "Verify PASS!";
      } else {
        r.outcome = Outcome::Differed;
        r.message = "Local configuration is NOT same as Radio.";
        r.image = std::move(radio);
      }
    };
  }
  std::vector<PortResult> results;
  std::vector<Extra> extras(wanted_ports.size());
  if (const int st = transfer(c, run, results); st != kExitPassed) return st;
  for (PortResult& r : results) {
    r.model = trimmed(ident.model);
    r.serial = trimmed(ident.serial);
    if (r.outcome == Outcome::Differed && r.image) {
      r.lines =
          field_differences(file.get(), r.image.get(), tables.models.get(), tables.ctcss.get());
      r.second =
          std::to_string(r.lines.size()) + (r.lines.size() == 1 ? " difference" : " differences");
    }
  }
  tell_failures(c, run, results);
  print_results(c, wanted_ports, results, extras);
  return exit_status(results);
}

int upload(const Context& c) {
  if (!c.args.files.empty()) return c.usage("upload takes no file argument; name it with -o");
  if (c.args.output.empty()) return c.usage("name the file to write with -o FILE");
  if (c.args.verify) return c.usage("--verify is for download");
  std::vector<PortSpec> wanted_ports;
  std::string error;
  if (!resolve_ports(c, wanted_ports, error)) return c.usage(error);
  Tables tables;
  if (!tables.make()) return kExitFailed;
  // The connection record carries the identification of the image the program starts with
  // (the defaults file) when its model number is known, as on the screen.
  image::PromPtr defaults;
  {
    Status status = kOk;
    defaults = image::PROM_creat(image::kImageSize, image::kImageFill, status);
    const std::string path = c.env.data_path ? c.env.data_path(image::kDefaultsFileName)
                                             : std::string(image::kDefaultsFileName);
    if (defaults) image::PR1_lff(defaults.get(), path.c_str(), status);
    if (defaults && status != kOk) {
      c.err(std::string("Unable to initialize with \"") + image::kDefaultsFileName + "\"");
    }
  }
  FleetRun run;
  run.ports = wanted_ports;
  if (defaults && model_known(tables.models.get(), identification_of(defaults.get()))) {
    run.identification = image::PROM_ptr(defaults.get(), image::kIdentBase);
  }
  run.trace_path = trace_path(c);
  run.display = display_for(c);
  run.progress_out = c.env.err;
  run.work = [](comm::Link* link, const comm::TransferProgress& progress, PortResult& r) {
    Status status = kOk;
    image::PromPtr image = image::PROM_creat(image::kImageSize, image::kImageFill, status);
    if (!image) return;
    comm::PR1_upload(image.get(), link, status, progress);
    if (status != kOk) {
      r.message = comm::kNoRadioMessage;
      r.second = trace_line("PR1_upload", status);
      r.words = std::string(comm::plain_words(status));
      return;
    }
    r.outcome = Outcome::Passed;
    r.message = "Upload complete.";
    r.image = std::move(image);
  };
  std::vector<PortResult> results;
  std::vector<Extra> extras(wanted_ports.size());
  if (const int st = transfer(c, run, results); st != kExitPassed) return st;
  const std::string folder = image::backup_folder(c.env.getenv);
  const std::time_t now = c.env.wall_clock ? c.env.wall_clock() : std::time(nullptr);
  for (std::size_t i = 0; i < results.size(); ++i) {
    PortResult& r = results[i];
    if (r.outcome != Outcome::Passed || !r.image) continue;
    const radio::IdentRecord ident = identification_of(r.image.get());
    r.model = trimmed(ident.model);
    r.serial = trimmed(ident.serial);
    if (!model_known(tables.models.get(), ident)) {
      r.notes.push_back("Warning:  Unknown Model Number  from radio.  Assuming Valid.");
    }
    const image::BackupResult backup =
        image::write_backup(folder, r.image.get(), ident.model, ident.serial, now);
    if (backup.written) {
      extras[i].backup = backup.path;
      r.notes.push_back("backup saved as " + backup.path);
    } else {
      r.notes.push_back("no backup saved: " + backup.error);
    }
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
      extras[i].file = path;
    }
  }
  tell_failures(c, run, results);
  print_results(c, wanted_ports, results, extras);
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
  image::PromPtr pa = load_file(c, a);
  if (!pa) return kExitUsage;
  image::PromPtr pb = load_file(c, b);
  if (!pb) return kExitUsage;
  const std::vector<std::string> lines =
      field_differences(pa.get(), pb.get(), tables.models.get(), tables.ctcss.get());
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
  image::PromPtr p = load_file(c, c.args.files[1]);
  if (!p) return kExitUsage;
  LineDialog tell({.out = c.env.err});
  const reports::ReportSink out = [&c](std::string_view piece) {
    reports::for_each_report_line(piece, [&c](std::string_view line) {
      const std::string text = reports::output_text(line, false);
      std::fprintf(c.env.out, "%s\n", text.c_str());
    });
  };
  if (which == "dump") {
    reports::dump_report(out, p.get());
    std::fflush(c.env.out);
    return kExitPassed;
  }
  if (!radio::RD_refresh(p.get(), tables.models.get(), true, tell)) return kExitFailed;
  if (!radio::RD_valid()) {
    c.err("Warning:  Unknown Model Number  from file.  Assuming Valid.");
    radio::RD_set_valid();
  }
  radio::IdentStorePtr ident_store;
  radio::IdentRecordPtr record;
  radio::IdentFieldsPtr ident_fields;
  if (!radio::RD_creat(p.get(), ident_store, record, ident_fields, tell)) return kExitFailed;
  const reports::IdentTexts texts = reports::ident_texts_now();
  if (which == "option") {
    reports::option_report(out, *record, *ident_fields, texts);
  } else {
    const radio::Band band = radio::RD_band();
    channels::ChannelStorePtr channel_store;
    channels::ChannelTablePtr channel_table;
    channels::ChannelFieldsPtr channel_fields;
    if (!channels::CH_creat(p.get(), image::kChannelBase, image::kCheckBase, image::kChannelCount,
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
      if (!groups::GR_creat(p.get(), group_store, group_table, group_fields, tell) ||
          !groups::GS_creat(p.get(), list_store, pool, lists, tell))
        return kExitFailed;
      reports::group_report(out, *record, *ident_fields, texts, source, *group_table, *lists);
    }
  }
  std::fflush(c.env.out);
  return tell.messages().empty() ? kExitPassed : kExitFailed;
}

int ports(const Context& c) {
  if (!c.args.files.empty() || !c.args.ports.empty()) return c.usage("ports takes no arguments");
  const auto opener = sim::with_simulated_radio(comm::default_port_opener);
  for (int com = 1; com <= kListedComs; ++com) {
    const port::PortTarget t = port::resolve_com(com, c.env.getenv);
    std::string device = t.simulated ? "sim" + (t.sim_options.empty() ? "" : ":" + t.sim_options)
                                     : (t.device.empty() ? "(no device)" : t.device);
    if (t.from_environment) device += " (" + t.variable + ")";
    std::string state;
    std::unique_ptr<port::SerialPort> p = opener(t, port::real_clock());
    std::string reason;
    if (p && p->open(comm::kBaud, reason)) {
      state = "can be opened";
      p->close();
    } else {
      state = "cannot be opened: " + (reason.empty() ? std::string("no port") : reason);
    }
    std::fprintf(c.env.out, "COM%-2d  %-32s %s\n", com, device.c_str(), state.c_str());
  }
  std::fflush(c.env.out);
  return kExitPassed;
}

}  // namespace

bool is_subcommand(std::string_view first) {
  return first == "upload" || first == "download" || first == "verify" || first == "diff" ||
         first == "ports" || first == "report";
}

int run(const std::vector<std::string_view>& args, const Environment& env) {
  Context c{env, {}};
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
  return c.usage("not a subcommand");
}

}  // namespace cli
