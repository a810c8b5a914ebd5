/*
 * Gives the end-to-end tests their runs of arv and the steps a user takes in them. start_in turns
 * StartOptions into environment variables and, when asked, a program copy of its own; ArvRun adds
 * a temporary folder that it fills before the start and removes after the session. The screen
 * helpers wait for what they expect before they send a key, then wait for its effect or leave that
 * to the next helper. When a wait runs out they record a non-fatal failure, so the calling test
 * goes on.
 */
#include "tests/e2e/files/e2e_files.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace e2e {

namespace fs = std::filesystem;

std::string shipped(const std::string& name) {
  return std::string(ARV_TEST_BINARY_DIR) + "/data/" + name;
}

// A file that cannot be opened gives an empty string, not an error.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

harness::Session start_in(const std::string& dir, const StartOptions& o) {
  // Every port is the simulated radio unless the test says otherwise, so that no run
  // depends on the serial devices of the machine it runs on. Erased, so that it starts even
  // where the program finds no shipped data files.
  harness::Options options{.term = o.term, .cwd = dir};
  for (const char* com : {"ARV_COM1", "ARV_COM2", "ARV_COM3", "ARV_COM4"}) {
    options.env.emplace_back(com, "sim:blank");
  }
  // These come after the simulated ports, so a test that sets ARV_COM1 puts its entry behind the
  // default one.
  options.env.insert(options.env.end(), o.env.begin(), o.env.end());
  if (!o.flags.empty()) options.env.emplace_back("ARV_TEST_FLAGS", o.flags);
  if (!o.ident.empty()) options.env.emplace_back("ARV_TEST_IDENT", o.ident);
  if (!o.file.empty()) options.env.emplace_back("ARV_TEST_FILE", o.file);
  if (!o.defaults) {
    // A copy of the program in a folder without data/, so it finds no shipped arv.clr.
    const std::string bin = dir + "/bin";
    fs::create_directories(bin);
    // A second start in the same folder finds the earlier copy; without overwrite_existing,
    // copy_file would throw.
    fs::copy_file(harness::arv_binary(), bin + "/arv", fs::copy_options::overwrite_existing);
    chmod((bin + "/arv").c_str(), 0755);
    options.program = bin + "/arv";
  }
  harness::Session s = harness::Session::start(options);
  if (o.dismiss) s.dismiss_title();
  return s;
}

ArvRun::ArvRun(const StartOptions& options) : dir_(harness::make_temp_dir()) {
  harness::copy_data_files(dir_);
  // This removes only the folder's own arv.clr; start_in deals with the one beside the program,
  // and both must be out of reach.
  if (!options.defaults) fs::remove(dir_ + "/arv.clr");
  if (!options.setup.empty()) write_file(dir_ + "/arv.cfg", options.setup);
  session_ = std::make_unique<harness::Session>(start_in(dir_, options));
}

ArvRun::~ArvRun() {
  // The session ends before its working folder is removed.
  session_.reset();
  if (!dir_.empty()) harness::remove_tree(dir_);
}

