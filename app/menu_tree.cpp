#include "app/menu_tree.h"

namespace app {
namespace {

enum Bar { kCommand, kFile, kRadio, kEdit, kPrintouts, kRadioTest, kMuteTest, kBarCount };

MenuItemSpec command(std::string_view text, std::string_view description, std::string_view help,
                     Command c) {
  return {text, description, help, -1, c};
}

MenuItemSpec opens(std::string_view text, std::string_view description, std::string_view help,
                   Bar bar) {
  return {text, description, help, bar, Command::Help};
}

}  // namespace

const MenuBarSpec* MenuTree::find(std::string_view title) const {
  for (const MenuBarSpec& bar : bars) {
    if (bar.title == title) return &bar;
  }
  return nullptr;
}

MenuTree main_menu_tree(bool model_table) {
  MenuTree tree;
  tree.bars.resize(kBarCount);

  MenuBarSpec& top = tree.bars[kCommand];
  top.title = "Command:";
  top.esc_leaves = false;
  top.items = {
      command("Help", "Press <Enter> to access on-line help facility.", "", Command::Help),
      opens("File", "Save or Load Configuration Data to/from a disk.", "*DISK", kFile),
      opens("Radio", "Communicate with connected Arvello radio.", "*RADIO", kRadio),
      opens("Edit", "Edit local Configuration Data.", "*EDIT", kEdit),
      opens("Printouts", "Generate and print selected reports.", "*PRINT", kPrintouts),
      command("Setup", "Change program usage setup.", "*SET", Command::Setup),
  };
  if (model_table) {
    top.items.push_back(command("Model-Table", "Configure valid radio model numbers.", "*MTAB",
                                Command::ModelTable));
  }
  top.items.push_back(command("Quit", "End session and return to DOS.", "*QUIT", Command::Quit));

  tree.bars[kFile] = {
      "File:",
      {
          command("Load", "Read Configuration Data from disk file.", "*LOAD", Command::Load),
          command("Save", "Write Configuration Data to disk file.", "*SAVE", Command::Save),
      }};

  tree.bars[kRadio] = {
      "Radio:",
      {
          command("Upload", "Get Configuration Data from radio.", "*ULOAD", Command::Upload),
          command("Download/Verify", "Send Configuration Data to radio verifying each block.",
                  "*RDLOAD", Command::DownloadVerify),
          command("Download", "Send Configuration Data to radio.", "*DLOAD", Command::Download),
          command("Verify",
                  "Compare local copy of configuration with radio's copy of configuration.",
                  "*VERIFY", Command::Verify),
          opens("Test", "Exercise radio functionality.", "*TEST", kRadioTest),
      }};

  tree.bars[kEdit] = {
      "Edit:",
      {
          command("Radio-ID", "Edit radio identification fields.", "*RID", Command::RadioId),
          command("Channels", "Edit radio channel related parameters.", "*CH", Command::Channels),
          command("Groups", "Edit radio group related parameters.", "*GR", Command::Groups),
          command("Options", "Edit radio usage options.", "*OPT", Command::Options),
          command("Manual", "Directly access local Configuration Data memory.", "*PR1",
                  Command::Manual),
          command("Clear", "Erase and initialize local Configuration Data memory.", "*CLEAR",
                  Command::Clear),
      }};

  tree.bars[kPrintouts] = {
      "Printouts:",
      {
          command("Channel", "Generate list of all programmed channels.", "*PRCH",
                  Command::ChannelReport),
          command("Group", "Generate parameters of all programmed channel groups.", "*PRGR",
                  Command::GroupReport),
          command("Option", "Generate report of options with radio identification data.", "*PROPT",
                  Command::OptionReport),
          command("Manual", "Generate configuration report in hexadecimal notation.", "*PRWS",
                  Command::DumpReport),
      }};

  tree.bars[kRadioTest] = {
      "Radio Test:",
      {
          command("RX-TX", "Receive / Transmit tests.", "*TSTRX", Command::RxTxTest),
          opens("Mute", "Mute / Unmute test.", "*TSTMUTE", kMuteTest),
          command("Beep", "Exercise tone generator with single tones.", "*TSTBEEP",
                  Command::BeepTest),
          command("DTMF", "Exercise tone generator with DTMF tones.", "*TSTDTMF",
                  Command::DtmfTest),
          command("Lamp", "Perform various lamp tests.", "*TSTLAMP", Command::LampTest),
          command("Display", "Send characters to the LED display.", "*TSTDSP",
                  Command::DisplayTest),
          command("Key", "Receive key codes from radio on button presses.", "*TSTKEY",
                  Command::KeyTest),
      }};

  tree.bars[kMuteTest] = {
      "Mute Test:",
      {
          command("Unmute", "Defeat all squelch muting.", "*TSTMUTE", Command::Unmute),
          command("Mute", "Turn receive audio off.", "*TSTMUTE", Command::Mute),
      }};
  return tree;
}

MenuBarSpec disposition_bar() {
  return {"Disposition:",
          {
              command("Browse", "Use scroll keys to view report in window, then <ESC> to exit.",
                      "*REP-BROWSE", Command::Browse),
              command("Print", "Print to printer on prn:", "*REP-PRINT", Command::Print),
              command("File", "Print to a specified disk file.", "*REP-FILE", Command::ReportFile),
          }};
}

MenuBarSpec rxtx_mode_bar() {
  return {"RX/TX Mode:",
          {
              command("RX", "Switch radio into receive mode.", "*TSTRX", Command::RxMode),
              command("TX", "Switch radio into transmit mode.", "*TSTRX", Command::TxMode),
          }};
}

int item_column(const MenuBarSpec& bar, std::size_t index) {
  int column = static_cast<int>(bar.title.size()) + 2;
  for (std::size_t i = 0; i < index && i < bar.items.size(); ++i) {
    column += static_cast<int>(bar.items[i].text.size()) + 2;
  }
  return column;
}

}  // namespace app
