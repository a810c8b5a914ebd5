// Setup through the real program: the SETUP FORM on colour and monochrome terminals, what it
// applies at once, and the setup file arv.cfg it writes or leaves alone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/e2e/files/e2e_files.h"

namespace e2e {
namespace {

using harness::Key;
using harness::Session;

constexpr const char* kBell = "Ring Bell on Error? [Y,N]";
constexpr const char* kPort = "Serial Port connected to Radio:";
constexpr const char* kColour = "Are you using a color monitor? [Y,N]";
constexpr const char* kSave = "Save SETUP to file on Exit? [Y,N]";
constexpr int kInputCol = 1 + 52;  // the form window's border, then column 52

// The screen row that shows `label`, or -1.
int row_of(Session& s, const std::string& label) {
  for (int r = 0; r < s.rows(); ++r) {
    if (s.row(r).find(label) != std::string::npos) return r;
  }
  return -1;
}

// The answer shown in a Y/N field: the character in the middle of its five columns.
std::string answer_at(Session& s, int row) {
  return s.text(row, kInputCol + 2, 1);
}

// The Setup command has finished (saved, reopened the port) once the FORM indicator has made
// way for MENU again.
bool setup_done(Session& s) {
  return s.wait_for_at(0, 76, "MENU");
}

void open_setup(Session& s) {
  open_menu(s, {"Setup"});
  ASSERT_TRUE(s.wait_for(" SETUP FORM "));
  ASSERT_TRUE(s.wait_for(kSave));
}

TEST(Setup, RowsOnColourAndMonochromeTerminals) {
  struct Case {
    const char* term;
    bool colour_row;
  } cases[] = {{"vt220", false}, {"xterm", true}};
  for (const Case& c : cases) {
    ArvRun run(StartOptions{.term = c.term});
    Session& s = run.session();
    open_setup(s);
    const int bell = row_of(s, kBell);
    ASSERT_GE(bell, 0) << c.term;
    EXPECT_EQ(s.text(bell, 1 + 10, 25), kBell) << "labels at column 10";
    EXPECT_EQ(row_of(s, kPort), bell + 1) << c.term;
    EXPECT_EQ(row_of(s, kColour), c.colour_row ? bell + 2 : -1) << c.term;
    EXPECT_EQ(row_of(s, kSave), bell + (c.colour_row ? 3 : 2)) << c.term;
    EXPECT_EQ(answer_at(s, bell), "Y") << c.term;
    EXPECT_EQ(s.text(bell + 1, kInputCol, 5), "COM1:") << c.term;
    EXPECT_EQ(answer_at(s, row_of(s, kSave)), "Y") << c.term;
    EXPECT_TRUE(s.wait_for("<F10> Normal Exit   <Esc> Abort Changes ")) << c.term;
    EXPECT_TRUE(s.wait_for("Y = Bell rings on error,  N = Quiet.  Press <F1> for help."));
    s.press(Key::Esc);
    ASSERT_TRUE(s.wait_gone(" SETUP FORM ")) << c.term;
    ASSERT_TRUE(setup_done(s)) << c.term;
    EXPECT_TRUE(on_bar(s, "Command:")) << c.term;
    EXPECT_FALSE(std::filesystem::exists(run.dir() + "/arv.cfg")) << "Esc writes nothing";
  }
}

TEST(Setup, ChoosingComTwoIsSavedAndShownNextRun) {
  ArvRun run(StartOptions{});
  Session& s = run.session();
  open_setup(s);
  s.keys("n");          // bell: N
  s.press(Key::Enter);  // to the port
  s.press(Key::F2);
  ASSERT_TRUE(s.wait_for("COM4:")) << "the choice list offers COM1: to COM4:";
  s.press(Key::Down);
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_for("COM2:"));
  s.press(Key::F10);
  ASSERT_TRUE(s.wait_gone(" SETUP FORM "));
  ASSERT_TRUE(setup_done(s));
  EXPECT_TRUE(on_bar(s, "Command:"));

  const std::string text = read_file(run.dir() + "/arv.cfg");
  ASSERT_EQ(crlf_lines(text).size(), 17u) << "16 data records and the end record";
  const auto bytes = image_of(text);
  EXPECT_EQ(bytes[4], 0) << "bell off";
  EXPECT_EQ(bytes[5], 1) << "COM2";
  EXPECT_EQ(bytes[6], 1) << "colour on";

