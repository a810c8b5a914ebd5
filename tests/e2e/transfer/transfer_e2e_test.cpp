// Upload, Download/Verify, Download and Verify through the real program in a terminal, with
// the simulated radio on COM1 (ARV_COM1=sim, faults after the colon): the questions and both
// answers, the PLEASE WAIT box and its progress, every failure's ATTENTION lines, the menu
// bar each command leaves the user on, and the status panel afterwards. What reached the
// radio is checked through the program itself: a Verify after a Download passes, and an
// Upload brings back what was sent.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/message_boxes.h"
#include "tests/e2e/record_text.h"
#include "tests/harness/session.h"

namespace {

using e2e::box_line;
using e2e::box_shows;
using e2e::image_of;
using e2e::kInsideCol;
using e2e::kInsideCols;
using e2e::kLine1Row;
using e2e::kLine2Row;
using e2e::records_of;
using e2e::rows_of;

using harness::Key;
using harness::Session;
using namespace std::chrono_literals;

constexpr const char* kNoRadio = "Unable to communicate with radio.";
constexpr const char* kNoDataDownload = "Prom does not contain any data!  Download anyway?";
constexpr const char* kBadModel = "Model Number is not valid!  Download anyway?";
constexpr const char* kNoDataVerify = "Prom does not contain any data!  Verify anyway?";
constexpr const char* kOverwrite = "Uploading from radio now will overwrite edits.  Upload anyway?";
constexpr const char* kDownloadWait = " Download to radio will take about 85 seconds. ";
constexpr const char* kDlVerifyWait = "Download/Verify will take about 3 minutes, 10 seconds.";
constexpr const char* kVerifyWait = " Verify will take about 95 seconds. ";
constexpr const char* kUploadWait = " Upload from radio will take about 95 seconds. ";

constexpr const char* kRadioSame = "Radio and Local Configuration Same";
constexpr const char* kRadioStale = "Radio Download Required";
constexpr const char* kRadioUnknown = "Radio Configuration Unknown";
constexpr const char* kHasData = "Local Configuration Contains Data";
constexpr const char* kClear = "Local Configuration Data is Clear";

constexpr const char* kIdent = "47-3101A|SN 0042|ACME TAXI|01/02/03";

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A configuration unlike the defaults everywhere, with a model number the table knows.
std::vector<std::uint8_t> distinct_image() {
  std::vector<std::uint8_t> bytes(0x2000);
  for (std::size_t a = 0; a < bytes.size(); ++a) bytes[a] = static_cast<std::uint8_t>(a * 5 + 1);
  const std::string model = "47-3101A";
  for (std::size_t i = 0; i < 8; ++i) bytes[0x1880 + i] = static_cast<std::uint8_t>(model[i]);
  return bytes;
}

struct Start {
  std::string com1 = "sim";  // what ARV_COM1 holds
  std::string flags;         // change flags after start-up (F f R r D)
  std::string ident;         // a valid identification state after start-up
  std::string defaults;      // text of arv.clr; empty: the shipped one
  std::string data_home;     // XDG_DATA_HOME; empty: a folder inside the test's own
};

// arv in a folder of its own holding the shipped data files, with COM1 as asked; the title
// box is closed.
class Arv {
 public:
  explicit Arv(const Start& start) : dir_(harness::make_temp_dir()) {
    harness::copy_data_files(dir_);
    if (!start.defaults.empty()) write_file(dir_ + "/arv.clr", start.defaults);
    harness::Options options{.cwd = dir_, .timeout = 30s};
    options.env.emplace_back("ARV_COM1", start.com1);
    // Every Upload saves a backup: into the test's folder, never the user's.
    options.env.emplace_back("XDG_DATA_HOME",
                             start.data_home.empty() ? dir_ + "/data-home" : start.data_home);
    if (!start.flags.empty()) options.env.emplace_back("ARV_TEST_FLAGS", start.flags);
    if (!start.ident.empty()) options.env.emplace_back("ARV_TEST_IDENT", start.ident);
    session_ = std::make_unique<Session>(Session::start(options));
  }
  ~Arv() {
    session_.reset();
    harness::remove_tree(dir_);
  }
  Session& s() { return *session_; }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  std::unique_ptr<Session> session_;
};

// A started run with its title box closed.
std::unique_ptr<Arv> started(const Start& start) {
  auto arv = std::make_unique<Arv>(start);
  arv->s().dismiss_title();
  return arv;
}

// Waits for the PLEASE ADVISE box asking `question` and answers OK or Cancel.
void answer(Session& s, const std::string& question, bool ok) {
  ASSERT_TRUE(box_shows(s, " P L E A S E   A D V I S E ", question, ""))
      << "no question \"" << question << "\"";
  if (ok) s.press(Key::Right);
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_gone(rows_of(question).front()))
      << "the question stayed: \"" << question << "\"";
}

