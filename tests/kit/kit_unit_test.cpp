// Kit logic that needs no terminal: pictures and number fields, the attribute mapping, key
// decoding, the text buffer, menu item placement and the help and choice file parsers.
#include <curses.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "kit/field.h"
#include "kit/form.h"
#include "kit/help.h"
#include "kit/keys.h"
#include "kit/menu.h"
#include "kit/screen.h"
#include "kit/text_buffer.h"

namespace kit {
namespace {

// Each row gives picture::accept one picture character, one typed character and the field's kind.
// The result is the character to store, perhaps upper-cased, with 0 as the refusal. The kind can
// narrow the picture: '!' takes 'x' in a text field but refuses it in a yes/no field.
TEST(Picture, CharactersArePassedUpperCasedOrRefusedByPosition) {
  struct Case {
    char pic;
    char typed;
    Kind kind;
    char stored;  // 0: refused
  };
  const Case cases[] = {
      {'X', 'a', Kind::Text, 'a'},
      {'X', '~', Kind::Text, '~'},
      {'!', 'a', Kind::Text, 'A'},
      {'!', '3', Kind::Text, '3'},
      {'A', 'q', Kind::Text, 'q'},
      {'A', ' ', Kind::Text, ' '},
      {'A', '7', Kind::Text, 0},
      {'9', '7', Kind::Int16, '7'},
      {'9', '-', Kind::Int16, '-'},
      {'9', 'x', Kind::Int16, 0},
      {'9', '.', Kind::Int32, 0},
      {'#', '.', Kind::Int32, '.'},
      {'#', 'e', Kind::Int32, 'E'},
      {'H', 'f', Kind::Int16, 'F'},
      {'H', 'g', Kind::Int16, 0},
      {'\\', '7', Kind::Int16, '7'},
      {'\\', '8', Kind::Int16, 0},
      {'Z', '\x80', Kind::Text, '\x80'},
      {'X', '\t', Kind::Text, 0},
      {'!', 'y', Kind::YesNo, 'Y'},
      {'!', 'n', Kind::YesNo, 'N'},
      {'!', 'x', Kind::YesNo, 0},
      // Printable means ASCII: both bytes of an e-acute in UTF-8, and DEL, are refused.
      {'!', '\xC3', Kind::Text, 0},
      {'!', '\xA9', Kind::Text, 0},
      {'!', '\x7F', Kind::Text, 0},
      {'X', '\xE9', Kind::Text, 0},
      {'A', '\xE9', Kind::Text, 0},
      {'!', '~', Kind::Text, '~'},
  };
  for (const auto& c : cases)
    EXPECT_EQ(picture::accept(c.pic, c.typed, c.kind), c.stored)
        << "picture " << c.pic << " typed " << c.typed;
}

// A layout splits a picture into the characters to show and a mask of equal length, where 'l' is a
// literal and 'i' an input position. Decimals and base are then read from the layout, not from the
// raw picture.
TEST(Picture, LiteralsAndEscapes) {
  // Each caret disappears and makes the next character a literal, so ten picture characters become
  // eight positions. The dash needs no caret, as it is a literal by itself, and so are the blanks
  // in the next picture.
  const auto l = picture::layout("^9^9-!!!!!");
  EXPECT_EQ(l.chars, "99-!!!!!");
  EXPECT_EQ(l.mask, "llliiiii");
  const auto y = picture::layout("  !  ");
  EXPECT_EQ(y.mask, "llill");
  EXPECT_EQ(picture::implied_decimals(picture::layout("9999.9999")), 4);
  EXPECT_EQ(picture::implied_decimals(picture::layout("99.9")), 1);
  EXPECT_EQ(picture::implied_decimals(picture::layout("999")), 0);
  EXPECT_EQ(picture::number_base(picture::layout("HHHHH")), 16);
  // The C++ literal stands for four backslashes. That picture limits typing to the digits 0 to 7,
  // but the number is still read as decimal: 777 stays 777 and does not become 511.
  EXPECT_EQ(picture::number_base(picture::layout("\\\\\\\\")), 10);
}

// The value is a scaled integer: the picture's decimals say where the point goes, so 1514000 under
// four decimals is 151.4000.
struct NumberCase {
  const char* picture;
  std::int64_t value;
  const char* shown;
};

// The text is always as wide as the layout, padded with blanks on the left: 32 under "99.9" gives
// " 3.2". A value with too many digits, such as 1000 under "999", fills the field with asterisks
// instead of losing a digit.
TEST(Picture, NumbersShowRightAlignedWithTheirDecimalPoint) {
  const NumberCase cases[] = {
      {"9999.9999", 1514000, " 151.4000"},
      {"9999.9999", 0, "   0.0000"},
      {"99999.9", 17500, " 1750.0"},
      {"99.9", 32, " 3.2"},
      {"999", 7, "  7"},
      {"999", -23, "-23"},
      {"HHHHH", 0x1FFF, " 1FFF"},
      {"HHHH", 0xFF, "  FF"},
      {"999", 1000, "***"},
      {"9999.99", 99696, " 996.96"},
  };
  for (const auto& c : cases) {
    const auto l = picture::layout(c.picture);
    EXPECT_EQ(
        picture::format_number(c.value, l, picture::implied_decimals(l), picture::number_base(l)),
        c.shown)
        << c.picture << " " << c.value;
  }
}

// Parsing reverses the scaling and skips blanks, even those between the digits and the point: "151
// .4062" gives 151 * 10000 + 4062 = 1514062. A blank field is a valid 0, while a minus sign after
// a digit is refused.
TEST(Picture, NumbersParseFromWhatWasTyped) {
  struct Case {
    const char* picture;
    const char* text;
    bool ok;
    std::int64_t value;
  };
  const Case cases[] = {
      {"9999.9999", "151 .4062", true, 1514062},  // typed "151" then "." then "4062"
      {"9999.9999", " 151.4000", true, 1514000},
      {"9999.9999", "    .5   ", true, 5000},  // missing decimals count as zeros
      {"9999.9999", "         ", true, 0},
      {"99.9", " 3.2", true, 32},
      {"999", "-23", true, -23},
      {"999", "1-2", false, 0},
      {"HHHHH", "2000 ", true, 0x2000},
      {"HHHHH", " 1FFF", true, 0x1FFF},
      {"HHHHH", " 1FFE", true, 0x1FFE},  // E is a digit here, not an exponent
      {"HHHH", "E0  ", true, 0xE0},
      {"HHHH", "  1G", false, 0},
      {"\\\\\\\\", " 777", true, 777},
      {"#######", "1.5E2  ", true, 150},
      {"9999", "99999", true, 9999},  // only the input positions count
  };
  for (const auto& c : cases) {
    const auto l = picture::layout(c.picture);
    // No case expects -1, so a parser that reported success without storing a value would be
    // noticed.
    std::int64_t v = -1;
    EXPECT_EQ(
        picture::parse_number(c.text, l, picture::implied_decimals(l), picture::number_base(l), v),
        c.ok)
        << c.picture << " '" << c.text << "'";
    // The value is compared only after a successful parse; the test promises nothing about it
    // after a refusal.
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.picture << " '" << c.text << "'";
    }
  }
}

// A value of the wrong type cannot be bound: these calls do not compile.
template <typename T>
concept BindsAsNumber = requires(T* p) {
  // The call is only checked for being well formed and never runs. Inside a requires expression on
  // a template parameter, a call that does not compile makes the concept false instead of stopping
  // the build.
  number(p, "999");
};
// The parameter is a pointer to the whole type, so for char[9] it is a pointer to an array and the
// length stays part of the type.
template <typename T>
concept BindsAsText = requires(T* p) {
  text(p, "XXX");
};
template <typename T>
concept BindsAsYesNo = requires(T* p) {
  yes_no(p);
};
// These rules are settled while compiling: binding a type that should be refused breaks the build
// before any test runs.
static_assert(BindsAsNumber<std::int16_t> && BindsAsNumber<std::int32_t>);
static_assert(!BindsAsNumber<std::string> && !BindsAsNumber<bool> && !BindsAsNumber<double> &&
              !BindsAsNumber<std::int64_t> && !BindsAsNumber<std::uint16_t>);
static_assert(BindsAsText<std::string> && BindsAsText<char[9]>);
static_assert(!BindsAsText<std::int32_t> && !BindsAsText<bool> && !BindsAsText<const char[9]>);
static_assert(BindsAsYesNo<bool> && !BindsAsYesNo<int> && !BindsAsYesNo<std::string>);

// A Value points at the caller's variable and holds no copy of it, so the variable must live as
// long as the Value is used. The factory called decides the kind, the protection and, for some,
// the picture.
TEST(Values, FactoriesFixKindPictureBindingAndLimits) {
  std::int16_t channel = 0;
  std::int32_t frequency = 0;
  std::string name;
  char model[9] = {};
  bool bell = false;
  const Limits limits{.minimum = 1, .maximum = 320};
  const Value n16 = number(&channel, "999", limits);
  EXPECT_EQ(n16.kind, Kind::Int16);
  EXPECT_EQ(n16.picture, "999");
  // Stops the test here if there are no limits, because the next line dereferences the optional.
  ASSERT_TRUE(n16.limits.has_value());
  EXPECT_EQ(n16.limits->maximum, 320);
  EXPECT_EQ(std::get<std::int16_t*>(n16.binding), &channel);
  const Value n32 = number(&frequency, "9999.9999");
  EXPECT_EQ(n32.kind, Kind::Int32);
  EXPECT_FALSE(n32.limits.has_value());
  const Value fixed = text(&model, "^9^9-!!!!!");
  EXPECT_EQ(fixed.kind, Kind::Text);
  EXPECT_EQ(std::get<CharBuffer>(fixed.binding).data, model);
  // The size is that of the whole array. The picture has eight positions, which leaves one byte of
  // the nine.
  EXPECT_EQ(std::get<CharBuffer>(fixed.binding).size, 9u);
  const Value listed = choice(&name, "AAAAA", "*SIGTYPE");
  EXPECT_EQ(listed.protection, Protection::ChoiceOnly);
  EXPECT_EQ(listed.choices, "*SIGTYPE");
  // A display-only value takes a width instead of a picture; 7 becomes seven X positions.
  const Value display = shown(&name, 7);
  EXPECT_EQ(display.protection, Protection::DisplayOnly);
  EXPECT_EQ(display.picture, "XXXXXXX");
  EXPECT_EQ(yes_no(&bell).picture, " ! ");
  EXPECT_EQ(yes_no(&bell, "  !  ").picture, "  !  ");
  EXPECT_EQ(text(&name, "XX").protect(Protection::Protected).protection, Protection::Protected);
  EXPECT_EQ(FieldSpec{}.value.kind, Kind::Label);  // a row without a value is a heading
}

// A key bound again is overridden until the later binding ends; then the earlier one counts
// again, whichever order the bindings end in.
// Absent rows move up the rows below them; in a form of side-by-side columns only the rows of
// their own column, and a row that another field of the column still uses stays.
TEST(Rows, AbsentRowsMoveUpTheRowsBelowInTheirColumn) {
  // The first three members describe a field as the form's table would; the last is the screen row
  // expected for it.
  struct Row {
    int row;
    int column;
    bool when;
    int shown;  // -1: absent
  };
  struct Case {
    const char* what;
    std::vector<Row> rows;
  } cases[] = {
      {"one column", {{0, 0, true, 0}, {1, 0, false, -1}, {2, 0, true, 1}, {3, 0, true, 2}}},
      {"a row still used by a field beside it stays",
       {{1, 0, false, -1}, {1, 0, true, 1}, {2, 0, true, 2}}},
      {"two columns: the right one closes up alone",
       {{0, 0, true, 0},
        {3, 0, true, 3},
        {4, 0, true, 4},
        {17, 0, false, -1},
        {0, 1, true, 0},
        {3, 1, false, -1},
        {4, 1, true, 3},
        {5, 1, true, 4}}},
      {"two columns, both with a row gone",
       {{2, 0, false, -1}, {3, 0, true, 2}, {0, 1, false, -1}, {3, 1, true, 2}}},
  };
  // In the third case the right column loses row 3, so its rows 4 and 5 move to 3 and 4 while the
  // left column keeps its own. Row numbers that no field uses are not closed up: row 3 of the left
  // column stays at 3 although rows 1 and 2 are empty.
  for (const Case& c : cases) {
    std::vector<FieldSpec> fields;
    for (const Row& r : c.rows)
      fields.push_back({.when = r.when, .at = {.row = r.row, .column = r.column}, .label = "L"});
    // The result has one entry for each field, absent ones included, in the order of the fields.
    // That is why the same index serves both lists below.
    const std::vector<int> rows = present_rows(fields);
    ASSERT_EQ(rows.size(), c.rows.size()) << c.what;
    for (std::size_t i = 0; i < rows.size(); ++i)
      EXPECT_EQ(rows[i], c.rows[i].shown) << c.what << " " << i;
  }
}

// Each binding adds its routine to the shared table and takes it out again when it is released or
// destroyed, so the inner blocks here set how long a key stays bound.
TEST(KeyBindings, LaterBindingsOverrideAndEachGivesItsOwnBack) {
  struct Tagged {  // a routine that says which it is
    int tag;
    int operator()(Form&) const { return 0; }
  };
  auto table = std::make_shared<KeyBindings>();
  // The routine is not called: target() reaches the stored Tagged object to read its tag. It would
  // give null for another callable type, so every routine in this test must be a Tagged.
  auto bound = [&](int key) -> int {  // the tag of the key's routine, 0: none
    const KeyRoutine* r = table->find(key);
    return r ? r->target<Tagged>()->tag : 0;
  };
  // KeyBinding takes a list of what add() returned, so that one object can hold several keys; here
  // it holds one.
  auto bind = [&](int key, int tag) { return KeyBinding(table, {table->add(key, Tagged{tag})}); };
  {
    const KeyBinding paging = bind(key::kPgDn, 11);
    EXPECT_EQ(bound(key::kPgDn), 11);
    {
      const KeyBinding sub = bind(key::kPgDn, 22);  // a sub-form's routine takes the key
      EXPECT_EQ(bound(key::kPgDn), 22);
      EXPECT_EQ(bound(key::kPgUp), 0);
    }
    EXPECT_EQ(bound(key::kPgDn), 11);  // given back
  }
  EXPECT_EQ(bound(key::kPgDn), 0);

  // Given back out of order: the one still held counts.
  KeyBinding first = bind(key::kPgUp, 1);
  KeyBinding second = bind(key::kPgUp, 2);
  // Removal goes by binding and not by position. Dropping whichever routine was added last would
  // remove tag 2 here and leave tag 1.
  first.release();
  EXPECT_EQ(bound(key::kPgUp), 2);
  KeyBinding moved = std::move(second);  // a moved binding is given back once, by its owner
  second.release();
  EXPECT_EQ(bound(key::kPgUp), 2);
  moved.release();
  EXPECT_EQ(bound(key::kPgUp), 0);

  // A binding that outlives its table does nothing when it ends.
  KeyBinding late = bind(key::kF2, 3);
  // late is destroyed after this, at the end of the test, when its table is gone. Passing means
  // getting through that destructor. bound() must not be called from here on, since it would
  // dereference the empty pointer.
  table.reset();
}

// The PC numbers have blue in bit 0 and red in bit 2, curses the other way round. PC 1 is
// therefore curses 4, and PC 3 (green and blue) is curses 6, while 0, 2, 5 and 7 stay the same.
TEST(Attributes, PcColoursSwapRedAndBlueForCurses) {
  const int expect[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                         COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  for (int pc = 0; pc < 8; ++pc) EXPECT_EQ(curses_colour(pc), expect[pc]) << "PC colour " << pc;
}

// Curses keeps pair 0 for the terminal's default colours and does not let a program redefine it,
// so grey on black must be the combination that lands there.
TEST(Attributes, EveryColourCombinationHasItsOwnPairAndGreyOnBlackIsPairZero) {
  EXPECT_EQ(pair_number(COLOR_WHITE, COLOR_BLACK), 0);
  std::set<int> seen;
  for (int bg = 0; bg < 8; ++bg)
    for (int fg = 0; fg < 8; ++fg) {
      const int p = pair_number(fg, bg);
      EXPECT_GE(p, 0);
      EXPECT_LT(p, 64);  // 8-colour terminals have 64 pairs
      // insert() reports false for a number already seen. With 64 combinations and a range of 0 to
      // 63, passing means that each pair number is used exactly once.
      EXPECT_TRUE(seen.insert(p).second) << fg << "/" << bg;
    }
}

TEST(Attributes, TablesGiveTheirPcAttributes) {
  struct Case {
    int logical;
    std::uint8_t mono, colour;
  };
  const Case cases[] = {{1, 0x07, 0x07},  {2, 0x70, 0x70},  {3, 0x0F, 0x0F}, {4, 0x8F, 0x4F},
                        {17, 0x07, 0x03}, {25, 0x70, 0x30}, {30, 0x0F, 0x47}};
  // Without a colour terminal the colour table cannot be chosen.
  use_colour(true);
  // The request is ignored without a colour screen, so the lookups below must give the monochrome
  // column.
  EXPECT_FALSE(colour_in_use());
  for (const auto& c : cases) EXPECT_EQ(pc_attribute(c.logical), c.mono) << c.logical;
  // Monochrome rendition: bright is bold, bit 7 blinks, a lit background is reverse video.
  EXPECT_EQ(curses_attr(0x07), A_NORMAL);
  EXPECT_EQ(curses_attr(0x0F), A_BOLD);
  EXPECT_EQ(curses_attr(0x8F), A_BOLD | A_BLINK);
  EXPECT_EQ(curses_attr(0x70), A_REVERSE);
}

// Several codes lead to one key, because terminals differ in what they send: 0x7F, 0x08 and
// KEY_BACKSPACE are all Backspace. Some control characters stand in for keys too, such as 1
// (Ctrl-A) for Home. Printable characters pass unchanged.
TEST(Keys, CursesCodesBecomePcScanCodes) {
  struct Case {
    int curses;
    int kit;
  };
  const Case cases[] = {
      {KEY_F(1), key::kF1},
      {KEY_F(2), key::kF2},
      {KEY_F(10), key::kF10},
      {KEY_PPAGE, key::kPgUp},
      {KEY_NPAGE, key::kPgDn},
      {KEY_HOME, key::kHome},
      {KEY_END, key::kEnd},
      {KEY_UP, key::kUp},
      {KEY_DOWN, key::kDown},
      {KEY_LEFT, key::kLeft},
      {KEY_RIGHT, key::kRight},
      {KEY_BTAB, key::kShiftTab},
      {KEY_DC, key::kDelete},
      {KEY_BACKSPACE, key::kBackspace},
      {0x7F, key::kBackspace},
      {0x08, key::kBackspace},
      {'\r', key::kEnter},
      {'\n', key::kEnter},
      {KEY_ENTER, key::kEnter},
      {'\t', key::kTab},
      {27, key::kEsc},
      {KEY_FIND, key::kHome},
      {KEY_SELECT, key::kEnd},
      {1, key::kHome},
      {5, key::kEnd},
      {16, key::kShiftTab},
      {18, key::kPgUp},
      {14, key::kPgDn},
      {4, key::kDelete},
      {'a', 'a'},
      {'Z', 'Z'},
      {' ', ' '},
  };
  for (const auto& c : cases) EXPECT_EQ(from_curses(c.curses), c.kit) << c.curses;
  // Special keys are PC scan codes made negative, which keeps them apart from typed characters. F1
  // to F10 run from -59 down to -68.
  EXPECT_EQ(key::kF1, -59);
  EXPECT_EQ(key::kF10, -68);
  EXPECT_EQ(key::kPgUp, -73);
  EXPECT_EQ(key::kPgDn, -81);
  EXPECT_EQ(key_name(key::kF10), "F10");
  EXPECT_EQ(key_name(key::kPgUp), "PgUp");
  EXPECT_EQ(key_name('q'), "q");
}

// The buffer holds three lines of five characters. Cutting a long line still counts as success;
// append() returns false only when no line is free, and then the buffer stays as it was. An empty
// string takes up a line.
TEST(TextBuffer, CutsLinesAtTheWidthAndStopsWhenFull) {
  TextBuffer b(3, 5);
  EXPECT_TRUE(b.append("abcdefgh"));
  EXPECT_TRUE(b.append(""));
  EXPECT_TRUE(b.append("xyz"));
  EXPECT_FALSE(b.append("one too many"));
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(b.line(0), "abcde");
  EXPECT_EQ(b.line(1), "");
  EXPECT_EQ(b.line(2), "xyz");
  b.clear();
  EXPECT_TRUE(b.empty());
}

// The title "Command:" is 8 wide, so the first item starts at 8 + 2 = 10. "Help" then puts the
// next at 10 + 4 + 2 = 16, and the longer "Radio" moves the last from 22 to 29.
TEST(Menu, ItemsStartTwoColumnsAfterTheTitleAndEachOther) {
  MenuBar<> bar{.title = "Command:",
                .items = {{.text = "Help"}, {.text = "File"}, {.text = "Radio"}, {.text = "Edit"}}};
  EXPECT_EQ(item_column(bar, 0), 10);
  EXPECT_EQ(item_column(bar, 1), 16);
  EXPECT_EQ(item_column(bar, 2), 22);
  EXPECT_EQ(item_column(bar, 3), 29);
  bar.items[1].col = 40;  // an item with its own column keeps it
  EXPECT_EQ(item_column(bar, 1), 40);
}

// Feeds a string to the parser as if it were a file, so that each test can show its input beside
// the result.
Status help_of(const std::string& text, HelpTexts& out, std::string& error) {
  std::istringstream in(text);
  return parse_help(in, out, error);
}
Status choices_of(const std::string& text, ChoiceLists& out, std::string& error) {
  std::istringstream in(text);
  return parse_choices(in, out, error);
}

// Blank lines before and after an entry's text are dropped, but one between two lines is kept, as
// are leading blanks. Trailing blanks and carriage returns go, so "*B  " is the key "*B". Key
// lines that follow each other share the text below them.
TEST(HelpFile, EntriesKeepTheirTextAndShareItAcrossKeyLines) {
  HelpTexts t;
  std::string error;
  ASSERT_EQ(help_of("# comment\n*A\n\n  first\n\n  second\n\n\n*B  \n*C\r\nshared\r\n", t, error),
            kOk)
      << error;
  ASSERT_TRUE(t.has("*A"));
  EXPECT_EQ(t.entries.at("*A"), (std::vector<std::string>{"  first", "", "  second"}));
  EXPECT_EQ(t.entries.at("*B"), std::vector<std::string>{"shared"});
  EXPECT_EQ(t.entries.at("*C"), std::vector<std::string>{"shared"});
}

TEST(HelpFile, MalformedFilesAreRefused) {
  const std::string long_line(79, 'x');
  std::string too_many = "*A\n";
  // The key line counts too: with these 1536 lines the file has 1537, one over the limit.
  for (int i = 0; i < 1536; ++i) too_many += "line\n";
  const struct {
    const char* why;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"text before the first key", "stray\n*A\ntext\n"},
      {"key twice", "*A\none\n*A\ntwo\n"},
      {"key without text", "*A\ntext\n*B\n\n"},
      {"lone star", "*\ntext\n"},
      {"line too long", "*A\n" + long_line + "\n"},
      {"control character", "*A\nbad\ttab\n"},
      {"more than 1536 lines", too_many},
  };
  for (const auto& c : cases) {
    HelpTexts t;
    // An entry put in beforehand shows that a refused file leaves the caller's texts alone, even
    // when the fault comes after entries that were good.
    t.entries["*KEEP"] = {"x"};
    std::string error;
    EXPECT_EQ(help_of(c.text, t, error), kHelpFileBad) << c.why;
    EXPECT_TRUE(t.has("*KEEP")) << c.why << ": a refused file changes nothing";
  }
}

// A file exactly at a limit is still a good file: 1536 lines or lines of 78 characters for
// help, 256 lines or entries of 40 characters for choices.
TEST(HelpFile, FilesRightAtTheLimitsLoad) {
  std::string full_help = "*A\n";
  // Starts at 1 because the key line is the first of the 1536; the choice file below reaches its
  // 256 lines in the same way.
  for (int i = 1; i < 1536; ++i) full_help += "line\n";
  std::string full_choices = "*A\n";
  for (int i = 1; i < 256; ++i) full_choices += "e\n";
  const std::string wide_help = "*A\n" + std::string(78, 'x') + "\n";
  const std::string wide_choice = "*A\n" + std::string(40, 'x') + "\n";
  std::string error;
  for (const std::string& good : {full_help, wide_help}) {
    HelpTexts t;
    EXPECT_EQ(help_of(good, t, error), kOk) << error;
    EXPECT_TRUE(t.has("*A"));
  }
  for (const std::string& good : {full_choices, wide_choice}) {
    ChoiceLists c;
    EXPECT_EQ(choices_of(good, c, error), kOk) << error;
    EXPECT_TRUE(c.has("*A"));
  }
}

// Unlike in help texts, blank lines between entries are dropped, since each entry is one item to
// choose from. Trailing blanks go here as well.
TEST(ChoiceFile, ListsInFileOrderAndLimits) {
  ChoiceLists c;
  std::string error;
  ASSERT_EQ(choices_of("*PORTS\nCOM1:\n\nCOM2:  \n*RFPOW\nNormal\nLow\n", c, error), kOk) << error;
  EXPECT_EQ(c.lists.at("*PORTS"), (std::vector<std::string>{"COM1:", "COM2:"}));
  EXPECT_EQ(c.lists.at("*RFPOW"), (std::vector<std::string>{"Normal", "Low"}));
  const std::string long_line(41, 'x');
  std::string too_many = "*A\n";
  // With the key line this makes 257 lines, one more than a choice file may have.
  for (int i = 0; i < 256; ++i) too_many += "e\n";
  // In order: a key without entries, an entry before any key, an entry one character too wide, too
  // many lines and a key given twice.
  for (const std::string& bad :
       {std::string("*A\n"), std::string("entry\n*A\nx\n"), "*A\n" + long_line + "\n", too_many,
        std::string("*A\nx\n*A\ny\n")}) {
    ChoiceLists d;
    // Only the start of the text goes into the failure message, as one of the files is 257 lines
    // long.
    EXPECT_EQ(choices_of(bad, d, error), kHelpFileBad) << bad.substr(0, 20);
  }
}

// An input that never ends a line: `size` letters, and a count of how many were taken.
class EndlessLine : public std::streambuf {
 public:
  explicit EndlessLine(std::size_t size) : left_(size) {}
  // Counts what was handed over in whole chunks, not what the reader used: reading a single
  // character already gives 256.
  std::size_t taken() const { return taken_; }

