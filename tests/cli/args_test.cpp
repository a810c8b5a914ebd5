/*
 * Checks how the words of a command line become a cli::Args, or a refusal with its text. Each
 * table row is parsed into a fresh Args and a fresh error string, so no row sees what an earlier
 * one left behind. The first test compares the fields of accepted lines, the second the exact
 * message for refused ones. The words are views of string literals, so they stay valid for the
 * whole run.
 */
#include "cli/args.h"

#include <gtest/gtest.h>

namespace {

using Words = std::vector<std::string_view>;

TEST(Args, OptionsInAnyOrderAndEachOfTheirForms) {
  struct Case {
    const char* name;
    Words words;
    std::vector<std::string> ports, files;
    std::string output, trace;
    bool verify, quiet, json;
    // Rows that stop after json leave these two false, so only the last row has to name them.
    bool keep_identity = false, accept_damaged = false;
  };
  // A comma separates ports, but not the settings of a simulated one: COM2,sim:paced,cts-never
  // gives two ports, because cts-never stays with sim:paced.
  const Case cases[] = {
      {"short options",
       {"download", "-p", "COM1", "f.hex", "--verify"},
       {"COM1"},
       {"f.hex"},
       "",
       "",
       true,
       false,
       false},
      {"joined and long",
       {"upload", "-pCOM2,sim:paced,cts-never", "--output=o.hex", "-q"},
       {"COM2", "sim:paced,cts-never"},
       {},
       "o.hex",
       "",
       false,
       true,
       false},
      {"-p twice adds",
       {"verify", "--port", "COM1", "-p", "/dev/ttyUSB3", "--json", "f.hex"},
       {"COM1", "/dev/ttyUSB3"},
       {"f.hex"},
       "",
       "",
       false,
       false,
       true},
      {"the trace file",
       {"download", "--trace", "t.txt", "f.hex"},
       {},
       {"f.hex"},
       "",
       "t.txt",
       false,
       false,
       false},
      {"after --, files only",
       {"diff", "--", "-a.hex", "--json"},
       {},
       {"-a.hex", "--json"},
       "",
       "",
       false,
       false,
       false},
      {"a fleet's identities and a damaged file",
       {"download", "--keep-identity", "f.hex", "--accept-damaged", "-p", "sim"},
       {"sim"},
       {"f.hex"},
       "",
       "",
       false,
       false,
       false,
       true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cli::Args a;
    std::string error;
    ASSERT_TRUE(cli::parse_args(c.words, a, error)) << error;
    // The first word is the command; rows in this table must not be empty, or there would be no
    // c.words[0] to read.
    EXPECT_EQ(a.command, std::string(c.words[0]));
    EXPECT_EQ(a.ports, c.ports);
    EXPECT_EQ(a.files, c.files);
    EXPECT_EQ(a.output, c.output);
    EXPECT_EQ(a.trace, c.trace);
    EXPECT_EQ(a.verify, c.verify);
    EXPECT_EQ(a.quiet, c.quiet);
    EXPECT_EQ(a.json, c.json);
    EXPECT_EQ(a.keep_identity, c.keep_identity);
    EXPECT_EQ(a.accept_damaged, c.accept_damaged);
  }
}

TEST(Args, MistakesAreNamed) {
  struct Case {
    Words words;
    const char* error;
  };
  // The message repeats the option word as typed: -p followed by a lone comma is reported as -p,
  // but --port=,, is reported whole because its value is part of the same word.
  const Case cases[] = {
      {{"download", "--verfy", "f.hex"}, "unknown option --verfy"},
      {{"upload", "-o"}, "option -o needs a value"},
      {{"upload", "--trace"}, "option --trace needs a value"},
      {{}, "no command"},
      // A -p that names nothing is a mistake, not a wish for the setup's port.
      {{"download", "-p", "", "f.hex"}, "option -p names no port"},
      {{"download", "-p", ",", "f.hex"}, "option -p names no port"},
      {{"download", "--port=,,", "f.hex"}, "option --port=,, names no port"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    cli::Args a;
    std::string error;
    EXPECT_FALSE(cli::parse_args(c.words, a, error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
