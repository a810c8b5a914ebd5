// The subcommands end to end: the real arv binary in a folder of its own, with the simulated
// radio on its ports, its output and exit status read through pipes. What reached a radio is
// read from the serial trace the program writes, byte by byte, not from its own account.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "channels/channel_codec.h"
#include "channels/ctcss.h"
#include "groups/group_codec.h"
#include "groups/list_codec.h"
#include "image/address_map.h"
#include "image/model_table.h"
#include "image/prom.h"
#include "radio/ident_codec.h"
#include "radio/ident_state.h"
#include "reports/printer.h"
#include "reports/report_text.h"
#include "tests/cli/edits.h"
#include "tests/dialog/recording_dialog.h"
#include "tests/e2e/cli/child.h"
#include "tests/e2e/cli/folder.h"
#include "tests/e2e/record_text.h"
#include "tests/harness/session.h"

namespace {

namespace fs = std::filesystem;
using e2e::image_of;
using e2e::records_of;
using namespace std::chrono_literals;
using namespace cli_e2e;

// The simulated radio holds the demonstration configuration, or is erased.
TEST(CliUpload, WritesTheFileAndABackupOfTheSameBytes) {
  // Each row runs one simulated radio. The warning flag is checked in both directions, so the
  // radio with a known model also proves that the warning stays away.
  struct Case {
    const char* port;
    std::vector<std::uint8_t> bytes;
    const char* model;  // in the table ("-": none) and in the backup's name
    // Kept apart from the table's model because the two places word a missing model differently:
    // the table prints "-", the backup's file name says "unknown".
    const char* backup_model;
    bool warning;
  };
  // The erased radio is 0x2000 (8192) bytes of FF, so no model number can be read from it, yet the
  // upload must still succeed with a warning.
  const Case cases[] = {
      {"sim", demo_bytes(), "47-5102B", "47-5102B", false},
      {"sim:blank", std::vector<std::uint8_t>(0x2000, 0xFF), "-", "unknown", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    // A new folder for each row, because the backup count below must be exactly one and a backup
    // left by the previous radio would break it.
    Folder f;
    const e2e::Run r = f.arv({"upload", "-p", c.port, "-o", "radio.hex"});
    // ASSERT leaves the whole test, not just this row: without a successful run there is no file
    // or backup to look at.
    ASSERT_EQ(r.status, 0) << explain(r);
    EXPECT_EQ(image_of(read_file(f.path("radio.hex"))), c.bytes);
    // The end record must be the last thing in the file, with CR LF. Its checksum is the negated
    // sum of its bytes: 00+00+00+01 is 01, which gives FF.
    EXPECT_TRUE(read_file(f.path("radio.hex")).ends_with(":00000001FF\r\n"));

    std::vector<fs::path> backups;
    for (const auto& e : fs::directory_iterator(f.backups())) backups.push_back(e.path());
    // Checked before the first element is used: an empty list would make backups[0] invalid, and a
    // second backup would leave it open which one is meant, as a directory has no fixed order.
    ASSERT_EQ(backups.size(), 1u);
    const std::string name = backups[0].filename().string();
    // regex_match takes the whole name, so nothing may stand before the model or after ".hex". The
    // model enters the pattern unescaped, which works while it holds only letters, digits and
    // hyphens.
    EXPECT_TRUE(std::regex_match(
        name, std::regex(std::string(c.backup_model) + R"(-[A-Za-z0-9._-]+-\d{8}T\d{6}Z\.hex)")))
        << name;
    // Compares the text of the two files, which is stricter than the byte comparison above: record
    // lengths and line ends must agree too.
    EXPECT_EQ(read_file(backups[0].string()), read_file(f.path("radio.hex")));

    const std::vector<std::string> cols = row_of(r.out, c.port);
    ASSERT_GE(cols.size(), 6u) << r.out;
    EXPECT_EQ(cols[1], c.model);
    // The result is itself two words and so fills the last two columns: "Upload" and "complete.".
    // Counting from the end keeps the check independent of how many columns come before.
    EXPECT_EQ(cols[cols.size() - 2] + " " + cols.back(), "Upload complete.");
    EXPECT_EQ(has_line(r.err, std::string(c.port) +
                                  ": Warning:  Unknown Model Number  from radio.  Assuming Valid."),
              c.warning)
        << r.err;
    EXPECT_TRUE(has_line(r.err, std::string(c.port) + ": backup saved as " + backups[0].string()))
        << r.err;
  }
}

// Follows a download from three sides: the table on standard output, the frames in the trace, and
// the image put together again from those frames.
TEST(CliDownload, TheRadioReceivesTheFileInsideOneConnection) {
  Folder f;
  const std::vector<std::uint8_t> bytes = distinct_image();
  write_file(f.path("config.hex"), records_of(bytes));
  const e2e::Run r = f.arv({"download", "-p", "sim", "--trace", "wire.txt", "config.hex"});
  ASSERT_EQ(r.status, 0) << explain(r);
  const std::vector<std::string> cols = row_of(r.out, "sim");
  ASSERT_GE(cols.size(), 6u) << r.out;
  // The model comes from the file being sent, not from the radio: an upload from the same
  // simulated port shows 47-5102B.
  EXPECT_EQ(cols[1], "47-3101A");
  EXPECT_EQ(cols[4] + " " + cols[5], "Download complete.");

  const std::string trace = read_file(f.path("wire.txt"));
  const std::vector<std::string> frames = sent_frames(trace);
  // front() and back() below are undefined on an empty vector, so a trace without frames has to
  // stop the test here, with the start of the trace as the message.
  ASSERT_FALSE(frames.empty()) << trace.substr(0, 2000);
  // The connection record carries the file's identification block, then the image in T1
  // records and one T9.
  std::string ident;
  // Two hexadecimal digits and the terminating null that snprintf writes.
  char hex[3];
  for (int i = 0; i < 32; ++i) {
    std::snprintf(hex, sizeof hex, "%02X", bytes[0x1880 + i]);
    ident += hex;
  }
  // Eight characters of record head, then the 32 identification bytes as 64 digits. What follows
  // them in the frame is not compared.
  EXPECT_EQ(frames.front().substr(0, 8 + 64), "T0230000" + ident);
  EXPECT_EQ(frames.back(), "T9030000FC\r\n");
  // One connection record, 256 image records and one end record, 258 in all; 8192 bytes over 256
  // records is 32 bytes each. A second connection or a repeated record would raise the count.
  EXPECT_EQ(frames.size(), 1u + 256u + 1u);
  EXPECT_EQ(written_by(frames), bytes);
  const std::vector<std::string> lines = lines_of(trace);
  ASSERT_GE(lines.size(), 2u);
  // Raising DTR has to be the first event, at time zero. The line before it in the trace is not
  // checked here, but it must exist for index 1 to be valid.
  EXPECT_EQ(lines[1], "0.000 DTR on");
}

TEST(CliDownload, VerifyWritesBlockByBlockAndSaysWhereItGaveUp) {
  struct Case {
    const char* port;
    int status;
    std::string result;
  };
  // The two rows differ only in the radio: one reads back correctly, the other keeps returning a
  // wrong byte until the program gives up with exit status 1.
  const Case cases[] = {
      {"sim", 0, "Download/Verify complete."},
      // The radio byte at 0x8010 reads back wrong more often than a block is tried.
      {"sim:misread=8010/9", 1,
       "Partial Download!  Unable to write to radio near address 0000 (PR1-0503)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    Folder f;
    write_file(f.path("config.hex"), records_of(distinct_image()));
    const e2e::Run r = f.arv({"download", "--verify", "-p", c.port, "config.hex"});
    EXPECT_EQ(r.status, c.status) << explain(r);
    // Searched in the whole output rather than by column, since the failure text has many words.
    // The bad radio byte 8010 is reported as near address 0000, so the message does not use the
    // radio's own numbering.
    EXPECT_NE(r.out.find(c.result), std::string::npos) << explain(r);
  }
}

// Covers the two exit statuses of a comparison: 0 when file and radio agree, 1 when they differ.
TEST(CliVerify, ListsEveryDifferenceNotOnlyTheFirst) {
  Folder f;
  // The simulated radio holds the demonstration configuration: its own file passes.
  write_file(f.path("demo.hex"), records_of(demo_bytes()));
  const e2e::Run same = f.arv({"verify", "-p", "sim", "demo.hex"});
  EXPECT_EQ(same.status, 0) << explain(same);
  EXPECT_NE(same.out.find("Local configuration same as in Radio.  Verify PASS!"), std::string::npos)
      << same.out;

  // Two bytes differ: a spare one and the last one of the image.
  std::vector<std::uint8_t> two = demo_bytes();
  // The original values are kept because they are what the radio still holds; after the two
  // changes below, the file's copy no longer has them.
  const std::uint8_t spare = two[0x1900];
  const std::uint8_t last = two[0x1FFF];
  // XOR with a nonzero value changes any byte, so the difference is certain whatever the
  // demonstration data holds: FF, for instance, would become A5. The cast is needed because ^
  // works on int.
  two[0x1900] = static_cast<std::uint8_t>(spare ^ 0x5A);
  two[0x1FFF] = static_cast<std::uint8_t>(last ^ 0x0F);
  write_file(f.path("two.hex"), records_of(two));
  const e2e::Run r = f.arv({"verify", "-p", "sim", "two.hex"});
  EXPECT_EQ(r.status, 1) << explain(r);
  char want[2][32];
  // The file's value stands on the left and the radio's on the right. The text takes 19
  // characters, well within the 32 of the buffer.
  std::snprintf(want[0], sizeof want[0], "byte 1900: %02X -> %02X", two[0x1900], spare);
  std::snprintf(want[1], sizeof want[1], "byte 1FFF: %02X -> %02X", two[0x1FFF], last);
  EXPECT_TRUE(has_line(r.out, want[0])) << r.out;
  EXPECT_TRUE(has_line(r.out, want[1])) << r.out;
  // The total guards against extra differences as well as missing ones, which the two line checks
  // above would not notice.
  EXPECT_NE(r.out.find("Local configuration is NOT same as Radio.  2 differences"),
            std::string::npos)
      << r.out;

  // Against an erased radio the fields show: the model number, for one.
  const e2e::Run blank = f.arv({"verify", "-p", "sim:blank", "demo.hex"});
  // The same direction shows in a field: the file's model on the left, and the erased radio's as
  // an empty string on the right.
  EXPECT_EQ(blank.status, 1) << explain(blank);
  EXPECT_TRUE(has_line(blank.out, "identification Model Number: \"47-5102B\" -> \"\""))
      << blank.out;
}

TEST(CliFleet, ThreeRadiosOneFailingTheOthersFinish) {
  Folder f;
  write_file(f.path("config.hex"), records_of(distinct_image()));
  // The failing port is in the middle on purpose: the port after it must finish as well as the one
  // before, while the exit status still reports that something failed.
  const e2e::Run r =
      f.arv({"download", "-p", "sim,sim:cts-never,sim", "--trace", "t.txt", "config.hex"});
  EXPECT_EQ(r.status, 1) << explain(r);
  const std::vector<std::string> lines = lines_of(r.out);
  // A heading and one row for each port, in the order of the command line. The rows are told apart
  // by position, because two of the ports have the same name.
  ASSERT_EQ(lines.size(), 4u) << r.out;
  EXPECT_EQ(lines[0].substr(0, 4), "PORT");
  EXPECT_NE(lines[1].find("Download complete."), std::string::npos) << r.out;
  EXPECT_NE(lines[2].find("Unable to communicate with radio.  RC1_init(0105)"), std::string::npos)
      << r.out;
  EXPECT_NE(lines[3].find("Download complete."), std::string::npos) << r.out;
  // Each port its own link and its own trace; both good radios received the whole file.
  for (const char* tag : {"sim1", "sim3"}) {
    SCOPED_TRACE(tag);
    EXPECT_EQ(written_by(sent_frames(read_file(f.path(std::string("t-") + tag + ".txt")))),
              distinct_image());
  }
  // The failed port is numbered like the others, so its trace is t-sim2.txt. It must hold no sent
  // frame at all, not merely an incomplete image.
  const std::vector<std::string> failed = sent_frames(read_file(f.path("t-sim2.txt")));
  EXPECT_TRUE(failed.empty()) << "CTS never rose: not a character left";
}

// The radio in the middle fails, so the array must carry a failed entry among the passed ones and
// still be valid JSON.
TEST(CliFleet, JsonGivesOneArrayOfThePorts) {
  Folder f;
  const e2e::Run r =
      f.arv({"upload", "-p", "sim,sim:silent-after=2,sim", "--json", "--quiet", "-o", "r.hex"});
  EXPECT_EQ(r.status, 1) << explain(r);
  const nlohmann::json doc = nlohmann::json::parse(r.out);  // one document, or it throws
  ASSERT_TRUE(doc.is_array()) << r.out;
  // The size must be certain before the loop and the fixed indices below read the entries.
  ASSERT_EQ(doc.size(), 3u) << r.out;
  // Each port is given back as it was typed, options included, and in the order of the command
  // line.
  const std::vector<std::pair<std::string, std::string>> want = {
      {"sim", "passed"}, {"sim:silent-after=2", "failed"}, {"sim", "passed"}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(doc[i]["port"], want[i].first);
    EXPECT_EQ(doc[i]["result"], want[i].second);
  }
  EXPECT_EQ(doc[0]["model"], "47-5102B");
  // The entry names the file really written, with the port's number added to the name from -o:
  // r.hex becomes r-sim1.hex.
  EXPECT_EQ(doc[0]["file"], "r-sim1.hex");
  EXPECT_EQ(doc[1]["detail"], "PR1_upload(0105)");
  EXPECT_TRUE(doc[1]["model"].is_null()) << "a radio that never answered has no model";
  EXPECT_TRUE(doc[1]["serial"].is_null());
  EXPECT_TRUE(fs::exists(f.path("r-sim1.hex")));
  // A failed upload leaves no file behind, and its number is not passed on: the third port still
  // writes r-sim3.hex.
  EXPECT_FALSE(fs::exists(f.path("r-sim2.hex")));
  EXPECT_TRUE(fs::exists(f.path("r-sim3.hex")));
}

TEST(CliDiff, NamesTheFieldThatDiffersForEachKind) {
  // The common edit goes into both images and the change into the second only, so the change alone
  // accounts for the difference and the common edit fixes the value on the left of the arrow.
  struct Case {
    const char* name;
    edits::Edit common;
    edits::Edit change;
    std::vector<std::string> lines;
  };
  // Frequencies are given in ten-thousandths of the printed unit: 1514125 prints as 151.4125. The
  // last row changes a byte that belongs to no named field, so it must appear by its address.
  const Case cases[] = {
      {"channel",
       edits::rx_frequency(12, 1514000),
       edits::rx_frequency(12, 1514125),
       {"channel 12 receive frequency: 151.4000 -> 151.4125"}},
      {"group list",
       edits::group_list(3, {1, 2, 5}),
       edits::group_list(3, {1, 2, 6}),
       {"group 3 channel list: 1 2 5 -> 1 2 6"}},
      {"option",
       edits::ident_edit([](radio::IdentRecord& r) { r.beep[0] = radio::kBeepHigh; }),
       edits::ident_edit([](radio::IdentRecord& r) { r.beep[0] = radio::kBeepSilent; }),
       {"option Beep Volume Message Detected: High Volume -> Silent"}},
      {"unexplained byte", {}, edits::poke(0x1FFD, 0x00), {"byte 1FFD: FF -> 00"}},
  };
  edits::Tables t;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    image::PromPtr a = edits::base_image();
    // The unexplained byte needs no preparation, so its common edit is empty, and calling an empty
    // function would throw.
    if (c.common) c.common(a.get(), t);
    // The copy has to be taken after the common edit. Taken earlier, the second image would lack
    // it, and the left value would not be the only thing that differs.
    image::PromPtr b = edits::copy_of(a.get());
    c.change(b.get(), t);
    write_file(f.path("a.hex"), records_of(a->bytes));
    write_file(f.path("b.hex"), records_of(b->bytes));
    const e2e::Run r = f.arv({"diff", "a.hex", "b.hex"});
    EXPECT_EQ(r.status, 1) << explain(r);
    std::vector<std::string> lines = {"a.hex -> b.hex"};  // which side is which
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    // The whole output is compared, so a field's change may not also be listed as a raw byte, and
    // no other line may appear.
    EXPECT_EQ(lines_of(r.out), lines) << explain(r);
    const e2e::Run same = f.arv({"diff", "a.hex", "a.hex"});
    EXPECT_EQ(same.status, 0) << explain(same);
    // Equal files print nothing, not even the heading with the two names; only the exit status
    // answers.
    EXPECT_EQ(same.out, "");
  }
}

TEST(CliDiff, AFileThatDoesNotLoadSaysSoAsLoadDoes) {
  Folder f;
  write_file(f.path("a.hex"), records_of(distinct_image()));
  const e2e::Run r = f.arv({"diff", "a.hex", "missing.hex"});
  // Status 2 keeps a file that cannot be loaded apart from status 1, which means that both files
  // were read and differ.
  EXPECT_EQ(r.status, 2) << explain(r);
  EXPECT_TRUE(has_line(r.err, "Unable to load file (IH-0205)  missing.hex: No such file")) << r.err;
  // One file: against the defaults file.
  write_file(f.path("defaults-too.hex"), read_file(f.path("arv.clr")));
  // The file is a copy of arv.clr under another name, so status 0 here means that the contents
  // were compared with the defaults and found equal.
  const e2e::Run one = f.arv({"diff", "defaults-too.hex"});
  EXPECT_EQ(one.status, 0) << explain(one);
}

TEST(CliPorts, ListsEachComPortItsDeviceAndWhetherItOpens) {
  Folder f;
  // One port that opens, one whose device does not exist and one with an unknown simulator option,
  // so each line can be checked for its own reason.
  const e2e::Run r =
      f.arv({"ports"},
            {{"ARV_COM1", "sim"}, {"ARV_COM2", "/nonexistent/ttyQ"}, {"ARV_COM3", "sim:bogus"}});
  // Ports that cannot be opened are part of the answer, not a failure of the command: two of these
  // three cannot be, and the status is still 0.
  ASSERT_EQ(r.status, 0) << explain(r);
  const std::vector<std::string> lines = lines_of(r.out);
  // Eight COM lines, an empty line and the device heading make ten, the highest index used below
  // being 9. More lines may follow, depending on the machine.
  ASSERT_GE(lines.size(), 10u) << r.out;
  // COM1 to COM8, then the serial devices this machine has (they vary from one to another).
  EXPECT_EQ(lines[8], "") << r.out;
  EXPECT_EQ(lines[9].substr(0, 15), "Serial devices:") << r.out;
  // The repeated spaces allow for column padding, whose width is not fixed here. The parentheses
  // around the variable's name are escaped to be taken literally.
  const std::regex line1(R"(COM1 +sim \(ARV_COM1\) +can be opened)");
  EXPECT_TRUE(std::regex_match(lines[0], line1)) << lines[0];
  EXPECT_NE(lines[1].find("/nonexistent/ttyQ (ARV_COM2)"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("cannot be opened: /nonexistent/ttyQ"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("cannot be opened: simulated radio: unknown option \"bogus\""),
            std::string::npos)
      << lines[2];
  EXPECT_EQ(lines[7].substr(0, 4), "COM8");
}

TEST(CliUsage, AWrongCommandLineExitsWithTwoAndSaysHow) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  // None of the files named here is created. Since each row expects its own usage message, the
  // arguments must be judged before a file is opened.
  const Case cases[] = {
      {{"upload", "-p", "sim"}, "name the file to write with -o FILE"},
      {{"download", "-p", "sim"}, "one configuration file, please"},
      {{"download", "--bogus", "x.hex"}, "unknown option --bogus"},
      {{"verify", "-p"}, "option -p needs a value"},
      {{"download", "-p", "COM0", "x.hex"}, "no such port: COM0"},
      {{"diff"}, "one or two files, please"},
      {{"report"}, "a report (channel, group, option or dump) and a file"},
      {{"report", "totals", "x.hex"}, "no report called \"totals\""},
      {{"report", "dump", "-p", "sim", "x.hex"}, "-p is for upload, download and verify"},
      {{"report", "dump", "--json", "x.hex"}, "--json is for upload, download, verify, diff"},
      {{"diff", "--keep-identity", "a.hex"}, "--keep-identity is for download and verify"},
      {{"upload", "--accept-damaged", "-p", "sim", "-o", "x.hex"},
       "--accept-damaged is for download, verify, diff, report, export and import"},
      {{"verify", "--verify", "-p", "sim", "x.hex"}, "--verify is for download"},
      {{"ports", "-q"}, "--quiet is for upload, download, verify and diff"},
      {{"export", "channels", "x.hex", "--json"},
       "--json is for upload, download, verify, diff and ports"},
      {{"download", "--dry-run", "-p", "sim", "x.hex"},
       "--all, --format, --dry-run, --first and --skip-unfit are for export and import"},
  };
  Folder f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.says);
    const e2e::Run r = f.arv(c.args);
    // A file that fails to load also gives 2, so the status alone proves little; the message
    // checked next tells the two apart.
    EXPECT_EQ(r.status, 2) << explain(r);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // The command's own usage, and where the rest is told.
    EXPECT_NE(r.err.find("Usage: arv " + c.args[0]), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("(arv " + c.args[0] + " --help tells more)"), std::string::npos) << r.err;
    // The complaint and the usage go to standard error only, so a caller that captures the output
    // of a failed command gets nothing.
    EXPECT_EQ(r.out, "");
  }
  // Help that was asked for is a success, and unlike the usage after a mistake it goes to standard
  // output. It names the other commands too, not only download.
  const e2e::Run help = f.arv({"download", "--help"});
  EXPECT_EQ(help.status, 0) << explain(help);
  for (const char* command : {"upload", "download", "verify", "diff", "report", "ports"}) {
    EXPECT_NE(help.out.find(std::string("arv ") + command), std::string::npos) << help.out;
  }
}

// A report of a file on standard output: exactly what the report builders make of the file's
// records after its model number is applied, in UTF-8 (the dump's marker as U+00B7).
TEST(CliReport, PrintsEachReportOfAFileAsTheBuildersMakeIt) {
  Folder f;
  write_file(f.path("demo.hex"), read_file(std::string(ARV_TEST_SOURCE_DIR) + "/data/demo.hex"));
  const std::vector<std::uint8_t> bytes = demo_bytes();
  Status st = kOk;
  // From here the expected text is prepared with the program's own codecs: the image is filled,
  // the model applied, and then the identification, channel and group records are built from it.
  image::PromPtr p = image::PROM_creat(image::kImageSize, image::kImageFill, st);
  ASSERT_TRUE(p);
  image::PROM_write(p.get(), bytes.data(), 0, image::kImageSize, st);
  ASSERT_EQ(st, kOk);
  image::ModelTablePtr models = image::MTAB_init(st);
  channels::CtcssTablePtr ctcss = channels::CT_init(st);
  ASSERT_TRUE(models && ctcss);
  test_dialog::RecordingDialog quiet = test_dialog::RecordingDialog::silent();
  radio::IdentState state;
  // Has to come before the records are built: the band that the channel codec needs is taken from
  // this state.
  ASSERT_TRUE(radio::RD_refresh(state, p.get(), models.get(), true, quiet));
  ASSERT_TRUE(radio::RD_valid(state)) << "the demo's model is in the table";
  radio::IdentStorePtr ident_store;
  radio::IdentRecordPtr record;
  radio::IdentFieldsPtr ident_fields;
  ASSERT_TRUE(radio::RD_creat(p.get(), ident_store, record, ident_fields, quiet));
  const radio::Band band = radio::RD_band(state);
  channels::ChannelStorePtr channel_store;
  channels::ChannelTablePtr channel_table;
  channels::ChannelFieldsPtr channel_fields;
  ASSERT_TRUE(channels::CH_creat(p.get(), image::kChannelBase, image::kCheckBase,
                                 image::kChannelCount, ctcss.get(), band, channel_store,
                                 channel_table, channel_fields, quiet));
  groups::GroupStorePtr group_store;
  groups::GroupTablePtr group_table;
  groups::GroupFieldsPtr group_fields;
  groups::ListStorePtr list_store;
  groups::PoolTablePtr pool;
  groups::GroupListsPtr lists;
  ASSERT_TRUE(groups::GR_creat(p.get(), group_store, group_table, group_fields, quiet));
  ASSERT_TRUE(groups::GS_creat(p.get(), list_store, pool, lists, quiet));
  const reports::IdentTexts texts = reports::ident_texts(state);
  // Holds plain pointers to the tables and to the band, so those must outlive every builder call
  // made through it further down.
  const reports::ChannelSource source{
      .table = channel_table.get(), .ctcss = ctcss.get(), .band = &band};

  // Runs a builder with a sink that gathers its pieces, splits them into lines and converts each
  // line for output. The sink refers to the local string, which is sound because it is used only
  // while build runs.
  const auto text_of = [](const std::function<void(const reports::ReportSink&)>& build) {
    std::string out;
    build([&out](std::string_view piece) {
      reports::for_each_report_line(piece, [&out](std::string_view line) {
        out += reports::output_text(line, false) + "\n";
      });
    });
    return out;
  };
  // The builders take their arguments by reference and run only in the loop, so all the records
  // above must stay alive until then.
  struct Case {
    const char* name;
    std::function<void(const reports::ReportSink&)> build;
  } cases[] = {
      {"channel", [&](const auto& sink) { reports::channel_report(sink, *record, texts, source); }},
      {"group",
       [&](const auto& sink) {
         reports::group_report(sink, *record, *ident_fields, texts, source, *group_table, *lists);
       }},
      {"option",
       [&](const auto& sink) { reports::option_report(sink, *record, *ident_fields, texts); }},
      {"dump", [&](const auto& sink) { reports::dump_report(sink, p.get()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const e2e::Run r = f.arv({"report", c.name, "demo.hex"});
    ASSERT_EQ(r.status, 0) << explain(r);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, text_of(c.build));
  }
  // The comparison above passes both sides through the same text conversion and would miss a
  // mistake in it. These checks therefore use fixed bytes: C2 B7 is U+00B7 in UTF-8, and FA cannot
  // occur in valid UTF-8.
  const e2e::Run dump = f.arv({"report", "dump", "demo.hex"});
  EXPECT_EQ(lines_of(dump.out).front().substr(0, 6), "0000  ");
  EXPECT_NE(dump.out.find("\xC2\xB7"), std::string::npos) << "the marker in UTF-8";
  EXPECT_EQ(dump.out.find('\xFA'), std::string::npos) << "no PC byte";
  const e2e::Run channels = f.arv({"report", "channel", "demo.hex"});
  EXPECT_TRUE(has_line(channels.out, "MODEL NO 47-5102B")) << channels.out;

  // A file whose model the table does not know is assumed valid, as Load assumes it.
  std::vector<std::uint8_t> unknown = bytes;
  // Overwrites the eight model characters at the start of the identification block, without the
  // literal's terminating null, so the byte after them keeps its value.
  for (std::size_t i = 0; i < 8; ++i)
    unknown[0x1880 + i] = static_cast<std::uint8_t>("47-0000Z"[i]);
  write_file(f.path("unknown.hex"), records_of(unknown));
  const e2e::Run assumed = f.arv({"report", "option", "unknown.hex"});
  EXPECT_EQ(assumed.status, 0) << explain(assumed);
  EXPECT_TRUE(has_line(assumed.err, "Warning:  Unknown Model Number  from file.  Assuming Valid."))
      << assumed.err;
  const e2e::Run missing = f.arv({"report", "group", "missing.hex"});
  EXPECT_EQ(missing.status, 2) << explain(missing);
  EXPECT_TRUE(has_line(missing.err, "Unable to load file (IH-0205)  missing.hex: No such file"))
      << missing.err;
}

TEST(CliPorts, WithoutDashPTheSetupsPortServes) {
  Folder f;
  std::vector<std::uint8_t> settings(0x100, 0x00);
  // The setting counts from zero, so 1 stands for COM2. COM1 is given a device that does not
  // exist, so a program that ignored the setting and used the first port would fail.
  settings[5] = 1;  // COM2
  write_file(f.path("arv.cfg"), records_of(settings));
  const e2e::Run r = f.arv({"upload", "-o", "r.hex", "--quiet"},
                           {{"ARV_COM1", "/nonexistent/ttyQ"}, {"ARV_COM2", "sim"}});
  EXPECT_EQ(r.status, 0) << explain(r);
  EXPECT_TRUE(fs::exists(f.path("r.hex")));
  EXPECT_EQ(r.out, "") << "--quiet: no table";
  EXPECT_EQ(r.err.find("of 8192 bytes"), std::string::npos) << "--quiet: no progress";
}

TEST(CliProgress, PlainLinesWhenStandardErrorIsNoTerminal) {
  Folder f;
  write_file(f.path("config.hex"), records_of(distinct_image()));
  const e2e::Run r = f.arv({"download", "-p", "sim", "config.hex"});
  ASSERT_EQ(r.status, 0) << explain(r);
  // A line for each 2048 bytes: 2048, 4096 and 6144. At 8192 the result takes the place of a
  // fourth count, and the exact comparison allows no other line.
  const std::vector<std::string> want = {"sim: 2048 of 8192 bytes", "sim: 4096 of 8192 bytes",
                                         "sim: 6144 of 8192 bytes", "sim: Download complete."};
  EXPECT_EQ(lines_of(r.err), want) << r.err;
}

// On a terminal each port has one line, redrawn in place, that ends with the port's result.
TEST(CliProgress, OneLinePerPortOnATerminal) {
  Folder f;
  write_file(f.path("config.hex"), records_of(distinct_image()));
  harness::Options o{.args = {"download", "-p", "sim,sim:cts-never", "config.hex"}, .cwd = f.dir()};
  // Points the user's data and home folders into the test's own, so the run does not depend on
  // what the real ones hold.
  o.env = {{"XDG_DATA_HOME", f.dir() + "/data-home"}, {"HOME", f.dir()}};
  harness::Session s = harness::Session::start(o);
  EXPECT_TRUE(s.wait_until(
      [](harness::Session& x) {
        // rfind from position 0 asks whether the row begins with the text. The space after "sim"
        // matters: without it, the row of sim:cts-never would match too. Both rows must be
        // finished at the same moment.
        return x.row(0).rfind("sim ", 0) == 0 &&
               x.row(0).find("Download complete.") != std::string::npos &&
               x.row(1).rfind("sim:cts-never ", 0) == 0 &&
               x.row(1).find("Unable to communicate with radio.") != std::string::npos;
      },
      "a finished line for each port"));
  EXPECT_TRUE(s.wait_for("PORT"));
  EXPECT_EQ(s.wait_exit(), 1);
  // A count at the end of a row would be a progress line left behind instead of being redrawn with
  // the result.
  EXPECT_EQ(s.screen().find("of 8192 bytes\n"), std::string::npos);
}

// The screen program traces its port too: an Upload from the menu, in the file ARV_TRACE or
// --trace names.
TEST(ScreenTrace, TheScreensTransfersAreTraced) {
  // Both ways of naming the trace file go through the same steps, so the switch and the variable
  // must give equal results.
  for (const bool by_switch : {false, true}) {
    SCOPED_TRACE(by_switch ? "--trace" : "ARV_TRACE");
    Folder f;
    harness::Options o{.cwd = f.dir(), .timeout = 30s};
    o.env = {{"ARV_COM1", "sim:blank"}, {"XDG_DATA_HOME", f.dir() + "/data-home"}};
    if (by_switch) {
      o.args = {"--trace", f.path("screen-trace.txt")};
    } else {
      o.env.emplace_back("ARV_TRACE", f.path("screen-trace.txt"));
    }
    harness::Session s = harness::Session::start(o);
    s.dismiss_title();
    s.open("Radio", "Upload");
    ASSERT_TRUE(s.wait_for("Warning:  Unknown Model Number"));  // the erased radio
    // The box waits for a key with the connection already ended.
    const std::string so_far = read_file(f.path("screen-trace.txt"));
    // Takes the last of each change: if the connection was opened more than once, only the final
    // state counts, and the last "off" must come after the last "on".
    const std::size_t on = so_far.rfind(" DTR on\n"), off = so_far.rfind(" DTR off\n");
    ASSERT_NE(on, std::string::npos);
    ASSERT_NE(off, std::string::npos) << "DTR still on while the box waits";
    EXPECT_GT(off, on) << "DTR still on while the box waits";
    s.keys(" ");
    ASSERT_TRUE(s.wait_gone("Warning:  Unknown Model Number"));
    ASSERT_TRUE(s.wait_for("Backup of the radio: unknown-unknown-"));
    const std::string trace = read_file(f.path("screen-trace.txt"));
    const std::vector<std::string> frames = sent_frames(trace);
    // Two frames are needed before frames[0] and frames[1] may be read: first the connection
    // record, then the TA frame that follows it.
    ASSERT_GE(frames.size(), 2u) << trace.substr(0, 2000);
    EXPECT_EQ(frames[0].substr(0, 2), "T0");
    EXPECT_EQ(frames[1].substr(0, 2), "TA");
    // The trace gives a received byte in hexadecimal and as a character: 52 is the ASCII code of
    // R.
    EXPECT_NE(trace.find(" rx 52 R\n"), std::string::npos);
    EXPECT_NE(trace.find(" DTR on\n"), std::string::npos);
    EXPECT_NE(trace.find(" CTS off\n"), std::string::npos);
  }
}

// A trace that stops being written does not go unnoticed on the screen either: once the screen
// has ended, the program says which file and why.
TEST(ScreenTrace, ATraceThatStopsBeingWrittenIsToldAtTheEnd) {
  Folder f;
  // On Linux each write to /dev/full fails for lack of space. The expected message has 82
  // characters, so a terminal of 80 columns would break it over two rows; 120 keeps it whole.
  harness::Options o{.args = {"--trace", "/dev/full"}, .cols = 120, .cwd = f.dir(), .timeout = 30s};
  o.env = {{"ARV_COM1", "sim:blank"}, {"XDG_DATA_HOME", f.dir() + "/data-home"}};
  harness::Session s = harness::Session::start(o);
  s.dismiss_title();
  ASSERT_TRUE(s.wait_for_at(0, 0, "Command:"));
  // Home gives a known starting point, and six steps to the right then reach the seventh entry. A
  // change in the order of the menu would need a new count here.
  s.press(harness::Key::Home).press(harness::Key::Right, 6).press(harness::Key::Enter);  // Quit
  // Losing the trace does not make the session a failure: the status stays 0 and only the message
  // tells of it.
  EXPECT_EQ(s.wait_exit(), 0);
  EXPECT_TRUE(s.wait_for(
      "arv: the serial trace stopped being written: /dev/full: No room left on the device"));
}

// No byte of a configuration reaches standard output or standard error as a control byte:
// the names and identification texts of a file (or of a radio) show each one as a space in the
// reports, the differences and the fleet's table.
TEST(CliOutput, NoControlByteOfAFileReachesTheTerminal) {
  std::vector<std::uint8_t> bytes = demo_bytes();
  // Writes exactly the characters given, without a terminating null or a check of the length. In a
  // name, a byte CF overwritten with a line feed (0A) becomes 8A: the flag stays and the low seven
  // bits change.
  const auto put = [&bytes](std::size_t at, const std::string& text, bool name) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto c = static_cast<std::uint8_t>(text[i]);
      // A channel name's byte keeps its flag in bit 7.
      bytes[at + i] = name ? static_cast<std::uint8_t>((bytes[at + i] & 0x80) | (c & 0x7F)) : c;
    }
  };
  put(0x0000, "A\nB\x7F\f\x1B", true);
  put(image::group_address(1), "G\f", false);
  // The literal is split after \x7F because a hexadecimal escape takes in every hexadecimal digit
  // that follows; the "1" would otherwise become part of it.
  put(image::kIdentBase + 0x20,
      "SN\x7F"
      "1\n2           ",
      false);
  // Sequences that a terminal would obey, setting its title and clearing its screen. With each
  // control byte as a space, the text must read "]0;x", two spaces and "[2J", as the option
  // report's row expects.
  put(image::kIdentBase + 0x30, "\x1B]0;x\x07\x1B[2J     ", false);
  Folder f;
  write_file(f.path("demo.hex"), records_of(demo_bytes()));
  write_file(f.path("ctl.hex"), records_of(bytes));
  const auto clean = [](const std::string& text) {
    for (const char ch : text) {
      // Made unsigned first: where char is signed, the UTF-8 bytes of the dump's marker would be
      // negative, fall below 0x20 and be taken for control bytes.
      const auto c = static_cast<unsigned char>(ch);
      if (c != '\n' && (c < 0x20 || c == 0x7F)) return false;
    }
    return true;
  };
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* shown;  // what shows the bytes as spaces
  };
  // The last row uses the altered file as the radio's memory, so the same bytes also arrive over
  // the link. Rows without a text are checked only for status and control bytes.
  const Case cases[] = {
      {{"report", "channel", "ctl.hex"}, 0, "S/N        SN 1 2"},
      {{"report", "group", "ctl.hex"}, 0, "GROUP  1:G "},
      {{"report", "option", "ctl.hex"}, 0, "CUSTOMER    ]0;x  [2J"},
      {{"report", "dump", "ctl.hex"}, 0, nullptr},
      {{"diff", "demo.hex", "ctl.hex"}, 1, "channel 1 name: \"OPS 1\" -> \"A B\""},
      {{"upload", "-p", "sim:image=" + f.path("ctl.hex"), "-o", "up.hex"}, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const e2e::Run r = f.arv(c.args);
    EXPECT_EQ(r.status, c.status) << explain(r);
    EXPECT_TRUE(clean(r.out)) << r.out;
    EXPECT_TRUE(clean(r.err)) << r.err;
    if (c.shown) {
      EXPECT_NE(r.out.find(c.shown), std::string::npos) << r.out;
    }
  }
  // Looks for the complete row, because a line feed let through from the name would cut it in two,
  // and a search for the name alone might not show that.
  const e2e::Run channels = f.arv({"report", "channel", "ctl.hex"});
  EXPECT_TRUE(has_line(
      channels.out, "   1  A B      453.2125  100.0T    458.2125  100.0T   None           N/D/N"))
      << "the row stays one line\n"
      << channels.out;
  const e2e::Run upload = f.arv({"upload", "-p", "sim:image=" + f.path("ctl.hex"), "-o", "up.hex"});
  EXPECT_NE(upload.out.find("SN 1 2"), std::string::npos) << "the table's serial\n" << upload.out;
}

}  // namespace