// "a\r\nb\r\n" gives "a" and "b"; "a\r\nb" gives only "a" and a failure at offset 3. Empty text
// gives no lines and no failure.
std::vector<std::string> crlf_lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t pos = 0; pos < text.size();) {
    const auto end = text.find("\r\n", pos);
    if (end == std::string::npos) {
      ADD_FAILURE() << "a line without CR LF at offset " << pos;
      break;
    }
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

// Fills 0x1880 to 0x1887: a shorter model is padded with blanks, a longer one cut. The image must
// reach that far, as the index is not checked.
void set_model(std::vector<std::uint8_t>& bytes, const std::string& model) {
  for (std::size_t i = 0; i < 8; ++i) {
    bytes[0x1880 + i] = static_cast<std::uint8_t>(i < model.size() ? model[i] : ' ');
  }
}

void answer(harness::Session& s, const std::string& question, bool ok) {
  if (!s.wait_for(question)) {
    ADD_FAILURE() << "no question \"" << question << "\"";
    return;
  }
  // Enter alone answers Cancel; OK is one step to the right.
  if (ok) s.press(harness::Key::Right);
  s.press(harness::Key::Enter);
  // Waiting here keeps a later wait for the same question from matching this box.
  if (!s.wait_gone(question)) ADD_FAILURE() << "the question stayed: \"" << question << "\"";
}

void enter_file_name(harness::Session& s, const std::string& label, const std::string& name) {
  if (!s.wait_for(" FILE NAME FORM ") || !s.wait_for(label)) {
    ADD_FAILURE() << "no FILE NAME FORM with \"" << label << "\"";
    return;
  }
  s.keys(name);
  if (!s.wait_for(name)) ADD_FAILURE() << "the name did not show";
  s.press(harness::Key::Enter);
  if (!s.wait_gone(" FILE NAME FORM ")) ADD_FAILURE() << "the FILE NAME FORM stayed";
}

void open_menu(harness::Session& s, std::initializer_list<std::string_view> items) {
  constexpr int kBarWidth = 76;
  for (std::string_view name : items) {
    int target = -1, lit = -1, count = 0;
    const bool found = s.wait_until(
        [&](harness::Session& x) {
          const std::string r0 = x.row(0).substr(0, kBarWidth);
          const auto colon = r0.find(':');
          if (colon == std::string::npos) return false;
          std::vector<std::pair<int, std::string>> tokens;  // items: split at two blanks
          for (std::size_t i = colon + 1; i < r0.size();) {
            while (i < r0.size() && r0[i] == ' ') ++i;
            if (i >= r0.size()) break;
            std::size_t j = i;
            // A single blank stays inside a name and two end it: "A B  C" gives "A B" and "C".
            while (j < r0.size() && !(r0[j] == ' ' && (j + 1 >= r0.size() || r0[j + 1] == ' '))) {
              ++j;
            }
            tokens.emplace_back(static_cast<int>(i), r0.substr(i, j - i));
            i = j;
          }
          // The title's first cell is the reference for plain colours; an item that differs from
          // it is the highlighted one.
          const harness::Cell title = x.cell(0, 0);
          // Each poll starts afresh, so nothing found on an earlier screen survives a redraw.
          target = lit = -1;
          count = static_cast<int>(tokens.size());
          for (int t = 0; t < count; ++t) {
            if (tokens[t].second == name) target = t;
            const harness::Cell c = x.cell(0, tokens[t].first);
            if (c.reverse != title.reverse || c.bg != title.bg || c.fg != title.fg) lit = t;
          }
          return target >= 0 && lit >= 0;
        },
        "menu item " + std::string(name));
    if (!found) {
      ADD_FAILURE() << "no menu item " << name;
      return;
    }
    // Only Right is pressed, so the way wraps past the end: from item 3 to item 1 of 5, -2 becomes
    // 3 steps.
    const int steps = ((target - lit) % count + count) % count;
    if (steps) s.press(harness::Key::Right, steps);
    s.press(harness::Key::Enter);
  }
}

// The bar is back and the command has ended (MENU shows again in the corner): a key typed
// before that would be thrown away as typed ahead.
bool on_bar(harness::Session& s, const std::string& title) {
  return s.wait_until(
      [&](harness::Session& x) {
        return x.row(0).rfind(title, 0) == 0 && x.text(0, 76, 4) == "MENU";
      },
      "row 0 shows the bar " + title + " and MENU");
}

bool stays_on_bar(harness::Session& s, const std::string& title) {
  // The wait comes first, since the old bar would still show before the program has reacted.
  return s.wait_idle() && s.row(0).rfind(title, 0) == 0;
}

void dismiss_title(harness::Session& s) {
  s.dismiss_title();
}

}  // namespace e2e
