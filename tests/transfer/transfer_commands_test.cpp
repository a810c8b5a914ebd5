// The Upload, Download/Verify, Download and Verify commands below the screen: what they ask,
// show and set, in which order, and what reaches the radio, over the simulated radio in
// virtual time.
#include "link/transfer_commands.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "image/change_flags.h"
#include "image/record_file.h"
#include "link/commands.h"
#include "link/connection.h"
#include "link/port_setup.h"
#include "link/transfer.h"
#include "radio/ident_state.h"
#include "tests/dialog/recording_dialog.h"
#include "tests/transfer/sim_link.h"

namespace {

using image::ChangeFlags;
using namespace transfer_test;

// The message boxes are compared as one string with " / " between their lines, so these texts are
// the pieces that the tests join up around a routine name and its status.
constexpr const char* kNoRadio = "Unable to communicate with radio.";
constexpr const char* kNoData = "Prom does not contain any data!  Download anyway?";
constexpr const char* kBadModel = "Model Number is not valid!  Download anyway?";
constexpr const char* kKnownModel = "47-3101A";
// Goes with status 0105 in the expected boxes. A radio that falls quiet during a reply gives 0102
// and other words, kQuiet in the last test.
constexpr const char* kNoAnswer =
    "The radio does not answer: check the cable, the radio's power and the port in Setup.";
constexpr const char* kNotOpen = "The serial port is not open: choose one that works in Setup.";

// The image that a failed Upload falls back to. setup() hands this path out unless a test has set
// defaults_.
std::string defaults_path() {
  return std::string(ARV_TEST_BINARY_DIR) + "/data/arv.clr";
}

enum class Cmd { Download, DlVerify, Verify, Upload };

// Spells the five flags as letters so that a whole state can be compared at once: F and R for file
// and radio in use, f and r for file and radio current, D for data in the image. Case matters and
// order does not. "FRrD" means both in use, the radio current, the file not current, data present;
// an empty string clears all five.
ChangeFlags flags_of(const std::string& set) {
  return {.file_in_use = set.find('F') != std::string::npos,
          .file_current = set.find('f') != std::string::npos,
          .radio_in_use = set.find('R') != std::string::npos,
          .radio_current = set.find('r') != std::string::npos,
          .prom_has_data = set.find('D') != std::string::npos};
}

// Fixture for the four commands. The image, flags and identification live in ws_ throughout, while
// the link belongs to sim_ and is lent to ws_ for the length of one run(). Tests set up the radio,
// flags and answers first, call run(), then compare the dialog's log, the flags and the radio's
// frames. In a test that loops over cases, whatever a case does not reset is carried into the next
// one.
class Commands : public ::testing::Test {
 protected:
  void SetUp() override {
    Status status = kOk;
    models_ = image::MTAB_init(status);
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without its
    // model table.
    ASSERT_EQ(status, kOk);
    image_ = patterned_image();
    set_model(kKnownModel);
    ws_.flags = flags_of("D");
  }

  // Builds a fresh link with these options (for tests that need a fault).
  void use_radio(sim::Options options) { sim_ = std::make_unique<SimLink>(std::move(options)); }
  // The reference, and anything obtained through it such as frames(), is good until the next
  // use_radio(), which replaces the whole SimLink.
  sim::Radio& radio() { return *sim_->radio; }

  // Copies exactly 8 bytes and no terminator, so the text must be 8 characters long, as "47-3101A"
  // is. The bytes after it keep their pattern.
  void set_model(const char* model) { std::memcpy(&image_->bytes[0x1880], model, 8); }
  // Changes the mark in ws_.ident and leaves the image alone. A test can therefore have an invalid
  // model while the bytes at 0x1880 still spell a known one.
  void model_valid(bool valid) {
    if (valid) {
      radio::RD_set_valid(ws_.ident);
    } else {
      radio::RD_clear_valid(ws_.ident);
    }
  }

  // The PLEASE WAIT entry while the connection is made on this test's link.
  std::string connecting() { return "WAIT " + comm::connecting_text(*sim_->get()); }

  // Built afresh for each run, so a test may change defaults_ or backup_folder_ between two runs.
  // The model table is lent as a plain pointer and stays owned by models_.
  comm::TransferSetup setup() {
    return {.models = models_.get(),
            .defaults_file = defaults_ == nullptr ? defaults_path() : defaults_,
            .backup_folder = backup_folder_};
  }

