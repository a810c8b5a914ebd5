// The help and choice-list parsers: any text is taken or refused, and what is taken keeps to
// the limits the windows rely on (line count and width, no control characters, no empty
// entry).
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/fuzz_common.h"
#include "kit/help.h"

namespace {

template <typename Map>
void check_entries(const Map& entries, std::size_t max_lines, std::size_t width) {
  FUZZ_CHECK(!entries.empty());
  for (const auto& [key, lines] : entries) {
    FUZZ_CHECK(key.size() >= 2 && key[0] == '*');
    FUZZ_CHECK(!lines.empty() && lines.size() <= max_lines);
    FUZZ_CHECK(!lines.back().empty());
    for (const std::string& line : lines) {
      FUZZ_CHECK(line.size() <= width);
      for (char c : line) {
        const auto u = static_cast<unsigned char>(c);
        FUZZ_CHECK(u >= 0x20 && u != 0x7F);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  {
    std::istringstream in(text);
    kit::HelpTexts help;
    if (kit::parse_help(in, help, error) == kOk) {
      check_entries(help.entries, kit::kHelpMaxLines, kit::kHelpWidth);
    } else {
      FUZZ_CHECK(!error.empty() && help.entries.empty());
    }
  }
  {
    std::istringstream in(text);
    kit::ChoiceLists choices;
    if (kit::parse_choices(in, choices, error) == kOk) {
      check_entries(choices.lists, kit::kChoiceMaxLines, kit::kChoiceWidth);
    } else {
      FUZZ_CHECK(!error.empty() && choices.lists.empty());
    }
  }
  return 0;
}