// The rows under the second line of the ATTENTION box, above its prompt (screen rows 10 and
// 11): what the failure means in plain words, over two rows when it needs them, or nothing.
// Waits for them with the prompt under them: a busy machine may show the box drawn in part.
constexpr int kWordsRow = 10;
bool words_show(Session& s, const std::string& words) {
  std::vector<std::string> want = words.empty() ? std::vector<std::string>{""} : rows_of(words);
  if (want.size() == 1) want.push_back("");
  return s.wait_until(
      [&](Session& x) {
        return x.screen().find("Press ANY KEY to Continue") != std::string::npos &&
               box_line(x, kWordsRow) == want[0] && box_line(x, kWordsRow + 1) == want[1];
      },
      "under the trace line: \"" + words + "\"");
}

// Waits for the ATTENTION box with both lines and, under them, `words` (or nothing), then
// closes it with a key.
void attention(Session& s, const std::string& line1, const std::string& line2,
               const std::string& words = "") {
  ASSERT_TRUE(box_shows(s, " A T T E N T I O N ! ", line1, line2))
      << "no ATTENTION box \"" << line1 << "\" / \"" << line2 << "\"";
  // The rows under the trace line may still be on their way to the terminal.
  EXPECT_TRUE(s.wait_until([&](Session& x) { return words_show(x, words); },
                           "the plain words under the trace line"))
      << "under the trace line: \"" << words << "\"\n"
      << s.dump();
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_gone(line1));
}

constexpr const char* kNoAnswer =
    "The radio does not answer: check the cable, the radio's power and the port in Setup.";

constexpr const char* kBackupSaved = "Upload complete.  Backup of the radio saved as";

// Waits for the box that ends a successful Upload, checks that it names a backup file of
// `model` in the test's backup folder, closes it and returns the file's path.
std::string backup_box(Session& s, const std::string& dir, const std::string& model) {
  const std::string folder = dir + "/data-home/arv/backups";
  std::string name;
  EXPECT_TRUE(s.wait_until(
      [&](Session& x) {
        if (x.text(5, 10, 60).find(" A T T E N T I O N ! ") == std::string::npos) return false;
        if (box_line(x, kLine1Row) != kBackupSaved) return false;
        name = box_line(x, kLine2Row);
        return !name.empty();
      },
      "the Upload's completion box"));
  EXPECT_TRUE(words_show(s, "in " + folder)) << s.dump();
  const std::regex pattern(model + R"(-[A-Za-z0-9._-]+-\d{8}T\d{6}Z\.hex)");
  EXPECT_TRUE(std::regex_match(name, pattern)) << name;
  s.press(Key::Enter);
  EXPECT_TRUE(s.wait_gone(kBackupSaved));
  return folder + "/" + name;
}

// The PLEASE WAIT box's text exactly as written, blanks at either end included: the run of
// cells on its text row drawn in the message attribute, which differs from the box's own
// blank at the first column inside the border.
std::string wait_text(Session& s) {
  const harness::Cell plain = s.cell(kLine1Row, kInsideCol);
  const auto marked = [&](int col) {
    const harness::Cell c = s.cell(kLine1Row, col);
    return c.fg != plain.fg || c.bg != plain.bg || c.bold != plain.bold ||
           c.reverse != plain.reverse || c.blink != plain.blink;
  };
  int first = -1, last = -1;
  for (int col = kInsideCol; col < kInsideCol + kInsideCols; ++col) {
    if (!marked(col)) continue;
    if (first < 0) first = col;
    last = col;
  }
  return first < 0 ? std::string() : s.text(kLine1Row, first, last - first + 1);
}

// Waits for the PLEASE WAIT box with exactly `text` on its text row.
bool waiting_with(Session& s, const std::string& text) {
  return s.wait_until(
      [&](Session& x) {
        return x.text(5, 10, 60).find(" P L E A S E   W A I T ") != std::string::npos &&
               wait_text(x) == text;
      },
      "the PLEASE WAIT box with \"" + text + "\"");
}

// The bar is back and the command has ended: COMM has made way for MENU again. Keys typed
// before that would be thrown away as typed ahead.
bool on_bar(Session& s, const std::string& title) {
  return s.wait_until(
      [&](Session& x) { return x.row(0).rfind(title, 0) == 0 && x.text(0, 76, 4) == "MENU"; },
      "row 0 shows the bar " + title + " and MENU");
}

// Runs an item of the Radio bar from wherever the menus stand.
void radio_item(Session& s, const char* item) {
  if (s.row(0).rfind("Radio:", 0) != 0) {
    s.press(Key::Esc, 3);  // back to the top bar from any lower one
    ASSERT_TRUE(on_bar(s, "Command:"));
    s.open("Radio");
  }
  s.open(item);
}

bool panel_shows(Session& s, const std::string& text) {
  return s.wait_for(text);
}

