/*
 * Checks how the command line is read and how the objects of a run are built and released. The
 * first tests hand argument lists to scan_command_line and compare the fields of the CommandLine
 * it returns. The start-up tests call create_tables, create_configuration and create_rxtx in that
 * order on one RunState, with the default Creators or with one creator replaced by a failing one,
 * and end with release. A failing step returns false and leaves its message and status in the
 * StartupFailure the steps share.
 */
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/run.h"
#include "image/address_map.h"
#include "radio/ident_state.h"

namespace app {
namespace {

TEST(CommandLine, ModelTableSwitch) {
  using Args = std::vector<std::string_view>;
  struct Case {
    Args args;
    bool model_table;
  } cases[] = {
      {{}, false},          {{"-m"}, true}, {{"-model"}, true},  // only the second character counts
      {{"x", "-m"}, false},  // the first non-option ends the scan
      {{"-q", "-m"}, true},  // other options are skipped silently
      {{"-M"}, false},       // lower-case only
      {{"-q"}, false},      {{"-"}, false}, {{"-x", "file", "-m"}, false},
  };
  for (const Case& c : cases) {
    // The first case has no arguments at all, so args[0] may only be read for the label after the
    // check for an empty list.
    EXPECT_EQ(scan_command_line(c.args).model_table, c.model_table)
        << (c.args.empty() ? "" : c.args[0]);
  }
}

TEST(CommandLine, HelpAndVersionAskForAText) {
  using Args = std::vector<std::string_view>;
  struct Case {
    Args args;
    bool help, version, model_table;
  } cases[] = {
      {{"--help"}, true, false, false},
      {{"--version"}, false, true, false},
      {{"-m", "--help"}, true, false, true},
      {{"-q", "--version", "-m"}, false, true, true},  // the scan goes on over options
      {{"x", "--help"}, false, false, false},          // but not past a non-option
      {{"--helpme"}, false, false, false},
      {{"-help"}, false, false, false},
      {{"--model"}, false, false, false},  // the second character is '-'
  };
  for (const Case& c : cases) {
    const CommandLine line = scan_command_line(c.args);
    EXPECT_EQ(line.help, c.help) << c.args[0];
    EXPECT_EQ(line.version, c.version) << c.args[0];
    EXPECT_EQ(line.model_table, c.model_table) << c.args[0];
  }
}

TEST(CommandLine, TraceTakesTheFileAfterIt) {
  using Args = std::vector<std::string_view>;
  struct Case {
    Args args;
    const char* trace;
    bool model_table;
  } cases[] = {
      {{"--trace", "t.txt"}, "t.txt", false},
      {{"--trace=t.txt", "-m"}, "t.txt", true},
      {{"--trace", "-m"}, "-m", false},  // the file, whatever it looks like
      {{"-m", "--trace", "t.txt", "-m"}, "t.txt", true},
      {{"--trace"}, "", false},
      {{"x", "--trace", "t.txt"}, "", false},
  };
  for (const Case& c : cases) {
    const CommandLine line = scan_command_line(c.args);
    // An empty trace means no trace file, whether the switch is absent, is the last argument with
    // nothing after it, or stands behind a non-option.
    EXPECT_EQ(line.trace, c.trace) << c.args[0];
    EXPECT_EQ(line.model_table, c.model_table) << c.args[0];
  }
}

TEST(Startup, ObjectsInOrder) {
  RunState run;
  Creators creators;
  StartupFailure failure;
  ASSERT_TRUE(create_tables(run, creators, failure));
  ASSERT_TRUE(create_configuration(run, creators, failure));
  ASSERT_TRUE(create_rxtx(run, creators, failure));
  EXPECT_EQ(image::PROM_size(run.ws.configuration.get()), 0x2000);
  EXPECT_EQ(image::PROM_extent(run.ws.configuration.get()), 0x2000);
  EXPECT_EQ(run.ws.configuration->bytes[0x1FFF], 0xFF);
  EXPECT_EQ(image::PROM_size(run.rxtx_prom.get()), 0x20);
  // Size is the room in the image, extent the part in use: the RX/TX image starts with 0x20 bytes
  // of room and an extent of 0, while the configuration image starts at its full extent.
  EXPECT_EQ(image::PROM_extent(run.rxtx_prom.get()), 0);
  EXPECT_FALSE(run.rxtx_defined);
  radio::RD_set_valid(run.ws.ident);
  EXPECT_NE(run.ws.identification(), nullptr);  // the block of the configuration image
  release(run);
  // The identification block lay inside the configuration image, so after release the pointer has
  // to be null as well, or it would dangle.
  EXPECT_EQ(run.ws.identification(), nullptr);
  EXPECT_EQ(run.ws.configuration, nullptr);
  EXPECT_EQ(run.model_table, nullptr);
}

TEST(Startup, FailuresNameTheObject) {
  struct Case {
    const char* message;
    Creators creators;
    int step;  // which create_* call fails: 0 tables, 1 configuration, 2 RX/TX
  };
  auto no_table = [](Status& st) {
    st = kNoMemory;
    return image::ModelTablePtr{};
  };
  auto no_ctcss = [](Status& st) {
    st = kNoMemory;
    return channels::CtcssTablePtr{};
  };
  // Both images are made through the one prom creator, so the failing creator tells them apart by
  // size and passes other sizes on to PROM_creat. With kRxTxSize the configuration is still built
  // and only the last step fails.
  auto no_prom_of = [](std::uint32_t size_to_fail) {
    return [size_to_fail](std::uint32_t size, std::uint8_t fill, Status& st) {
      if (size == size_to_fail) {
        st = kNoMemory;
        return image::PromPtr{};
      }
      return image::PROM_creat(size, fill, st);
    };
  };
  Creators c0, c1, c2, c3;
  c0.model_table = no_table;
  c1.ctcss = no_ctcss;
  c2.prom = no_prom_of(image::kImageSize);
  c3.prom = no_prom_of(image::kRxTxSize);
  Case cases[] = {{"Problem with Model Table.", c0, 0},
                  {"Problem with CTCSS Table.", c1, 0},
                  {"Problem with Prom image.", c2, 1},
                  {"Problem with RXTX_prom.", c3, 2}};
  for (const Case& c : cases) {
    RunState run;
    StartupFailure failure;
    // A braced list is evaluated left to right, which fixes the order of the steps. The later
    // steps run even after a failure, so the checks below also show that they do not overwrite the
    // first failure's message.
    bool ok[3] = {create_tables(run, c.creators, failure),
                  create_configuration(run, c.creators, failure),
                  create_rxtx(run, c.creators, failure)};
    EXPECT_FALSE(ok[c.step]) << c.message;
    EXPECT_EQ(failure.message, c.message);
    EXPECT_EQ(failure.status, kNoMemory);
    // Release is called here on a run that was only partly built.
    release(run);
  }
}

}  // namespace
}  // namespace app
