// The text helpers the file readers, the link and the forms share.
#include "base/text.h"

#include <gtest/gtest.h>

#include <string>

namespace base {
namespace {

TEST(HexValue, DigitsOfEitherCaseOrOnlyUpper) {
  const struct {
    char c;
    int any;    // what a file reader takes
    int upper;  // what the simulated radio takes
  } cases[] = {
      {'0', 0, 0},   {'9', 9, 9},   {'A', 10, 10}, {'F', 15, 15},  {'a', 10, -1},
      {'f', 15, -1}, {'G', -1, -1}, {'g', -1, -1}, {'/', -1, -1},  {':', -1, -1},
      {'@', -1, -1}, {'`', -1, -1}, {' ', -1, -1}, {'\r', -1, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hex_value(c.c), c.any) << c.c;
    EXPECT_EQ(hex_value(c.c, HexLetters::Upper), c.upper) << c.c;
  }
  EXPECT_EQ(hex_value(-1), -1);  // EOF from a stream
}

TEST(Rtrim, DropsOnlyTheGivenCharactersAtTheEnd) {
  const struct {
    std::string text;
    std::string blanks;
    std::string kept;
  } cases[] = {
      {"COM1   ", " ", "COM1"},
      {"  two words  ", " ", "  two words"},
      {"line \r", " ", "line \r"},
      {"line \r", " \r", "line"},
      {"tab\t", " ", "tab\t"},
      {"    ", " ", ""},
      {"", " ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(rtrim(c.text, c.blanks), c.kept) << '"' << c.text << '"';
  EXPECT_EQ(rtrim("name  "), "name");
}

}  // namespace
}  // namespace base
