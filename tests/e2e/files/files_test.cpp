// Load, Save and Clear, and the defaults file at start-up, through the real program in a
// terminal: the questions and their order, the FILE NAME FORM, the messages, the status
// panel, and the files left on disk.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/e2e/files/e2e_files.h"

namespace e2e {
namespace {

using harness::Key;
using harness::Session;

constexpr const char* kNoData = "Prom does not contain any data!  Save anyway?";
constexpr const char* kCurrent = "File is current with PROM data!  Save anyway?";
constexpr const char* kNoModel = "Model Number is not valid!  Save anyway?";
constexpr const char* kLoadOver = "Loading from disk now will overwrite edits.  Load anyway?";
constexpr const char* kClearOver = "Clearing PROM now will overwrite edits.  Clear anyway?";

constexpr const char* kQuitToRadio = "Configuration has changed since last Radio Download.";
constexpr const char* kRadioSame = "Radio and Local Configuration Same";
constexpr const char* kRadioStale = "Radio Download Required";
constexpr const char* kHasData = "Local Configuration Contains Data";
constexpr const char* kIsClear = "Local Configuration Data is Clear";

// The message rows of a box (10 rows by 60 columns at row 5, column 10): screen rows 8 to 11,
// columns 11 to 68, each without the blanks around it.
std::vector<std::string> box_rows(Session& s) {
  std::vector<std::string> rows;
  for (int r = 8; r <= 11; ++r) {
    const std::string t = s.text(r, 11, 58);
    const std::size_t first = t.find_first_not_of(' ');
    rows.push_back(first == std::string::npos
                       ? std::string()
                       : t.substr(first, t.find_last_not_of(' ') - first + 1));
  }
  return rows;
}

// Waits for the ATTENTION box showing exactly these message rows (the rest blank), then
// closes it with a key.
void attention(Session& s, std::vector<std::string> rows) {
  rows.resize(4);
  const bool shown = s.wait_until(
      [&](Session& x) {
        return x.text(5, 10, 60).find(" A T T E N T I O N ! ") != std::string::npos &&
               box_rows(x) == rows;
      },
      "the ATTENTION box with \"" + rows[0] + "\" / \"" + rows[1] + "\" / \"" + rows[2] + "\"");
  ASSERT_TRUE(shown) << s.dump();
  s.keys(" ");
  ASSERT_TRUE(s.wait_gone(" A T T E N T I O N ! "));
}

// The screen row that shows `text`, or -1.
int row_of(Session& s, const std::string& text) {
  for (int r = 0; r < s.rows(); ++r) {
    if (s.row(r).find(text) != std::string::npos) return r;
  }
  return -1;
}

TEST(Save, FreshStartWritesTheWholeImage) {
  ArvRun run(StartOptions{});
  Session& s = run.session();
  open_menu(s, {"File", "Save"});
  answer(s, kNoData, true);
  answer(s, kNoModel, true);
  enter_file_name(s, "Save to disk using filename:", "fresh.cfg");
  ASSERT_TRUE(s.wait_for("Current Disk File Name:")) << s.dump();
  EXPECT_TRUE(s.wait_for("fresh.cfg"));
  EXPECT_TRUE(s.wait_for("File and Local Configuration Data Same"));
  EXPECT_TRUE(s.wait_for("Local Configuration Contains Data"));
  EXPECT_TRUE(on_bar(s, "Command:")) << "a successful save goes back to the top bar";

  const std::string text = read_file(s.cwd() + "/fresh.cfg");
  const std::vector<std::string> lines = crlf_lines(text);
  ASSERT_EQ(lines.size(), 513u);
  for (std::size_t i = 0; i < 512; ++i) ASSERT_EQ(lines[i].size(), 43u) << i;
  EXPECT_EQ(lines[0].substr(0, 9), ":10000000");
  EXPECT_EQ(lines[511].substr(0, 9), ":101FF000");
  EXPECT_EQ(lines[512], ":00000001FF");
  // A fresh start holds the defaults file's bytes.
  EXPECT_EQ(image_of(text), image_of(read_file(shipped("arv.clr"))));
}

// The second question's answer replaces the first one's; Cancel anywhere before the name
// saves nothing.
TEST(Save, TheLaterAnswerWins) {
  struct Case {
    const char* name;
    bool first, second;  // answers to kNoData and kCurrent
    bool saved;
  } cases[] = {
      {"cancel, then OK: saved", false, true, true},
      {"OK, then cancel: not saved", true, false, false},
  };
  for (const Case& c : cases) {
    // A file in use and current, yet the image holds no data: both questions come.
    ArvRun run(StartOptions{.flags = "Ff", .file = "current.cfg"});
    Session& s = run.session();
    open_menu(s, {"File", "Save"});
    answer(s, kNoData, c.first);
    answer(s, kCurrent, c.second);
    if (c.saved) {
      answer(s, kNoModel, true);
      enter_file_name(s, "Save to disk using filename:", "later.cfg");
      EXPECT_TRUE(s.wait_for("later.cfg")) << c.name;
      EXPECT_TRUE(s.wait_for("File and Local Configuration Data Same")) << c.name;
    } else {
      EXPECT_TRUE(on_bar(s, "Command:")) << c.name;
      ASSERT_TRUE(s.wait_idle());
      EXPECT_EQ(s.screen().find("FILE NAME FORM"), std::string::npos) << c.name;
    }
    EXPECT_EQ(std::filesystem::exists(s.cwd() + "/later.cfg"), c.saved) << c.name;
  }
}

TEST(Save, CancelAtTheModelQuestionSavesNothing) {
  ArvRun run(StartOptions{.flags = "D"});
  Session& s = run.session();
  open_menu(s, {"File", "Save"});
  answer(s, kNoModel, false);
  EXPECT_TRUE(on_bar(s, "Command:"));
  ASSERT_TRUE(s.wait_idle());
  EXPECT_EQ(s.screen().find("FILE NAME FORM"), std::string::npos);
}

TEST(Save, EscInTheFileNameFormKeepsTheName) {
  ArvRun run(StartOptions{.flags = "D", .ident = "47-1101A|S1|C1|D1"});
  Session& s = run.session();
  open_menu(s, {"File", "Save"});
  enter_file_name(s, "Save to disk using filename:", "first.cfg");
  ASSERT_TRUE(s.wait_for("File and Local Configuration Data Same"));

  open_menu(s, {"File", "Save"});
  answer(s, kCurrent, true);
  ASSERT_TRUE(s.wait_for(" FILE NAME FORM "));
  EXPECT_TRUE(s.wait_for("first.cfg")) << "the form offers the current name";
  s.keys("other.cfg");
  ASSERT_TRUE(s.wait_for("other.cfg"));
  s.press(Key::Esc);
  ASSERT_TRUE(s.wait_gone(" FILE NAME FORM "));
  EXPECT_TRUE(on_bar(s, "Command:"));

  open_menu(s, {"File", "Load"});
  ASSERT_TRUE(s.wait_for(" FILE NAME FORM "));
  EXPECT_TRUE(s.wait_for("first.cfg"));
  EXPECT_EQ(s.screen().find("other.cfg"), std::string::npos);
  s.press(Key::F10);
  ASSERT_TRUE(s.wait_for("File and Local Configuration Data Same"));
  EXPECT_FALSE(std::filesystem::exists(s.cwd() + "/other.cfg"));
}

TEST(Save, FailuresAreReportedAndKeepWhatWasThere) {
  struct Case {
    const char* name;
    std::string file;
    const char* line1;
    const char* reason;
  } cases[] = {
      {"full device", "/dev/full", "Can't save to file (IH-0206)", "No room left on the device"},
      {"missing folder", "no/such/folder/x.cfg", "Can't save to file (IH-0205)", "No such folder"},
      {"a folder", "sub", "Can't save to file (IH-0205)", "Is a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArvRun run(StartOptions{.flags = "D", .ident = "47-1101A|S1|C1|D1"});
    Session& s = run.session();
    std::filesystem::create_directory(s.cwd() + "/sub");
    open_menu(s, {"File", "Save"});
    enter_file_name(s, "Save to disk using filename:", c.file);
    attention(s, {c.line1, c.file, c.reason});
    EXPECT_TRUE(s.wait_for("No Disk File In Use")) << c.name;
    EXPECT_TRUE(stays_on_bar(s, "File:")) << c.name << ": a failed save stays on the File bar";
  }
  struct stat st;
  ASSERT_EQ(stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode)) << "/dev/full is still a device";
}

// A FIFO whose reader goes away in the middle of a Save: the write fails and is reported like
// any other failed write; the program goes on with the image as it was, which a Save to a
// file then keeps.
TEST(Save, IntoAFifoWhoseReaderLeaves) {
  ArvRun run(StartOptions{.flags = "D", .ident = "47-1101A|S1|C1|D1"});
  Session& s = run.session();
  const std::string fifo = s.cwd() + "/pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // The smallest pipe: a saved image (23 KB) cannot fit, so the program is still writing when
  // the reader, having seen the first bytes, goes.
  fcntl(reader, F_SETPIPE_SZ, 4096);
  std::thread leave([reader] {
    pollfd p{reader, POLLIN, 0};
    poll(&p, 1, 60000);  // until the first bytes come (a hang guard only)
    close(reader);
  });
  open_menu(s, {"File", "Save"});
  enter_file_name(s, "Save to disk using filename:", "pipe");
  const bool reported = s.wait_for("Can't save to file (IH-0206)");
  leave.join();
  ASSERT_TRUE(reported);
  EXPECT_TRUE(s.wait_for("Nothing is reading from it")) << s.dump();
  EXPECT_TRUE(s.running());
  s.keys(" ");
  ASSERT_TRUE(s.wait_gone(" A T T E N T I O N ! "));
  EXPECT_TRUE(s.wait_for("No Disk File In Use"));
  EXPECT_TRUE(stays_on_bar(s, "File:"));

  open_menu(s, {"Save"});
  enter_file_name(s, "Save to disk using filename:", "kept.cfg");
  ASSERT_TRUE(s.wait_for("File and Local Configuration Data Same"));
  EXPECT_EQ(image_of(read_file(s.cwd() + "/kept.cfg")), image_of(read_file(shipped("arv.clr"))));
}

TEST(Save, OverAnExistingFileReplacesItWhole) {
  ArvRun run(StartOptions{.flags = "D", .ident = "47-1101A|S1|C1|D1"});
  Session& s = run.session();
  const std::string path = s.cwd() + "/old.cfg";
  write_file(path, "not a configuration\n");
  chmod(path.c_str(), 0640);
  open_menu(s, {"File", "Save"});
  enter_file_name(s, "Save to disk using filename:", "old.cfg");
  answer(s, "File old.cfg already exists.  Overwrite it?", true);
  ASSERT_TRUE(s.wait_for("File and Local Configuration Data Same"));
  EXPECT_EQ(crlf_lines(read_file(path)).size(), 513u);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Cancel at the question goes back to the form with the name kept; Esc there leaves the file,
// the current name and the panel as they were.
TEST(Save, AnotherExistingFileAsksFirst) {
  ArvRun run(StartOptions{.flags = "D", .ident = "47-1101A|S1|C1|D1"});
  Session& s = run.session();
  const std::string path = s.cwd() + "/other.cfg";
  write_file(path, "keep me\n");
  open_menu(s, {"File", "Save"});
  enter_file_name(s, "Save to disk using filename:", "other.cfg");
  answer(s, "File other.cfg already exists.  Overwrite it?", false);
  ASSERT_TRUE(s.wait_for(" FILE NAME FORM ")) << "Cancel goes back to the form";
  const int top = row_of(s, " FILE NAME FORM ");
  EXPECT_TRUE(s.wait_for_at(top + 4, 1 + 10, "other.cfg ")) << "with the name kept\n" << s.dump();
  s.press(Key::Esc);
  ASSERT_TRUE(s.wait_gone(" FILE NAME FORM "));
  EXPECT_TRUE(on_bar(s, "Command:"));
  EXPECT_TRUE(s.wait_for("No Disk File In Use"));
  EXPECT_EQ(read_file(path), "keep me\n");

  // The name offered next is still the one from before.
  open_menu(s, {"File", "Save"});
  ASSERT_TRUE(s.wait_for(" FILE NAME FORM "));
  ASSERT_TRUE(s.wait_idle());
  EXPECT_EQ(s.screen().find("other.cfg"), std::string::npos);
  s.keys("other.cfg");
  ASSERT_TRUE(s.wait_for("other.cfg"));
  s.press(Key::Enter);
  answer(s, "File other.cfg already exists.  Overwrite it?", false);
  ASSERT_TRUE(s.wait_for(" FILE NAME FORM "));
  s.press(Key::Enter);  // the kept name, asked about again
  answer(s, "File other.cfg already exists.  Overwrite it?", true);
  ASSERT_TRUE(s.wait_for("File and Local Configuration Data Same"));
  EXPECT_TRUE(s.wait_for("other.cfg"));
  EXPECT_EQ(crlf_lines(read_file(path)).size(), 513u);
}

// The current file is saved over without the question, however its name is written; a new
// file is just made.
TEST(Save, TheCurrentFileOrANewOneDoesNotAsk) {
  ArvRun run(StartOptions{.flags = "D", .ident = "47-1101A|S1|C1|D1"});
  Session& s = run.session();
  open_menu(s, {"File", "Save"});
  enter_file_name(s, "Save to disk using filename:", "mine.cfg");
  ASSERT_TRUE(s.wait_for("File and Local Configuration Data Same"));
  write_file(s.cwd() + "/mine.cfg", "changed on disk\n");

  open_menu(s, {"File", "Save"});
  answer(s, kCurrent, true);
  ASSERT_TRUE(s.wait_for(" FILE NAME FORM "));
  s.keys("./mine.cfg");
  ASSERT_TRUE(s.wait_for("./mine.cfg"));
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_gone(" FILE NAME FORM "));
  ASSERT_TRUE(s.wait_for("./mine.cfg"));
  ASSERT_TRUE(s.wait_for("File and Local Configuration Data Same"));
  ASSERT_TRUE(s.wait_idle());
  EXPECT_EQ(s.screen().find("already exists"), std::string::npos);
  EXPECT_EQ(crlf_lines(read_file(s.cwd() + "/mine.cfg")).size(), 513u);
}

// A file name takes ASCII characters only. A character beyond (whatever a UTF-8 terminal sends
// for it) rings the bell once and says so; the rest of what came with it is dropped, the field
// keeps what was typed before, and the key that ends the message goes on to the form (Esc
// ends only the message). The name saved is the one the user then finishes.
TEST(FileNameForm, CharactersBeyondAsciiAreRefusedWithAMessage) {
  constexpr const char* kNotAscii = "Sorry, only ASCII characters are allowed in a file name.";
  constexpr const char* kLabel = "Save to disk using filename:";
  struct Case {
    const char* name;
    std::string before;  // typed first
    std::string burst;   // sent at once: starts with a character beyond ASCII
    bool esc;            // the message is ended with Esc (else with the next letter typed)
    std::string after;   // typed once the message is gone
    std::string saved;   // the file the save writes
  } cases[] = {
      {"letters and CJK", "ab", "\u00fcn\u00ef\u6587\u5b57.hex", false, "c.cfg", "abc.cfg"},
      {"one accented letter, Esc", "x", "\u00e9", true, ".cfg", "x.cfg"},
      {"a raw byte", "raw", "\xff.hex", false, "2.cfg", "raw2.cfg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArvRun run(StartOptions{.flags = "D", .ident = "47-1101A|S1|C1|D1"});
    Session& s = run.session();
    open_menu(s, {"File", "Save"});
    ASSERT_TRUE(s.wait_for(" FILE NAME FORM "));
    ASSERT_TRUE(s.wait_for(kLabel));
    const int field_row = row_of(s, kLabel) + 1;
    // The column of the label (the border before it is one cell of three bytes).
    const std::string label_row = s.row(field_row - 1);
    const std::string before_label = label_row.substr(0, label_row.find(kLabel));
    const int field_col = static_cast<int>(std::count_if(
        before_label.begin(), before_label.end(), [](char ch) { return (ch & 0xC0) != 0x80; }));
    s.keys(c.before);
    ASSERT_TRUE(s.wait_until(
        [&](Session& t) {
          return t.text(field_row, field_col, 8) == (c.before + "        ").substr(0, 8);
        },
        "the letters typed first"));
    const int bells = s.bell_count();
    s.send(c.burst);
    ASSERT_TRUE(s.wait_for(kNotAscii));
    ASSERT_TRUE(s.wait_idle());
    EXPECT_EQ(s.bell_count(), bells + 1);
    EXPECT_EQ(s.text(field_row, field_col, 20), c.before + std::string(20 - c.before.size(), ' '));
    if (c.esc) {
      s.press(Key::Esc);
      ASSERT_TRUE(s.wait_gone(kNotAscii));
      ASSERT_TRUE(s.wait_idle());
      ASSERT_TRUE(s.wait_for(" FILE NAME FORM ")) << "Esc ends only the message";
    }
    s.keys(c.after);
    ASSERT_TRUE(s.wait_gone(kNotAscii));
    ASSERT_TRUE(s.wait_for(c.saved));
    s.press(Key::Enter);
    ASSERT_TRUE(s.wait_for("File and Local Configuration Data Same"));
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(run.dir())) {
      const std::string n = e.path().filename().string();
      if (n.ends_with(".hex") || n.ends_with(".cfg")) files.push_back(n);
    }
    EXPECT_EQ(files, std::vector<std::string>{c.saved});
    EXPECT_EQ(crlf_lines(read_file(run.dir() + "/" + c.saved)).size(), 513u);
  }
}

// Blanks around a name do not count, and "~/" is the home folder, for Save and Load alike.
TEST(FileNameForm, BlanksAroundAndTheHomeFolder) {
  struct Home {
    std::string dir = harness::make_temp_dir();
    ~Home() { harness::remove_tree(dir); }
  } made;
  const std::string& home = made.dir;
  {
    ArvRun run(StartOptions{.flags = "D", .ident = "47-1101A|S1|C1|D1", .env = {{"HOME", home}}});
    Session& s = run.session();
    open_menu(s, {"File", "Save"});
    ASSERT_TRUE(s.wait_for(" FILE NAME FORM "));
    s.keys("   ~/at home.cfg");
    ASSERT_TRUE(s.wait_for("~/at home.cfg"));
    s.press(Key::Enter);
    ASSERT_TRUE(s.wait_for("File and Local Configuration Data Same"));
    EXPECT_TRUE(s.wait_for("~/at home.cfg"));
    // The panel centres the name without its blanks.
    const std::string name = "~/at home.cfg";
    const int at = static_cast<int>(s.row(row_of(s, name)).find(name));
    const int centred = (s.cols() - static_cast<int>(name.size())) / 2;
    EXPECT_TRUE(at == centred || at == centred + 1) << at << "\n" << s.dump();
    EXPECT_EQ(crlf_lines(read_file(home + "/at home.cfg")).size(), 513u);
    EXPECT_FALSE(std::filesystem::exists(s.cwd() + "/~"));
  }
  {
    std::vector<std::uint8_t> bytes = image_of(read_file(shipped("arv.clr")));
    set_model(bytes, "47-1101A");
    write_file(home + "/known.cfg", records_of(bytes));
    ArvRun run(StartOptions{.env = {{"HOME", home}}});
    Session& s = run.session();
    open_menu(s, {"File", "Load"});
    enter_file_name(s, "Load from disk using filename:", "  ~/known.cfg   ");
    ASSERT_TRUE(s.wait_for("File and Local Configuration Data Same")) << s.dump();
    EXPECT_TRUE(s.wait_for("47-1101A"));
    EXPECT_TRUE(s.wait_for("~/known.cfg"));
  }
}

TEST(Load, AFileWithAKnownModel) {
  ArvRun run(StartOptions{});
  Session& s = run.session();
  std::vector<std::uint8_t> bytes = image_of(read_file(shipped("arv.clr")));
  set_model(bytes, "47-1101A");
  bytes[0x0030] = 0x12;  // something the defaults do not hold
  write_file(s.cwd() + "/known.cfg", records_of(bytes));
  open_menu(s, {"File", "Load"});
  enter_file_name(s, "Load from disk using filename:", "known.cfg");
  ASSERT_TRUE(s.wait_for("File and Local Configuration Data Same")) << s.dump();
  EXPECT_TRUE(s.wait_for("known.cfg"));
  EXPECT_TRUE(s.wait_for("Local Configuration Contains Data"));
  EXPECT_TRUE(s.wait_for("47-1101A")) << "the identification shows under the data line";
  ASSERT_TRUE(s.wait_idle());
  EXPECT_EQ(s.screen().find("Unknown Model"), std::string::npos);
  EXPECT_TRUE(on_bar(s, "Command:"));

  // What was loaded is what a save writes back.
  open_menu(s, {"File", "Save"});
  answer(s, kCurrent, true);
  enter_file_name(s, "Save to disk using filename:", "again.cfg");
  ASSERT_TRUE(s.wait_for("again.cfg"));
  ASSERT_TRUE(s.wait_for("File and Local Configuration Data Same"));
  EXPECT_EQ(image_of(read_file(s.cwd() + "/again.cfg")), bytes);
}

TEST(Load, AnUnknownModelIsAssumedValid) {
  ArvRun run(StartOptions{});
  Session& s = run.session();
  std::vector<std::uint8_t> bytes(0x2000, 0xFF);
  set_model(bytes, "99-XXXXX");
  write_file(s.cwd() + "/unknown.cfg", records_of(bytes));
  open_menu(s, {"File", "Load"});
  enter_file_name(s, "Load from disk using filename:", "unknown.cfg");
  ASSERT_TRUE(s.wait_for("Warning:  Unknown Model Number"));
  EXPECT_TRUE(s.wait_for("from file.  Assuming Valid."));
  s.keys(" ");
  ASSERT_TRUE(s.wait_for("File and Local Configuration Data Same"));
  EXPECT_TRUE(s.wait_for("99-XXXXX")) << "assumed valid: the identification is shown";
}

// Every failure says why. A load that fails after the file was opened has replaced the
// image: the radio no longer holds it, and what was read before the failure counts as data
// (kept for the user to rescue), so Quit asks before it is lost.
TEST(Load, FailuresAreReported) {
  struct Case {
    const char* name;
    std::string text;  // file content; empty: no file
    bool folder;       // a folder of that name instead
    const char* line1;
    const char* reason;
    bool replaced;  // the image was filled: the radio is no longer current
    bool data;      // the image holds data afterwards
  } cases[] = {
      {"missing file", "", false, "Unable to load file (IH-0205)", "No such file", false, true},
      {"a folder", "", true, "Unable to load file (IH-0205)", "Is a folder", false, true},
      {"not records at all", "Dear technician,\nthis is a letter.\n", false,
       "Unable to load file (IH-0002)", "Not a configuration file", true, false},
      {"no end record", ":0100000011EE\r\n", false, "Unable to load file (IH-0002)",
       "The file ends before its end record", true, true},
      {"end record checksum", ":0100000011EE\r\n:00000001FE\r\n", false,
       "Unable to load file (IH-0202)", "The end record is damaged", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Downloaded and saved nowhere else: the panel says the radio is the same.
    ArvRun run(StartOptions{.flags = "RrD", .ident = "47-1101A|S1|C1|D1"});
    Session& s = run.session();
    if (c.folder) {
      std::filesystem::create_directory(s.cwd() + "/bad.cfg");
    } else if (!c.text.empty()) {
      write_file(s.cwd() + "/bad.cfg", c.text);
    }
    ASSERT_TRUE(s.wait_for(kRadioSame));
    open_menu(s, {"File", "Load"});
    enter_file_name(s, "Load from disk using filename:", "bad.cfg");
    attention(s, {c.line1, "bad.cfg", c.reason});
    EXPECT_TRUE(s.wait_for("No Disk File In Use"));
    EXPECT_TRUE(s.wait_for(c.replaced ? kRadioStale : kRadioSame));
    EXPECT_TRUE(s.wait_for(c.data ? kHasData : kIsClear));
    if (c.replaced) {
      ASSERT_TRUE(s.wait_idle());
      EXPECT_EQ(s.screen().find("47-1101A"), std::string::npos)
          << "the identification follows the image";
    }
    EXPECT_TRUE(stays_on_bar(s, "File:"));

    s.press(Key::Esc);
    open_menu(s, {"Quit"});
    if (c.replaced && c.data) {
      answer(s, kQuitToRadio, false);
      EXPECT_TRUE(on_bar(s, "Command:"));
    } else {
      EXPECT_EQ(s.wait_exit(), 0) << "nothing to lose: Quit leaves at once";
    }
  }
}

// What a file without its end record held can be rescued: it is in the image, and a Save
// writes it out whole.
TEST(Load, AFileWithoutItsEndRecordCanBeRescued) {
  ArvRun run(StartOptions{});
  Session& s = run.session();
  std::vector<std::uint8_t> bytes(0x2000, 0xFF);
  for (std::size_t a = 0; a < 0x100; ++a) bytes[a] = static_cast<std::uint8_t>(a);
  std::string text = records_of(bytes);
  text.resize(text.find(":00000001FF"));
  write_file(s.cwd() + "/cut.cfg", text);
  open_menu(s, {"File", "Load"});
  enter_file_name(s, "Load from disk using filename:", "cut.cfg");
  attention(s, {"Unable to load file (IH-0002)", "cut.cfg", "The file ends before its end record"});
  ASSERT_TRUE(s.wait_for(kHasData));
  s.press(Key::Esc);
  open_menu(s, {"File", "Save"});
  answer(s, kNoModel, true);
  ASSERT_TRUE(s.wait_for(" FILE NAME FORM "));
  s.keys("rescued.cfg");
  ASSERT_TRUE(s.wait_for("rescued.cfg"));
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_for("File and Local Configuration Data Same"));
  EXPECT_EQ(image_of(read_file(s.cwd() + "/rescued.cfg")), bytes);
}

// Data records with a wrong checksum are loaded, as the format allows, but the user is told,
// and the file is not taken as current: its damage is not quietly rewritten by a Save.
TEST(Load, DamagedRecordsAreTold) {
  ArvRun run(StartOptions{});
  Session& s = run.session();
  std::vector<std::uint8_t> bytes = image_of(read_file(shipped("arv.clr")));
  set_model(bytes, "47-1101A");
  bytes[0x0035] = 0x5A;
  bytes[0x0100] = 0xA5;
  std::vector<std::string> lines = crlf_lines(records_of(bytes));
  for (const std::size_t i : {std::size_t{0x0030 / 16}, std::size_t{0x0100 / 16}}) {
    ASSERT_EQ(lines[i].size(), 43u);
    lines[i][42] = lines[i][42] == '0' ? '1' : '0';  // the checksum's last digit
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  write_file(s.cwd() + "/damaged.cfg", text);

  open_menu(s, {"File", "Load"});
  enter_file_name(s, "Load from disk using filename:", "damaged.cfg");
  attention(s, {"File has 2 damaged record(s)", "first at address 0030"});
  ASSERT_TRUE(s.wait_for("damaged.cfg"));
  EXPECT_TRUE(s.wait_for("File Save Required"));
  EXPECT_TRUE(s.wait_for("47-1101A")) << "the model is known: no warning";
  EXPECT_TRUE(on_bar(s, "Command:")) << "the load itself succeeded";

  // The damaged records' bytes were used; saving asks nothing about a current file and
  // writes them with good checksums.
  open_menu(s, {"File", "Save"});
  ASSERT_TRUE(s.wait_for(" FILE NAME FORM "));
  ASSERT_TRUE(s.wait_idle());
  EXPECT_EQ(s.screen().find("File is current"), std::string::npos);
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_for("File and Local Configuration Data Same"));
  const std::string saved = read_file(s.cwd() + "/damaged.cfg");
  EXPECT_EQ(image_of(saved), bytes);
  EXPECT_EQ(crlf_lines(saved), crlf_lines(records_of(bytes)));
}

// The form's layout, and the shared name: a name accepted there is kept even when the load
// that follows fails, and is offered by the next form.
TEST(FileNameForm, LayoutAndTheNameOfAFailedLoad) {
  ArvRun run(StartOptions{});
  Session& s = run.session();
  open_menu(s, {"File", "Load"});
  ASSERT_TRUE(s.wait_for(" FILE NAME FORM "));
  const int top = row_of(s, " FILE NAME FORM ");  // the window's top border
  ASSERT_GE(top, 0);
  // Inside the border: the label at row 2, column 10, the field under it.
  EXPECT_TRUE(s.wait_for_at(top + 3, 1 + 10, "Load from disk using filename:")) << s.dump();
  EXPECT_TRUE(s.wait_for_at(s.rows() - 1, 0, "Please enter a valid filename with optional path."));
  EXPECT_TRUE(s.wait_for("<F10> Normal Exit   <Esc> Abort Changes "));
  EXPECT_EQ(s.cursor(), std::make_pair(top + 4, 1 + 10)) << "the field starts under the label";

  // The field holds 60 characters: the rest of a longer name is not taken.
  const std::string typed = std::string(56, 'n') + "x.cfg";
  const std::string kept = typed.substr(0, 60);
  s.keys(typed);
  ASSERT_TRUE(s.wait_for(kept));
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_for("Unable to load file (IH-0205)"));
  s.keys(" ");
  ASSERT_TRUE(s.wait_gone("Unable to load file (IH-0205)"));
  EXPECT_TRUE(s.wait_for("No Disk File In Use"));
  ASSERT_TRUE(s.wait_for_at(0, 76, "MENU")) << "FORM is off: Load has ended";

