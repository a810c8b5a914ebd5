/*
 * Checks a source tree against the Layout table of its README.md, where a folder may use only
 * folders on rows above its own. The rows are parsed first and become a table that maps a path to
 * its row. One walk of the tree then tests quoted includes as it meets them and sets the parsed
 * CMake calls aside; links are tested after the walk, since a target may be declared in a file met
 * later. Both kinds of use pass through one checker, which hands back the breaches sorted by file
 * and line.
 */
#include "tests/layers/layers.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

namespace layers {
namespace {

namespace fs = std::filesystem;

// Empty parts are dropped: "a//b/" cut at '/' gives "a" and "b", and text of separators alone
// gives an empty list.
std::vector<std::string> split(std::string_view text, char sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(sep, start);
    // For the last part `end` is npos and the length far too large; substr cuts it to what is
    // left.
    const std::string_view part = text.substr(start, end - start);
    if (!part.empty()) parts.emplace_back(part);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

// The result points into the caller's text and must not outlive it.
std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::string join(const std::vector<std::string>& parts, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count && i < parts.size(); ++i) {
    if (i) out += '/';
    out += parts[i];
  }
  return out;
}

bool read_file(const fs::path& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

// Where a folder sits: its row in the table and the folder the row stands for there
// ("link/ui" for a file of link/ui/ on the row `*/ui/`).
struct Place {
  // Counted from the top of the table, so a smaller number is a higher row.
  std::size_t row = 0;
  std::string folder;
};

// The order of the rows passed in is the order of the layers. A `*` in a row stands for exactly
// one folder of any name.
class Table {
 public:
  explicit Table(std::vector<std::string> rows) : rows_(std::move(rows)) {
    for (const std::string& r : rows_) patterns_.push_back(split(r, '/'));
  }

  // The row matching most of the leading folders of `dirs`.
  std::optional<Place> place(const std::vector<std::string>& dirs) const {
    std::optional<Place> best;
    std::size_t best_len = 0;
    for (std::size_t r = 0; r < patterns_.size(); ++r) {
      const auto& p = patterns_[r];
      if (p.empty() || p.size() > dirs.size() || p.size() <= best_len) continue;
      if (!matches(p, dirs, p.size())) continue;
      best = Place{r, join(dirs, p.size())};
      best_len = p.size();
    }
    return best;
  }

  // True when a row may match `dirs` or a folder under it: the walk goes no deeper otherwise.
  bool may_hold_rows(const std::vector<std::string>& dirs) const {
    for (const auto& p : patterns_) {
      // Only the folders both lists have are compared. For the row `src/ui`, src passes because
      // the row may lie below it, src/ui/icons passes because it is inside, and src/net fails on
      // its second folder.
      const std::size_t n = std::min(p.size(), dirs.size());
      if (!p.empty() && matches(p, dirs, n)) return true;
    }
    return false;
  }

  const std::string& row(std::size_t r) const { return rows_[r]; }

 private:
  // `n` must not exceed the size of either list; both callers ensure it.
  static bool matches(const std::vector<std::string>& pattern, const std::vector<std::string>& dirs,
                      std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
      if (pattern[i] != "*" && pattern[i] != dirs[i]) return false;
    return true;
  }

  // Both lists share one index: patterns_[r] is rows_[r] cut into folders.
  std::vector<std::string> rows_;
  std::vector<std::vector<std::string>> patterns_;
};

// A file directly in the root gives an empty list, which place() matches to no row.
std::vector<std::string> dirs_of(const std::string& relative_file) {
  std::vector<std::string> parts = split(relative_file, '/');
  if (!parts.empty()) parts.pop_back();
  return parts;
}

// Holds the table by reference, so the table must outlive it.
class Checker {
 public:
  explicit Checker(const Table& table) : table_(table) {}

  // One use of `used` (a folder, relative to the root) by `file` at `line`; `what` names it.
  void use(const std::string& file, int line, const Place& from, const std::string& what,
           const std::vector<std::string>& used) {
    const std::optional<Place> to = table_.place(used);
    const std::string used_name = join(used, used.size()) + "/";
    if (!to) {
      add(file, line,
          what + ": " + used_name + " is not a folder of the Layout table in README.md");
      return;
    }
    if (to->folder == from.folder || to->row < from.row) return;
    const std::string rule = "a folder uses only the folders above its own row in the Layout table";
    if (to->row == from.row) {
      add(file, line,
          what + ": " + from.folder + "/ uses " + to->folder + "/, both on the row `" +
              table_.row(from.row) + "/`; " + rule);
    } else {
      add(file, line,
          what + ": " + from.folder + "/ (row `" + table_.row(from.row) + "/`) uses " + to->folder +
              "/ (row `" + table_.row(to->row) + "/`, below it); " + rule);
    }
  }

  // Moves the list out, so call it once, after the last use(). The stable sort keeps breaches of
  // the same line in the order they were found.
  std::vector<Breach> take() {
    std::stable_sort(breaches_.begin(), breaches_.end(), [](const Breach& a, const Breach& b) {
      return a.file != b.file ? a.file < b.file : a.line < b.line;
    });
    return std::move(breaches_);
  }

 private:
  void add(const std::string& file, int line, std::string rule) {
    breaches_.push_back({file, line, std::move(rule)});
  }
  const Table& table_;
  std::vector<Breach> breaches_;
};

bool is_source(const fs::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".h" || ext == ".cpp" || ext == ".c" || ext == ".cc" || ext == ".hpp";
}

bool is_cmake(const fs::path& p) {
  return p.filename() == "CMakeLists.txt" || p.extension() == ".cmake";
}

// The `#include "..."` lines of a source file.
void check_includes(const fs::path& root, const std::string& file, const Place& from,
                    const std::string& text, Checker& checker) {
  // Lines are read without preprocessing, so an include in an inactive #if branch is checked too.
  std::istringstream in(text);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    std::string_view s = trim(line);
    if (s.empty() || s.front() != '#') continue;
    s = trim(s.substr(1));
    if (!s.starts_with("include")) continue;
    // 7 is the length of "include". The quote required next leaves out `<...>` headers and words
    // such as include_next.
    s = trim(s.substr(7));
    if (s.size() < 2 || s.front() != '"') continue;
    const std::size_t close = s.find('"', 1);
    if (close == std::string_view::npos) continue;
    const std::string name(s.substr(1, close - 1));
    // Beside the file first, as the compiler looks; otherwise from the root.
    const fs::path beside = (root / file).parent_path() / name;
    std::string used;
    std::error_code ec;
    if (fs::exists(beside, ec)) {
      // Folding `..` matters here: "../base/x.h" included by ui/a.cpp becomes base/x.h and counts
      // as a use of base.
      used = beside.lexically_normal().lexically_relative(root).generic_string();
    } else if (name.find('/') != std::string::npos) {
      // Taken as a path from the root without testing that the file exists.
      used = fs::path(name).lexically_normal().generic_string();
    } else {
      continue;  // a header found through an include folder of the build: no folder to check
    }
    checker.use(file, n, from, "#include \"" + name + "\"", dirs_of(used));
  }
}

// A CMake command call: its name and its arguments, each with its line.
struct Call {
  std::string name;
  std::vector<std::pair<std::string, int>> args;
};

// A scanner, not an interpreter: variables stay unexpanded and calls from every if() branch are
// returned. Names are lower-cased because CMake ignores their case. `Target_Link_Libraries(app
// PRIVATE core)` gives target_link_libraries with the arguments app, PRIVATE and core.
std::vector<Call> cmake_calls(const std::string& text) {
  std::vector<Call> calls;
  std::size_t i = 0;
  int line = 1;
  // Stops before the newline, so the loops that call it still count the line.
  auto skip_comment = [&] {
    while (i < text.size() && text[i] != '\n') ++i;
  };
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      ++i;
    } else if (c == '#') {
      skip_comment();
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      std::size_t j = i;
      while (j < text.size() &&
             (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_'))
        ++j;
      std::size_t k = j;
      while (k < text.size() && (text[k] == ' ' || text[k] == '\t')) ++k;
      // A word without `(` is no command; it is skipped whole, or the scan would resume in its
      // middle.
      if (k >= text.size() || text[k] != '(') {
        i = j;
        continue;
      }
      Call call{text.substr(i, j - i), {}};
      std::transform(call.name.begin(), call.name.end(), call.name.begin(),
                     [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
      i = k + 1;
      // Nested parentheses stay in the argument text, so `if((A) AND B)` yields "(A)" first; only
      // the `)` that brings the depth to 0 ends the call.
      int depth = 1;
      std::string arg;
      int arg_line = line;
      auto flush = [&] {
        if (!arg.empty()) call.args.emplace_back(arg, arg_line);
        arg.clear();
      };
      while (i < text.size() && depth > 0) {
        const char d = text[i];
        if (d == '"') {
          if (arg.empty()) arg_line = line;
          ++i;
          while (i < text.size() && text[i] != '"') {
            // Copies the backslash and moves on to the next character, so `\"` does not end the
            // string. The newline test comes after this step and thus counts an escaped newline as
            // well.
            if (text[i] == '\\' && i + 1 < text.size()) arg += text[i++];
            if (text[i] == '\n') ++line;
            arg += text[i++];
          }
          // Steps over the closing quote without flushing, so text right behind it joins the same
          // argument.
          ++i;
          continue;
        }
        if (d == '#') {
          flush();
          skip_comment();
          continue;
        }
        if (d == '(') ++depth;
        if (d == ')' && --depth == 0) {
          flush();
          ++i;
          break;
        }
        if (std::isspace(static_cast<unsigned char>(d))) {
          flush();
          if (d == '\n') ++line;
        } else {
          if (arg.empty()) arg_line = line;
          arg += d;
        }
        ++i;
      }
      calls.push_back(std::move(call));
    } else {
      ++i;
    }
  }
  return calls;
}

// Expects the lower-case names of cmake_calls(). For these commands check_tree() takes the first
// argument as the target's name.
bool declares_target(const std::string& command) {
  return command == "add_library" || command == "add_executable" || command == "arv_subsystem" ||
         command == "arv_library" || command == "arv_test";
}

// Kept from the walk until all targets are known; `place` belongs to the folder holding the file.
struct CmakeFile {
  std::string file;
  Place place;
  std::vector<Call> calls;
};

}  // namespace

// Reads one table, ending at the first line after it without a leading `|`. `error` is written
// only when no row was found.
std::vector<std::string> read_layout(std::string_view readme, std::string& error) {
  std::vector<std::string> rows;
  std::istringstream in{std::string(readme)};
  std::string line;
  bool in_section = false, in_table = false;
  while (std::getline(in, line)) {
    const std::string_view s = trim(line);
    if (s.starts_with("#")) {
      if (in_table) break;
      // Each heading decides anew, so a subheading before the table would close the section.
      in_section = s == "## Layout";
      continue;
    }
    if (!in_section) continue;
    if (!s.starts_with("|")) {
      if (in_table) break;
      continue;
    }
    in_table = true;
    const std::vector<std::string> cells = split(s, '|');
    if (cells.empty()) continue;
    const std::string_view first = trim(cells.front());
    // Passes over the header and the dashes below it, which have no backticks. The minimum of 3 is
    // two backticks and one character.
    if (first.size() < 3 || first.front() != '`' || first.back() != '`') continue;
    std::string_view folder = first.substr(1, first.size() - 2);
    while (folder.ends_with('/')) folder.remove_suffix(1);
    if (!folder.empty()) rows.emplace_back(folder);
  }
  if (rows.empty()) error = "README.md has no \"## Layout\" section with a table of `folder/` rows";
  return rows;
}

// An empty result means no breaches only if `error` was not set; pass it in empty, as success
// leaves it alone.
std::vector<Breach> check_tree(const fs::path& root, std::string& error) {
  std::string readme;
  if (!read_file(root / "README.md", readme)) {
    error = "cannot read " + (root / "README.md").string();
    return {};
  }
  std::vector<std::string> rows = read_layout(readme, error);
  if (rows.empty()) return {};
  const Table table(std::move(rows));
  Checker checker(table);

  std::vector<CmakeFile> cmake_files;
  std::error_code ec;
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::path& path = it->path();
    const std::string relative = path.lexically_relative(root).generic_string();
    if (it->is_directory(ec)) {
      const std::vector<std::string> dirs = split(relative, '/');
      // Must happen before the iterator advances, since it affects only the current entry.
      if (path.filename().string().starts_with(".") || !table.may_hold_rows(dirs))
        it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    const std::optional<Place> place = table.place(dirs_of(relative));
    // Files under no row, those directly in the root included, are not checked, and CMake files
    // there add no targets.
    if (!place) continue;
    std::string text;
    if (!(is_source(path) || is_cmake(path)) || !read_file(path, text)) continue;
    if (is_source(path)) check_includes(root, relative, *place, text, checker);
    if (is_cmake(path)) cmake_files.push_back({relative, *place, cmake_calls(text)});
  }

  // The targets of the tree and the folders declaring them, then every link between them.
  std::map<std::string, Place> targets;
  // For a name declared twice, emplace keeps the first declaration met.
  for (const CmakeFile& f : cmake_files)
    for (const Call& c : f.calls)
      if (declares_target(c.name) && !c.args.empty()) targets.emplace(c.args[0].first, f.place);
  for (const CmakeFile& f : cmake_files) {
    for (const Call& c : f.calls) {
      // Declaring commands are scanned too, so a known target among their arguments counts as a
      // link.
      const bool links = c.name == "target_link_libraries";
      if ((!links && !declares_target(c.name)) || c.args.empty()) continue;
      const std::string& consumer = c.args[0].first;
      const auto own = targets.find(consumer);
      // A consumer is judged by the folder declaring it, even when the link is written elsewhere;
      // the breach still names the file and line of the link.
      const Place& from = own != targets.end() ? own->second : f.place;
      for (std::size_t a = 1; a < c.args.size(); ++a) {
        const auto used = targets.find(c.args[a].first);
        // Keywords such as PRIVATE, source names and outside libraries are not in the map and drop
        // out here.
        if (used == targets.end()) continue;
        checker.use(f.file, c.args[a].second, from, consumer + " links " + used->first,
                    split(used->second.folder, '/'));
      }
    }
  }
  return checker.take();
}

}  // namespace layers
