// The Manual command's steps without a terminal: the copy it edits and puts back, the failures
// of making and putting back that copy, and the passes of the form with their pokes, peeks and
// failure boxes. The form itself is scripted; its screen is tested end to end.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "image/change_flags.h"
#include "image/ui/manual_form.h"
#include "radio/ident_state.h"
#include "tests/dialog/recording_dialog.h"

namespace image::ui {
namespace {

PromPtr make_image(std::uint32_t size, std::uint8_t fill) {
  Status status = kOk;
  PromPtr p = PROM_creat(size, fill, status);
  EXPECT_EQ(status, kOk);
  return p;
}

// A form that ends each pass as the script says and records what every pass was shown.
struct ScriptedPasses {
  // Entry i answers pass i: how the pass ended, the address for the pass after it, and the value
  // to poke at the address this pass was opened on.
  std::vector<PassResult> script;
  std::vector<std::pair<std::uint16_t, std::uint8_t>> shown;
  test_dialog::RecordingDialog dialog;

  ManualPass pass() {
    // The returned function keeps a pointer to this object, so the object must stay alive and in
    // place until manual_passes returns.
    return [this](std::uint16_t address, std::uint8_t value) {
      shown.emplace_back(address, value);
      // The pass has just been added to shown, so its index is the new size less one: the first
      // call finds size 1 and reads script[0].
      const std::size_t i = shown.size() - 1;
      // A pass beyond the script gets a default result instead of a read past the vector; its
      // entry in shown still makes the comparison fail.
      return i < script.size() ? script[i] : PassResult{};
    };
  }
};

// Traced for the second row: the pass at 0x1FFF is shown 0x11 and ends as Moved with 0x0000 and
// 0xA5. 0xA5 goes to 0x1FFF, not to 0x0000; then 0x0000 is peeked and its 0x11 shown to the second
// pass, whose Accepted writes 0x5A there and ends the run.
TEST(ManualPasses, EachPassPokesAtItsOwnAddressAndShowsTheNext) {
  using Shown = std::vector<std::pair<std::uint16_t, std::uint8_t>>;
  struct Case {
    const char* name;
    std::uint16_t start;
    std::vector<PassResult> script;
    bool accepted;
    // What the caller's address holds on return. In the Esc row the first pass moves to 0x0021 and
    // the aborted one names 0x0050, yet the result is 0x0021 and the byte at 0x0050 stays 0x11.
    std::uint16_t final_address;
    Shown shown;                                                // what each pass showed
    std::vector<std::pair<std::uint16_t, std::uint8_t>> bytes;  // the copy afterwards
  } cases[] = {
      {"F10 alone pokes the value shown",
       0x0100,
       {{PassEnd::Accepted, 0x0100, 0x5A}},
       true,
       0x0100,
       {{0x0100, 0x11}},
       {{0x0100, 0x5A}}},
      {"a move pokes at the old address and shows the new one's byte",
       0x1FFF,
       {{PassEnd::Moved, 0x0000, 0xA5}, {PassEnd::Accepted, 0x0000, 0x5A}},
       true,
       0x0000,
       {{0x1FFF, 0x11}, {0x0000, 0x11}},
       {{0x1FFF, 0xA5}, {0x0000, 0x5A}}},
      {"the second pass shows what the first poked",
       0x0010,
       {{PassEnd::Moved, 0x0011, 0x77},
        {PassEnd::Moved, 0x0010, 0x11},
        {PassEnd::Accepted, 0x0010, 0x77}},
       true,
       0x0010,
       {{0x0010, 0x11}, {0x0011, 0x11}, {0x0010, 0x77}},
       {{0x0010, 0x77}, {0x0011, 0x11}}},
      {"only the low 8 bits of the value are poked",
       0x0002,
       {{PassEnd::Accepted, 0x0002, 0x1A5}},
       true,
       0x0002,
       {{0x0002, 0x11}},
       {{0x0002, 0xA5}}},
      {"Esc pokes nothing more and ends where its pass began",
       0x0020,
       {{PassEnd::Moved, 0x0021, 0x01}, {PassEnd::Aborted, 0x0050, 0x02}},
       false,
       0x0021,
       {{0x0020, 0x11}, {0x0021, 0x11}},
       {{0x0020, 0x01}, {0x0021, 0x11}, {0x0050, 0x11}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh image for each row keeps the pokes of earlier rows out of later ones.
    PromPtr copy = make_image(0x2000, 0x11);
    ScriptedPasses form{.script = c.script};
    std::uint16_t address = c.start;
    EXPECT_EQ(manual_passes(copy.get(), address, form.dialog, form.pass()), c.accepted);
    EXPECT_EQ(address, c.final_address);
    EXPECT_EQ(form.shown, c.shown);
    EXPECT_TRUE(form.dialog.log.empty());
    for (const auto& [at, value] : c.bytes) EXPECT_EQ(copy->bytes[at], value) << at;
  }
}

// A failed poke or peek is reported and the form goes on (a 32-byte image has no 0x40).
TEST(ManualPasses, PokeAndPeekFailuresAreReportedAndTheFormGoesOn) {
  PromPtr copy = make_image(0x20, 0x11);
  // Pass 1 pokes 0x22 at 0x0000 and moves to 0x0040, where the peek fails. Pass 2 tries to poke
  // 0x33 there, which fails too, but its move to 0x0001 still happens. Pass 3 pokes 0x44 at 0x0001
  // and accepts.
  ScriptedPasses form{.script = {{PassEnd::Moved, 0x0040, 0x22},
                                 {PassEnd::Moved, 0x0001, 0x33},
                                 {PassEnd::Accepted, 0x0001, 0x44}}};
  std::uint16_t address = 0x0000;
  EXPECT_TRUE(manual_passes(copy.get(), address, form.dialog, form.pass()));
  const std::vector<std::string> boxes = {"ATTENTION Error from PROM_peek / PR1_doform()",
                                          "ATTENTION Error from PROM_poke / PR1_doform()"};
  EXPECT_EQ(form.dialog.log, boxes);
  const std::vector<std::pair<std::uint16_t, std::uint8_t>> shown = {
      {0x0000, 0x11}, {0x0040, 0x00}, {0x0001, 0x11}};
  EXPECT_EQ(form.shown, shown) << "a failed peek shows 0";
  EXPECT_EQ(copy->bytes[0x00], 0x22);
  EXPECT_EQ(copy->bytes[0x01], 0x44);
}

// The addresses run from 0 to 0x1FFF, so one step back from 0 gives 0x1FFF and one step on from
// 0x1FFF gives 0.
TEST(ManualPasses, PgUpAndPgDnWrapAtBothEnds) {
  struct Case {
    std::int64_t from, previous, next;
  } cases[] = {{0x0000, 0x1FFF, 0x0001}, {0x1FFF, 0x1FFE, 0x0000}, {0x0800, 0x07FF, 0x0801}};
  for (const Case& c : cases) {
    EXPECT_EQ(previous_address(c.from), c.previous) << c.from;
    EXPECT_EQ(next_address(c.from), c.next) << c.from;
  }
}

// The command with a scripted form: what it gives the form, and what it does with the answer.
class ManualCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // The three flags that an accepted edit changes start at the opposite of their later values,
    // so a flag left untouched shows.
    ws.flags = ChangeFlags{.file_in_use = true,
                           .file_current = true,
                           .radio_in_use = true,
                           .radio_current = true,
                           .prom_has_data = false};
    radio::RD_clear_valid(ws.ident);
    Status status = kOk;
    models = MTAB_init(status);
    ASSERT_EQ(status, kOk);
    configuration = make_image(0x2000, 0xFF);
    // Each byte is the low 8 bits of its address, such as 0x23 at 0x0123, so a copy shifted by a
    // few bytes differs from before.
    for (std::size_t i = 0; i < 0x2000; ++i) configuration->bytes[i] = static_cast<std::uint8_t>(i);
    before = configuration->bytes;
  }

  ModelTablePtr models;
  comm::Workspace ws;
  // An alias for the workspace's own pointer: it must be declared after ws, and resetting or
  // moving it takes the image away from the command too.
  PromPtr& configuration = ws.configuration;
  std::vector<std::uint8_t> before;
  test_dialog::RecordingDialog dialog;
  ManualPosition position;
};

TEST_F(ManualCommand, TheFormEditsACopyFilledWith0F) {
  // The checks on the copy sit inside the form, so without this flag they would be skipped
  // unnoticed if the form was not called.
  bool ran = false;
  position.address = 0x0123;
  const int code =
      manual_command(ws, models.get(), position, dialog, [&](Prom* copy, std::uint16_t& address) {
        ran = true;
        EXPECT_NE(copy, configuration.get());
        EXPECT_EQ(PROM_size(copy), 0x2000);
        // The fill value tells that the copy was made with 0x0F: PROM_dup brings over the bytes
        // and leaves the destination's fill alone.
        EXPECT_EQ(copy->fill, 0x0F);
        EXPECT_EQ(copy->bytes, before) << "the copy holds the image";
        EXPECT_EQ(address, 0x0123) << "it opens where the last use ended";
        return false;
      });
  EXPECT_TRUE(ran);
  EXPECT_EQ(code, 0);
}

TEST_F(ManualCommand, EscLeavesImageAndFlagsAsTheyWere) {
  const ChangeFlags flags = ws.flags;
  const int code = manual_command(ws, models.get(), position, dialog,
                                  ManualForm([](Prom* copy, std::uint16_t& address) {
                                    copy->bytes[0x0000] = 0x00;
                                    // This byte was 0xFF, so the edit would show in the image if
                                    // the form worked on it directly or the copy were put back
                                    // after Esc.
                                    copy->bytes[0x1FFF] = 0x00;
                                    address = 0x0042;
                                    return false;
                                  }));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(configuration->bytes, before);
  EXPECT_EQ(ws.flags, flags);
  EXPECT_TRUE(dialog.log.empty());
  EXPECT_EQ(position.address, 0x0042) << "the address is kept after Esc too";
}

TEST_F(ManualCommand, F10PutsTheCopyBackAndMarksFileAndRadioStale) {
  const int code = manual_command(ws, models.get(), position, dialog,
                                  ManualForm([](Prom* copy, std::uint16_t& address) {
                                    copy->bytes[0x0000] = 0xA5;
                                    copy->bytes[0x1FFF] = 0x5A;
                                    address = 0x1FFF;
                                    return true;
                                  }));
  EXPECT_EQ(code, 0);
  // Built from the old bytes plus the two edits and compared whole, so a stray change at another
  // address fails as well.
  std::vector<std::uint8_t> expected = before;
  expected[0x0000] = 0xA5;
  expected[0x1FFF] = 0x5A;
  EXPECT_EQ(configuration->bytes, expected);
  EXPECT_EQ(ws.flags, (ChangeFlags{.file_in_use = true,
                                   .file_current = false,
                                   .radio_in_use = true,
                                   .radio_current = false,
                                   .prom_has_data = true}));
  EXPECT_EQ(dialog.log, std::vector<std::string>{"PANEL"});
  EXPECT_EQ(position.address, 0x1FFF);
}

// F10 applies the image's model number again without clearing the model-valid flag first.
TEST_F(ManualCommand, F10AppliesTheModelNumberAgain) {
  struct Case {
    const char* name;
    bool valid_before;
    const char* poked_model;  // written into the identification block in the form; null: none
    bool valid_after;
  } cases[] = {
      {"a known model poked in becomes valid", false, "47-1101A", true},
      {"an unknown model keeps a valid flag", true, nullptr, true},
      {"an unknown model does not make the flag valid", false, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // F10 puts the poked model into the configuration; without this reset 47-1101A would still be
    // there for the two rows that expect an unknown model.
    configuration->bytes = before;  // no model number the table knows
    if (c.valid_before) {
      radio::RD_set_valid(ws.ident);
    } else {
      radio::RD_clear_valid(ws.ident);
    }
    manual_command(ws, models.get(), position, dialog, [&](Prom* copy, std::uint16_t&) {
      if (c.poked_model) {
        for (int i = 0; i < 8; ++i) copy->bytes[0x1880 + i] = c.poked_model[i];
      }
      return true;
    });
    EXPECT_EQ(radio::RD_valid(ws.ident), c.valid_after);
  }
  EXPECT_TRUE(dialog.attentions().empty());
}

// Making or putting back the copy fails: the message, -1, and nothing else changes.
TEST_F(ManualCommand, CopyFailures) {
  const ChangeFlags flags = ws.flags;
  // For the two calls that must fail before any editing starts; running it is itself a test
  // failure.
  const ManualForm never = [](Prom*, std::uint16_t&) {
    ADD_FAILURE() << "the form ran without a copy";
    return true;
  };
  const CopyMaker no_memory = [](std::uint32_t, std::uint8_t, Status& status) {
    status = kNoMemory;
    return PromPtr();
  };
  EXPECT_EQ(manual_command(ws, models.get(), position, dialog, never, no_memory), -1);

  // An image that was never made by PROM_creat cannot be copied.
  PromPtr made = std::move(configuration);
  // Its size and byte count match those of a real image, so the refusal comes from its not having
  // been made by PROM_creat.
  configuration.reset(new Prom);
  configuration->size = 0x2000;
  configuration->bytes.assign(0x2000, 0x00);
  EXPECT_EQ(manual_command(ws, models.get(), position, dialog, never), -1);
  configuration = std::move(made);

  // The configuration image is gone by the time the copy is put back.
  EXPECT_EQ(manual_command(ws, models.get(), position, dialog,
                           [&](Prom*, std::uint16_t&) {
                             // Dropping the image and then returning true asks for the copy to be
                             // put back with no destination left, which gives the third box and
                             // -1.
                             configuration.reset();
                             return true;
                           }),
            -1);

  const std::vector<std::string> expected = {"ATTENTION Not enough memory. / (PROM_creat)",
                                             "ATTENTION Problem duplicating proms. / (PROM_dup)",
                                             "ATTENTION Unable to save manual edits. / (PROM_dup)"};
  // The dialog collects entries over all three calls, so this comparison checks the texts, their
  // order and that no PANEL entry was logged.
  EXPECT_EQ(dialog.log, expected);
  EXPECT_EQ(ws.flags, flags);
}

}  // namespace
}  // namespace image::ui
