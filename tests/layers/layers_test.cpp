// The layer check over this source tree, and over small trees with one breach planted each, to
// show that it finds what it is meant to find.
#include "tests/layers/layers.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace layers {
namespace {

namespace fs = std::filesystem;

// The order of the rows is what the check works from: a folder may use the rows before its own.
// The `notes/` row comes after the `## Building` heading, so it shows that the reader stops at the
// end of the Layout section. ARowAddedToTheTableIsCheckedFromThen finds its insertion points by
// searching for the cells of `app/` and `screen/`, so their spelling and spacing must stay as they
// are.
constexpr const char* kReadme = R"(# tree

## Layout

Layers run one way, bottom up; each uses only those above it in this table.

| folder | what it holds |
|---|---|
| `base/` | helpers |
| `kit/` | windows and keys |
| `port/` | ports |
| `image/` | the image |
| `sim/` | the simulated radio |
| `channels/` | channel codec |
| `link/` | frames |
| `screen/` | boxes |
| `*/ui/` | each subsystem's screens |
| `app/` | start-up |
| `tests/` | tests |

## Building

| `notes/` | a table after the Layout section is not part of it |
)";

// A tree that keeps to its table: every kind of use the check must let through.
const std::vector<std::pair<std::string, std::string>> kCleanTree = {
    {"base/status.h", ""},
    {"base/CMakeLists.txt", "arv_subsystem(arv_base)\n"},
    {"kit/detail.h", "#include \"base/status.h\"\n"},
    {"kit/keys.cpp", "#include <curses.h>\n#include \"detail.h\"\n#include \"kit/detail.h\"\n"},
    {"kit/forms/form.cpp", "#include \"kit/detail.h\"\n#include \"base/status.h\"\n"},
    {"kit/CMakeLists.txt", "arv_subsystem(arv_kit DEPS PkgConfig::NCURSES arv_base)\n"},
    {"port/CMakeLists.txt", "arv_subsystem(arv_port DEPS arv_base)\n"},
    {"image/record_file.h", "#include \"base/status.h\"\n"},
    {"image/CMakeLists.txt", "arv_subsystem(arv_image DEPS arv_base)\n"},
    {"sim/radio.cpp", "#include \"image/record_file.h\"\n  #  include \"port/port.h\"\n"},
    {"sim/CMakeLists.txt", "arv_subsystem(arv_sim DEPS arv_port arv_image)\n"},
    {"channels/codec.h", "#include \"image/record_file.h\"\n"},
    {"channels/CMakeLists.txt", "arv_subsystem(arv_channels DEPS arv_image)\n"},
    {"link/link.h", "#include \"channels/codec.h\"\n"},
    {"link/CMakeLists.txt", "arv_subsystem(arv_link DEPS arv_port arv_channels)\n"},
    {"screen/boxes.h", "#include \"kit/detail.h\"\n#include \"image/record_file.h\"\n"},
    {"screen/CMakeLists.txt", "arv_subsystem(arv_screen DEPS arv_kit arv_image)\n"},
    {"channels/ui/form.h", "#include \"channels/codec.h\"\n#include \"screen/boxes.h\"\n"},
    {"channels/ui/CMakeLists.txt", "arv_subsystem(arv_channels_ui DEPS arv_channels arv_screen)\n"},
    {"link/ui/menu.h", "#include \"link/link.h\"\n#include \"screen/boxes.h\"\n"},
    {"link/ui/CMakeLists.txt", "arv_subsystem(arv_link_ui DEPS arv_link\n  arv_screen)\n"},
    {"app/main.cpp", "#include \"link/ui/menu.h\"\n#include \"channels/ui/form.h\"\n"},
    {"app/CMakeLists.txt",
     "arv_subsystem(arv_app DEPS arv_link_ui arv_channels_ui)\n"
     "add_executable(arv main.cpp)  # arv_kit named in a comment is no link\n"
     "target_link_libraries(arv PRIVATE arv_app \"$<TARGET_FILE:arv_kit>\")\n"},
    {"tests/app_test.cpp", "#include \"app/main.h\"\n#include \"helper.h\"\n"},
    {"tests/CMakeLists.txt", "arv_test(app_tests SOURCES app_test.cpp DEPS arv_app)\n"},
    // Folders the table does not name are not checked.
    {"bench/bench.cpp", "#include \"tests/app_test.h\"\n"},
    {"build/link/ui/generated.cpp", "#include \"app/main.h\"\n"},
    {".git/hooks/x.h", "#include \"app/main.h\"\n"},
};

