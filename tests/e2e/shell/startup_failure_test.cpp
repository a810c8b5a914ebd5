// Start-up failures that stop the run: the ATTENTION box with the message and the status,
// a key, the terminal given back, exit status 1.
#include <gtest/gtest.h>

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
};

TEST(StartupFailure, MessageStatusAndExitOne) {
  const Failure cases[] = {
      {"help file malformed", {}, "arv.hlp", {{"Problem initializing Help System.", "0701"}}},
      {"choice file malformed", {}, "arv.chl", {{"Problem initializing Choice Lists.", "0701"}}},
      {"no memory for the report buffer",
       {{"ARV_TEST_FAIL", "report"}},
       nullptr,
       {{"Not enough memory.", "UI_init_report()"}, {"Problem initializing Reports.", "0001"}}},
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
  };
  for (const Failure& c : cases) {
    SCOPED_TRACE(c.name);
    Session s = start_arv_in({}, c.env, [&](const std::string& dir) {
      if (c.damaged_file != nullptr) {
        write_file(dir + "/" + c.damaged_file, "this is not a data file\n\x01\x02\x03\n");
      }
    });
    for (const auto& [message, status] : c.boxes) {
      ASSERT_TRUE(s.wait_for(message));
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
