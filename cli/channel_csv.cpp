/*
 * Moves channels between a configuration image and a text table, in both directions. Each command
 * checks its command line first, then makes the lookup tables, then loads the image through load,
 * so a wrong option is refused before a file is opened. Export hands the image to
 * csv::export_channels and writes the text it gets back. Import applies the table to a copy of the
 * image and saves that copy only when the table had no errors. Messages go to env.err, which
 * leaves env.out to the table or the list of differences.
 */
#include "cli/channel_csv.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/files.h"
#include "channels/ctcss.h"
#include "cli/field_diff.h"
#include "cli/file_checks.h"
#include "cli/tables.h"
#include "csv/channel_sheet.h"
#include "image/address_map.h"
#include "image/model_table.h"
#include "image/record_file.h"
#include "image/safe_file.h"
#include "link/workspace.h"

namespace cli {
namespace {

// A table of 320 channels is some 30 KB; a CHIRP file of a thousand memories about 100 KB.
constexpr std::size_t kMaxTableBytes = std::size_t{4} << 20;

void err(const Environment& env, const std::string& line) {
  std::fprintf(env.err, "%s\n", line.c_str());
}

// A configuration image as the program makes one: erased, its extent the whole image.
image::PromPtr fresh_image() {
  // The workspace lives only for this call; moving the configuration out of it hands the image to
  // the caller. A null result means it could not be made.
  comm::Workspace ws;
  Status status = kOk;
  if (!comm::make_configuration(ws, status)) return nullptr;
  return std::move(ws.configuration);
}

// A configuration file read as File, Load reads it; the message Load shows when it cannot. A
// file with damaged records is refused as the other commands refuse it, unless accepted.
image::PromPtr load(const Environment& env, const std::string& name, bool accept_damaged) {
  image::PromPtr p = fresh_image();
  if (!p) return nullptr;
  Status status = kOk;
  image::FileReport report;
  image::PR1_lff(p.get(), name.c_str(), status, &report);
  if (status != kOk) {
    char line[64];
    std::snprintf(line, sizeof line, "Unable to load file (IH-%04X)",
                  static_cast<unsigned>(status));
    const std::string reason = image::file_failure_reason(status, report);
    err(env, std::string(line) + "  " + name + (reason.empty() ? "" : ": " + reason));
    // What a file cut short did hold is used only when accepted.
    if (report.records == 0) return nullptr;
    // A part-way load that held at least one record gets this far. The failure has been printed by
    // now, so accepting the file still leaves the user told about it.
    if (!accept_damaged) {
      err(env, name + ": not used; --accept-damaged uses what it holds all the same");
      return nullptr;
    }
    return p;
  }
  // Reached only when the load itself succeeded, so this covers files read without a failure
  // status that still have damaged records.
  if (report.damaged > 0 && !tell_damaged(env, name, report, accept_damaged)) return nullptr;
  return p;
}

// True only when the commit succeeds. A failed open and a failed commit share the one message,
// each through error.
bool write_text(const Environment& env, const std::string& path, const std::string& text) {
  int error = 0;
  std::unique_ptr<image::SafeWriter> w = image::SafeWriter::open(path, error);
  if (w) {
    std::fwrite(text.data(), 1, text.size(), w->stream());
    if (w->commit(error)) return true;
  }
  err(env, "arv export: cannot write " + path + ": " + std::strerror(error));
  return false;
}

}  // namespace

int export_channels(const Args& a, const Environment& env, const UsageError& usage) {
  if (a.files.size() != 2 || a.files[0] != "channels")
    return usage("export channels IMAGE, please");
  if (!a.ports.empty() || a.verify || a.dry_run || !a.first.empty() || a.skip_unfit)
    return usage("export takes -o FILE.csv, --all and --format chirp");
  csv::ExportOptions options;
  // An empty format and "arv" both leave options.format at its default.
  if (a.format == "chirp") {
    options.format = csv::Format::Chirp;
  } else if (!a.format.empty() && a.format != "arv") {
    return usage("no format called \"" + a.format + "\" (arv or chirp)");
  }
  options.all = a.all;
  if (options.all && options.format == csv::Format::Chirp)
    return usage("--all is for the program's own columns: every CHIRP memory has a frequency");
  Tables tables;
  if (!tables.make()) return kExitFailed;
  const std::string& image_name = a.files[1];
  const image::PromPtr image = load(env, image_name, a.accept_damaged);
  if (!image) return kExitUsage;
  const csv::Exported out = csv::export_channels(*image, options, tables.view());
  // An unknown model is only a warning: the table is still written and the exit status is not
  // changed by it.
  if (!out.model_known) {
    err(env, image_name + ": warning: model number \"" + out.model +
                 "\" is not in the model table; the frequencies follow its identification as "
                 "it stands");
  }
  if (a.output.empty()) {
    std::fwrite(out.text.data(), 1, out.text.size(), env.out);
    std::fflush(env.out);
    return kExitPassed;
  }
  if (!write_text(env, a.output, out.text)) return kExitUsage;
  // The count is printed only when the table went to a file; on standard output the table stands
  // alone.
  err(env, std::to_string(out.rows) + (out.rows == 1 ? " channel" : " channels") + " written to " +
               a.output);
  return kExitPassed;
}

int import_channels(const Args& a, const Environment& env, const UsageError& usage) {
  if (a.files.size() != 3 || a.files[0] != "channels")
    return usage("import channels IMAGE FILE.csv -o OUT.hex, please");
  if (!a.ports.empty() || a.verify || a.all || !a.format.empty())
    return usage(
        "import takes -o OUT.hex, --dry-run, --first N and --skip-unfit (the format "
        "is read from the table's header)");
  // --dry-run needs no output name. If both are given the dry run wins, and the file named by -o
  // is not written.
  if (a.output.empty() && !a.dry_run)
    return usage(
        "name the configuration file to write with -o OUT.hex (or look first with "
        "--dry-run)");
  csv::ImportOptions options;
  options.image_name = a.files[1];
  options.table_name = a.files[2];
  options.skip_unfit = a.skip_unfit;
  // strtol reports overflow only through errno, so errno is cleared first, and end must reach the
  // closing zero for the whole text to count. "12" gives 12, while "12x", "abc" and "0" are
  // refused. The range check also makes the cast to int safe from loss.
  if (!a.first.empty()) {
    char* end = nullptr;
    errno = 0;
    const long first = std::strtol(a.first.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || first < 1 || first > image::kChannelCount)
      return usage("--first takes a channel number, 1 to " + std::to_string(image::kChannelCount));
    options.first = static_cast<int>(first);
  }
  Tables tables;
  if (!tables.make()) return kExitFailed;
  const image::PromPtr original = load(env, options.image_name, a.accept_damaged);
  if (!original) return kExitUsage;
  std::string text;
  int error = 0;
  // EFBIG gets its own wording, which must be changed together with kMaxTableBytes (4 << 20 bytes,
  // or 4 MB).
  if (!base::read_regular_file(options.table_name, kMaxTableBytes, text, error)) {
    err(env, "arv import: cannot read " + options.table_name + ": " +
                 (error == EFBIG ? std::string("larger than 4 MB") : std::strerror(error)));
    return kExitUsage;
  }

  Status st = kOk;
  // The import works on a second image, so original keeps the values as loaded and the dry run can
  // compare the two.
  image::PromPtr changed = fresh_image();
  if (!changed) return kExitFailed;
  image::PROM_dup(changed.get(), original.get(), st);
  const csv::Imported r = csv::import_channels(*changed, text, options, tables.view());
  // Printed before the result is tested, so messages show for a successful import too.
  for (const csv::Message& m : r.messages) err(env, m.text);
  // This must stay ahead of the save and the dry run: one error in the table refuses the whole
  // import, not just its row.
  if (!r.ok()) {
    std::string line = options.table_name + ": " + std::to_string(r.errors) +
                       (r.errors == 1 ? " error" : " errors") + "; nothing written";
    if (r.unfit_refused) line += " (--skip-unfit leaves out the rows the radio cannot hold)";
    err(env, line);
    return kExitFailed;
  }
  // With 3 rows, 1 changed channel and 2 skipped, the text after the table name reads "3 rows, 1
  // channel changed, 2 skipped"; a dry run says "would change" instead.
  std::string summary = options.table_name + ": " + std::to_string(r.rows) +
                        (r.rows == 1 ? " row, " : " rows, ") + std::to_string(r.changed.size()) +
                        (r.changed.size() == 1 ? " channel " : " channels ") +
                        (a.dry_run ? "would change" : "changed");
  if (r.skipped > 0) summary += ", " + std::to_string(r.skipped) + " skipped";
  // The differences go to standard output and the summary to standard error, so the list can be
  // redirected alone. The status is 0 even when channels would change.
  if (a.dry_run) {
    for (const std::string& line :
         field_differences(original.get(), changed.get(), tables.models.get(), tables.ctcss.get()))
      std::fprintf(env.out, "%s\n", line.c_str());
    std::fflush(env.out);
    err(env, summary + "; nothing written (--dry-run)");
    return kExitPassed;
  }
  image::FileReport report;
  image::PR1_stf(changed.get(), a.output.c_str(), st, &report);
  if (st != kOk) {
    char line[64];
    std::snprintf(line, sizeof line, "Can't save to file (IH-%04X)", static_cast<unsigned>(st));
    err(env, std::string(line) + "  " + a.output);
    return kExitFailed;
  }
  err(env, summary + "; " + a.output + " written");
  return kExitPassed;
}

}  // namespace cli
