// Starting arv for the shell's end-to-end tests, each run in its own temporary directory that
// holds the shipped data files.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/harness/session.h"
#include "tests/screen/screen_read.h"

namespace shell_e2e {

using Env = std::vector<std::pair<std::string, std::string>>;
using harness::Key;
using harness::Session;
using shell_test::ascii;
using shell_test::ascii_row;
using shell_test::centred;
using shell_test::column_of;
using shell_test::pc_attr_at;

// Directories made for the runs of this test program, removed when it ends (after every
// session, and with it the program it ran, has gone).
inline std::string run_dir() {
  struct Dirs {
    std::vector<std::string> paths;
    ~Dirs() {
      for (const std::string& p : paths) harness::remove_tree(p);
    }
  };
  static Dirs dirs;
  dirs.paths.push_back(harness::make_temp_dir());
  return dirs.paths.back();
}

// Where the program finds a data file the current directory lacks.
enum class Shipped {
  Served,  // the build's data folder beside the program
  None,    // none: the program runs as a copy in a folder without one
};

// `prepare` may change the directory (replace or remove a data file) before arv starts in it.
template <typename Prepare>
Session start_arv_in(std::vector<std::string> args, Env env, Prepare prepare,
                     const std::string& term = "xterm", Shipped shipped = Shipped::Served) {
  const std::string dir = run_dir();
  harness::copy_data_files(dir);
  prepare(dir);
  harness::Options o;
  if (shipped == Shipped::None) {
    const std::string bin = dir + "/bin";
    std::filesystem::create_directories(bin);
    std::filesystem::copy_file(harness::arv_binary(), bin + "/arv");
    std::filesystem::permissions(bin + "/arv", std::filesystem::perms::owner_all);
    o.program = bin + "/arv";
  }
  o.args = std::move(args);
  // A copy without the shipped data files has no demo.hex either: its simulated radio starts
  // erased, unless the test chooses otherwise.
  if (shipped == Shipped::None) o.env.emplace_back("ARV_COM1", "sim:blank");
  o.env.insert(o.env.end(), env.begin(), env.end());
  o.cwd = dir;
  o.term = term;
  return Session::start(o);
}

inline Session start_arv(std::vector<std::string> args = {}, Env env = {},
                         const std::string& term = "xterm") {
  return start_arv_in(
      std::move(args), std::move(env), [](const std::string&) {}, term);
}

// The attributes that differ between the two tables. The setup's colour setting is on by
// default, so a terminal with colours (xterm) shows the colour table and one without (vt220)
// the monochrome table.
struct Table {
  const char* term;
  int alert;  // attribute 30: message lines, warnings on the status panel, LOOK, VIEW
  int foot;   // attribute 17: the two foot lines
};
constexpr Table kColour{"xterm", 0x47, 0x03};
constexpr Table kMono{"vt220", 0x0F, 0x07};

// Chooses `item` on the bar now shown, whose items are `items` in order: Home, Right as often
// as needed, Enter. (Keys reach the program in order, so nothing needs to be waited for.)
inline void choose(Session& s, const std::vector<std::string>& items, const std::string& item) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i] != item) continue;
    s.press(Key::Home);
    if (i > 0) s.press(Key::Right, static_cast<int>(i));
    s.press(Key::Enter);
    return;
  }
  ADD_FAILURE() << "no item " << item;
}

inline std::vector<std::string> command_items(bool model_table) {
  if (model_table) {
    return {"Help", "File", "Radio", "Edit", "Printouts", "Setup", "Model-Table", "Quit"};
  }
  return {"Help", "File", "Radio", "Edit", "Printouts", "Setup", "Quit"};
}

constexpr const char* kRelease = "Release 1.11   6 April, 1990";

}  // namespace shell_e2e