 protected:
  // The stream calls this when its chunk is used up. It refills the chunk, points the read area at
  // it and returns the first character without consuming it, as a stream buffer must; at the end
  // of the input it returns eof.
  int_type underflow() override {
    if (left_ == 0) return traits_type::eof();
    const std::size_t n = std::min(left_, sizeof chunk_);
    std::fill(chunk_, chunk_ + n, 'x');
    left_ -= n;
    taken_ += n;
    setg(chunk_, chunk_, chunk_ + n);
    return traits_type::to_int_type(chunk_[0]);
  }

 private:
  std::size_t left_;
  std::size_t taken_ = 0;
  char chunk_[256];
};

// A line over the width is refused at its first character too many: the rest of it (here
// 64 MiB, as good as endless) is never read, and nothing grows to hold it.
TEST(HelpFile, AnEndlessLineStopsAtTheLimit) {
  // The two parsers fill different types. Lambdas without captures convert to plain function
  // pointers, so each can keep its own output object and share one signature.
  const struct {
    const char* file;
    std::size_t width;
    Status (*parse)(std::istream&, std::string&);
  } cases[] = {
      {"help", kHelpWidth,
       [](std::istream& in, std::string& error) {
         HelpTexts t;
         return parse_help(in, t, error);
       }},
      {"choices", kChoiceWidth,
       [](std::istream& in, std::string& error) {
         ChoiceLists c;
         return parse_choices(in, c, error);
       }},
  };
  for (const auto& c : cases) {
    EndlessLine source(std::size_t{64} << 20);
    // The stream does not own its buffer, so source is declared first and outlives it.
    std::istream in(&source);
    std::string error;
    EXPECT_EQ(c.parse(in, error), kHelpFileBad) << c.file;
    EXPECT_NE(error.find("line 1: longer than"), std::string::npos) << c.file << ": " << error;
    // The widths allowed, 78 and 40, both fit in the first chunk of 256, so the parser must give
    // up before asking for a second. Reading the whole line before measuring it would take all
    // 67108864 characters.
    EXPECT_LE(source.taken(), 256u) << c.file << ": one chunk of the source at most";
  }
}

// A file that cannot be opened gives the same status as a malformed one, so callers have one code
// to test. Its number is fixed here as well.
TEST(HelpFile, LoadingAMissingFileGivesTheHelpStatus) {
  EXPECT_EQ(load_help("/nonexistent/arv.hlp"), kHelpFileBad);
  EXPECT_EQ(load_choices("/nonexistent/arv.chl"), kHelpFileBad);
  EXPECT_EQ(kHelpFileBad, 0x0701);
}

}  // namespace
}  // namespace kit
