#include "base/options.h"

namespace base {
namespace {

// The option `word` stands for, taking its value from the next word when it needs one.
FoundOption match(const std::vector<std::string_view>& words, std::size_t& i,
                  std::span<const OptionSpec> known) {
  const std::string_view word = words[i];
  FoundOption found{.word = std::string(word)};
  const auto next_value = [&](const OptionSpec& option) {
    found.id = option.id;
    if (i + 1 < words.size()) {
      found.value = std::string(words[++i]);
    } else {
      found.missing_value = true;
    }
  };
  if (word.starts_with("--")) {
    const std::string_view body = word.substr(2);
    const std::size_t equals = body.find('=');
    const std::string_view name = body.substr(0, equals);
    for (const OptionSpec& option : known) {
      if (option.name.empty() || option.name != name) continue;
      if (equals == std::string_view::npos) {
        if (option.takes_value) {
          next_value(option);
        } else {
          found.id = option.id;
        }
      } else if (option.takes_value) {
        found.id = option.id;
        found.value = std::string(body.substr(equals + 1));
      }
      break;
    }
    return found;
  }
  if (word.size() < 2) return found;
  for (const OptionSpec& option : known) {
    if (option.letter == 0 || option.letter != word[1]) continue;
    if (word.size() == 2) {
      if (option.takes_value) {
        next_value(option);
      } else {
        found.id = option.id;
      }
    } else if (option.takes_value) {
      found.id = option.id;
      found.value = std::string(word.substr(2));
    }
    break;
  }
  return found;
}

}  // namespace

ParsedArgs parse_options(const std::vector<std::string_view>& words,
                         std::span<const OptionSpec> known, Scan scan) {
  ParsedArgs parsed;
  bool only_operands = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    const bool option_like = !word.empty() && word[0] == '-';
    if (scan == Scan::UpToFirstOperand) {
      if (!option_like) only_operands = true;
    } else if (!only_operands && word == "--") {
      only_operands = true;
      continue;
    }
    if (only_operands || !option_like || (scan == Scan::Anywhere && word == "-")) {
      parsed.operands.emplace_back(word);
      continue;
    }
    parsed.options.push_back(match(words, i, known));
  }
  return parsed;
}

}  // namespace base