TEST(Transfers, WithoutAPortEachCommandSaysSoAndStaysOnTheBar) {
  Arv arv({.com1 = "/nonexistent/ttyS9", .flags = "RrD", .ident = kIdent});
  Session& s = arv.s();
  ASSERT_TRUE(s.wait_for("Unable to open comm port 1.  0107")) << s.dump();
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_gone("Unable to open comm port 1."));
  s.dismiss_title();
  for (const char* item : {"Upload", "Download/Verify", "Download", "Verify"}) {
    SCOPED_TRACE(item);
    radio_item(s, item);
    ASSERT_TRUE(s.wait_for(kNoRadio)) << s.dump();
    EXPECT_EQ(s.text(9, 11, 58), std::string(58, ' ')) << "the second line is empty";
    EXPECT_TRUE(words_show(s, "The serial port is not open: choose one that works in Setup."))
        << s.dump();
    s.press(Key::Enter);
    ASSERT_TRUE(s.wait_gone(kNoRadio));
    EXPECT_TRUE(on_bar(s, "Radio:"));
    EXPECT_TRUE(panel_shows(s, kRadioSame));
  }
}

// The radio is stale, so Upload asks first (and is answered OK); the connection record then
// goes unanswered.
TEST(Transfers, ARadioThatNeverRaisesCtsEndsWithTheConnectionTrace) {
  auto arv = started({.com1 = "sim:cts-never", .flags = "RD", .ident = kIdent});
  Session& s = arv->s();
  for (const char* item : {"Upload", "Download/Verify", "Download", "Verify"}) {
    SCOPED_TRACE(item);
    radio_item(s, item);
    if (std::string(item) == "Upload") answer(s, kOverwrite, true);
    // The box is up while the radio is waited for, naming the port and its device.
    EXPECT_TRUE(waiting_with(s, "Connecting to the radio on COM1 (simulated radio)..."));
    attention(s, kNoRadio, "RC1_init(0105)", kNoAnswer);
    EXPECT_TRUE(on_bar(s, "Radio:"));
    EXPECT_TRUE(panel_shows(s, kRadioStale)) << "flags untouched";
  }
}

TEST(Download, AsksAboutAnEmptyImageAndAnInvalidModelInThatOrder) {
  auto arv = started({});
  Session& s = arv->s();
  // Cancel on the first question: the second is not asked, nothing is sent.
  s.open("Radio", "Download");
  answer(s, kNoDataDownload, false);
  EXPECT_TRUE(on_bar(s, "Command:"));
  ASSERT_TRUE(s.wait_idle());
  EXPECT_EQ(s.screen().find(kBadModel), std::string::npos);
  EXPECT_TRUE(panel_shows(s, kRadioUnknown));
  // OK, then Cancel on the model.
  s.open("Radio", "Download");
  answer(s, kNoDataDownload, true);
  answer(s, kBadModel, false);
  EXPECT_TRUE(on_bar(s, "Command:"));
  EXPECT_TRUE(panel_shows(s, kRadioUnknown));
  // OK to both: the image goes to the radio.
  s.open("Radio", "Download");
  answer(s, kNoDataDownload, true);
  answer(s, kBadModel, true);
  EXPECT_TRUE(on_bar(s, "Command:"));
  EXPECT_TRUE(panel_shows(s, kRadioSame));
  EXPECT_TRUE(panel_shows(s, kHasData));
  // The radio now holds the image.
  s.open("Radio", "Verify");
  attention(s, "Local configuration same as in Radio.", "Verify PASS!");
  EXPECT_TRUE(on_bar(s, "Radio:"));
}

// At 2400 baud the box shows the transfer moving; the radio falls silent after eleven data
// records, and the failure is told once the box has gone.
TEST(Download, ShowsProgressAndAFailurePartWay) {
  auto arv = started({.com1 = "sim:paced,silent-after=12", .flags = "RrD", .ident = kIdent});
  Session& s = arv->s();
  EXPECT_TRUE(panel_shows(s, kRadioSame));
  s.open("Radio", "Download");
  ASSERT_TRUE(waiting_with(s, kDownloadWait));
  EXPECT_TRUE(s.wait_for_at(0, 76, "COMM")) << "the radio is being talked to";
  ASSERT_TRUE(s.wait_for("of 8192 bytes"));
  EXPECT_TRUE(s.wait_for("[#"));
  // The count moves on while the box stays up, and a time left appears.
  const std::regex count(R"((\d+) of 8192 bytes)");
  int first = -1, later = -1;
  ASSERT_TRUE(s.wait_until(
      [&](Session& x) {
        std::smatch m;
        const std::string screen = x.screen();
        if (!std::regex_search(screen, m, count)) return false;
        const int n = std::stoi(m[1]);
        if (first < 0) first = n;
        later = n;
        return later > first && screen.find(kDownloadWait) != std::string::npos;
      },
      "the byte count grows"));
  const std::regex left(R"(About \d+ (minute|second)s?(, \d+ seconds?)? left)");
  ASSERT_TRUE(
      s.wait_until([&](Session& x) { return std::regex_search(x.screen(), left); }, "a time left"));
  // Silence: the box goes, then the message.
  ASSERT_TRUE(s.wait_for(" A T T E N T I O N ! ", 20s));
  EXPECT_EQ(s.screen().find(kDownloadWait), std::string::npos) << "the box is gone first";
  attention(s, kNoRadio, "PR1_download(0105)", kNoAnswer);
  EXPECT_TRUE(on_bar(s, "Radio:"));
  EXPECT_TRUE(s.wait_for_at(0, 76, "MENU")) << "COMM is off again";
  EXPECT_TRUE(panel_shows(s, kRadioUnknown));
  EXPECT_TRUE(panel_shows(s, kHasData));
}

