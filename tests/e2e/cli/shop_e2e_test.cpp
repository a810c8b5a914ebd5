// The subcommands as a radio shop uses them, end to end: fleets that keep each radio's
// identity, simulated radios that keep their memory between runs, port lists that parse as
// written, files refused with the reason, honest tables and JSON, failed writes, Ctrl-C.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/cli/folder.h"
#include "tests/e2e/record_text.h"
#include "tests/harness/session.h"

namespace {

namespace fs = std::filesystem;
using e2e::image_of;
using e2e::records_of;
using namespace cli_e2e;
using namespace std::chrono_literals;

constexpr std::size_t kModel = 0x1880;
constexpr std::size_t kSerial = 0x18A0;
constexpr std::size_t kCustomer = 0x18B0;
constexpr std::size_t kDate = 0x18C0;
constexpr std::size_t kTextsEnd = 0x18D0;

// `text` at `at`, blank-filled to `width`.
void put(std::vector<std::uint8_t>& bytes, std::size_t at, const std::string& text,
         std::size_t width = 16) {
  for (std::size_t i = 0; i < width; ++i) {
    bytes[at + i] = static_cast<std::uint8_t>(i < text.size() ? text[i] : ' ');
  }
}

// The file a fleet is programmed from, and a radio of its model with a life of its own: other
// channels, its own serial number, customer and date.
std::vector<std::uint8_t> fleet_file() {
  std::vector<std::uint8_t> bytes = distinct_image();
  put(bytes, kSerial, "FILE-SERIAL");
  put(bytes, kCustomer, "FILE CUSTOMER");
  put(bytes, kDate, "2026-12-01");
  return bytes;
}
std::vector<std::uint8_t> own_radio(const std::string& serial) {
  std::vector<std::uint8_t> bytes = demo_bytes();
  put(bytes, kModel, "47-3101A", 8);
  put(bytes, kSerial, serial);
  put(bytes, kCustomer, "CITY TAXI " + serial.substr(serial.size() - 1));
  put(bytes, kDate, "2025-06-30 08:15");
  return bytes;
}
// The file's image with the radio's texts: what a radio that keeps its identity holds.
std::vector<std::uint8_t> with_texts_of(std::vector<std::uint8_t> file,
                                        const std::vector<std::uint8_t>& radio) {
  std::copy(radio.begin() + kSerial, radio.begin() + kTextsEnd, file.begin() + kSerial);
  return file;
}

bool wrote_anything(const std::string& trace) {
  for (const std::string& f : sent_frames(trace)) {
    if (f.rfind("T1", 0) == 0) return true;
  }
  return false;
}

// Each radio of the file's model keeps its own texts and gets everything else from the file;
// a radio of another model, or an erased one, is refused with nothing written to it.
TEST(CliKeepIdentity, EachRadioKeepsItsOwnTextsAndAnotherModelGetsNothing) {
  for (const bool verify : {false, true}) {
    SCOPED_TRACE(verify ? "--verify" : "download");
    Folder f;
    write_file(f.path("fleet.hex"), records_of(fleet_file()));
    const std::vector<std::uint8_t> r1 = own_radio("SN-RADIO-1");
    const std::vector<std::uint8_t> r2 = own_radio("SN-RADIO-2");
    write_file(f.path("r1.hex"), records_of(r1));
    write_file(f.path("r2.hex"), records_of(r2));
    write_file(f.path("other.hex"), records_of(demo_bytes()));
    const std::string p1 = "sim:image=" + f.path("r1.hex") + ",keep";
    const std::string p2 = "sim:image=" + f.path("r2.hex") + ",keep";
    const std::string p3 = "sim:image=" + f.path("other.hex") + ",keep";
    std::vector<std::string> args = {
        "download", "--keep-identity", "-p",       p1 + "," + p2 + "," + p3 + ",sim:blank",
        "--trace",  "t.txt",           "fleet.hex"};
    if (verify) args.push_back("--verify");
    const e2e::Run r = f.arv(args);
    EXPECT_EQ(r.status, 1) << explain(r);
    const std::string done = verify ? "Download/Verify complete." : "Download complete.";

    const std::pair<std::string, std::vector<std::uint8_t>> good[] = {{p1, r1}, {p2, r2}};
    for (std::size_t i = 0; i < 2; ++i) {
      const auto& [port, radio] = good[i];
      SCOPED_TRACE(port);
      const std::vector<std::uint8_t> want = with_texts_of(fleet_file(), radio);
      EXPECT_EQ(
          written_by(sent_frames(read_file(f.path("t-sim" + std::to_string(i + 1) + ".txt")))),
          want);
      EXPECT_EQ(image_of(read_file(f.path(i == 0 ? "r1.hex" : "r2.hex"))), want)
          << "what the radio kept";
      const std::vector<std::string> cols = row_of(r.out, port);
      ASSERT_GE(cols.size(), 5u) << r.out;
      EXPECT_EQ(cols[1], "47-3101A");
      EXPECT_EQ(cols[2], i == 0 ? "SN-RADIO-1" : "SN-RADIO-2") << "the radio's own serial";
      EXPECT_NE(r.out.find(done), std::string::npos) << r.out;
    }

    // Another model: refused, its own model and serial in the table, nothing written.
    const std::vector<std::string> other = row_of(r.out, p3);
    ASSERT_GE(other.size(), 5u) << r.out;
    EXPECT_EQ(other[1], "47-5102B");
    EXPECT_NE(r.out.find("Radio is another model than the file.  radio \"47-5102B\", file "
                         "\"47-3101A\""),
              std::string::npos)
        << r.out;
    EXPECT_FALSE(wrote_anything(read_file(f.path("t-sim3.txt"))));
    EXPECT_EQ(image_of(read_file(f.path("other.hex"))), demo_bytes());
    EXPECT_TRUE(has_line(r.err, p3 + ": Nothing was written. A radio keeps its identity only with "
                                     "the file of its own model; without --keep-identity the "
                                     "whole file is written."))
        << r.err;
    // An erased radio has no model at all.
    const std::vector<std::string> blank = row_of(r.out, "sim:blank");
    ASSERT_GE(blank.size(), 5u) << r.out;
    EXPECT_EQ(blank[1], "-");
    EXPECT_NE(r.out.find("radio none, file \"47-3101A\""), std::string::npos) << r.out;
    EXPECT_FALSE(wrote_anything(read_file(f.path("t-sim4.txt"))));
  }
}

// A fleet programmed that way passes a verify that keeps the identity too; without it every
// radio's own texts are differences.
TEST(CliKeepIdentity, VerifyComparesWithTheRadiosOwnTexts) {
  Folder f;
  write_file(f.path("fleet.hex"), records_of(fleet_file()));
  const std::vector<std::uint8_t> radio = with_texts_of(fleet_file(), own_radio("SN-RADIO-7"));
  write_file(f.path("radio.hex"), records_of(radio));
  const std::string port = "sim:image=" + f.path("radio.hex");
  const e2e::Run kept = f.arv({"verify", "--keep-identity", "-p", port, "fleet.hex"});
  EXPECT_EQ(kept.status, 0) << explain(kept);
  EXPECT_NE(kept.out.find("Verify PASS!"), std::string::npos) << kept.out;
  EXPECT_EQ(row_of(kept.out, port).at(2), "SN-RADIO-7");

  const e2e::Run whole = f.arv({"verify", "-p", port, "fleet.hex"});
  EXPECT_EQ(whole.status, 1) << explain(whole);
  const std::vector<std::string> lines = lines_of(whole.out);
  ASSERT_GE(lines.size(), 4u) << whole.out;
  EXPECT_EQ(lines[0], "fleet.hex -> radio") << "which side is which";
  EXPECT_EQ(lines[1], "identification Serial Number: \"FILE-SERIAL\" -> \"SN-RADIO-7\"");
}

// A simulated fleet programmed in one run is read back in the next: each radio's file holds
// what was written to it, made when it did not exist yet.
TEST(CliSimulatedRadio, KeptMemoryCarriesOverToTheNextRun) {
  Folder f;
  write_file(f.path("fleet.hex"), records_of(distinct_image()));
  const std::string a = "sim:image=" + f.path("radios/a.hex") + ",keep";
  const std::string b = "sim:image=" + f.path("radios/b.hex") + ",keep";
  fs::create_directories(f.path("radios"));
  const e2e::Run down = f.arv({"download", "-q", "-p", a + "," + b, "fleet.hex"});
  ASSERT_EQ(down.status, 0) << explain(down);
  for (const char* name : {"radios/a.hex", "radios/b.hex"}) {
    EXPECT_EQ(image_of(read_file(f.path(name))), distinct_image()) << name;
  }
  const e2e::Run up =
      f.arv({"upload", "-q", "-p", "sim:image=" + f.path("radios/b.hex"), "-o", "back.hex"});
  ASSERT_EQ(up.status, 0) << explain(up);
  EXPECT_EQ(image_of(read_file(f.path("back.hex"))), distinct_image());
  // Reading a radio writes nothing back to its file.
  const auto before = fs::last_write_time(f.path("radios/a.hex"));
  ASSERT_EQ(f.arv({"verify", "-q", "-p", a, "fleet.hex"}).status, 0);
  EXPECT_EQ(fs::last_write_time(f.path("radios/a.hex")), before);
}

// A -p list parses into the ports it names, by the rule the usage states, or is refused
// before anything starts (no trace is made).
TEST(CliPortList, ParsesAsWrittenOrIsRefusedBeforeAnythingStarts) {
  Folder f;
  write_file(f.path("good.hex"), records_of(distinct_image()));
  write_file(f.path("config.hex"), records_of(distinct_image()));
  const std::string one = "sim:blank,image=" + f.path("good.hex") + ",state=" + f.path("state.txt");
  const e2e::Run r = f.arv({"verify", "-p", one, "config.hex"});
  EXPECT_EQ(r.status, 0) << explain(r);
  EXPECT_EQ(lines_of(r.out).size(), 2u) << "one port\n" << r.out;
  EXPECT_TRUE(fs::exists(f.path("state.txt")));

  struct Case {
    std::string ports;
    std::string says;
  };
  const Case cases[] = {
      {"", "option -p names no port"},
      {",", "option -p names no port"},
      {"COM1,COM1", "port COM1 is named twice"},
      {"sim,sim:paced,bogus=1", "sim:paced,bogus=1: simulated radio: unknown option \"bogus=1\""},
      {"sim:image=" + f.path("missing.hex"),
       "simulated radio: cannot load \"" + f.path("missing.hex") + "\": no such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ports);
    const e2e::Run bad = f.arv({"download", "-p", c.ports, "--trace", "t.txt", "config.hex"});
    EXPECT_EQ(bad.status, 2) << explain(bad);
    EXPECT_NE(bad.err.find(c.says), std::string::npos) << bad.err;
    EXPECT_FALSE(fs::exists(f.path("t.txt")));
  }
}

// An upload that cannot write its file says so before it reads a radio; every file error
// carries the reason the screen gives.
TEST(CliFiles, EveryFileErrorCarriesItsReasonAndAnUploadFailsBeforeItStarts) {
  Folder f;
  fs::create_directories(f.path("folder.hex"));
  write_file(f.path("config.hex"), records_of(distinct_image()));
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const Case cases[] = {
      {{"upload", "-p", "sim:paced", "--trace", "t.txt", "-o", "/nonexistent/x.hex"},
       "Can't save to file (IH-0205)  /nonexistent/x.hex: No such folder"},
      {{"upload", "-p", "sim:paced", "--trace", "t.txt", "-o", "folder.hex"},
       "Can't save to file (IH-0205)  folder.hex: Is a folder"},
      {{"download", "-p", "sim", "--trace", "t.txt", "nosuch.hex"},
       "Unable to load file (IH-0205)  nosuch.hex: No such file"},
      {{"verify", "-p", "sim", "--trace", "t.txt", "folder.hex"},
       "Unable to load file (IH-0205)  folder.hex: Is a folder"},
      {{"download", "-p", "sim", "--trace", "/nonexistent/t.txt", "config.hex"},
       "arv: cannot write the serial trace: /nonexistent/t.txt: No such folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    const e2e::Run r = f.arv(c.args);
    EXPECT_EQ(r.status, 2) << explain(r);
    EXPECT_TRUE(has_line(r.err, c.says)) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(f.path("t.txt"))) << "no radio was talked to";
  }
}

// A file whose records do not all hold what they say never reaches a radio unnoticed: it is
// refused with the screen's words unless the command line accepts it, and then still told of.
TEST(CliFiles, ADamagedFileIsRefusedUnlessAccepted) {
  Folder f;
  write_file(f.path("demo.hex"), records_of(demo_bytes()));
  // One data byte changed, its record's checksum not.
  std::string corrupt = records_of(demo_bytes());
  const std::size_t at = corrupt.find(":10003000") + 9;
  corrupt[at] = corrupt[at] == '0' ? '1' : '0';
  write_file(f.path("corrupt.hex"), corrupt);
  const std::uint8_t damaged_byte = image_of(corrupt)[0x30];
  ASSERT_NE(damaged_byte, demo_bytes()[0x30]);
  // A file cut short after its first hundred records.
  const std::string text = records_of(demo_bytes());
  std::size_t cut = 0;
  for (int i = 0; i < 100; ++i) cut = text.find('\n', cut) + 1;
  write_file(f.path("part.hex"), text.substr(0, cut));

  const std::string damaged = "corrupt.hex: File has 1 damaged record(s)  first at address 0030";
  const std::string partial =
      "Unable to load file (IH-0002)  part.hex: The file ends before its end record";
  struct Case {
    std::vector<std::string> args;
    std::string says;
    int accepted;  // the exit status with --accept-damaged
  };
  const Case cases[] = {
      {{"download", "-p", "sim", "--trace", "t.txt", "corrupt.hex"}, damaged, 0},
      {{"verify", "-p", "sim", "corrupt.hex"}, damaged, 1},
      {{"diff", "demo.hex", "corrupt.hex"}, damaged, 1},
      {{"report", "dump", "corrupt.hex"}, damaged, 0},
      {{"export", "channels", "corrupt.hex"}, damaged, 0},
      {{"download", "-p", "sim", "part.hex"}, partial, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    const e2e::Run refused = f.arv(c.args);
    EXPECT_EQ(refused.status, 2) << explain(refused);
    EXPECT_TRUE(has_line(refused.err, c.says)) << refused.err;
    EXPECT_TRUE(has_line(refused.err, c.args.back() +
                                          ": not used; --accept-damaged uses what it holds all "
                                          "the same"))
        << refused.err;
    EXPECT_EQ(refused.out, "");
    EXPECT_FALSE(fs::exists(f.path("t.txt")));

    std::vector<std::string> args = c.args;
    args.push_back("--accept-damaged");
    const e2e::Run accepted = f.arv(args);
    EXPECT_EQ(accepted.status, c.accepted) << explain(accepted);
    EXPECT_TRUE(has_line(accepted.err, c.says)) << "still told\n" << accepted.err;
    if (!fs::exists(f.path("t.txt"))) continue;
    // What the radio was given is the damaged byte, as accepted.
    EXPECT_EQ(written_by(sent_frames(read_file(f.path("t.txt"))))[0x30], damaged_byte);
    fs::remove(f.path("t.txt"));
  }
}

// The table tells what is known: no model or serial for a port that never opened or whose
// radio never answered, columns as wide as their longest entry.
TEST(CliTables, WhatIsNotKnownIsNotShownAndColumnsFitTheirEntries) {
  Folder f;
  write_file(f.path("config.hex"), records_of(distinct_image()));
  const std::string long_port = "sim:image=" + f.path("config.hex") + ",records=varied";
  const e2e::Run r =
      f.arv({"download", "-p", "/nonexistent/ttyQ,sim:cts-never," + long_port, "config.hex"});
  EXPECT_EQ(r.status, 1) << explain(r);
  const std::vector<std::string> lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 4u) << r.out;
  const std::size_t model_at = lines[0].find("MODEL");
  const std::size_t serial_at = lines[0].find("SERIAL");
  ASSERT_NE(model_at, std::string::npos);
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    EXPECT_EQ(line[model_at - 1], ' ');
    EXPECT_NE(line[model_at], ' ') << "every row's model starts under MODEL";
    EXPECT_NE(line[serial_at], ' ') << "every row's serial starts under SERIAL";
  }
  for (const char* port : {"/nonexistent/ttyQ", "sim:cts-never"}) {
    const std::vector<std::string> cols = row_of(r.out, port);
    ASSERT_GE(cols.size(), 4u) << r.out;
    EXPECT_EQ(cols[1], "-") << port;
    EXPECT_EQ(cols[2], "-") << port;
  }
  EXPECT_EQ(row_of(r.out, long_port).at(1), "47-3101A");
}

// --json writes one document for the whole command, which a JSON reader takes whole.
TEST(CliJson, OneDocumentForEveryCommand) {
  Folder f;
  write_file(f.path("demo.hex"), records_of(demo_bytes()));
  std::vector<std::uint8_t> changed = demo_bytes();
  changed[0x1900] ^= 0x5A;
  write_file(f.path("changed.hex"), records_of(changed));

  const e2e::Run diff = f.arv({"diff", "--json", "demo.hex", "changed.hex"});
  EXPECT_EQ(diff.status, 1) << explain(diff);
  const nlohmann::json d = nlohmann::json::parse(diff.out);
  ASSERT_TRUE(d.is_array());
  ASSERT_EQ(d.size(), 1u) << diff.out;
  char old_value[4], new_value[4];
  std::snprintf(old_value, sizeof old_value, "%02X", demo_bytes()[0x1900]);
  std::snprintf(new_value, sizeof new_value, "%02X", changed[0x1900]);
  EXPECT_EQ(d[0], nlohmann::json({{"field", "byte 1900"}, {"old", old_value}, {"new", new_value}}));
  const e2e::Run same = f.arv({"diff", "--json", "demo.hex", "demo.hex"});
  EXPECT_EQ(same.status, 0);
  EXPECT_EQ(nlohmann::json::parse(same.out), nlohmann::json::array());

  const e2e::Run verify = f.arv({"verify", "--json", "-q", "-p", "sim,sim:blank", "changed.hex"});
  EXPECT_EQ(verify.status, 1) << explain(verify);
  const nlohmann::json v = nlohmann::json::parse(verify.out);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0]["result"], "differed");
  EXPECT_EQ(v[0]["differences"][0],
            nlohmann::json({{"field", "byte 1900"}, {"file", new_value}, {"radio", old_value}}));
  EXPECT_TRUE(v[1]["model"].is_null()) << "the erased radio has no model";

  const e2e::Run ports = f.arv({"ports", "--json"}, {{"ARV_COM1", "sim"}, {"ARV_COM2", "/x/y"}});
  EXPECT_EQ(ports.status, 0) << explain(ports);
  const nlohmann::json p = nlohmann::json::parse(ports.out);
  ASSERT_EQ(p["ports"].size(), 8u) << ports.out;
  EXPECT_EQ(p["ports"][0]["port"], "COM1");
  EXPECT_EQ(p["ports"][0]["opens"], true);
  EXPECT_EQ(p["ports"][1]["opens"], false);
  EXPECT_NE(p["ports"][1]["why_not"].get<std::string>().find("/x/y"), std::string::npos)
      << p["ports"][1];
}