  s.press(Key::Esc);
  open_menu(s, {"File", "Load"});
  ASSERT_TRUE(s.wait_for(" FILE NAME FORM "));
  EXPECT_TRUE(s.wait_for_at(top + 4, 1 + 10, kept + " ")) << "the failed name is offered\n"
                                                          << s.dump();
  s.press(Key::Esc);
  ASSERT_TRUE(s.wait_gone(" FILE NAME FORM "));
}

// A name typed to the field's last place (60 characters) says so: the bell, when the setup
// asks for it, and the prompt line; what is typed after it is refused. Taking a character
// away gives the usual prompt back.
TEST(FileNameForm, ANameThatFillsTheFieldSaysSo) {
  constexpr const char* kFull = "The field is full: a file name of 60 characters at most fits.";
  constexpr const char* kPrompt = "Please enter a valid filename with optional path.";
  struct Case {
    const char* name;
    std::string setup;  // arv.cfg; empty: none (the bell rings)
    bool bell;
  } cases[] = {{"bell on", "", true}, {"bell off", ":00000001FF\r\n", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArvRun run(StartOptions{.setup = c.setup});
    Session& s = run.session();
    open_menu(s, {"File", "Load"});
    ASSERT_TRUE(s.wait_for(" FILE NAME FORM "));
    const int bells = s.bell_count();
    s.keys(std::string(59, 'n'));
    ASSERT_TRUE(s.wait_for(std::string(59, 'n')));
    ASSERT_TRUE(s.wait_idle());
    EXPECT_EQ(s.bell_count(), bells) << "59 characters fit without a word";
    EXPECT_TRUE(s.wait_for_at(s.rows() - 1, 0, kPrompt));
    s.keys("x");
    EXPECT_TRUE(s.wait_for_at(s.rows() - 1, 0, kFull)) << s.dump();
    s.keys(".cfg");  // no room: refused
    ASSERT_TRUE(s.wait_idle());
    EXPECT_EQ(s.bell_count(), c.bell ? bells + 1 + 4 : bells);
    EXPECT_NE(s.screen().find(std::string(59, 'n') + "x"), std::string::npos);
    EXPECT_EQ(s.screen().find("x.cfg"), std::string::npos);
    s.press(Key::Backspace);
    EXPECT_TRUE(s.wait_for_at(s.rows() - 1, 0, kPrompt)) << s.dump();
    s.press(Key::Esc);
    ASSERT_TRUE(s.wait_gone(" FILE NAME FORM "));
  }
}

TEST(Load, LoadingADirectoryFailsCleanly) {
  ArvRun run(StartOptions{});
  Session& s = run.session();
  std::filesystem::create_directory(s.cwd() + "/folder");
  open_menu(s, {"File", "Load"});
  enter_file_name(s, "Load from disk using filename:", "folder");
  EXPECT_TRUE(s.wait_for("Unable to load file (IH-0205)"));
}

TEST(Load, AsksBeforeOverwritingEdits) {
  struct Case {
    bool ok;
  } cases[] = {{false}, {true}};
  for (const Case& c : cases) {
    ArvRun run(StartOptions{.flags = "D", .ident = "47-1101A|S1|C1|D1"});
    Session& s = run.session();
    write_file(s.cwd() + "/x.cfg", read_file(shipped("arv.clr")));
    open_menu(s, {"File", "Load"});
    answer(s, kLoadOver, c.ok);
    if (c.ok) {
      enter_file_name(s, "Load from disk using filename:", "x.cfg");
      // The defaults leave the model number blank, which the table does not know.
      ASSERT_TRUE(s.wait_for("Warning:  Unknown Model Number"));
      s.keys(" ");
      EXPECT_TRUE(s.wait_for("File and Local Configuration Data Same"));
    } else {
      EXPECT_TRUE(on_bar(s, "Command:"));
      EXPECT_TRUE(s.wait_for("No Disk File In Use"));
      EXPECT_TRUE(s.wait_for("47-1101A")) << "nothing changed";
    }
  }
}

TEST(Clear, AsksThenLoadsTheDefaults) {
  ArvRun run(StartOptions{.flags = "FD", .ident = "47-1101A|S1|C1|D1", .file = "edit.cfg"});
  Session& s = run.session();
  open_menu(s, {"Edit", "Clear"});
  answer(s, kClearOver, false);
  ASSERT_TRUE(stays_on_bar(s, "Edit:")) << "Clear keeps the Edit bar open";
  EXPECT_TRUE(s.wait_for("edit.cfg")) << "Cancel changes nothing";

  open_menu(s, {"Clear"});
  answer(s, kClearOver, true);
  ASSERT_TRUE(s.wait_for("PROM Clear Complete."));
  s.keys(" ");
  ASSERT_TRUE(s.wait_for("Local Configuration Data is Clear"));
  EXPECT_TRUE(s.wait_for("No Disk File In Use"));
  EXPECT_TRUE(s.wait_for("Radio Configuration Unknown"));
  EXPECT_TRUE(stays_on_bar(s, "Edit:"));
}

// Without any defaults file (none in the folder, none beside the program) Clear still ends
// with all flags false and the image all 0xFF.
TEST(Clear, WithoutADefaultsFile) {
  ArvRun run(StartOptions{.defaults = false, .flags = "D", .dismiss = false});
  Session& s = run.session();
  attention(s, {"Unable to initialize with \"arv.clr\"", "PR1_lff", "No such file"});
  dismiss_title(s);
  open_menu(s, {"Edit", "Clear"});
  answer(s, kClearOver, true);
  attention(s, {"Unable to initialize defaults using", "\"arv.clr\"", "No such file"});
  ASSERT_TRUE(s.wait_for("PROM Clear Complete."));
  s.keys(" ");
  ASSERT_TRUE(s.wait_for("Local Configuration Data is Clear"));
  EXPECT_TRUE(s.wait_for("No Disk File In Use"));

  s.press(Key::Esc);
  open_menu(s, {"File", "Save"});
  answer(s, kNoData, true);
  answer(s, kNoModel, true);
  enter_file_name(s, "Save to disk using filename:", "erased.cfg");
  ASSERT_TRUE(s.wait_for("File and Local Configuration Data Same"));
  EXPECT_EQ(image_of(read_file(s.cwd() + "/erased.cfg")), std::vector<std::uint8_t>(0x2000, 0xFF));
}

}  // namespace
}  // namespace e2e
