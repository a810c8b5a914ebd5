// Start-up failures that stop the run: the ATTENTION box with the message and the status,
// a key, the terminal given back, exit status 1.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/e2e/shell/arv_start.h"

namespace shell_e2e {
namespace {

void write_file(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

struct Failure {
  const char* name;
  Env env;
  const char* damaged_file;  // written with junk before the start, or null
  std::vector<std::pair<const char*, const char*>> boxes;  // ATTENTION boxes in order
  const char* missing_file = nullptr;  // removed, with no shipped copy to serve instead
  const char* fifo = nullptr;          // made a FIFO that nobody writes
  const char* zero_link = nullptr;     // made a symbolic link to /dev/zero
};

TEST(StartupFailure, MessageStatusAndExitOne) {
  const Failure cases[] = {
      {"help file malformed", {}, "arv.hlp", {{"Problem initializing Help System.", "0701"}}},
      {"choice file malformed", {}, "arv.chl", {{"Problem initializing Choice Lists.", "0701"}}},
      {"help file missing",
       {},
       nullptr,
       {{"Problem initializing Help System.", "0701"}},
       "arv.hlp"},
      {"choice file missing",
       {},
       nullptr,
       {{"Problem initializing Choice Lists.", "0701"}},
       "arv.chl"},
      {"no memory for the report buffer",
       {{"ARV_TEST_FAIL", "report"}},
       nullptr,
       {{"Not enough memory.", "UI_init_report()"}, {"Problem initializing Reports.", "0001"}}},
      {"settings object",
       {{"ARV_TEST_FAIL", "settings"}},
       nullptr,
       {{"Problem with Settings.", "0001"}}},
      {"model table",
       {{"ARV_TEST_FAIL", "model_table"}},
       nullptr,
       {{"Problem with Model Table.", "0001"}}},
      {"CTCSS table",
       {{"ARV_TEST_FAIL", "ctcss"}},
       nullptr,
       {{"Problem with CTCSS Table.", "0001"}}},
      {"configuration image",
       {{"ARV_TEST_FAIL", "prom"}},
       nullptr,
       {{"Problem with Prom image.", "0001"}}},
      {"RX/TX image", {{"ARV_TEST_FAIL", "rxtx"}}, nullptr, {{"Problem with RXTX_prom.", "0001"}}},
      // Files that are not files: refused at once, neither waiting for a writer nor reading
      // without end.
      {.name = "help file a FIFO",
       .boxes = {{"Problem initializing Help System.", "0701"}},
       .fifo = "arv.hlp"},
      {.name = "choice file a FIFO",
       .boxes = {{"Problem initializing Choice Lists.", "0701"}},
       .fifo = "arv.chl"},
      {.name = "help file a link to /dev/zero",
       .boxes = {{"Problem initializing Help System.", "0701"}},
       .zero_link = "arv.hlp"},
      {.name = "choice file a link to /dev/zero",
       .boxes = {{"Problem initializing Choice Lists.", "0701"}},
       .zero_link = "arv.chl"},
  };
  for (const Failure& c : cases) {
    SCOPED_TRACE(c.name);
    Session s = start_arv_in(
        {}, c.env,
        [&](const std::string& dir) {
          if (c.damaged_file != nullptr) {
            write_file(dir + "/" + c.damaged_file, "this is not a data file\n\x01\x02\x03\n");
          }
          if (c.missing_file != nullptr) std::filesystem::remove(dir + "/" + c.missing_file);
          if (c.fifo != nullptr) {
            std::filesystem::remove(dir + "/" + c.fifo);
            ASSERT_EQ(mkfifo((dir + "/" + c.fifo).c_str(), 0600), 0);
          }
          if (c.zero_link != nullptr) {
            std::filesystem::remove(dir + "/" + c.zero_link);
            std::filesystem::create_symlink("/dev/zero", dir + "/" + c.zero_link);
          }
        },
        "xterm", c.missing_file != nullptr ? Shipped::None : Shipped::Served);
    for (const auto& [message, status] : c.boxes) {
      ASSERT_TRUE(s.wait_for(message));
      // The whole box, down to its prompt: a busy machine may show it drawn in part at first.
      ASSERT_TRUE(s.wait_for(" <<  Press ANY KEY to Continue  >> "));
      EXPECT_TRUE(centred(s, 5, 10, 69, " A T T E N T I O N ! "));
      EXPECT_TRUE(centred(s, 8, 11, 68, message));
      EXPECT_TRUE(centred(s, 9, 11, 68, status));
      s.keys(" ");
      ASSERT_TRUE(s.wait_gone(message));
    }
    EXPECT_EQ(s.wait_exit(), 1);
    EXPECT_TRUE(s.cursor_visible());
    // The program's screen (title box, boxes) has gone with it.
    EXPECT_EQ(s.screen().find("ARVELLO Radio Programmer"), std::string::npos);
  }
}

}  // namespace
}  // namespace shell_e2e

namespace shell_e2e {
namespace {

// A defaults file that cannot be loaded is told once, in front of the title box, and the run
// goes on: the title box closes on a key, and the panel says the local data is clear.
TEST(DefaultsFile, UnusableAtStartUpIsToldAndTheRunGoesOn) {
  struct Case {
    const char* name;
    bool damaged;  // written with junk; otherwise removed, with no shipped copy to serve
  } cases[] = {{"absent", false}, {"damaged", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s = start_arv_in(
        {}, {},
        [&](const std::string& dir) {
          if (c.damaged) {
            write_file(dir + "/arv.clr", ":10000000FFFFFFFF\nnot a record\n");
          } else {
            std::filesystem::remove(dir + "/arv.clr");
          }
        },
        "xterm", c.damaged ? Shipped::Served : Shipped::None);
    ASSERT_TRUE(s.wait_for("Unable to initialize with \"arv.clr\""));
    EXPECT_TRUE(centred(s, 5, 10, 69, " A T T E N T I O N ! "));
    EXPECT_TRUE(centred(s, 8, 11, 68, "Unable to initialize with \"arv.clr\""));
    EXPECT_TRUE(centred(s, 9, 11, 68, "PR1_lff"));
    EXPECT_TRUE(centred(s, 12, 11, 68, " <<  Press ANY KEY to Continue  >> "));
    EXPECT_EQ(ascii(s, 0, 76, 4), "LOOK");
    s.keys(" ");
    ASSERT_TRUE(s.wait_gone("PR1_lff"));
    // The title box is still up, now waiting for its own key.
    ASSERT_TRUE(s.wait_for(" <<  Press ANY KEY to Continue  >> "));
    EXPECT_TRUE(centred(s, 7, 11, 67, "ARVELLO Radio Programmer"));
    s.keys(" ");
    ASSERT_TRUE(s.wait_for_at(0, 0, "Command:"));
    EXPECT_TRUE(s.wait_for("Local Configuration Data is Clear"));
    EXPECT_TRUE(centred(s, 5, 0, 79, "No Disk File In Use"));
    EXPECT_TRUE(centred(s, 7, 0, 79, "Radio Configuration Unknown"));
    EXPECT_TRUE(centred(s, 9, 0, 79, "Local Configuration Data is Clear"));
    // Nothing to lose: Quit leaves at once.
    choose(s, command_items(false), "Quit");
    EXPECT_EQ(s.wait_exit(), 0);
  }
}

}  // namespace
}  // namespace shell_e2e
