// The Edit menu's Manual command through the real program in a terminal: the MANUAL
// PROGRAMMING FORM, its passes and range checks, the address kept between uses, and what F10
// and Esc leave in the image, read back through a saved file.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/files/e2e_files.h"

namespace e2e {
namespace {

using harness::Key;
using harness::Session;

constexpr const char* kTitle = " MANUAL PROGRAMMING FORM ";
constexpr const char* kNoData = "Prom does not contain any data!  Save anyway?";
constexpr const char* kNoModel = "Model Number is not valid!  Save anyway?";
constexpr const char* kValidIdent = "47-1101A|S1|C1|D1";

std::string hex(unsigned value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%*X", width, value);
  return text;
}

// The bytes of the defaults file the program starts with.
std::vector<std::uint8_t> defaults() {
  return image_of(read_file(shipped("arv.clr")));
}

// The form on the screen, found by its title on the window's top border.
class ManualForm {
 public:
  explicit ManualForm(Session& s) : s_(&s) {
    if (!s.wait_for(kTitle)) {
      ADD_FAILURE() << "no " << kTitle;
      return;
    }
    for (int r = 0; r < s.rows(); ++r) {
      if (s.row(r).find(kTitle) != std::string::npos) top_ = r;
    }
  }
  int top() const { return top_; }
  // Screen row and column of a place inside the window's border.
  int row(int inside) const { return top_ + 1 + inside; }
  static int col(int inside) { return 1 + inside; }
  std::string address() { return s_->text(row(4), col(40), 5); }
  std::string value() { return s_->text(row(5), col(41), 4); }
  // Waits until the fields show this address and value.
  bool shows(unsigned address, unsigned value) {
    const std::string a = hex(address, 5), v = hex(value, 4);
    return s_->wait_until([&](Session&) { return this->address() == a && this->value() == v; },
                          "the form showing " + a + " / " + v);
  }

