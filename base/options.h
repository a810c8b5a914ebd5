// Command-line options, for the screen's switches and for the subcommands alike.
//
// A word that starts with "-" is an option: "--name", "--name=VALUE", "-x", or "-xVALUE" for a
// letter that takes a value. An option that takes a value and is given without "=" or joined
// letters takes the next word, whatever it is. Two ways to scan:
//
//   UpToFirstOperand  options up to the first word that does not start with "-" (the screen's
//                     rule); that word and every word after it are operands
//   Anywhere          options and operands in any order; "-" alone is an operand and "--"
//                     makes every word after it one
//
// Nothing is refused here: an unknown option and a missing value are reported in order, for
// the caller to refuse or to ignore.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace base {

struct OptionSpec {
  int id = 0;
  char letter = 0;        // 'p' for "-p"; 0: no short form
  std::string_view name;  // "port" for "--port"; empty: no long form
  bool takes_value = false;
};

struct FoundOption {
  int id = -1;                 // the id of the option found; -1 for one that no OptionSpec names
  std::string word;            // the word as given ("--port=COM1", "-q")
  std::string value;           // for an option that takes one
  bool missing_value = false;  // it takes a value and none followed
};

struct ParsedArgs {
  std::vector<FoundOption> options;  // in the order given
  std::vector<std::string> operands;
};

enum class Scan { UpToFirstOperand, Anywhere };

ParsedArgs parse_options(const std::vector<std::string_view>& words,
                         std::span<const OptionSpec> known, Scan scan);

}  // namespace base