TEST(DownloadVerify, ABlockThatNeverReadsBackEqualIsAPartialDownload) {
  // Radio address 0x81C5 reads back wrong five times: the block at 0x01C0 fails, then (the
  // fault used up) a second try succeeds.
  auto arv = started({.com1 = "sim:misread=81C5/5", .flags = "RrD"});
  Session& s = arv->s();
  s.open("Radio", "Download/Verify");
  attention(s, "Partial Download!", "Unable to write to radio near address 01C0 (PR1-0503)");
  EXPECT_TRUE(on_bar(s, "Radio:"));
  EXPECT_TRUE(panel_shows(s, kRadioUnknown));

  s.open("Download/Verify");
  EXPECT_TRUE(on_bar(s, "Command:"));
  EXPECT_TRUE(panel_shows(s, kRadioSame));
}

TEST(DownloadVerify, AsksOnlyAboutAnEmptyImage) {
  auto arv = started({});  // no data, model not valid
  Session& s = arv->s();
  s.open("Radio", "Download/Verify");
  answer(s, kNoDataDownload, false);
  EXPECT_TRUE(on_bar(s, "Command:"));
  EXPECT_TRUE(panel_shows(s, kRadioUnknown));
  s.open("Radio", "Download/Verify");
  answer(s, kNoDataDownload, true);
  EXPECT_TRUE(on_bar(s, "Command:"));
  ASSERT_TRUE(s.wait_idle());
  EXPECT_EQ(s.screen().find(kBadModel), std::string::npos);
  EXPECT_TRUE(panel_shows(s, kRadioSame));
}

// At 2400 baud, with the box and its progress; the radio falls silent in the second block.
TEST(DownloadVerify, ALinkFailureIsAProblemTalkingToTheRadio) {
  auto arv = started({.com1 = "sim:paced,silent-after=12", .flags = "RrD"});
  Session& s = arv->s();
  s.open("Radio", "Download/Verify");
  ASSERT_TRUE(waiting_with(s, kDlVerifyWait));
  EXPECT_TRUE(s.wait_for_at(0, 76, "COMM"));
  EXPECT_TRUE(s.wait_for(" of 8192 bytes"));
  ASSERT_TRUE(s.wait_for(" A T T E N T I O N ! ", 30s));
  EXPECT_EQ(s.screen().find(kDlVerifyWait), std::string::npos) << "the box is gone first";
  attention(s, "Problem talking to radio.", "PR1_dl_verify(0105)", kNoAnswer);
  EXPECT_TRUE(on_bar(s, "Command:"));
  EXPECT_TRUE(panel_shows(s, kRadioUnknown));
}

// An erased defaults file, so that the image equals the erased simulated radio except where
// the radio misreads a byte.
std::string erased_defaults() {
  return ":00000001FF\r\n";
}

TEST(Verify, DifferencesAskToContinueAndTheAnswersDecideTheSummary) {
  // 0x8010 reads back wrong the first two times.
  auto arv =
      started({.com1 = "sim:blank,misread=8010/2", .flags = "RrD", .defaults = erased_defaults()});
  Session& s = arv->s();
  const std::string question = "Verify fails at 0010.  Prom = FF, Radio = 00.  Continue?";

  // Continued: the rest passes, but the radio is not the same.
  s.open("Radio", "Verify");
  answer(s, question, true);
  attention(s, "Local configuration is NOT same as Radio.", "Rest of verify passed.");
  EXPECT_TRUE(on_bar(s, "Radio:"));
  EXPECT_TRUE(panel_shows(s, kRadioStale));

  // Cancelled: no summary at all.
  s.open("Verify");
  answer(s, question, false);
  EXPECT_TRUE(on_bar(s, "Radio:"));
  ASSERT_TRUE(s.wait_idle());
  EXPECT_EQ(s.screen().find(" A T T E N T I O N ! "), std::string::npos);
  EXPECT_TRUE(panel_shows(s, kRadioStale));

  // The fault used up: a pass.
  s.open("Verify");
  attention(s, "Local configuration same as in Radio.", "Verify PASS!");
  EXPECT_TRUE(on_bar(s, "Radio:"));
  EXPECT_TRUE(panel_shows(s, kRadioSame));
}