// Each test gets its own temporary tree, made of kReadme and kCleanTree, so a test may overwrite
// files without touching the others. The pattern of use is to write one change and call check(),
// which reads the tree from disk again.
class LayerCheck : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "arv-layers-XXXXXX").string();
    // mkdtemp replaces the six X's in the buffer itself, so the pattern has to be a writable
    // string, and it holds the real folder name only after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    write("README.md", kReadme);
    for (const auto& [path, text] : kCleanTree) write(path, text);
  }
  void TearDown() override { fs::remove_all(root_); }

  // Adds a file or replaces the whole of an existing one. The parent folders are made first
  // because ofstream does not create them. The stream is a temporary that closes at the end of the
  // statement, so the text is on disk before a following check() reads it.
  void write(const std::string& path, const std::string& text) {
    fs::create_directories((root_ / path).parent_path());
    std::ofstream(root_ / path, std::ios::binary) << text;
  }
  std::vector<Breach> check() {
    std::string error;
    std::vector<Breach> found = check_tree(root_, error);
    // An unreadable table also gives an empty list, which would look like a tree without breaches,
    // so the error is checked here for every caller. EXPECT is used because the ASSERT macros
    // cannot stand in a function that returns a value.
    EXPECT_EQ(error, "");
    return found;
  }

  fs::path root_;
};

// Gives one text line per breach and an empty string for none, so that comparing with "" prints
// the unexpected breaches when a test fails.
std::string listing(const std::vector<Breach>& breaches) {
  std::string out;
  for (const Breach& b : breaches)
    out += b.file + ":" + std::to_string(b.line) + ": " + b.rule + "\n";
  return out;
}

// The tree also includes headers it does not hold, such as port/port.h and app/main.h, so an
// include has to be judged by its path even where the file is absent.
TEST_F(LayerCheck, TreeThatKeepsToItsTableHasNoBreach) {
  EXPECT_EQ(listing(check()), "");
}