 private:
  Session* s_;
  int top_ = -1;
};

// Opens the form from the top bar (or from the Edit bar).
ManualForm open_manual(Session& s, bool from_edit_bar = false) {
  if (from_edit_bar) {
    open_menu(s, {"Manual"});
  } else {
    open_menu(s, {"Edit", "Manual"});
  }
  return ManualForm(s);
}

// Leaves the form with `key`; the Edit bar stays open.
void leave(Session& s, Key key) {
  s.press(key);
  if (!s.wait_gone(kTitle)) ADD_FAILURE() << "the form stayed after " << harness::key_name(key);
  if (!on_bar(s, "Edit:")) ADD_FAILURE() << "not back on the Edit bar";
}

// From the Edit bar: File, Save to `name`, answering `questions` with OK; the bytes saved.
std::vector<std::uint8_t> save_image(Session& s, const std::string& name,
                                     const std::vector<const char*>& questions = {}) {
  s.press(Key::Esc);
  EXPECT_TRUE(on_bar(s, "Command:"));
  open_menu(s, {"File", "Save"});
  for (const char* q : questions) answer(s, q, true);
  enter_file_name(s, "Save to disk using filename:", name);
  EXPECT_TRUE(s.wait_for("File and Local Configuration Data Same")) << s.dump();
  return image_of(read_file(s.cwd() + "/" + name));
}

TEST(Manual, FormLayout) {
  ArvRun run(StartOptions{});
  Session& s = run.session();
  ManualForm form = open_manual(s);
  ASSERT_GE(form.top(), 0);
  const std::vector<std::uint8_t> bytes = defaults();
  EXPECT_TRUE(form.shows(0, bytes[0])) << s.dump();
  EXPECT_TRUE(s.wait_for_at(form.row(4), ManualForm::col(20), "Prom Address  (hex)"));
  EXPECT_TRUE(s.wait_for_at(form.row(5), ManualForm::col(20), "Prom Value    (hex)"));
  EXPECT_TRUE(s.wait_for("<PgUp> Prev Address  <PgDn> Next Address "));
  EXPECT_TRUE(s.wait_for("<F10> Normal Exit   <Esc> Abort Changes "));
  const int footer = [&] {
    for (int r = 0; r < s.rows(); ++r)
      if (s.row(r).find("<PgUp> Prev Address") != std::string::npos) return r;
    return -1;
  }();
  EXPECT_NE(s.row(footer + 1).find("<F10> Normal Exit"), std::string::npos) << s.dump();
  EXPECT_TRUE(s.wait_for_at(0, 76, "FORM")) << "the FORM indicator is up";
  EXPECT_TRUE(s.wait_for_at(s.rows() - 1, 0, "Local PROM image address in hex <0..1FFF>"));
  const auto [cursor_row, cursor_col] = s.cursor();
  EXPECT_EQ(cursor_row, form.row(4)) << "the cursor starts in the address field";
  EXPECT_GE(cursor_col, ManualForm::col(40));
  EXPECT_LT(cursor_col, ManualForm::col(45));
  s.press(Key::F1);
  EXPECT_TRUE(s.wait_for("PROM ADDRESS")) << "the address field's help";
  s.press(Key::Esc);
  ASSERT_TRUE(s.wait_gone("PROM ADDRESS"));
  s.press(Key::Tab);
  EXPECT_TRUE(s.wait_for_at(s.rows() - 1, 0, "Enter a hex byte value <0..FF>"));
  s.press(Key::F1);
  EXPECT_TRUE(s.wait_for("PROM VALUE")) << "the value field's help";
  s.press(Key::Esc);
  ASSERT_TRUE(s.wait_gone("PROM VALUE"));
  leave(s, Key::Esc);
  ASSERT_TRUE(s.wait_idle());
  EXPECT_NE(s.text(0, 76, 4), "FORM") << "the FORM indicator goes with the form";
}

// Bytes changed at both ends of the image, reached by typing an address and by PgUp and PgDn
// wrapping around; F10 keeps every change of the visit.
TEST(Manual, PokesReachTheSavedImage) {
  struct Step {
    std::string type;        // typed first (may be empty)
    std::optional<Key> key;  // then pressed
    unsigned address;        // the address the form shows afterwards
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;  // then F10
    std::map<unsigned, std::uint8_t> changed;
  } cases[] = {
      {"typed 1FFF, PgDn wraps to 0",
       {{"1FFF", Key::Enter, 0x1FFF},
        {"", Key::Tab, 0x1FFF},
        {"A5", Key::PgDn, 0x0000},
        {"", Key::Tab, 0x0000},
        {"5A", std::nullopt, 0x0000}},
       {{0x1FFF, 0xA5}, {0x0000, 0x5A}}},
      {"PgUp at 0 wraps to 1FFF",
       {{"", Key::Tab, 0x0000},
        {"C3", Key::PgUp, 0x1FFF},
        {"", Key::Tab, 0x1FFF},
        {"3c", std::nullopt, 0x1FFF}},
       {{0x0000, 0xC3}, {0x1FFF, 0x3C}}},
      {"PgUp from the address field; back to it from the value, a new address",
       {{"", Key::PgUp, 0x1FFF},
        {"", Key::PgUp, 0x1FFE},
        {"", Key::Tab, 0x1FFE},
        {"7", Key::ShiftTab, 0x1FFE},
        {"10", Key::Enter, 0x0010},
        {"", Key::Tab, 0x0010},
        {"FF", std::nullopt, 0x0010}},
       {{0x1FFE, 0x07}, {0x0010, 0xFF}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArvRun run(StartOptions{.ident = kValidIdent});
    Session& s = run.session();
    std::vector<std::uint8_t> expected = defaults();
    ManualForm form = open_manual(s);
    ASSERT_TRUE(form.shows(0, expected[0]));
    for (const Step& step : c.steps) {
      if (!step.type.empty()) {
        s.keys(step.type);
        std::string shown = step.type;  // hexadecimal digits show upper-cased
        for (char& ch : shown) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        ASSERT_TRUE(s.wait_until(
            [&](Session&) {
              return form.address().find(shown) != std::string::npos ||
                     form.value().find(shown) != std::string::npos;
            },
            "typed " + shown));
      }
      if (step.key) s.press(*step.key);
      ASSERT_TRUE(s.wait_until([&](Session&) { return form.address() == hex(step.address, 5); },
                               "address " + hex(step.address, 5)))
          << s.dump();
    }
    for (const auto& [address, value] : c.changed) expected[address] = value;
    leave(s, Key::F10);
    EXPECT_TRUE(s.wait_for("Local Configuration Contains Data"));
    EXPECT_EQ(save_image(s, "poked.cfg"), expected);
  }
}

TEST(Manual, EscAfterSeveralPokesChangesNothing) {
  ArvRun run(StartOptions{});
  Session& s = run.session();
  const std::vector<std::uint8_t> bytes = defaults();
  ManualForm form = open_manual(s);
  for (unsigned address = 0; address < 3; ++address) {
    ASSERT_TRUE(form.shows(address, bytes[address]));
    s.press(Key::Tab).keys("E" + std::to_string(address));
    const std::string typed = "E" + std::to_string(address);
    ASSERT_TRUE(s.wait_until(
        [&](Session&) { return form.value().find(typed) != std::string::npos; }, "typed " + typed));
    s.press(Key::PgDn);
  }
  ASSERT_TRUE(form.shows(3, bytes[3]));
  // The changes are in the form's copy: going back shows them.
  s.press(Key::PgUp);
  ASSERT_TRUE(form.shows(2, 0xE2));
  leave(s, Key::Esc);
  ASSERT_TRUE(s.wait_idle());
  EXPECT_NE(s.screen().find("Local Configuration Data is Clear"), std::string::npos)
      << "Esc leaves the change flags as they were";
  EXPECT_EQ(save_image(s, "untouched.cfg", {kNoData, kNoModel}), bytes);
}

// F10 marks the file and the radio stale even when nothing changed.
TEST(Manual, AcceptingMarksFileAndRadioStale) {
  ArvRun run(StartOptions{.flags = "FfRrD", .ident = kValidIdent, .file = "known.cfg"});
  Session& s = run.session();
  ASSERT_TRUE(s.wait_for("File and Local Configuration Data Same"));
  ASSERT_TRUE(s.wait_for("Radio and Local Configuration Same"));
  open_manual(s);
  leave(s, Key::F10);
  EXPECT_TRUE(s.wait_for("File Save Required")) << s.dump();
  EXPECT_TRUE(s.wait_for("Radio Download Required"));
  EXPECT_TRUE(s.wait_for("known.cfg")) << "the file stays in use";
}

// F10 applies the image's model number again: a known one poked in becomes valid; an unknown
// one (the defaults hold none) leaves a valid model valid.
TEST(Manual, AcceptingAppliesTheModelNumberAgain) {
  struct Case {
    const char* name;
    std::string ident;  // identification before the visit; empty: not valid
    bool poke_model;    // type "47-1101A" into the identification block
    std::vector<const char*> save_questions;
  } cases[] = {
      {"a known model poked in is valid", "", true, {}},
      {"an unknown model keeps the valid flag", kValidIdent, false, {}},
      {"an unknown model does not make the flag valid", "", false, {kNoModel}},
  };
  const std::string model = "47-1101A";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArvRun run(StartOptions{.ident = c.ident});
    Session& s = run.session();
    ManualForm form = open_manual(s);
    std::vector<std::uint8_t> expected = defaults();
    if (c.poke_model) {
      s.keys("1880").press(Key::Enter);
      ASSERT_TRUE(form.shows(0x1880, expected[0x1880]));
      for (std::size_t i = 0; i < model.size(); ++i) {
        s.press(Key::Tab);
        ASSERT_TRUE(s.wait_until([&](Session&) { return s.cursor().first == form.row(5); },
                                 "the cursor in the value field"));
        s.keys(hex(static_cast<unsigned char>(model[i]), 2)).press(Key::PgDn);
        ASSERT_TRUE(s.wait_for_at(form.row(4), ManualForm::col(40), hex(0x1881 + i, 5)));
      }
      set_model(expected, model);
    }
    leave(s, Key::F10);
    if (c.poke_model) {
      EXPECT_TRUE(s.wait_for(model)) << "the panel shows the applied model";
    }
    EXPECT_EQ(save_image(s, "model.cfg", c.save_questions), expected);
  }
}

// Out-of-range numbers are replaced and the limit is named; the cursor stays on the field.
TEST(Manual, RangeChecks) {
  struct Case {
    const char* name;
    bool value_field;
    const char* typed;
    const char* message;
    const char* shown;  // the field afterwards
  } cases[] = {
      {"address 2000 becomes 1FFF", false, "2000", "Sorry, entered number is greater than 8191",
       " 1FFF"},
      {"address FFFFF is a negative 16-bit number: 0", false, "FFFFF",
       "Sorry, entered number is less than 0", "    0"},
      {"value 100 becomes 0", true, "100", "Sorry, entered number is greater than 255", "   0"},
      {"value 1FF becomes 0", true, "1FF", "Sorry, entered number is greater than 255", "   0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArvRun run(StartOptions{});
    Session& s = run.session();
    ManualForm form = open_manual(s);
    const std::vector<std::uint8_t> bytes = defaults();
    ASSERT_TRUE(form.shows(0, bytes[0]));
    if (c.value_field) s.press(Key::Tab);
    s.keys(c.typed).press(Key::Enter);
    ASSERT_TRUE(s.wait_for(c.message)) << s.dump();
    const int col = c.value_field ? ManualForm::col(41) : ManualForm::col(40);
    EXPECT_TRUE(s.wait_for_at(form.row(c.value_field ? 5 : 4), col, c.shown));
    s.keys(" ");
    ASSERT_TRUE(s.wait_gone(c.message));
    EXPECT_EQ(s.cursor().first, form.row(c.value_field ? 5 : 4)) << "the cursor stays";
    if (!c.value_field && std::string(c.shown) == " 1FFF") {
      EXPECT_TRUE(form.shows(0x1FFF, bytes[0x1FFF])) << "the pass moved to the clamped address";
    }
  }
}

// A value the range check replaces stops PgDn and F10 alike: the form stays at its address
// with the replaced value shown and the cursor on it, and the next F10 takes what it shows.
TEST(Manual, AReplacedValueKeepsTheFormOnItsAddress) {
  for (const Key key : {Key::PgDn, Key::F10}) {
    SCOPED_TRACE(harness::key_name(key));
    ArvRun run(StartOptions{.ident = kValidIdent});
    Session& s = run.session();
    std::vector<std::uint8_t> expected = defaults();
    ManualForm form = open_manual(s);
    s.keys("10").press(Key::Enter);
    ASSERT_TRUE(form.shows(0x10, expected[0x10]));
    s.press(Key::Tab).keys("1FF").press(key);
    ASSERT_TRUE(s.wait_for("Sorry, entered number is greater than 255")) << s.dump();
    s.press(Key::Esc);  // takes the message away, nothing else
    ASSERT_TRUE(s.wait_gone("Sorry, entered number is greater than 255"));
    EXPECT_TRUE(form.shows(0x10, 0)) << s.dump();
    EXPECT_EQ(s.cursor().first, form.row(5)) << "the cursor stays on the value";
    ASSERT_TRUE(s.wait_idle());
    EXPECT_NE(s.screen().find(kTitle), std::string::npos) << "the form goes on";
    s.keys("42");
    leave(s, Key::F10);
    expected[0x10] = 0x42;
    EXPECT_EQ(save_image(s, "kept.cfg"), expected);
  }
}

// F10 with another address typed leaves that field first: the form moves there and stays.
TEST(Manual, AcceptWithAnotherAddressTypedMovesThere) {
  ArvRun run(StartOptions{});
  Session& s = run.session();
  const std::vector<std::uint8_t> bytes = defaults();
  ManualForm form = open_manual(s);
  ASSERT_TRUE(form.shows(0, bytes[0]));
  s.keys("20").press(Key::F10);
  ASSERT_TRUE(form.shows(0x20, bytes[0x20]));
  ASSERT_TRUE(s.wait_idle());
  EXPECT_NE(s.screen().find(kTitle), std::string::npos);
  leave(s, Key::F10);
}

// The next use opens where the last one ended, whether it ended with F10 or Esc.
TEST(Manual, TheAddressIsKeptBetweenUses) {
  ArvRun run(StartOptions{});
  Session& s = run.session();
  const std::vector<std::uint8_t> bytes = defaults();
  ManualForm form = open_manual(s);
  s.press(Key::PgDn);
  ASSERT_TRUE(form.shows(1, bytes[1]));
  s.press(Key::PgDn);
  ASSERT_TRUE(form.shows(2, bytes[2]));
  leave(s, Key::Esc);

  form = open_manual(s, true);
  ASSERT_TRUE(form.shows(2, bytes[2]));
  for (unsigned address : {1u, 0u, 0x1FFFu}) {
    s.press(Key::PgUp);
    ASSERT_TRUE(form.shows(address, bytes[address]));
  }
  leave(s, Key::F10);

  form = open_manual(s, true);
  EXPECT_TRUE(form.shows(0x1FFF, bytes[0x1FFF]));
  leave(s, Key::Esc);
}

}  // namespace
}  // namespace e2e