// At 2400 baud: the question comes while the PLEASE WAIT box is up (it is there again, with
// its progress, as soon as the question is answered); then the radio falls silent.
TEST(Verify, TheQuestionComesWhileTheBoxIsUpAndALinkFailureFollows) {
  auto arv = started({.com1 = "sim:paced,blank,misread=8010/1,silent-after=4",
                      .flags = "RrD",
                      .defaults = erased_defaults()});
  Session& s = arv->s();
  s.open("Radio", "Verify");
  ASSERT_TRUE(waiting_with(s, kVerifyWait));
  answer(s, "Verify fails at 0010.  Prom = FF, Radio = 00.  Continue?", true);
  ASSERT_TRUE(waiting_with(s, kVerifyWait)) << "the box is still up";
  ASSERT_TRUE(s.wait_for("of 8192 bytes"));
  ASSERT_TRUE(s.wait_for(" A T T E N T I O N ! ", 30s));
  EXPECT_EQ(s.screen().find(kVerifyWait), std::string::npos);
  attention(s, "Problem talking to Radio.", "PR1_verify(0105)", kNoAnswer);
  EXPECT_TRUE(on_bar(s, "Radio:"));
  // A difference was seen before the line failed: the radio is not current.
  EXPECT_TRUE(panel_shows(s, kRadioStale));
}

TEST(Verify, AnEmptyImageAsksFirst) {
  auto arv = started({.com1 = "sim:blank"});
  Session& s = arv->s();
  s.open("Radio", "Verify");
  answer(s, kNoDataVerify, false);
  EXPECT_TRUE(on_bar(s, "Command:"));
  s.open("Radio", "Verify");
  answer(s, kNoDataVerify, true);
  // The defaults are not what the erased radio holds.
  ASSERT_TRUE(s.wait_for("Verify fails at ")) << s.dump();
  s.press(Key::Enter);  // Cancel
  EXPECT_TRUE(on_bar(s, "Radio:"));
}

TEST(Upload, AsksBeforeOverwritingEditsAndWarnsOfAnUnknownModel) {
  auto arv = started({.com1 = "sim:blank", .flags = "D", .ident = kIdent});
  Session& s = arv->s();
  s.open("Radio", "Upload");
  answer(s, kOverwrite, false);
  EXPECT_TRUE(on_bar(s, "Command:"));
  EXPECT_TRUE(panel_shows(s, kRadioUnknown));
  EXPECT_TRUE(panel_shows(s, "47-3101A"));

  // The simulated radio is erased: its model number is blank.
  s.open("Radio", "Upload");
  answer(s, kOverwrite, true);
  attention(s, "Warning:  Unknown Model Number", "from radio.  Assuming Valid.");
  // The backup of a radio without model or serial number: what it held, all erased.
  const std::string backup = backup_box(s, arv->dir(), "unknown");
  EXPECT_NE(backup.find("/unknown-unknown-"), std::string::npos) << backup;
  EXPECT_EQ(image_of(read_file(backup)), std::vector<std::uint8_t>(0x2000, 0xFF));
  EXPECT_TRUE(on_bar(s, "Command:"));
  EXPECT_TRUE(panel_shows(s, kRadioSame));
  EXPECT_TRUE(panel_shows(s, kHasData));
  ASSERT_TRUE(s.wait_idle());
  EXPECT_EQ(s.screen().find("47-3101A"), std::string::npos) << "the old model is gone";

  // The model is taken as valid: a Download now asks nothing.
  s.open("Radio", "Download");
  EXPECT_TRUE(on_bar(s, "Command:"));
  ASSERT_TRUE(s.wait_idle());
  EXPECT_EQ(s.screen().find(kBadModel), std::string::npos);
  EXPECT_TRUE(panel_shows(s, kRadioSame));
}

// Loads `name` from the test's folder through the File menu.
void load(Session& s, const std::string& name) {
  s.open("File", "Load");
  ASSERT_TRUE(s.wait_for("Load from disk using filename:"));
  s.keys(name).press(Key::Enter);
  ASSERT_TRUE(s.wait_for("File and Local Configuration Data Same")) << s.dump();
  ASSERT_TRUE(s.wait_for_at(0, 76, "MENU")) << "the FORM indicator is off: Load has ended";
}

// Saves under the name the FILE NAME FORM offers (the last one used), after removing that
// file, so that what is read back afterwards is what this Save wrote.
void save_again(Session& s, const std::string& path) {
  std::remove(path.c_str());
  ASSERT_TRUE(s.wait_for("Save to disk using filename:")) << s.dump();
  s.press(Key::Enter);
  // The file is whole once it ends with the end record.
  ASSERT_TRUE(s.wait_until([&](Session&) { return read_file(path).ends_with(":00000001FF\r\n"); },
                           "the file saved"));
  ASSERT_TRUE(s.wait_for("File and Local Configuration Data Same")) << s.dump();
}

