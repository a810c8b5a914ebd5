// The menu tree as data: every bar, its items with their texts, descriptions and help keys,
// and what each item does (opens a lower bar or runs a command). Each item carries the
// Command it runs; what a command does is the handler table's (app/handlers.cpp), and running
// the tree on the screen is menu.cpp's business.
#pragma once

#include <map>

#include "kit/menu.h"

namespace app {

// Every command an item of the main tree can run.
enum class Command {
  Help,
  Setup,
  ModelTable,
  Quit,
  Load,
  Save,
  Upload,
  DownloadVerify,
  Download,
  Verify,
  RadioId,
  Channels,
  Groups,
  Options,
  Manual,
  Clear,
  ChannelReport,
  GroupReport,
  OptionReport,
  DumpReport,
  RxTxTest,
  BeepTest,
  DtmfTest,
  LampTest,
  DisplayTest,
  KeyTest,
  Unmute,
  Mute,
};

// A handler takes nothing and returns a kit::menu_code.
using Handler = kit::MenuAction;
using HandlerTable = std::map<Command, Handler>;

// Bars are kept in one vector; bar 0 is the top bar.
using MenuTree = kit::MenuTree<Command>;

// The main tree; "Model-Table" stands between Setup and Quit only with the model-table switch.
// Esc goes back one bar everywhere but on the top bar, so that only Quit leaves the menus.
MenuTree main_menu_tree(bool model_table);

}  // namespace app
