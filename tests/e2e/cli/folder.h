// What the end-to-end tests of the subcommands share: a folder of a test's own with the shipped
// data files, the real arv run in it, and readers of what it wrote (its table, the frames its
// serial trace shows were sent, the memory those frames wrote).
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/cli/child.h"
#include "tests/e2e/record_text.h"
#include "tests/harness/session.h"

namespace cli_e2e {

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A configuration unlike the erased radio everywhere, with a model number the table knows.
inline std::vector<std::uint8_t> distinct_image() {
  std::vector<std::uint8_t> bytes(0x2000);
  for (std::size_t a = 0; a < bytes.size(); ++a) bytes[a] = static_cast<std::uint8_t>(a * 5 + 1);
  const std::string model = "47-3101A";
  for (std::size_t i = 0; i < 8; ++i) bytes[0x1880 + i] = static_cast<std::uint8_t>(model[i]);
  return bytes;
}

// A folder of the test's own with the shipped data files; HOME and XDG_DATA_HOME inside it.
class Folder {
 public:
  Folder() : dir_(harness::make_temp_dir()) { harness::copy_data_files(dir_); }
  ~Folder() { harness::remove_tree(dir_); }
  const std::string& dir() const { return dir_; }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  std::string backups() const { return dir_ + "/data-home/arv/backups"; }

  e2e::Run arv(std::vector<std::string> args, std::map<std::string, std::string> env = {},
               std::string stdout_file = {}) const {
    e2e::Child c;
    c.stdout_file = std::move(stdout_file);
    c.args = std::move(args);
    c.cwd = dir_;
    c.env = std::move(env);
    c.env.emplace("HOME", dir_);
    c.env.emplace("XDG_DATA_HOME", dir_ + "/data-home");
    return e2e::run_child(harness::arv_binary(), c);
  }

 private:
  std::string dir_;
};

inline std::string explain(const e2e::Run& r) {
  return "exit " + std::to_string(r.status) + "\n--- stdout\n" + r.out + "--- stderr\n" + r.err;
}

// The table's row for a port: its columns split at runs of blanks.
inline std::vector<std::string> row_of(const std::string& out, const std::string& port) {
  for (const std::string& line : lines_of(out)) {
    if (line.rfind(port + " ", 0) != 0) continue;
    std::vector<std::string> cols;
    std::istringstream in(line);
    for (std::string w; in >> w;) cols.push_back(w);
    return cols;
  }
  return {};
}

inline bool has_line(const std::string& text, const std::string& line) {
  for (const std::string& l : lines_of(text)) {
    if (l == line) return true;
  }
  return false;
}

// The frames the program sent, rebuilt from a trace's "tx" lines.
inline std::vector<std::string> sent_frames(const std::string& trace) {
  std::vector<std::string> frames;
  std::string current;
  const std::regex tx(R"(\d+\.\d{3} tx ([0-9A-F]{2})\b.*)");
  for (const std::string& line : lines_of(trace)) {
    std::smatch m;
    if (!std::regex_match(line, m, tx)) continue;
    current += static_cast<char>(std::stoi(m[1], nullptr, 16));
    if (current.ends_with("\r\n")) {
      frames.push_back(current);
      current.clear();
    }
  }
  return frames;
}

inline unsigned hex_at(const std::string& s, std::size_t i) {
  return static_cast<unsigned>(std::stoul(s.substr(i, 2), nullptr, 16));
}

// The radio memory the T1 records of the frames wrote, image addresses 0 to 0x1FFF.
inline std::vector<std::uint8_t> written_by(const std::vector<std::string>& frames) {
  std::vector<std::uint8_t> memory(0x2000, 0xEE);
  for (const std::string& f : frames) {
    if (f.rfind("T1", 0) != 0) continue;
    const unsigned length = hex_at(f, 2) - 3;
    const unsigned address = (hex_at(f, 4) << 8 | hex_at(f, 6)) - 0x8000;
    for (unsigned i = 0; i < length; ++i) memory[address + i] = hex_at(f, 8 + 2 * i);
  }
  return memory;
}

inline std::vector<std::uint8_t> demo_bytes() {
  return e2e::image_of(read_file(std::string(ARV_TEST_SOURCE_DIR) + "/data/demo.hex"));
}

}  // namespace cli_e2e