// What the simulated radio holds decides what a first Upload brings: by default the
// demonstration configuration of a known model (no warning), erased with "blank" (the model is
// unknown), or any configuration file, here with replies cut into R1 records of varying sizes.
// Each time the image saved afterwards is the radio's memory byte for byte.
TEST(Upload, BringsWhatTheSimulatedRadioHolds) {
  const std::string files = harness::make_temp_dir();
  const std::string sent = files + "/radio.cfg";
  write_file(sent, records_of(distinct_image()));
  struct Case {
    std::string com1;
    bool unknown_model;
    std::string model;  // shown on the status panel afterwards; empty: none
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"sim", false, "47-5102B",
       image_of(read_file(std::string(ARV_TEST_SOURCE_DIR) + "/data/demo.hex"))},
      {"sim:blank", true, "", std::vector<std::uint8_t>(0x2000, 0xFF)},
      {"sim:records=varied,image=" + sent, false, "47-3101A", distinct_image()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.com1);
    auto arv = started({.com1 = c.com1});
    Session& s = arv->s();
    EXPECT_TRUE(panel_shows(s, kRadioUnknown));
    s.open("Radio", "Upload");
    if (c.unknown_model) {
      attention(s, "Warning:  Unknown Model Number", "from radio.  Assuming Valid.");
    }
    // Then the box naming the backup, which holds the radio's bytes.
    const std::string backup = backup_box(s, arv->dir(), c.model.empty() ? "unknown" : c.model);
    EXPECT_EQ(image_of(read_file(backup)), c.bytes);
    ASSERT_TRUE(on_bar(s, "Command:"));
    EXPECT_TRUE(panel_shows(s, kRadioSame));
    EXPECT_TRUE(panel_shows(s, kHasData));
    if (!c.model.empty()) {
      EXPECT_TRUE(panel_shows(s, c.model));
    }
    ASSERT_TRUE(s.wait_idle());
    EXPECT_EQ(s.screen().find(" A T T E N T I O N ! "), std::string::npos);

    s.open("File", "Save");
    ASSERT_TRUE(s.wait_for("Save to disk using filename:")) << s.dump();
    s.keys("up.cfg");
    ASSERT_TRUE(s.wait_for("up.cfg"));
    s.press(Key::Enter);
    const std::string saved = arv->dir() + "/up.cfg";
    ASSERT_TRUE(s.wait_until(
        [&](Session&) { return read_file(saved).ends_with(":00000001FF\r\n"); }, "the file saved"));
    EXPECT_EQ(image_of(read_file(saved)), c.bytes);
  }
  harness::remove_tree(files);
}

// A file goes to the radio, the image is cleared, and Upload brings the file's bytes back:
// no question (nothing unsaved), no warning (the model is known).
TEST(Upload, BringsBackWhatWasDownloaded) {
  auto arv = started({});
  Session& s = arv->s();
  const std::string file = arv->dir() + "/sent.cfg";
  const std::vector<std::uint8_t> bytes = distinct_image();
  write_file(file, records_of(bytes));
  load(s, "sent.cfg");
  s.open("Radio", "Download");
  ASSERT_TRUE(on_bar(s, "Command:"));
  ASSERT_TRUE(panel_shows(s, kRadioSame));
  s.open("Edit", "Clear");
  attention(s, "PROM Clear Complete.", "");
  ASSERT_TRUE(panel_shows(s, kClear));  // the last thing Clear does
  s.press(Key::Esc);
  ASSERT_TRUE(on_bar(s, "Command:"));

  s.open("Radio", "Upload");
  // No question and no warning: only the box that says where the backup went, which holds
  // the radio's bytes.
  const std::string backup = backup_box(s, arv->dir(), "47-3101A");
  EXPECT_EQ(image_of(read_file(backup)), bytes);
  ASSERT_TRUE(on_bar(s, "Command:"));
  EXPECT_TRUE(panel_shows(s, kRadioSame));
  EXPECT_TRUE(panel_shows(s, kHasData));
  EXPECT_TRUE(panel_shows(s, "47-3101A"));
  ASSERT_TRUE(s.wait_idle());
  EXPECT_EQ(s.screen().find(" P L E A S E   A D V I S E "), std::string::npos);
  EXPECT_EQ(s.screen().find(" A T T E N T I O N ! "), std::string::npos);

  s.open("File", "Save");
  save_again(s, file);
  EXPECT_EQ(image_of(read_file(file)), bytes);
}

TEST(Upload, LeavesAFileInUseNoLongerCurrent) {
  auto arv = started({});
  Session& s = arv->s();
  write_file(arv->dir() + "/sent.cfg", records_of(distinct_image()));
  load(s, "sent.cfg");
  s.open("Radio", "Download");
  ASSERT_TRUE(on_bar(s, "Command:"));
  s.open("Radio", "Upload");
  backup_box(s, arv->dir(), "47-3101A");
  ASSERT_TRUE(on_bar(s, "Command:"));
  EXPECT_TRUE(panel_shows(s, "File Save Required"));
  EXPECT_TRUE(panel_shows(s, "sent.cfg"));
  EXPECT_TRUE(panel_shows(s, kRadioSame));
}

