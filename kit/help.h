// Help texts, choice lists and the one-line message window.
//
// The help file holds entries, each a key line ("*CH-NUM") followed by its text; the choice
// file holds lists, each a key line ("*PORTS") followed by one entry per line. data/FORMATS.md
// describes both. A file that cannot be read or breaks the format gives kHelpFileBad.
#pragma once

#include <istream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace kit {

constexpr Status kHelpFileBad = 0x0701;  // help or choice-list file missing or malformed

constexpr std::size_t kHelpMaxLines = 1536;
constexpr std::size_t kHelpWidth = 78;  // the inside of the help window
// What a help text should keep to: two blank columns before the border, as its indent keeps
// after the border on the left.
constexpr std::size_t kHelpTextWidth = kHelpWidth - 2;
constexpr std::size_t kChoiceMaxLines = 256;
constexpr std::size_t kChoiceWidth = 40;

constexpr const char* kDataHelp = "*DATA HELP";  // F1 on a field without a help key
constexpr const char* kMenuHelp = "*MENU HELP";  // F1 on a menu item without a help key
constexpr const char* kKeysHelp = "*KEYS";       // the keys, and what to press instead
constexpr const char* kGeneralHelp = "*HELP";    // the kit's help command

// The parsed files; kept by the kit once loaded.
struct HelpTexts {
  std::map<std::string, std::vector<std::string>, std::less<>> entries;
  bool has(std::string_view key) const { return entries.find(key) != entries.end(); }
};
struct ChoiceLists {
  std::map<std::string, std::vector<std::string>, std::less<>> lists;
  bool has(std::string_view key) const { return lists.find(key) != lists.end(); }
};

// Parsing alone, for tests and tools: kOk or kHelpFileBad, with `error` naming the line. A line
// over the width ends the reading at its first character too many.
Status parse_help(std::istream& in, HelpTexts& out, std::string& error);
Status parse_choices(std::istream& in, ChoiceLists& out, std::string& error);

// Loads a file for the kit (replacing what was loaded); kHelpFileBad when it cannot be read,
// is not a regular file (a FIFO, a device), is bigger than its limits allow, or is malformed
// (what was loaded before stays).
Status load_help(const std::string& path);
Status load_choices(const std::string& path);
const HelpTexts& help_texts();
const ChoiceLists& choice_lists();

// The help window (screen rows 0 to 23, 80 columns, titled " HELP SCREEN ") showing the text
// of `key`; PgUp, PgDn, the arrows, Home and End scroll a long text, any other key closes it.
// A key the file lacks shows a line saying so.
void show_help(std::string_view key);

// The choice-list window under (or above) a field at screen row and column: the list's
// entries, the one equal to `current` highlighted first. Up/Down/Home/End/PgUp/PgDn move,
// a letter jumps to the next entry starting with it, Enter chooses, Esc cancels.
// Returns the entry chosen, or the empty string after Esc (or for an unknown list).
std::string choose(std::string_view key, int screen_row, int screen_col,
                   std::string_view current = {});
// The same window over entries the program makes: the index of the entry chosen, or -1 after
// Esc (or when there are none). `selected` is highlighted first.
int choose_from(const std::vector<std::string>& entries, int screen_row, int screen_col,
                int selected = 0);

// The one-line message window (screen row 24, attribute 30): shows the text centred and
// waits for a key. keep_key: the key is pushed back for whoever reads next (the form then
// handles it: F1 opens the field's help), except Esc, which only dismisses the message;
// otherwise it is taken away. Returns the key.
int message(std::string_view text, bool keep_key = false);

// The prompt line (screen row 24) that forms and lists write their prompts on.
void prompt_line(std::string_view text);
void hide_prompt_line();

}  // namespace kit
