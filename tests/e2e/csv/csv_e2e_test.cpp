// arv export channels and arv import channels end to end: the real binary in a folder of its
// own, its standard output, standard error, the files it writes and its exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "csv/channel_sheet.h"
#include "tests/csv/sheet_fixture.h"
#include "tests/e2e/cli/child.h"
#include "tests/harness/session.h"

namespace {

// Binary mode keeps line endings as written, so a file can be compared byte for byte with what the
// program printed. A file that cannot be opened reads as empty text, with no error raised here.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of the statement, so the text has left its buffer before
// a test starts the program on the file.
void write_file(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A closing newline adds no empty line: "a\nb\n" gives two entries. Empty text gives none, so a
// caller must know there is a line before taking the first or last.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A folder of the test's own with the shipped data files and the demonstration radio's file.
class Folder {
 public:
  // The folder has to exist before path() can name anything in it. The copy of demo.hex lets a
  // test name it without a directory.
  Folder() : dir_(harness::make_temp_dir()) {
    harness::copy_data_files(dir_);
    write_file(path("demo.hex"), read_file(std::string(ARV_TEST_SOURCE_DIR) + "/data/demo.hex"));
  }
  // Runs also when a failed ASSERT leaves the test early, so the folder does not outlive its test.
  ~Folder() { harness::remove_tree(dir_); }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }

  // With the working directory set to the folder, relative names resolve inside it and messages
  // repeat them as typed, which the exact texts below rely on. HOME and XDG_DATA_HOME point there
  // too, away from the user's own data.
  e2e::Run arv(std::vector<std::string> args) const {
    e2e::Child c;
    c.args = std::move(args);
    c.cwd = dir_;
    c.env.emplace("HOME", dir_);
    c.env.emplace("XDG_DATA_HOME", dir_ + "/data-home");
    return e2e::run_child(harness::arv_binary(), c);
  }

 private:
  std::string dir_;
};

std::string explain(const e2e::Run& r) {
  return "exit " + std::to_string(r.status) + "\n--- stdout\n" + r.out + "--- stderr\n" + r.err;
}

TEST(CsvExport, WritesTheTableOnStandardOutputOrIntoAFile) {
  Folder f;
  sheet_test::Tables t;
  // The expected table comes from calling the export code directly, so this checks that the binary
  // delivers the same text, not that the text itself is right.
  const std::string table = csv::export_channels(*sheet_test::demo(), {}, t.view()).text;

  const e2e::Run out = f.arv({"export", "channels", "demo.hex"});
  EXPECT_EQ(out.status, 0) << explain(out);
  EXPECT_EQ(out.out, table);
  EXPECT_EQ(out.err, "");
  // One header line and the 24 channels that the message for plan.csv counts below.
  EXPECT_EQ(lines_of(out.out).size(), 25u);

  const e2e::Run file = f.arv({"export", "channels", "demo.hex", "-o", "plan.csv"});
  EXPECT_EQ(file.status, 0) << explain(file);
  EXPECT_EQ(file.out, "");
  EXPECT_EQ(file.err, "24 channels written to plan.csv\n");
  EXPECT_EQ(read_file(f.path("plan.csv")), table);

  const e2e::Run all = f.arv({"export", "channels", "demo.hex", "--all"});
  // With --all there is a row for each of the 320 channel numbers, plus the header.
  EXPECT_EQ(lines_of(all.out).size(), 321u) << explain(all);
  const e2e::Run chirp = f.arv({"export", "channels", "demo.hex", "--format", "chirp"});
  ASSERT_FALSE(lines_of(chirp.out).empty()) << explain(chirp);
  EXPECT_EQ(lines_of(chirp.out)[0],
            "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,"
            "DtcsPolarity,RxDtcsCode,CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,"
            "RPT2CALL,DVCODE");
}

TEST(CsvImport, WritesTheChangedConfigurationAndListsWhatADryRunWouldChange) {
  Folder f;
  // The header counts as row 1, so channel 7 is row 3 in the warning. 461.0510 lies between the
  // steps 461.0500 and 461.0625 and goes to the nearer one.
  write_file(f.path("edit.csv"),
             "Channel,Name,Receive MHz\n"
             "3,New 3,453.2625\n"
             "7,CREW A,461.0510\n");
  const e2e::Run dry = f.arv({"import", "channels", "demo.hex", "edit.csv", "--dry-run"});
  EXPECT_EQ(dry.status, 0) << explain(dry);
  EXPECT_FALSE(f.exists("out.hex"));
  EXPECT_EQ(dry.err,
            "edit.csv: row 3, Receive MHz: warning: 461.0510 MHz moved onto the 12.5 kHz channel "
            "step: 461.0500\n"
            "edit.csv: 2 rows, 2 channels would change; nothing written (--dry-run)\n");

  const e2e::Run wet = f.arv({"import", "channels", "demo.hex", "edit.csv", "-o", "out.hex"});
  EXPECT_EQ(wet.status, 0) << explain(wet);
  EXPECT_EQ(wet.out, "");
  // Only the last line is compared, because the summary follows any warnings.
  EXPECT_EQ(lines_of(wet.err).back(), "edit.csv: 2 rows, 2 channels changed; out.hex written");
  ASSERT_TRUE(f.exists("out.hex"));
  // What the dry run listed is what arv diff finds between the two files.
  const e2e::Run diff = f.arv({"diff", "demo.hex", "out.hex"});
  // One line for each channel: the frequency given for channel 3 and the name given for channel 7
  // are what demo.hex already holds. The name arrives in capitals.
  EXPECT_EQ(diff.out,
            "demo.hex -> out.hex\n"
            "channel 3 name: \"OPS 3\" -> \"NEW 3\"\n"
            "channel 7 receive frequency: 461.0375 -> 461.0500\n");
  // The dry run prints the differences without the heading that names the two files, so it is put
  // in front here.
  EXPECT_EQ("demo.hex -> out.hex\n" + dry.out, diff.out);
}

TEST(CsvImport, ATableWithErrorsWritesNothingAndExitsWithOne) {
  Folder f;
  write_file(f.path("plan.csv"),
             "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,"
             "DtcsPolarity,RxDtcsCode,CrossMode,Mode\n"
             "1,RPT,453.250000,+,5.000000,Tone,100.0,88.5,023,NN,023,Tone->Tone,FM\n"
             "2,2M,146.520000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM\n");
  const e2e::Run r = f.arv({"import", "channels", "demo.hex", "plan.csv", "-o", "out.hex"});
  // Row 2 would fit, but one bad row holds back the whole table. The status is 1 here, against 2
  // for a wrong command line or an unreadable file.
  EXPECT_EQ(r.status, 1) << explain(r);
  EXPECT_FALSE(f.exists("out.hex"));
  EXPECT_EQ(r.err,
            "plan.csv: row 3, Frequency: error: 146.520000 MHz is outside the band of model "
            "47-5102B, 450.0000 to 470.0000 MHz\n"
            "plan.csv: 1 error; nothing written (--skip-unfit leaves out the rows the radio "
            "cannot hold)\n");

  // --first 101 puts the table's location 1 on channel 101, and --skip-unfit drops the 146.52 MHz
  // row instead of failing.
  const e2e::Run skip = f.arv({"import", "channels", "demo.hex", "plan.csv", "-o", "out.hex",
                               "--skip-unfit", "--first", "101"});
  EXPECT_EQ(skip.status, 0) << explain(skip);
  EXPECT_EQ(lines_of(skip.err).back(),
            "plan.csv: 2 rows, 1 channel changed, 1 skipped; out.hex written");
  const e2e::Run diff = f.arv({"diff", "demo.hex", "out.hex"});
  // Duplex + with offset 5 gives 453.2500 + 5.0000 = 458.2500 for transmit. Tone mode takes
  // rToneFreq, 100.0, for transmit only; the 88.5 in cToneFreq leaves no line.
  EXPECT_EQ(diff.out,
            "demo.hex -> out.hex\n"
            "channel 101 name: \"\" -> \"RPT\"\n"
            "channel 101 receive frequency: not programmed -> 453.2500\n"
            "channel 101 transmit frequency: not programmed -> 458.2500\n"
            "channel 101 transmit signaling: None -> CTCSS 100.0\n")
      << explain(diff);
}

TEST(CsvUsage, AWrongCommandLineOrFileExitsWithTwo) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{"export"}, "export channels IMAGE, please"},
      {{"export", "groups", "demo.hex"}, "export channels IMAGE, please"},
      {{"export", "channels", "demo.hex", "--format", "xls"}, "no format called \"xls\""},
      {{"export", "channels", "demo.hex", "--format", "chirp", "--all"},
       "--all is for the program's own columns"},
      {{"export", "channels", "demo.hex", "--dry-run"},
       "export takes -o FILE.csv, --all and --format chirp"},
      {{"import", "channels", "demo.hex", "t.csv"},
       "name the configuration file to write with -o OUT.hex"},
      {{"import", "channels", "demo.hex", "t.csv", "-o", "o.hex", "--first", "0"},
       "--first takes a channel number, 1 to 320"},
      {{"import", "channels", "demo.hex", "t.csv", "-o", "o.hex", "--format", "chirp"},
       "the format is read from the table's header"},
      {{"import", "channels", "missing.hex", "t.csv", "-o", "o.hex"}, "Unable to load file (IH-"},
      {{"import", "channels", "demo.hex", "missing.csv", "-o", "o.hex"},
       "arv import: cannot read missing.csv: No such file or directory"},
      {{"export", "channels", "demo.hex", "-o", "no-such-folder/x.csv"},
       "arv export: cannot write no-such-folder/x.csv"},
  };
  Folder f;
  // A table that can be read, so the import cases naming it fail for the reason they list and not
  // for a missing file.
  write_file(f.path("t.csv"), "Channel,Name\n1,A\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + ": " + c.says);
    const e2e::Run r = f.arv(c.args);
    EXPECT_EQ(r.status, 2) << explain(r);
    // A fragment is enough, as the message may say more around it.
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    // The folder serves all the cases, so an o.hex left by one would fail the later ones as well.
    EXPECT_FALSE(f.exists("o.hex"));
  }
}

}  // namespace