// A backup that cannot be written (the data folder is a plain file) is told, and the Upload
// is still complete: the image and the flags are the radio's.
TEST(Upload, ABackupThatCannotBeWrittenIsToldAndChangesNothingElse) {
  const std::string elsewhere = harness::make_temp_dir();
  write_file(elsewhere + "/not-a-folder", "x");
  auto arv = started({.data_home = elsewhere + "/not-a-folder"});
  Session& s = arv->s();
  write_file(arv->dir() + "/sent.cfg", records_of(distinct_image()));
  load(s, "sent.cfg");
  s.open("Radio", "Download");
  ASSERT_TRUE(on_bar(s, "Command:"));
  s.open("Radio", "Upload");
  // The reason names the folder; it may run on over the next row.
  ASSERT_TRUE(s.wait_until(
      [](Session& x) {
        return x.text(5, 10, 60).find(" A T T E N T I O N ! ") != std::string::npos &&
               box_line(x, kLine1Row) == "Upload complete.  No backup of the radio was saved:" &&
               box_line(x, kLine2Row).find("/not-a-folder/arv/backups") != std::string::npos;
      },
      "the box saying the backup failed"));
  s.press(Key::Enter);
  ASSERT_TRUE(on_bar(s, "Command:"));
  EXPECT_TRUE(panel_shows(s, kRadioSame));
  EXPECT_TRUE(panel_shows(s, "47-3101A"));
  EXPECT_EQ(read_file(elsewhere + "/not-a-folder"), "x");
  harness::remove_tree(elsewhere);
}

// The radio's replies run one byte short: the Upload fails after the first request has
// written part of the image. The image is then the defaults file, whatever it held before,
// and the identification follows it (the model is no longer valid).
TEST(Upload, AFailurePartWayLeavesTheDefaults) {
  auto arv = started({.com1 = "sim:short-reply"});
  Session& s = arv->s();
  const std::string file = arv->dir() + "/sent.cfg";
  write_file(file, records_of(distinct_image()));
  load(s, "sent.cfg");
  s.open("Radio", "Download");
  ASSERT_TRUE(on_bar(s, "Command:"));

  s.open("Radio", "Upload");
  attention(s, kNoRadio, "PR1_upload(0502)",
            "The radio sent a reply of the wrong length: try again.");
  EXPECT_TRUE(on_bar(s, "Radio:"));
  EXPECT_TRUE(panel_shows(s, kRadioUnknown));
  EXPECT_TRUE(panel_shows(s, kClear));
  // The file stays in use, but it no longer holds what the image does.
  EXPECT_TRUE(panel_shows(s, "sent.cfg"));
  EXPECT_TRUE(panel_shows(s, "File Save Required"));

  s.press(Key::Esc);
  ASSERT_TRUE(on_bar(s, "Command:"));
  s.open("File", "Save");
  answer(s, "Prom does not contain any data!  Save anyway?", true);
  answer(s, "Model Number is not valid!  Save anyway?", true);
  save_again(s, file);
  EXPECT_EQ(image_of(read_file(file)), image_of(read_file(arv->dir() + "/arv.clr")));
}

// At 2400 baud: the box and its progress, then the radio falls silent after two requests. The
// defaults file has been damaged since start-up (cut off before its end record), so reloading
// it fails too, and says so after the link failure.
TEST(Upload, AFailureWithADamagedDefaultsFileSaysBoth) {
  auto arv = started({.com1 = "sim:paced,silent-after=3", .flags = "RrD", .ident = kIdent});
  Session& s = arv->s();
  const std::string defaults = read_file(arv->dir() + "/arv.clr");
  ASSERT_GT(defaults.size(), 100u);
  write_file(arv->dir() + "/arv.clr", defaults.substr(0, defaults.size() / 2));

  s.open("Radio", "Upload");
  ASSERT_TRUE(waiting_with(s, kUploadWait));
  EXPECT_TRUE(s.wait_for_at(0, 76, "COMM"));
  const std::regex count(R"((\d+) of 8192 bytes)");
  EXPECT_TRUE(s.wait_until(
      [&](Session& x) {
        std::smatch m;
        const std::string screen = x.screen();
        return std::regex_search(screen, m, count) && std::stoi(m[1]) > 0;
      },
      "bytes arriving"));
  ASSERT_TRUE(s.wait_for(" A T T E N T I O N ! ", 30s));
  EXPECT_EQ(s.screen().find(kUploadWait), std::string::npos) << "the box is gone first";
  attention(s, kNoRadio, "PR1_upload(0105)", kNoAnswer);
  attention(s, "Unable to initialize with \"arv.clr\"", "PR1lff",
            "The file ends before its end record");
  EXPECT_TRUE(on_bar(s, "Radio:"));
  EXPECT_TRUE(s.wait_for_at(0, 76, "MENU")) << "COMM is off again";
  EXPECT_TRUE(panel_shows(s, kRadioUnknown));
  EXPECT_TRUE(panel_shows(s, kClear));
}

