/*
 * Turns one constant table of rows into the tree that the menu code runs. Each row names the bar
 * it stands on, and main_menu_tree appends it to that bar's item list. Bars are linked by number,
 * so one Bar value serves as a row's home, as an index into tree.bars and as the submenu an item
 * opens. Order within a bar follows the order of the rows. The Model-Table row is the only one
 * that can be left out.
 */
#include "app/menu_tree.h"

#include <string>
#include <string_view>

namespace app {
namespace {

// The values index both kTitles and tree.bars, so kCommand has to stay 0, the top bar, and
// kBarCount has to stay last. The enum is unscoped because the code relies on its plain conversion
// to int.
enum Bar { kCommand, kFile, kRadio, kEdit, kPrintouts, kRadioTest, kMuteTest, kBarCount };

// Titles stand in the order of Bar. A bar added without its title here would still compile and
// show an empty title, as missing elements are default-initialized.
constexpr std::string_view kTitles[kBarCount] = {
    "Command:", "File:", "Radio:", "Edit:", "Printouts:", "Radio Test:", "Mute Test:",
};

// What Enter on an item does: open a lower bar, or run a command.
struct Action {
  // -1 means that the item opens no bar and runs its command; 0 and up is a Bar value.
  int submenu = -1;
  // Has a meaning only while submenu is -1. An item that opens a bar keeps the default Help here,
  // so test submenu before trusting this field.
  Command command = Command::Help;
};
// For example, opens(kFile) gives submenu 1, with command left at its unused default.
constexpr Action opens(Bar bar) {
  return {.submenu = bar};
}
// For example, runs(Save) gives submenu -1 and command Save.
constexpr Action runs(Command command) {
  return {.command = command};
}

// The texts are views of string literals, which lets the table be constexpr; main_menu_tree copies
// them into strings that the tree owns.
struct Row {
  Bar bar;
  std::string_view text;
  std::string_view description;
  std::string_view help;  // empty: the item has no help key of its own
  // Chains of bars come from these links: Radio on the top bar opens bar 2, its Test item opens
  // bar 5, and Mute there opens bar 6.
  Action action;
};

using enum Command;

// Every item of the tree, bar by bar, in the order the items stand on their bar.
// clang-format off
constexpr Row kRows[] = {
    {kCommand,   "Help",            "Press <Enter> to access on-line help facility.",                          "",         runs(Help)},
    {kCommand,   "File",            "Save or Load Configuration Data to/from a disk.",                         "*DISK",    opens(kFile)},
    {kCommand,   "Radio",           "Communicate with connected Arvello radio.",                               "*RADIO",   opens(kRadio)},
    {kCommand,   "Edit",            "Edit local Configuration Data.",                                          "*EDIT",    opens(kEdit)},
    {kCommand,   "Printouts",       "Generate and print selected reports.",                                    "*PRINT",   opens(kPrintouts)},
    {kCommand,   "Setup",           "Change program usage setup.",                                             "*SET",     runs(Setup)},
    {kCommand,   "Model-Table",     "Configure valid radio model numbers.",                                    "*MTAB",    runs(ModelTable)},
    {kCommand,   "Quit",            "End session and return to DOS.",                                          "*QUIT",    runs(Quit)},
    {kFile,      "Load",            "Read Configuration Data from disk file.",                                 "*LOAD",    runs(Load)},
    {kFile,      "Save",            "Write Configuration Data to disk file.",                                  "*SAVE",    runs(Save)},
    {kRadio,     "Upload",          "Get Configuration Data from radio.",                                      "*ULOAD",   runs(Upload)},
    {kRadio,     "Download/Verify", "Send Configuration Data to radio verifying each block.",                  "*RDLOAD",  runs(DownloadVerify)},
    {kRadio,     "Download",        "Send Configuration Data to radio.",                                       "*DLOAD",   runs(Download)},
    {kRadio,     "Verify",          "Compare local copy of configuration with radio's copy of configuration.", "*VERIFY",  runs(Verify)},
    {kRadio,     "Test",            "Exercise radio functionality.",                                           "*TEST",    opens(kRadioTest)},
    {kEdit,      "Radio-ID",        "Edit radio identification fields.",                                       "*RID",     runs(RadioId)},
    {kEdit,      "Channels",        "Edit radio channel related parameters.",                                  "*CH",      runs(Channels)},
    {kEdit,      "Groups",          "Edit radio group related parameters.",                                    "*GR",      runs(Groups)},
    {kEdit,      "Options",         "Edit radio usage options.",                                               "*OPT",     runs(Options)},
    {kEdit,      "Manual",          "Directly access local Configuration Data memory.",                        "*PR1",     runs(Manual)},
    {kEdit,      "Clear",           "Erase and initialize local Configuration Data memory.",                   "*CLEAR",   runs(Clear)},
    {kPrintouts, "Channel",         "Generate list of all programmed channels.",                               "*PRCH",    runs(ChannelReport)},
    {kPrintouts, "Group",           "Generate parameters of all programmed channel groups.",                   "*PRGR",    runs(GroupReport)},
    {kPrintouts, "Option",          "Generate report of options with radio identification data.",              "*PROPT",   runs(OptionReport)},
    {kPrintouts, "Manual",          "Generate configuration report in hexadecimal notation.",                  "*PRWS",    runs(DumpReport)},
    {kRadioTest, "RX-TX",           "Receive / Transmit tests.",                                               "*TSTRX",   runs(RxTxTest)},
    {kRadioTest, "Mute",            "Mute / Unmute test.",                                                     "*TSTMUTE", opens(kMuteTest)},
    {kRadioTest, "Beep",            "Exercise tone generator with single tones.",                              "*TSTBEEP", runs(BeepTest)},
    {kRadioTest, "DTMF",            "Exercise tone generator with DTMF tones.",                                "*TSTDTMF", runs(DtmfTest)},
    {kRadioTest, "Lamp",            "Perform various lamp tests.",                                             "*TSTLAMP", runs(LampTest)},
    {kRadioTest, "Display",         "Send characters to the LED display.",                                     "*TSTDSP",  runs(DisplayTest)},
    {kRadioTest, "Key",             "Receive key codes from radio on button presses.",                         "*TSTKEY",  runs(KeyTest)},
    {kMuteTest,  "Unmute",          "Defeat all squelch muting.",                                              "*TSTMUTE", runs(Unmute)},
    {kMuteTest,  "Mute",            "Turn receive audio off.",                                                 "*TSTMUTE", runs(Mute)},
};
// clang-format on

}  // namespace

// With the switch on, the top bar gets 8 items, without it 7. The submenu links hold either way,
// because they count bars and not items.
MenuTree main_menu_tree(bool model_table) {
  MenuTree tree;
  // All the bars have to exist before the loops below index them, as operator[] does not grow the
  // vector.
  tree.bars.resize(kBarCount);
  for (int b = 0; b < kBarCount; ++b) tree.bars[b].title = std::string(kTitles[b]);
  // With Esc ignored here, a handler's kLeave is what ends the loop in UI_main_menu. The other
  // bars keep the default of their type.
  tree.bars[kCommand].esc_leaves = false;
  for (const Row& row : kRows) {
    // Checking submenu first keeps a row that opens a bar, whose command is a mere placeholder,
    // from being matched by its command.
    const bool model_table_item = row.action.submenu < 0 && row.action.command == ModelTable;
    // The row is skipped rather than added and hidden, so Quit moves up from index 7 to 6 on the
    // top bar; code should not count on an item's position.
    if (model_table_item && !model_table) continue;
    // Appending keeps the table's order within each bar, even if rows of different bars were
    // mixed.
    tree.bars[row.bar].items.push_back({.text = std::string(row.text),
                                        .description = std::string(row.description),
                                        .help = std::string(row.help),
                                        .submenu = row.action.submenu,
                                        .command = row.action.command});
  }
  return tree;
}

}  // namespace app