TEST_F(LayerCheck, EachPlantedBreachIsNamedWithItsFileLineAndRule) {
  const struct {
    const char* what;
    std::string path;
    std::string text;  // replaces or adds the file
    int line;
    // Each part is looked for as a substring, so the rest of the wording may change without
    // breaking the case.
    std::vector<std::string> said;  // parts of the rule given
  } cases[] = {
      {"a domain folder includes one below it",
       "image/prom.cpp",
       "#include \"base/status.h\"\n\n#include \"sim/radio.h\"\n",
       3,
       {"#include \"sim/radio.h\"", "image/ (row `image/`) uses sim/ (row `sim/`, below it)",
        "only the folders above its own row"}},
      {"one ui folder includes another",
       "link/ui/menu.cpp",
       "#include \"link/ui/menu.h\"\n#include \"channels/ui/form.h\"\n",
       2,
       {"#include \"channels/ui/form.h\"", "link/ui/ uses channels/ui/, both on the row `*/ui/`"}},
      {"a subsystem includes its own ui",
       "channels/codec.cpp",
       "#include \"channels/ui/form.h\"\n",
       1,
       {"channels/ (row `channels/`) uses channels/ui/ (row `*/ui/`, below it)"}},
      {"a folder below all others is used",
       "screen/boxes.cpp",
       "#include \"tests/app_test.h\"\n",
       1,
       {"screen/ (row `screen/`) uses tests/ (row `tests/`, below it)"}},
      {"a nested folder belongs to its row",
       "kit/forms/form.cpp",
       "#include \"kit/detail.h\"\n#include \"screen/boxes.h\"\n",
       2,
       {"kit/ (row `kit/`) uses screen/"}},
      {"a path relative to the file",
       "kit/keys.cpp",
       "#include \"../screen/boxes.h\"\n",
       1,
       {"#include \"../screen/boxes.h\"", "kit/ (row `kit/`) uses screen/"}},
      {"a folder the table does not name",
       "app/main.cpp",
       "#include \"workspace/run.h\"\n",
       1,
       {"workspace/ is not a folder of the Layout table"}},
      {"a link in the DEPS of a subsystem",
       "link/ui/CMakeLists.txt",
       "arv_subsystem(arv_link_ui DEPS arv_link\n  arv_channels_ui arv_screen)\n",
       2,
       {"arv_link_ui links arv_channels_ui",
        "link/ui/ uses channels/ui/, both on the row `*/ui/`"}},
      {"a target_link_libraries line",
       "port/CMakeLists.txt",
       "arv_subsystem(arv_port DEPS arv_base)\n# a comment (with parentheses)\n"
       "target_link_libraries(arv_port\n  PUBLIC\n    arv_kit arv_image)\n",
       5,
       {"arv_port links arv_image", "port/ (row `port/`) uses image/ (row `image/`, below it)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Keeps the old text so that the case can be undone. An empty string is taken to mean that the
    // file was not there, and the file is then removed, so a case should not replace a file that
    // is empty in kCleanTree, such as base/status.h.
    std::string before;
    if (std::ifstream in(root_ / c.path); in) before.assign(std::istreambuf_iterator<char>(in), {});
    write(c.path, c.text);
    const std::vector<Breach> found = check();
    // Exactly one breach shows both that the planted one is found and that nothing else is
    // reported for it. It has to be an ASSERT, because found[0] is read next.
    ASSERT_EQ(found.size(), 1u) << listing(found);
    EXPECT_EQ(found[0].file, c.path);
    EXPECT_EQ(found[0].line, c.line);
    for (const std::string& part : c.said)
      EXPECT_NE(found[0].rule.find(part), std::string::npos) << found[0].rule;
    // Back to the clean tree for the next case.
    if (before.empty())
      fs::remove(root_ / c.path);
    else
      write(c.path, before);
  }
  // Shows that every case was undone; a leftover would otherwise have added its breach to the
  // cases after it.
  EXPECT_EQ(listing(check()), "");
}

TEST_F(LayerCheck, ARowAddedToTheTableIsCheckedFromThen) {
  // While `workspace/` has no row, its own include of screen/ is not checked, so the one breach
  // counted below is the use from app/main.cpp.
  write("workspace/run.h", "#include \"screen/boxes.h\"\n");
  write("app/main.cpp", "#include \"workspace/run.h\"\n");
  EXPECT_EQ(check().size(), 1u);  // app/ uses a folder the table does not name

  std::string readme = kReadme;
  const std::string app_row = "| `app/` |";
  readme.insert(readme.find(app_row), "| `workspace/` | the run's objects |\n");
  write("README.md", readme);
  EXPECT_EQ(listing(check()), "");  // placed above app/ and below screen/: both uses keep to it

  // Starts again from kReadme, so that the table holds one `workspace/` row and not the earlier
  // one as well.
  readme = kReadme;
  readme.insert(readme.find("| `screen/` |"), "| `workspace/` | the run's objects |\n");
  write("README.md", readme);
  const std::vector<Breach> found = check();  // now above screen/, which it uses
  ASSERT_EQ(found.size(), 1u) << listing(found);
  EXPECT_EQ(found[0].file, "workspace/run.h");
}

TEST(LayoutTable, IsReadFromItsSectionOnly) {
  std::string error;
  EXPECT_EQ(read_layout(kReadme, error),
            (std::vector<std::string>{"base", "kit", "port", "image", "sim", "channels", "link",
                                      "screen", "*/ui", "app", "tests"}));
  EXPECT_EQ(error, "");
  // A table row without a Layout heading above it does not count: the list is empty and the error
  // is set.
  EXPECT_TRUE(read_layout("# tree\n\n| `base/` | not under Layout |\n", error).empty());
  EXPECT_NE(error, "");
}

TEST(LayersOfThisTree, EveryIncludeAndLinkKeepsToTheReadmeTable) {
  std::string error;
  const std::vector<Breach> found = check_tree(ARV_TEST_SOURCE_DIR, error);
  // Must come before the loop: with an unreadable table the list is empty, and the test would pass
  // without having checked anything.
  ASSERT_EQ(error, "");
  // ADD_FAILURE does not end the test, so one run reports every breach in the tree.
  for (const Breach& b : found) ADD_FAILURE() << b.file << ":" << b.line << ": " << b.rule;
}

}  // namespace
}  // namespace layers