// Keys typed while the radio is waited for answer nothing: the failure's message stays up
// until a key is pressed once it shows, and no command starts again by itself.
TEST(TypeAhead, KeysTypedWhileConnectingNeitherCloseTheMessageNorRunAgain) {
  auto arv = started({.com1 = "sim:cts-never", .flags = "RrD", .ident = kIdent});
  Session& s = arv->s();
  s.open("Radio", "Download");
  ASSERT_TRUE(waiting_with(s, "Connecting to the radio on COM1 (simulated radio)..."));
  s.send("\r\r\r");
  ASSERT_TRUE(box_shows(s, " A T T E N T I O N ! ", kNoRadio, "RC1_init(0105)"));
  ASSERT_TRUE(s.wait_idle());
  EXPECT_TRUE(box_shows(s, " A T T E N T I O N ! ", kNoRadio, "RC1_init(0105)"))
      << "the message is still up";
  attention(s, kNoRadio, "RC1_init(0105)", kNoAnswer);
  EXPECT_TRUE(on_bar(s, "Radio:"));
  ASSERT_TRUE(s.wait_idle());
  EXPECT_EQ(s.screen().find("Connecting to the radio"), std::string::npos) << s.dump();
  EXPECT_EQ(s.screen().find(" A T T E N T I O N ! "), std::string::npos) << s.dump();
}

// A question is answered only by keys pressed once it shows, and keys typed with the answer
// are gone when the bar is back: Enter typed behind the question's own Enter starts nothing.
TEST(TypeAhead, KeysTypedAheadAnswerNoQuestionAndRunNoCommand) {
  auto arv = started({});  // no data: Download asks first
  Session& s = arv->s();
  s.open("Radio");
  ASSERT_TRUE(s.wait_for_at(0, 0, "Radio:"));
  // Down to Download, Enter, then Right and Enter for a question not yet asked, in one go.
  s.send(harness::key_bytes(s.term(), Key::Right) + harness::key_bytes(s.term(), Key::Right) +
         "\r" + harness::key_bytes(s.term(), Key::Right) + "\r");
  ASSERT_TRUE(box_shows(s, " P L E A S E   A D V I S E ", kNoDataDownload, ""));
  ASSERT_TRUE(s.wait_idle());
  EXPECT_TRUE(box_shows(s, " P L E A S E   A D V I S E ", kNoDataDownload, ""))
      << "the question is still up";
  // Cancel, and behind it an Enter that the top bar would take for Help.
  s.send("\r\r");
  EXPECT_TRUE(on_bar(s, "Command:"));
  ASSERT_TRUE(s.wait_idle());
  EXPECT_EQ(s.screen().find(" HELP SCREEN "), std::string::npos) << s.dump();
  EXPECT_TRUE(panel_shows(s, kRadioUnknown)) << "nothing was sent";
}

// Esc while a transfer runs asks whether to stop it: Cancel goes on, OK stops it, and the
// command ends as at a link failure there.
TEST(Stop, EscAsksAndOkStopsTheDownloadAsALinkFailure) {
  auto arv = started({.com1 = "sim:paced", .flags = "RrD", .ident = kIdent});
  Session& s = arv->s();
  s.open("Radio", "Download");
  ASSERT_TRUE(waiting_with(s, kDownloadWait));
  const std::regex count(R"((\d+) of 8192 bytes)");
  const auto bytes_done = [&](Session& x) {
    std::smatch m;
    const std::string screen = x.screen();
    return std::regex_search(screen, m, count) ? std::stoi(m[1]) : -1;
  };
  ASSERT_TRUE(s.wait_until([&](Session& x) { return bytes_done(x) > 0; }, "bytes sent"));
  EXPECT_TRUE(s.wait_for("Esc stops the transfer.")) << "the box says how to stop";

  s.press(Key::Esc);
  answer(s, "Stop the transfer?", false);
  ASSERT_TRUE(waiting_with(s, kDownloadWait)) << "the box is still up";
  const int before = bytes_done(s);
  EXPECT_TRUE(s.wait_until([&](Session& x) { return bytes_done(x) > before; }, "it goes on"));

  s.press(Key::Esc);
  answer(s, "Stop the transfer?", true);
  attention(s, kNoRadio, "PR1_download(0102)", "Stopped with Esc before the end.");
  EXPECT_TRUE(on_bar(s, "Radio:"));
  EXPECT_TRUE(panel_shows(s, kRadioUnknown));
}

// A radio that answers with noise that never makes a frame: Verify ends at the reply's
// deadline (four times the line time of 224 bytes and the character time-out, about 13 s)
// with the link's time-out, not never.
TEST(Verify, ARadioThatBabblesEndsWithATimeOut) {
  auto arv = started({.com1 = "sim:babble", .flags = "RrD", .ident = kIdent});
  Session& s = arv->s();
  s.open("Radio", "Verify");
  ASSERT_TRUE(waiting_with(s, kVerifyWait));
  ASSERT_TRUE(s.wait_for(" A T T E N T I O N ! ", 40s));
  attention(s, "Problem talking to Radio.", "PR1_verify(0102)",
            "The radio stopped answering: check the cable and the radio's power.");
  EXPECT_TRUE(on_bar(s, "Radio:"));
  EXPECT_TRUE(panel_shows(s, kRadioSame)) << "flags untouched";
}

}  // namespace
