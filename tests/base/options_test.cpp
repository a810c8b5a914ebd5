/*
 * Checks how parse_options splits a list of words into options and operands. Each case names the
 * words, the scan mode and the two lists that must come out; the options found are first flattened
 * to short strings, so one vector comparison covers id, value, order and kind of error. Both scan
 * modes share the table because they treat the same words, such as - and --, differently.
 */
#include "base/options.h"

#include <gtest/gtest.h>

namespace base {
namespace {

enum { kPort, kQuiet, kTrace };
constexpr OptionSpec kSpecs[] = {
    {.id = kPort, .letter = 'p', .name = "port", .takes_value = true},
    {.id = kQuiet, .letter = 'q', .name = "quiet"},
    {.id = kTrace, .name = "trace", .takes_value = true},
};

using Words = std::vector<std::string_view>;

// "id=value" for each option found ("?word" for an unknown one, "!word" for a missing value).
std::vector<std::string> shown(const ParsedArgs& p) {
  std::vector<std::string> out;
  for (const FoundOption& o : p.options) {
    // The sign of the id is tested first: a negative id marks a word that matches no option. A
    // known option that lacks its value, like a final -p, falls to the next branch.
    if (o.id < 0) {
      out.push_back("?" + o.word);
    } else if (o.missing_value) {
      out.push_back("!" + o.word);
    } else {
      out.push_back(std::to_string(o.id) + "=" + o.value);
    }
  }
  return out;
}

TEST(Options, EachFormAndBothWaysToScan) {
  struct Case {
    const char* name;
    Words words;
    Scan scan;
    std::vector<std::string> options, operands;
  } cases[] = {
      {"short, joined, long, long with =",
       {"-p", "A", "-pB", "--port", "C", "--port=D", "-q", "--quiet"},
       Scan::Anywhere,
       {"0=A", "0=B", "0=C", "0=D", "1=", "1="},
       {}},
      {"a value is the next word whatever it is", {"--trace", "-q"}, Scan::Anywhere, {"2=-q"}, {}},
      {"operands anywhere; - is one; after -- all are",
       {"f.hex", "-q", "-", "--", "-p", "x"},
       Scan::Anywhere,
       {"1="},
       {"f.hex", "-", "-p", "x"}},
      {"unknown and missing",
       {"--bogus", "-qx", "--quiet=1", "-p"},
       Scan::Anywhere,
       {"?--bogus", "?-qx", "?--quiet=1", "!-p"},
       {}},
      {"the screen's rule: options up to the first word without -",
       {"-q", "--trace", "t", "-", "--", "file", "-q"},
       Scan::UpToFirstOperand,
       {"1=", "2=t", "?-", "?--"},
       {"file", "-q"}},
      {"an empty word ends the options", {"", "-q"}, Scan::UpToFirstOperand, {}, {"", "-q"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ParsedArgs p = parse_options(c.words, kSpecs, c.scan);
    EXPECT_EQ(shown(p), c.options);
    EXPECT_EQ(p.operands, c.operands);
  }
}

}  // namespace
}  // namespace base
