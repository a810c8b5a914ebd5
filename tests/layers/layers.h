// The layer check: every include line and every CMake link of the source tree against the
// README's Layout table, where each folder uses only the folders above it.
//
//   std::string error;
//   for (const layers::Breach& b : layers::check_tree(source_dir, error))
//     std::cout << b.file << ":" << b.line << ": " << b.rule << "\n";
//
// The table is read from README.md at the root each time, so a row added there is checked
// from then on. A row names a folder (`image/`) or a pattern (`*/ui/`: every subsystem's ui
// folder sits on that row); a file belongs to the row that matches most of its folders
// (image/ui/x.cpp to `*/ui/`, kit/forms/x.cpp to `kit/`). A file may use its own folder and
// every folder on a row above its own; never one on its own row (link/ui/ and channels/ui/
// share one) or below it. Files in folders the table does not name (bench/, scripts/, the
// build folders) are not checked, but using such a folder from a checked file is a breach.
//
// Checked: `#include "..."` lines of .h/.cpp/.c/.cc/.hpp files, and in CMakeLists.txt and
// *.cmake files the targets given to target_link_libraries and the DEPS of the project's
// arv_subsystem, arv_library and arv_test (targets declared in the tree only; imported ones
// such as PkgConfig::NCURSES are not folders).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace layers {

// The folders of the Layout table, top row first, without their trailing '/' ("base",
// "*/ui"). Empty, with `error` set, when README.md has no such table.
std::vector<std::string> read_layout(std::string_view readme, std::string& error);

struct Breach {
  std::string file;  // relative to the root, with '/'
  int line = 0;      // 1-based
  std::string rule;  // what it uses and which rule that breaks
};

// Every breach in the tree under `root` (which holds README.md), in file order. Empty with
// `error` set when the table cannot be read.
std::vector<Breach> check_tree(const std::filesystem::path& root, std::string& error);

}  // namespace layers