  // The next run reads it back.
  Session again = start_in(run.dir(), StartOptions{});
  open_setup(again);
  const int bell = row_of(again, kBell);
  EXPECT_EQ(answer_at(again, bell), "N");
  EXPECT_EQ(again.text(bell + 1, kInputCol, 5), "COM2:");
}

TEST(Setup, AnsweringNoToSaveAppliesWithoutTouchingTheFile) {
  ArvRun run(StartOptions{});
  Session& s = run.session();
  open_setup(s);
  const int save = row_of(s, kSave);
  s.press(Key::Enter, save - row_of(s, kBell));  // to the save question
  s.keys("n");
  s.press(Key::F10);
  ASSERT_TRUE(s.wait_gone(" SETUP FORM "));
  ASSERT_TRUE(setup_done(s));
  EXPECT_FALSE(std::filesystem::exists(run.dir() + "/arv.cfg"));

  open_setup(s);
  EXPECT_EQ(answer_at(s, row_of(s, kSave)), "N") << "the same run remembers N";
  s.press(Key::Esc);

  Session again = start_in(run.dir(), StartOptions{});
  open_setup(again);
  EXPECT_EQ(answer_at(again, row_of(again, kSave)), "Y") << "a new run starts with Y";
}

TEST(Setup, SetupFileWithOnlyTheEndRecord) {
  ArvRun run(StartOptions{.setup = ":00000001FF\r\n"});
  Session& s = run.session();
  // Start-up has applied it: monochrome foot lines on a colour terminal, no bell.
  constexpr int kFootRow = 23;
  ASSERT_TRUE(s.wait_for("Release 1.11"));
  EXPECT_NE(s.cell(kFootRow, 40).fg, 6) << "foot lines not cyan\n" << s.dump();
  open_setup(s);
  const int bells = s.bell_count();
  s.keys("x");
  ASSERT_TRUE(s.wait_idle());
  EXPECT_EQ(s.bell_count(), bells) << "the bell is off from the start";
  const int bell = row_of(s, kBell);
  EXPECT_EQ(answer_at(s, bell), "N");
  EXPECT_EQ(s.text(bell + 1, kInputCol, 5), "COM1:");
  EXPECT_EQ(answer_at(s, row_of(s, kColour)), "N");
}

// A setup file that is no file, or far too big for one, is passed over as promptly as a
// missing one: the run starts with the creation defaults (bell on, colour on, COM1).
TEST(Setup, SetupFileThatIsNoFileLeavesTheDefaults) {
  const struct {
    const char* what;
    void (*make)(const std::string& path);
  } cases[] = {
      {"a FIFO nobody writes",
       [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
      {"a link to /dev/zero",
       [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }},
      {"1 GB: a record start, then NUL characters",
       [](const std::string& path) {
         write_file(path, ":");
         std::filesystem::resize_file(path, std::uintmax_t{1} << 30);  // sparse
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = harness::make_temp_dir();
    harness::copy_data_files(dir);
    c.make(dir + "/arv.cfg");
    {
      Session s = start_in(dir, StartOptions{});
      open_setup(s);
      EXPECT_EQ(answer_at(s, row_of(s, kBell)), "Y");
      EXPECT_EQ(s.text(row_of(s, kBell) + 1, kInputCol, 5), "COM1:");
      EXPECT_EQ(answer_at(s, row_of(s, kColour)), "Y");
    }
    harness::remove_tree(dir);
  }
}

// A setup file that cannot be written is reported; the answers still hold for the run and
// whatever stood at arv.cfg is still there.
TEST(Setup, FailedSaveIsReportedAndTheSettingsStay) {
  constexpr const char* kFailed = "Unable to save SETUP configuration file!";
  struct Case {
    const char* name;
    void (*make)(const std::string& cfg);
    bool (*intact)(const std::string& cfg);
  } cases[] = {
      {"a full device",
       [](const std::string& cfg) { std::filesystem::create_symlink("/dev/full", cfg); },
       [](const std::string& cfg) {
         return std::filesystem::is_symlink(cfg) &&
                std::filesystem::is_character_file(std::filesystem::path("/dev/full"));
       }},
      {"a link to a device that takes every byte",
       [](const std::string& cfg) { std::filesystem::create_symlink("/dev/zero", cfg); },
       [](const std::string& cfg) {
         return std::filesystem::read_symlink(cfg) == "/dev/zero" &&
                std::filesystem::is_character_file(std::filesystem::path("/dev/zero"));
       }},
      {"a link to the null device",
       [](const std::string& cfg) { std::filesystem::create_symlink("/dev/null", cfg); },
       [](const std::string& cfg) { return std::filesystem::read_symlink(cfg) == "/dev/null"; }},
      {"a folder", [](const std::string& cfg) { std::filesystem::create_directory(cfg); },
       [](const std::string& cfg) {
         return std::filesystem::is_directory(cfg) && std::filesystem::is_empty(cfg);
       }},
  };
  for (const Case& c : cases) {
    ArvRun run(StartOptions{});
    Session& s = run.session();
    const std::string cfg = run.dir() + "/arv.cfg";
    c.make(cfg);
    open_setup(s);
    s.keys("n");  // bell: N
    s.press(Key::F10);
    ASSERT_TRUE(s.wait_for(" A T T E N T I O N ! ")) << c.name;
    EXPECT_TRUE(s.wait_for(kFailed)) << c.name;
    s.keys(" ");
    ASSERT_TRUE(s.wait_gone(kFailed)) << c.name;
    ASSERT_TRUE(setup_done(s)) << c.name;
    EXPECT_TRUE(c.intact(cfg)) << c.name;

    open_setup(s);
    EXPECT_EQ(answer_at(s, row_of(s, kBell)), "N") << c.name << ": the answer holds for the run";
    const int bells = s.bell_count();
    s.keys("x");
    ASSERT_TRUE(s.wait_idle());
    EXPECT_EQ(s.bell_count(), bells) << c.name << ": the bell is off";
    s.press(Key::Esc);
    ASSERT_TRUE(setup_done(s)) << c.name;
  }
}

// Colour and bell take effect when the form is accepted.
TEST(Setup, ColourAndBellApplyAtOnce) {
  ArvRun run(StartOptions{});
  Session& s = run.session();
  constexpr int kFootRow = 23;
  ASSERT_TRUE(s.wait_for("Release 1.11"));
  const int colour_fg = s.cell(kFootRow, 40).fg;
  EXPECT_EQ(colour_fg, 6) << "foot lines cyan in colour\n" << s.dump();

  // A refused character rings the bell while it is on.
  open_setup(s);
  int bells = s.bell_count();
  s.keys("x");
  EXPECT_TRUE(s.wait_until([&](Session& x) { return x.bell_count() > bells; }, "a bell"));

  s.keys("n");             // bell off
  s.press(Key::Enter, 2);  // to the colour question
  s.keys("n");             // monochrome
  s.press(Key::F10);
  ASSERT_TRUE(s.wait_gone(" SETUP FORM "));
  EXPECT_TRUE(s.wait_until([&](Session& x) { return x.cell(kFootRow, 40).fg != 6; },
                           "foot lines no longer cyan"));
  ASSERT_TRUE(setup_done(s));

  open_setup(s);
  bells = s.bell_count();
  s.keys("x");
  ASSERT_TRUE(s.wait_idle());
  EXPECT_EQ(s.bell_count(), bells) << "the bell is off";
}

TEST(Setup, PortShowsItsDevice) {
  ArvRun run(StartOptions{.env = {{"ARV_COM3", "/dev/ttyTEST7"}}});
  Session& s = run.session();
  open_setup(s);
  const int port = row_of(s, kPort);
  EXPECT_EQ(s.text(port, kInputCol + 7, 17), "(simulated radio)");
  s.press(Key::Enter);
  s.press(Key::F2);
  ASSERT_TRUE(s.wait_for("COM4:"));
  s.press(Key::Down, 2);
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_for("COM3:"));
  s.press(Key::Enter);  // leaving the port shows its device
  EXPECT_TRUE(s.wait_for("(/dev/ttyTEST7)"));
  s.press(Key::Esc);
  ASSERT_TRUE(setup_done(s));
}

// The device beside the port follows the port field as soon as a choice is taken, before the
// cursor leaves it; a path too long for the row loses its middle to "...".
TEST(Setup, DeviceNoteFollowsThePortAndLongPathsAreShortened) {
  constexpr const char* kLong = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
  constexpr int kNoteCol = kInputCol + 7;
  constexpr int kNoteWidth = 78 - 59;  // to the window's right border
  ArvRun run(StartOptions{.dismiss = false,
                          .env = {{"ARV_COM1", kLong},
                                  {"ARV_COM2", "rfc2217://bench3.shop.example:4001"},
                                  {"ARV_COM3", "/dev/ttyTEST7"}}});
  Session& s = run.session();
  ASSERT_TRUE(s.wait_for("Unable to open comm port 1."));
  s.keys(" ");
  ASSERT_TRUE(s.wait_gone("Unable to open comm port 1."));
  dismiss_title(s);
  open_setup(s);
  const int port = row_of(s, kPort);
  ASSERT_GE(port, 0);
  EXPECT_EQ(s.text(port, kNoteCol, kNoteWidth), "(/dev/se...0-port0)");
  EXPECT_EQ(s.text(port, kNoteCol + kNoteWidth, 1), "\u2502") << "the border is untouched";

  struct Step {
    int downs;  // in the list, from the entry shown
    const char* port;
    const char* note;  // the whole note area
  } steps[] = {
      {2, "COM3:", "(/dev/ttyTEST7)    "},
      {1, "COM4:", "(simulated radio)  "},
      {1, "COM1:", "(/dev/se...0-port0)"},  // the list wraps round
      {1, "COM2:", "(bench3....le:4001)"},  // a network port by its server
  };
  s.press(Key::Enter);  // to the port
  for (const Step& step : steps) {
    s.press(Key::F2);
    ASSERT_TRUE(s.wait_for("COM4:")) << step.port;
    s.press(Key::Down, step.downs);
    s.press(Key::Enter);
    ASSERT_TRUE(s.wait_for_at(port, kInputCol, step.port));
    EXPECT_TRUE(s.wait_for_at(port, kNoteCol, step.note)) << step.port;
    EXPECT_EQ(s.cursor(), std::make_pair(port, kInputCol)) << "still on the port field";
  }
  s.press(Key::Esc);
  ASSERT_TRUE(setup_done(s));
}

// Accepting the form reopens the radio's port, the same one again when it did not change.
TEST(Setup, ReopensThePort) {
  constexpr const char* kFailed = "Unable to open comm port 1.";
  ArvRun run(StartOptions{.dismiss = false, .env = {{"ARV_COM1", "/dev/ttyTEST7"}}});
  Session& s = run.session();
  ASSERT_TRUE(s.wait_for(kFailed)) << "start-up tells the port did not open";
  s.keys(" ");
  ASSERT_TRUE(s.wait_gone(kFailed));
  dismiss_title(s);

  open_setup(s);
  s.press(Key::F10);
  ASSERT_TRUE(s.wait_for(kFailed)) << "the same port is tried again";
  s.keys(" ");
  ASSERT_TRUE(s.wait_gone(kFailed));
  ASSERT_TRUE(setup_done(s));

  open_setup(s);
  s.press(Key::Enter);
  s.press(Key::F2);
  ASSERT_TRUE(s.wait_for("COM4:"));
  s.press(Key::Down);
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_for("COM2:"));
  s.press(Key::F10);
  ASSERT_TRUE(setup_done(s));
  ASSERT_TRUE(s.wait_idle());
  EXPECT_EQ(s.screen().find("Unable to open comm port"), std::string::npos)
      << "COM2 (the simulated radio) opens";
}

// The radio at the end of the port is not touched by a reopen: what a Download put there is
// still there for a Verify after Setup has opened the same port again.
TEST(Setup, TheRadioKeepsWhatWasDownloadedAcrossAReopen) {
  ArvRun run(
      StartOptions{.flags = "D", .ident = "47-1101A|S1|C1|D1", .env = {{"ARV_COM1", "sim"}}});
  Session& s = run.session();
  open_menu(s, {"Radio", "Download"});
  ASSERT_TRUE(s.wait_for("Radio and Local Configuration Same")) << s.dump();
  ASSERT_TRUE(on_bar(s, "Command:"));

  open_setup(s);
  s.press(Key::F10);
  ASSERT_TRUE(setup_done(s));
  ASSERT_TRUE(s.wait_idle());
  EXPECT_EQ(s.screen().find("Unable to open comm port"), std::string::npos);

  open_menu(s, {"Radio", "Verify"});
  ASSERT_TRUE(s.wait_for("Local configuration same as in Radio.")) << s.dump();
  EXPECT_TRUE(s.wait_for("Verify PASS!"));
  s.keys(" ");
  ASSERT_TRUE(s.wait_gone("Verify PASS!"));
  EXPECT_TRUE(s.wait_for("Radio and Local Configuration Same"));
}

}  // namespace
}  // namespace e2e
