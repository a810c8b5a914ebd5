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
      s.settle();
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
  s.settle();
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
  } cases[] = {
      {"full device", "/dev/full", "Can't save to file (IH-0206)"},
      {"missing folder", "no/such/folder/x.cfg", "Can't save to file (IH-0205)"},
  };
  for (const Case& c : cases) {
    ArvRun run(StartOptions{.flags = "D", .ident = "47-1101A|S1|C1|D1"});
    Session& s = run.session();
    open_menu(s, {"File", "Save"});
    enter_file_name(s, "Save to disk using filename:", c.file);
    ASSERT_TRUE(s.wait_for(" A T T E N T I O N ! ")) << c.name;
    EXPECT_TRUE(s.wait_for(c.line1)) << c.name;
    EXPECT_TRUE(s.wait_for(c.file)) << c.name;
    s.keys(" ");
    ASSERT_TRUE(s.wait_gone(" A T T E N T I O N ! ")) << c.name;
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
  ASSERT_TRUE(s.wait_for("File and Local Configuration Data Same"));
  EXPECT_EQ(crlf_lines(read_file(path)).size(), 513u);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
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
  s.settle();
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

TEST(Load, FailuresAreReported) {
  struct Case {
    const char* name;
    std::string text;  // file content; empty: no file
    const char* line1;
  } cases[] = {
      {"missing file", "", "Unable to load file (IH-0205)"},
      {"no end record", ":0100000011EE\r\n", "Unable to load file (IH-0002)"},
      {"end record checksum", ":0100000011EE\r\n:00000001FE\r\n", "Unable to load file (IH-0202)"},
  };
  for (const Case& c : cases) {
    ArvRun run(StartOptions{});
    Session& s = run.session();
    if (!c.text.empty()) write_file(s.cwd() + "/bad.cfg", c.text);
    open_menu(s, {"File", "Load"});
    enter_file_name(s, "Load from disk using filename:", "bad.cfg");
    ASSERT_TRUE(s.wait_for(c.line1)) << c.name;
    EXPECT_TRUE(s.wait_for("bad.cfg")) << c.name;
    s.keys(" ");
    ASSERT_TRUE(s.wait_gone(c.line1)) << c.name;
    EXPECT_TRUE(s.wait_for("No Disk File In Use")) << c.name;
    EXPECT_TRUE(stays_on_bar(s, "File:")) << c.name;
  }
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
  ASSERT_TRUE(s.wait_for("Unable to initialize with \"arv.clr\"")) << s.dump();
  EXPECT_TRUE(s.wait_for("PR1_lff"));
  s.keys(" ");
  ASSERT_TRUE(s.wait_gone("PR1_lff"));
  dismiss_title(s);
  open_menu(s, {"Edit", "Clear"});
  answer(s, kClearOver, true);
  ASSERT_TRUE(s.wait_for("Unable to initialize defaults using"));
  EXPECT_TRUE(s.wait_for("\"arv.clr\""));
  s.keys(" ");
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