  // The command on the workspace, which holds this test's link for the while.
  int run(Cmd cmd) {
    const comm::TransferSetup s = setup();
    // From here until the link is handed back below, sim_->link is empty. Code called back during
    // a command, such as stop_when, may use sim_->clock but not sim_->get() or connecting().
    ws_.link = std::move(sim_->link);
    // Set at each run because use_radio() may have brought a new link since the last one.
    ws_.link->ready = port_ready_;
    // The tests expect 0 or -1 from the commands, so 99 would show that no case of the switch was
    // taken.
    int code = 99;
    switch (cmd) {
      case Cmd::Download:
        code = comm::download_command(ws_, s, dialog_);
        break;
      case Cmd::DlVerify:
        code = comm::dl_verify_command(ws_, s, dialog_);
        break;
      case Cmd::Verify:
        code = comm::verify_command(ws_, s, dialog_);
        break;
      case Cmd::Upload:
        code = comm::upload_command(ws_, s, dialog_);
        break;
    }
    // Without this the next run() or connecting() would find no link, and SimLink's destructor
    // would have none to close.
    sim_->link = std::move(ws_.link);
    return code;
  }

  // Held by pointer so that use_radio() can swap clock, radio and link together; the options are
  // taken when the radio is built.
  std::unique_ptr<SimLink> sim_ = std::make_unique<SimLink>();
  image::ModelTablePtr models_;
  comm::Workspace ws_;
  // A reference to the owning pointer, not to the image, so it still names the current
  // configuration if a command puts another image there. It has to follow ws_, whose member it
  // binds to.
  image::PromPtr& image_ = ws_.configuration;
  bool port_ready_ = true;  // comm_ready while a command runs
  // Logs what the user would see, in order: WAIT and ATTENTION with their texts, ADVISE for a
  // question, TRACE, PANEL, COMM ON and COMM OFF. The tests queue replies to questions in answers.
  // Assigning {} also drops a stop_when left by an earlier case.
  test_dialog::RecordingDialog dialog_;
  const char* defaults_ = nullptr;
  // Unset means that no backup is asked for. Set to an empty path it still counts as asked for,
  // and the Upload then reports a failed backup.
  std::optional<std::string> backup_folder_;
};

const Cmd kAll[] = {Cmd::Download, Cmd::DlVerify, Cmd::Verify, Cmd::Upload};

// The log must hold this one box and no COMM ON: the command gives up before it touches the line.
// The two slashes with nothing between them are the box's empty middle line, there being no
// routine or status to name.
TEST_F(Commands, WithoutAPortEveryCommandSaysSoAndDoesNothingElse) {
  port_ready_ = false;
  model_valid(true);
  for (Cmd cmd : kAll) {
    SCOPED_TRACE(static_cast<int>(cmd));
    dialog_.log.clear();
    ws_.flags = flags_of("FRrD");
    EXPECT_EQ(run(cmd), 0);
    EXPECT_EQ(dialog_.log,
              std::vector<std::string>{std::string("ATTENTION ") + kNoRadio + " /  / " + kNotOpen});
    EXPECT_EQ(ws_.flags, flags_of("FRrD"));
  }
  EXPECT_TRUE(radio().frames().empty());
  EXPECT_FALSE(radio().dtr());
}

// The failure comes while connecting, before any image byte has moved, so the flags must survive
// even for Download and Upload, which change them when they fail later.
TEST_F(Commands, ARadioThatNeverRaisesCtsEndsEachCommandAfterTheConnectionRecord) {
  sim::Options options;
  options.faults.cts_never = true;
  use_radio(options);
  model_valid(true);
  for (Cmd cmd : kAll) {
    SCOPED_TRACE(static_cast<int>(cmd));
    dialog_.log.clear();
    // With r set the image counts as held by the radio, so Upload does not ask about lost edits
    // and one expected log fits all four commands.
    ws_.flags = flags_of("RrD");
    EXPECT_EQ(run(cmd), 0);
    const std::vector<std::string> expected = {
        "COMM ON",
        connecting(),
        "WAIT END",
        "TRACE RC1_init(0105)",
        std::string("ATTENTION ") + kNoRadio + " / RC1_init(0105) / " + kNoAnswer,
        "COMM OFF"};
    EXPECT_EQ(dialog_.log, expected);
    EXPECT_EQ(ws_.flags, flags_of("RrD"));
  }
}

// Two questions in a fixed order, each able to end the command. In "empty, ok then cancel" the
// first true passes the question about data, the false then stops at the one about the model, and
// no frame goes out. The code is -1 whether or not anything was sent, so the frames and the
// radio_current flag have to tell the cases apart.
TEST_F(Commands, DownloadAsksAboutAnEmptyImageThenAnInvalidModel) {
  struct Case {
    const char* name;
    bool has_data, valid;
    std::deque<bool> answers;
    std::vector<std::string> questions;
    bool sent;
  };
  const Case cases[] = {
      {"empty, cancel first", false, false, {false}, {kNoData}, false},
      {"empty, ok then cancel", false, false, {true, false}, {kNoData, kBadModel}, false},
      {"empty, ok both", false, false, {true, true}, {kNoData, kBadModel}, true},
      {"bad model, cancel", true, false, {false}, {kBadModel}, false},
      {"empty, valid model", false, true, {true}, {kNoData}, true},
      {"nothing to ask", true, true, {}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh radio per case, since the check on frames() below would otherwise count those of an
    // earlier case.
    use_radio({});
    dialog_ = {};
    dialog_.answers = c.answers;
    ws_.flags = flags_of(c.has_data ? "D" : "");
    model_valid(c.valid);
    const int code = run(Cmd::Download);
    EXPECT_EQ(code, -1);
    EXPECT_EQ(dialog_.questions(), c.questions);
    EXPECT_EQ(!radio().frames().empty(), c.sent);
    EXPECT_EQ(ws_.flags.radio_current, c.sent);
  }
}

// Follows a good Download from end to end: the connection has a WAIT box of its own, the transfer
// a second one, and the panel is redrawn before the line is released. R and r are gained, while F
// and f stay because the image itself has not changed.
TEST_F(Commands, DownloadWritesTheImageInsideOneConnection) {
  model_valid(true);
  ws_.flags = flags_of("FfD");
  EXPECT_EQ(run(Cmd::Download), -1);

  const std::vector<std::string> expected = {
      "COMM ON",  connecting(), "WAIT END", std::string("WAIT ") + comm::kDownloadWait,
      "WAIT END", "PANEL",      "COMM OFF"};
  EXPECT_EQ(dialog_.log, expected);
  // At least a first and a last call; the two checks that follow pin the last one to the full
  // 0x2000 bytes.
  EXPECT_GE(dialog_.progress_calls, 2);
  EXPECT_EQ(dialog_.done, 8192u);
  EXPECT_EQ(dialog_.total, 8192u);
  EXPECT_EQ(ws_.flags, flags_of("FfRrD"));

  // T0 carries the 32 bytes of the identification block; then the image; DTR is off again.
  const std::vector<sim::Frame>& frames = radio().frames();
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.front().type(), "T0");
  EXPECT_EQ(frames.front().data,
            std::vector<std::uint8_t>(&image_->bytes[0x1880], &image_->bytes[0x18A0]));
  // 256 records of 32 bytes make up the 8192 bytes of the image.
  EXPECT_EQ(radio().frames_of("T1").size(), 256u);
  EXPECT_EQ(frames.back().type(), "T9");
  EXPECT_EQ(radio_bytes(radio()), image_->bytes);
  EXPECT_FALSE(radio().dtr());
}

// The radio has taken some of the new image and still holds the rest of its old contents, so both
// R and r have to go. D stays, as the image in the workspace is untouched.
TEST_F(Commands, ADownloadThatFailsPartWayLeavesTheRadioNeitherInUseNorCurrent) {
  sim::Options options;
  // T0 counts as one of the 50, which leaves 49 records of 32 bytes, or 1568 bytes, before the
  // radio falls silent.
  options.faults.silent_after = 50;
  use_radio(options);
  model_valid(true);
  ws_.flags = flags_of("RrD");
  EXPECT_EQ(run(Cmd::Download), 0);
  const std::vector<std::string> expected = {
      "COMM ON",
      connecting(),
      "WAIT END",
      std::string("WAIT ") + comm::kDownloadWait,
      "WAIT END",
      "TRACE PR1_download(0105)",
      std::string("ATTENTION ") + kNoRadio + " / PR1_download(0105) / " + kNoAnswer,
      "PANEL",
      "COMM OFF"};
  EXPECT_EQ(dialog_.log, expected);
  EXPECT_EQ(ws_.flags, flags_of("D"));
}

// Unlike Download, an invalid model raises no question here, so a single answer is enough. The
// connection record then carries the two characters "47" instead of the 32-byte identification
// block. The flags start empty and end with D as well as R and r.
TEST_F(Commands, DownloadVerifyNeverAsksAboutTheModelAndSendsTheModelPrefix) {
  model_valid(false);
  ws_.flags = flags_of("");
  dialog_.answers = {true};
  EXPECT_EQ(run(Cmd::DlVerify), -1);
  EXPECT_EQ(dialog_.questions(), std::vector<std::string>{kNoData});
  EXPECT_EQ(radio().frames().front().text.substr(0, 4), "T005");
  EXPECT_EQ(radio().identification(), (std::vector<std::uint8_t>{'4', '7'}));
  EXPECT_EQ(ws_.flags, flags_of("RrD"));
  EXPECT_EQ(radio_bytes(radio()), image_->bytes);
  EXPECT_NE(dialog_.index(std::string("WAIT ") + comm::kDlVerifyWait), -1);
}

// A cancel returns -1 just as a success does, so the proof is in the empty frame list and the
// unchanged flags.
TEST_F(Commands, DownloadVerifyCancelledSendsNothing) {
  ws_.flags = flags_of("");
  dialog_.answers = {false};
  EXPECT_EQ(run(Cmd::DlVerify), -1);
  EXPECT_TRUE(radio().frames().empty());
  EXPECT_EQ(ws_.flags, flags_of(""));
}

// Two ways to fail with different codes: 0 when a block will not read back equal, -1 when the link
// itself fails. In both the radio may hold part of the image, so R and r are cleared.
TEST_F(Commands, DownloadVerifyFailuresNameTheBlockOrTheStatus) {
  struct Case {
    const char* name;
    sim::Faults faults;
    std::string attention;
    int code;
  };
  // Radio addresses are image addresses plus 0x8000, so the misread byte 0x81C5 is 0x01C5 in the
  // image. The message gives 01C0, the start of the stretch it lies in, which is why it says
  // "near". Five misreads are enough to outlast the attempts made on that block.
  const Case cases[] = {
      {"block never reads back equal",
       {.misread_address = 0x81C5, .misread_times = 5},
       "Partial Download! / Unable to write to radio near address 01C0 (PR1-0503)",
       0},
      {"radio goes silent",
       {.silent_after = 20},
       std::string("Problem talking to radio. / PR1_dl_verify(0105) / ") + kNoAnswer,
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Options options;
    options.faults = c.faults;
    use_radio(options);
    dialog_ = {};
    model_valid(true);
    ws_.flags = flags_of("RrD");
    EXPECT_EQ(run(Cmd::DlVerify), c.code);
    EXPECT_EQ(dialog_.attentions(), std::vector<std::string>{c.attention});
    // The message comes after the box has gone, then the panel is redrawn.
    const int end = dialog_.last_index("WAIT END");
    const int shown = dialog_.index("ATTENTION " + c.attention);
    EXPECT_LT(end, shown);
    EXPECT_LT(shown, dialog_.index("PANEL"));
    EXPECT_EQ(ws_.flags, flags_of("D"));
  }
}

// Starting without r shows that a passed Verify sets it. The code is 0 here too, so success is
// read from the box and the flags. No T1 goes out because Verify reads the radio and does not
// write to it.
TEST_F(Commands, VerifyPassesAgainstARadioThatHoldsTheImage) {
  load_radio(radio(), *image_);
  model_valid(true);
  ws_.flags = flags_of("RD");
  EXPECT_EQ(run(Cmd::Verify), 0);
  EXPECT_EQ(dialog_.attentions(),
            std::vector<std::string>{"Local configuration same as in Radio. / Verify PASS!"});
  EXPECT_EQ(ws_.flags, flags_of("RrD"));
  EXPECT_TRUE(radio().frames_of("T1").empty());
  // The summary comes after the box has gone, then the panel is redrawn.
  const int shown = dialog_.index("ATTENTION Local configuration same as in Radio. / Verify PASS!");
  EXPECT_LT(dialog_.last_index("WAIT END"), shown);
  EXPECT_LT(shown, dialog_.index("PANEL"));
}

// One difference is near the start and one is at the very last byte, so the end of the range is
// covered too. By the pattern the image holds 70 at 0010 and 18 at 1FFF, which makes the first
// question "Prom = 70, Radio = 11". Either way r is dropped, since one difference is enough to
// know that the radio is not current; a cancel shows no summary.
TEST_F(Commands, VerifyAsksAtEachDifferenceWhileTheBoxIsUp) {
  load_radio(radio(), *image_);
  radio().poke(0x8010, 0x11);
  radio().poke(0x9FFF, 0x22);
  model_valid(true);
  ws_.flags = flags_of("RrD");

  char first[80], second[80];
  std::snprintf(first, sizeof first, "Verify fails at 0010.  Prom = %02X, Radio = 11.  Continue?",
                image_->bytes[0x0010]);
  std::snprintf(second, sizeof second, "Verify fails at 1FFF.  Prom = %02X, Radio = 22.  Continue?",
                image_->bytes[0x1FFF]);

  struct Case {
    const char* name;
    std::deque<bool> answers;
    std::vector<std::string> questions;
    std::vector<std::string> attentions;
  };
  const Case cases[] = {
      {"both continued",
       {true, true},
       {first, second},
       {"Local configuration is NOT same as Radio. / Rest of verify passed."}},
      {"cancelled at the first", {false}, {first}, {}},
  };
  // Both cases can share one radio, since Verify leaves its memory as it was.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialog_ = {};
    dialog_.answers = c.answers;
    ws_.flags = flags_of("RrD");
    EXPECT_EQ(run(Cmd::Verify), 0);
    EXPECT_EQ(dialog_.questions(), c.questions);
    EXPECT_EQ(dialog_.attentions(), c.attentions);
    for (const std::string& q : c.questions) {
      EXPECT_LT(dialog_.index(std::string("WAIT ") + comm::kVerifyWait),
                dialog_.index("ADVISE " + q));
      EXPECT_LT(dialog_.index("ADVISE " + q), dialog_.last_index("WAIT END"));
    }
    for (const std::string& a : c.attentions) {
      EXPECT_LT(dialog_.last_index("WAIT END"), dialog_.index("ATTENTION " + a));
    }
    EXPECT_EQ(ws_.flags, flags_of("RD"));
  }
}

// The replies that did arrive agreed with the image, so the failure says nothing against the radio
// and r stays. The next test has the same failure after a difference.
TEST_F(Commands, VerifyThatCannotTalkToTheRadioLeavesTheFlags) {
  sim::Options options;
  options.faults.silent_after = 3;  // T0 and two requests
  use_radio(options);
  load_radio(radio(), *image_);
  model_valid(true);
  ws_.flags = flags_of("RrD");
  EXPECT_EQ(run(Cmd::Verify), 0);
  EXPECT_EQ(dialog_.attentions(),
            std::vector<std::string>{
                std::string("Problem talking to Radio. / PR1_verify(0105) / ") + kNoAnswer});
  EXPECT_NE(dialog_.index("TRACE PR1_verify(0105)"), -1);
  EXPECT_EQ(ws_.flags, flags_of("RrD"));
}

TEST_F(Commands, VerifyThatFailsAfterADifferenceLeavesTheRadioNotCurrent) {
  sim::Options options;
  options.faults.silent_after = 2;  // T0 and the first request
  use_radio(options);
  load_radio(radio(), *image_);
  // Inverting the byte makes it differ whatever the pattern holds there: 70 becomes 8F.
  radio().poke(0x8010, static_cast<std::uint8_t>(~image_->bytes[0x10]));
  model_valid(true);
  ws_.flags = flags_of("RrD");
  // Continuing is what leads to the second request, the one the radio no longer answers. A cancel
  // here would end the command without the link failure.
  dialog_.answers = {true};
  EXPECT_EQ(run(Cmd::Verify), 0);
  EXPECT_EQ(dialog_.questions().size(), 1u);
  EXPECT_EQ(dialog_.attentions(),
            std::vector<std::string>{
                std::string("Problem talking to Radio. / PR1_verify(0105) / ") + kNoAnswer});
  EXPECT_EQ(ws_.flags, flags_of("RD"));
}

// Cancelling this question gives -1, whereas the other Verify runs here end with 0, even those
// that fail.
TEST_F(Commands, VerifyOfAnEmptyImageAsksFirst) {
  ws_.flags = flags_of("");
  dialog_.answers = {false};
  EXPECT_EQ(run(Cmd::Verify), -1);
  EXPECT_EQ(dialog_.questions(),
            std::vector<std::string>{"Prom does not contain any data!  Verify anyway?"});
  EXPECT_TRUE(radio().frames().empty());
}

// Edits are at risk when the image has data and neither the file nor the radio is current. "FD"
// asks because the file is in use but out of date; "FfD" does not, as the file still holds
// everything; an empty image has nothing to lose.
TEST_F(Commands, UploadAsksOnlyWhenEditsWouldBeLost) {
  struct Case {
    const char* flags;
    bool asks;
  };
  const Case cases[] = {{"D", true}, {"FD", true}, {"FfD", false}, {"FfRrD", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    use_radio({});
    dialog_ = {};
    if (c.asks) dialog_.answers = {false};
    ws_.flags = flags_of(c.flags);
    const int code = run(Cmd::Upload);
    EXPECT_EQ(code, -1);
    EXPECT_EQ(dialog_.questions().size(), c.asks ? 1u : 0u);
    if (c.asks) {
      EXPECT_EQ(dialog_.questions()[0],
                "Uploading from radio now will overwrite edits.  Upload anyway?");
      EXPECT_TRUE(radio().frames().empty());
      EXPECT_EQ(ws_.flags, flags_of(c.flags));
    } else {
      EXPECT_FALSE(radio().frames().empty());
    }
  }
}

TEST_F(Commands, UploadReplacesTheImageAndItsIdentification) {
  // Seed 9 shifts the pattern, so bytes left over from the old image would show in the comparison.
  image::PromPtr in_radio = patterned_image(9);
  std::memcpy(&in_radio->bytes[0x1880], "47-5101B", 8);
  load_radio(radio(), *in_radio);
  // Starts invalid so that the valid mark checked below must come from the Upload.
  model_valid(false);
  ws_.flags = flags_of("FfRrD");
  EXPECT_EQ(run(Cmd::Upload), -1);
  EXPECT_EQ(image_->bytes, in_radio->bytes);
  EXPECT_EQ(ws_.flags, flags_of("FRrD"));  // the file is no longer current
  EXPECT_TRUE(radio::RD_valid(ws_.ident));
  EXPECT_STREQ(radio::RD_model(ws_.ident), "47-5101B");
  EXPECT_TRUE(dialog_.attentions().empty());
  const std::vector<std::string> expected = {
      "COMM ON",  connecting(), "WAIT END", std::string("WAIT ") + comm::kUploadWait,
      "WAIT END", "PANEL",      "COMM OFF"};
  EXPECT_EQ(dialog_.log, expected);
  // The model prefix went out, the current model not being valid.
  EXPECT_EQ(radio().identification(), (std::vector<std::uint8_t>{'4', '7'}));
}

// An unknown model does not fail the Upload: the image is kept, the code is -1 as usual, and the
// mark stays valid even for blanks. The warning waits until the box has gone.
TEST_F(Commands, UploadOfAnUnknownModelWarnsAndAssumesItValid) {
  // The radio's memory is erased: its model number is eight blanks.
  model_valid(true);
  ws_.flags = flags_of("FfD");
  EXPECT_EQ(run(Cmd::Upload), -1);
  EXPECT_EQ(
      dialog_.attentions(),
      std::vector<std::string>{"Warning:  Unknown Model Number / from radio.  Assuming Valid."});
  EXPECT_TRUE(radio::RD_valid(ws_.ident));
  EXPECT_EQ(ws_.flags, flags_of("FRrD"));
  EXPECT_LT(dialog_.last_index("WAIT END"),
            dialog_.index("ATTENTION Warning:  Unknown Model Number / "
                          "from radio.  Assuming Valid."));
}

// With a backup folder, a successful Upload saves what it read there and its last box says
// where; a backup that cannot be written is told and changes nothing else; a failed Upload
// saves nothing.
TEST_F(Commands, UploadSavesABackupOfWhatItReadAndSaysWhere) {
  namespace fs = std::filesystem;
  // The process id keeps test programs running side by side out of each other's folder; the
  // remove_all clears what an earlier run with the same id may have left.
  const fs::path top = fs::temp_directory_path() / ("arv-backup-" + std::to_string(getpid()));
  fs::remove_all(top);
  fs::create_directories(top);
  // The temporary stream closes at the end of the statement, so the file exists before the cases
  // run. No folder can be made beneath a plain file, which is how the second case makes the backup
  // fail.
  std::ofstream(top / "plain-file") << "x";
  struct Case {
    const char* name;
    fs::path folder;
    bool radio_fails;
    bool written;
  };
  const Case cases[] = {
      {"a new folder", top / "new" / "backups", false, true},
      {"under a plain file", top / "plain-file" / "backups", false, false},
      {"a failed upload", top / "after-failure", true, false},
      {"no folder (no HOME)", fs::path(), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Options options;
    // Each faulty reply is one byte short, which ends the Upload with a wrong-length error.
    if (c.radio_fails) options.faults.reply_bytes_delta = -1;
    use_radio(options);
    dialog_ = {};
    image::PromPtr in_radio = patterned_image(9);
    std::memcpy(&in_radio->bytes[0x1880], "47-5101B", 8);
    // The 16 bytes after the 32-byte identification block. They hold a blank, a slash and trailing
    // blanks to show how a file name is made of them: "SN 77/A" becomes SN_77_A and the padding is
    // dropped. A slash kept as it is would split the name into a folder and a file.
    std::memcpy(&in_radio->bytes[0x1880 + 0x20], "SN 77/A         ", 16);
    load_radio(radio(), *in_radio);
    model_valid(true);
    ws_.flags = flags_of("D");
    backup_folder_ = c.folder.string();
    // With D alone the Upload asks about lost edits first; without a yes no case would get as far
    // as the backup.
    dialog_.answers = {true};
    run(Cmd::Upload);

    std::vector<fs::path> files;
    // directory_iterator throws on a folder that does not exist, and the cases without a backup
    // may well have none.
    if (fs::is_directory(c.folder)) {
      for (const auto& e : fs::directory_iterator(c.folder)) files.push_back(e.path());
    }
    const std::vector<std::string> boxes = dialog_.attentions();
    if (c.written) {
      ASSERT_EQ(files.size(), 1u);
      const std::string name = files[0].filename().string();
      // Model, serial number, then date and time as 8 and 6 digits around a T, with a Z at the
      // end. The digits are left open because they change from run to run.
      EXPECT_TRUE(std::regex_match(name, std::regex(R"(47-5101B-SN_77_A-\d{8}T\d{6}Z\.hex)")))
          << name;
      ASSERT_FALSE(boxes.empty());
      EXPECT_EQ(boxes.back(),
                std::string(comm::kBackupSaved) + " / " + name + " / in " + c.folder.string());
      Status st = kOk;
      // Filled with FF before loading. The pattern contains no FF, so any byte missing from the
      // file would make the comparison fail.
      image::PromPtr saved = image::PROM_creat(0x2000, 0xFF, st);
      image::PR1_lff(saved.get(), files[0].c_str(), st);
      EXPECT_EQ(st, kOk);
      EXPECT_EQ(saved->bytes, in_radio->bytes);
    } else {
      EXPECT_TRUE(files.empty());
    }
    // A failed Upload is left out: it has no image to back up, so it must not speak of a failed
    // backup either.
    if (!c.written && !c.radio_fails) {
      ASSERT_FALSE(boxes.empty());
      EXPECT_TRUE(boxes.back().starts_with(std::string(comm::kBackupFailed) + " / "))
          << boxes.back();
    }
    // The backup changes nothing the Upload itself decides.
    EXPECT_EQ(ws_.flags.radio_current, !c.radio_fails);
    if (!c.radio_fails) {
      EXPECT_EQ(image_->bytes, in_radio->bytes);
    } else {
      for (const std::string& b : boxes) {
        EXPECT_FALSE(b.starts_with("Upload complete.")) << b;
      }
    }
  }
  backup_folder_.reset();
  fs::remove_all(top);
}

// Four replies have already overwritten part of the image when the fifth comes short, so the old
// contents are gone and the new ones incomplete. The defaults replace the lot, and R, r, f and D
// are cleared with them.
TEST_F(Commands, AnUploadThatFailsPartWayLeavesTheDefaultsNotAMixture) {
  sim::Options options;
  options.faults.reply_bytes_delta = -1;
  options.faults.reply_fault_request = 5;  // after four full replies have reached the image
  use_radio(options);
  load_radio(radio(), *patterned_image(4));
  model_valid(true);
  ws_.flags = flags_of("FfRrD");
  EXPECT_EQ(run(Cmd::Upload), 0);

  Status status = kOk;
  image::PromPtr defaults = image::PROM_creat(0x2000, 0xFF, status);
  image::PR1_lff(defaults.get(), defaults_path().c_str(), status);
  ASSERT_EQ(status, kOk);
  EXPECT_EQ(image_->bytes, defaults->bytes);
  // The file stays in use, but the defaults are not what it holds.
  EXPECT_EQ(ws_.flags, flags_of("F"));
  // The identification follows the image: the defaults have no model number.
  EXPECT_FALSE(radio::RD_valid(ws_.ident));
  EXPECT_EQ(dialog_.attentions(),
            std::vector<std::string>{std::string(kNoRadio) + " / PR1_upload(0502) / " +
                                     "The radio sent a reply of the wrong length: try again."});
  EXPECT_LT(dialog_.last_index("WAIT END"), dialog_.index("TRACE PR1_upload(0502)"));
}

// Both the transfer and the fallback fail, each with a box of its own and the transfer's first.
// The image is left all FF instead of partly uploaded, and no flag stays set. The second box names
// the file without its folder.
TEST_F(Commands, AnUploadThatFailsWithoutTheDefaultsFileSaysSo) {
  sim::Options options;
  options.faults.silent_after = 3;
  use_radio(options);
  load_radio(radio(), *patterned_image(4));
  defaults_ = "/nonexistent/arv.clr";
  ws_.flags = flags_of("RrD");
  EXPECT_EQ(run(Cmd::Upload), 0);
  const std::vector<std::string> expected = {
      std::string(kNoRadio) + " / PR1_upload(0105) / " + kNoAnswer,
      "Unable to initialize with \"arv.clr\" / PR1lff / No such file"};
  EXPECT_EQ(dialog_.attentions(), expected);
  EXPECT_EQ(image_->bytes, std::vector<std::uint8_t>(0x2000, 0xFF));
  EXPECT_EQ(ws_.flags, flags_of(""));
}

}  // namespace

namespace {

// Esc and OK part-way through: each command ends as at a link failure there (its message and
// trace line, flags and menu code; Upload wipes the image and loads the defaults), and
// nothing more goes to the radio. The line in plain words says it was stopped.
TEST_F(Commands, StoppingATransferEndsItAsALinkFailureThere) {
  struct Case {
    Cmd cmd;
    const char* attention;
    const char* flags_after;
    int code;
  };
  const std::string stopped = std::string(" / ") + comm::kStoppedWords;
  // Upload has to stay the last row: the image is not rebuilt between rows, so a later one would
  // run on the defaults, and the check after the loop looks at what Upload left. Verify keeps r
  // because the radio was loaded with the same image and no difference was met.
  const Case cases[] = {
      {Cmd::Download, "Unable to communicate with radio. / PR1_download(0102)", "D", 0},
      {Cmd::DlVerify, "Problem talking to radio. / PR1_dl_verify(0102)", "D", -1},
      {Cmd::Verify, "Problem talking to Radio. / PR1_verify(0102)", "RrD", 0},
      {Cmd::Upload, "Unable to communicate with radio. / PR1_upload(0102)", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attention);
    use_radio({.timing = sim::paced_timing()});
    load_radio(radio(), *image_);
    // Also puts the done count back, which the stop condition below reads. A count left at 1000 or
    // more by the previous row would stop the next command at once.
    dialog_ = {};
    // The user asks to stop once the box shows 1000 bytes done.
    dialog_.stop_when = [this] { return dialog_.done >= 1000; };
    model_valid(true);
    ws_.flags = flags_of("RrD");
    EXPECT_EQ(run(c.cmd), c.code);
    // Status 0102 is also what a time-out gives, so the last line of the box is what tells a stop
    // by the user from a radio gone quiet.
    EXPECT_EQ(dialog_.attentions(), std::vector<std::string>{c.attention + stopped});
    EXPECT_EQ(ws_.flags, flags_of(c.flags_after));
    // Asked once, after the box had moved past 1000 bytes; the message comes after the box.
    EXPECT_EQ(std::count(dialog_.log.begin(), dialog_.log.end(), "STOP"), 1);
    EXPECT_LT(dialog_.index("STOP"), dialog_.last_index("WAIT END"));
    EXPECT_LT(dialog_.last_index("WAIT END"),
              dialog_.index("ATTENTION " + std::string(c.attention) + stopped));
    // Even a step of 255 bytes from 999 reaches just 1254, so the limit leaves room for the step
    // in which the stop is noticed but not for carrying on.
    EXPECT_LT(dialog_.done, 1500u) << "the transfer stopped soon after";
    EXPECT_FALSE(radio().dtr());
    EXPECT_FALSE(radio().rts());
    // The frames sent went whole; a stopped Download never ends its run of T1 records.
    for (const sim::Frame& f : radio().frames()) EXPECT_TRUE(f.valid) << f.text;
    if (c.cmd == Cmd::Download) {
      EXPECT_TRUE(radio().frames_of("T9").empty());
    }
  }
  // After a stopped Upload the image is the defaults, not a mixture.
  Status status = kOk;
  image::PromPtr defaults = image::PROM_creat(0x2000, 0xFF, status);
  image::PR1_lff(defaults.get(), defaults_path().c_str(), status);
  ASSERT_EQ(status, kOk);
  EXPECT_EQ(image_->bytes, defaults->bytes);
}

// Going on (Cancel to the question) costs the transfer nothing: however long the user takes
// to answer, the reply being waited for meanwhile is not cut off.
TEST_F(Commands, ATransferAskedAboutStoppingGoesOnWhenTheAnswerIsNo) {
  for (Cmd cmd : kAll) {
    SCOPED_TRACE(static_cast<int>(cmd));
    use_radio({.timing = sim::paced_timing()});
    load_radio(radio(), *image_);
    dialog_ = {};
    // Each look at the keyboard takes 20 seconds (a user answering the question), and the
    // answer is to go on.
    dialog_.stop_when = [this] {
      // Far beyond the link's 4-second time-out, so a deadline that kept running during the
      // question would end the transfer. The time is virtual and costs the test nothing.
      sim_->clock.advance(std::chrono::seconds(20));
      return false;
    };
    model_valid(true);
    ws_.flags = flags_of("RD");
    if (cmd == Cmd::Upload) dialog_.answers = {true};  // the radio is stale: edits would be lost
    run(cmd);
    // 8192 bytes take about 33 reads of 255, so a look once per request would fall far short of
    // 200.
    EXPECT_GT(dialog_.cancel_checks, 200) << "the keyboard is looked at after every frame";
    EXPECT_EQ(dialog_.index("STOP"), -1);
    EXPECT_EQ(ws_.flags, flags_of("RrD"));
    EXPECT_EQ(dialog_.log.back(), "COMM OFF");
    // Link failures name their PR1_ routine in the box. Other boxes are allowed, since a Verify
    // that passes shows one.
    for (const std::string& a : dialog_.attentions()) {
      EXPECT_EQ(a.find("PR1_"), std::string::npos) << a;
    }
  }
}

// A radio that answers a read with noise, or with R1 records that never end, no longer holds
// Upload, Verify or Download/Verify for ever: each ends with the time-out of the link at the
// first reply's deadline, as at a radio gone quiet.
TEST_F(Commands, ARadioThatNeverEndsItsReplyEndsTheCommandWithATimeOut) {
  constexpr const char* kQuiet =
      "The radio stopped answering: check the cable and the radio's power.";
  struct Case {
    Cmd cmd;
    const char* attention;
    int code;
  };
  const Case cases[] = {
      {Cmd::DlVerify, "Problem talking to radio. / PR1_dl_verify(0102)", -1},
      {Cmd::Verify, "Problem talking to Radio. / PR1_verify(0102)", 0},
      {Cmd::Upload, "Unable to communicate with radio. / PR1_upload(0102)", 0},
  };
  // One fault at a time: noise in the first pass, endless R1 records in the second. The Upload row
  // leaves the defaults in the image, so the second pass starts from those; the flags and the
  // model mark are set anew for each case.
  for (bool endless : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.attention) + (endless ? ", endless R1" : ", babble"));
      sim::Options options{.timing = sim::paced_timing()};
      options.faults.babble = !endless;
      options.faults.endless_r1 = endless;
      use_radio(options);
      dialog_ = {};
      model_valid(true);
      ws_.flags = flags_of("RrD");
      const double start = sim_->seconds();
      EXPECT_EQ(run(c.cmd), c.code);
      EXPECT_EQ(dialog_.attentions(),
                std::vector<std::string>{c.attention + std::string(" / ") + kQuiet});
      // One read of 224 or 255 bytes: at most 4 x 618 characters at 240 a second and 4 seconds,
      // after the connection record and (Download/Verify) a block written.
      EXPECT_LT(sim_->seconds() - start, 14.3 + 2.0);
      EXPECT_FALSE(radio().dtr());
    }
  }
}

}  // namespace