// Output that does not reach its file is an error of the command, never a quiet loss.
TEST(CliWrites, EveryFailedWriteIsAnError) {
  Folder f;
  write_file(f.path("demo.hex"), records_of(demo_bytes()));
  write_file(f.path("config.hex"), records_of(distinct_image()));
  const std::vector<std::vector<std::string>> commands = {
      {"report", "dump", "demo.hex"},     {"ports"},
      {"diff", "demo.hex", "config.hex"}, {"download", "-p", "sim", "--json", "config.hex"},
      {"export", "channels", "demo.hex"},
  };
  for (const std::vector<std::string>& args : commands) {
    SCOPED_TRACE(args[0]);
    const e2e::Run r = f.arv(args, {}, "/dev/full");
    EXPECT_EQ(r.status, 2) << explain(r);
    EXPECT_TRUE(has_line(r.err, "arv " + args[0] +
                                    ": standard output could not be written: No room left on the "
                                    "device"))
        << r.err;
  }
  // A trace that stops being written is told when it stops; the radio's work goes on.
  const e2e::Run traced = f.arv({"download", "-p", "sim", "--trace", "/dev/full", "config.hex"});
  EXPECT_EQ(traced.status, 2) << explain(traced);
  const std::vector<std::string> err = lines_of(traced.err);
  ASSERT_FALSE(err.empty());
  EXPECT_EQ(err.front(),
            "arv: the serial trace is no longer written: /dev/full: No room left on the device");
  EXPECT_TRUE(has_line(traced.err,
                       "arv: the serial trace is not whole: /dev/full: No room left on the device"))
      << traced.err;
  EXPECT_NE(traced.out.find("Download complete."), std::string::npos) << traced.out;
}

// Ctrl-C in the middle of a fleet's transfer: each link ends as a connection ends (RTS and
// DTR dropped, the port closed), each port is reported stopped, and the exit status is 1.
TEST(CliCtrlC, EachLinkEndsCleanlyAndEachPortIsReportedStopped) {
  Folder f;
  write_file(f.path("config.hex"), records_of(distinct_image()));
  harness::Options o{
      .args = {"download", "-p", "sim:paced,sim:paced", "--trace", "t.txt", "config.hex"},
      .cols = 120,
      .cwd = f.dir()};
  o.env = {{"XDG_DATA_HOME", f.dir() + "/data-home"}, {"HOME", f.dir()}};
  harness::Session s = harness::Session::start(o);
  // Both radios are being written to.
  ASSERT_TRUE(s.wait_until(
      [](harness::Session& x) {
        return x.row(0).find("[#") != std::string::npos && x.row(1).find("[#") != std::string::npos;
      },
      "both ports under way", 60s));
  s.send("\x03");  // the terminal's interrupt character: SIGINT to the program
  EXPECT_EQ(s.wait_exit(60s), 1);
  EXPECT_NE(s.screen().find("arv: Ctrl-C (SIGINT): stopping every port"), std::string::npos)
      << s.dump();
  int stopped_rows = 0;
  for (const std::string& line : lines_of(s.screen())) {
    if (line.rfind("sim:paced ", 0) == 0 &&
        line.find("Stopped before the end.") != std::string::npos)
      ++stopped_rows;
  }
  EXPECT_GE(stopped_rows, 4) << "two progress lines and two table rows\n" << s.dump();
  for (const char* trace : {"t-sim1.txt", "t-sim2.txt"}) {
    SCOPED_TRACE(trace);
    const std::vector<std::string> lines = lines_of(read_file(f.path(trace)));
    ASSERT_GE(lines.size(), 4u);
    // After the last byte sent: RTS off, DTR off, the port closed; no record ended the run, so
    // the radio wrote none of it.
    std::size_t last_tx = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].find(" tx ") != std::string::npos) last_tx = i;
    }
    std::vector<std::string> after;
    for (std::size_t i = last_tx + 1; i < lines.size(); ++i) {
      const std::string event = lines[i].substr(lines[i].find(' ') + 1);
      if (event != "CTS off" && event.rfind("rx ", 0) != 0) after.push_back(event);
    }
    EXPECT_EQ(after, (std::vector<std::string>{"RTS off", "DTR off", "close"}));
    const std::vector<std::string> frames = sent_frames(read_file(f.path(trace)));
    ASSERT_FALSE(frames.empty());
    EXPECT_NE(frames.back().substr(0, 2), "T9");
  }
}

}  // namespace
