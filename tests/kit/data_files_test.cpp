// The shipped help and choice files: they load, they hold every key the program uses, and
// every choice is a text its field accepts. And where data files are looked for.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <vector>

#include "kit/data_files.h"
#include "kit/help.h"
#include "port/com_ports.h"

namespace kit {
namespace {

namespace fs = std::filesystem;

const std::string kSource = ARV_TEST_SOURCE_DIR;

HelpTexts shipped_help() {
  std::ifstream in(kSource + "/data/arv.hlp");
  HelpTexts t;
  std::string error;
  EXPECT_EQ(parse_help(in, t, error), kOk) << "arv.hlp: " << error;
  return t;
}

ChoiceLists shipped_choices() {
  std::ifstream in(kSource + "/data/arv.chl");
  ChoiceLists c;
  std::string error;
  EXPECT_EQ(parse_choices(in, c, error), kOk) << "arv.chl: " << error;
  return c;
}

// The help keys of every menu item and form field, and the kit's own.
const char* const kHelpKeys[] = {
    "*DATA HELP",
    "*MENU HELP",
    "*HELP",
    "*KEYS",
    // menus
    "*DISK",
    "*RADIO",
    "*EDIT",
    "*PRINT",
    "*SET",
    "*MTAB",
    "*QUIT",
    "*LOAD",
    "*SAVE",
    "*ULOAD",
    "*RDLOAD",
    "*DLOAD",
    "*VERIFY",
    "*TEST",
    "*RID",
    "*CH",
    "*GR",
    "*OPT",
    "*PR1",
    "*CLEAR",
    "*PRCH",
    "*PRGR",
    "*PROPT",
    "*PRWS",
    "*TSTRX",
    "*TSTMUTE",
    "*TSTBEEP",
    "*TSTDTMF",
    "*TSTLAMP",
    "*TSTDSP",
    "*TSTKEY",
    "*REP-BROWSE",
    "*REP-PRINT",
    "*REP-FILE",
    "*CANCEL",
    "*CONTINUE",
    // setup and manual forms
    "*SET-BELL",
    "*SET-COMM",
    "*SET-COLOR",
    "*SET-SAVE",
    "*PR1-ADDR",
    "*PR1-VALUE",
    // channel forms
    "*CH-NUM",
    "*CH-NAME",
    "*CH-FREQ",
    "*CH-SIGTYPE",
    "*CH-TONE",
    "*CH-BTPARM",
    "*CH-RFPOW",
    "*CH-SCROK",
    "*CH-SUBSIG",
    "*CH-CTCSS",
    "*CH-DCS",
    // group forms
    "*GR-NUM",
    "*GR-NAME",
    "*GR-PRI",
    "*GR-PRIMONN",
    "*GR-PRIMONR",
    "*GR-BCLO",
    "*GR-TXTOT",
    "*GR-INTA",
    "*GR-DCS-BITS",
    "*GR-CTCSS",
    "*GR-HOLD",
    "*GR-HC1",
    "*GR-HC2",
    "*GR-TC",
    "*GR-TBL",
    "*GR-TXDLY",
    "*GR-SIGNLDEC",
    "*GR-IDCODE",
    "*GR-ANIPTT",
    "*GR-RELY",
    "*GR-ANIMON",
    "*GR-ANIRATE",
    "*GR-ANIMULT",
    "*GR-ANIDELAY",
    "*GR-ANIINTVL",
    "*GR-CHL",
    "*GS-CHNUM",
    // identification and option forms
    "*RD-MODEL",
    "*RD-INJ",
    "*RD-REF",
    "*RD-SRL",
    "*RD-CSTMR",
    "*RD-DATE",
    "*RD-BEEP",
    "*RD-OPKY",
    "*RD-OPPT",
    "*RD-OPKYINH",
    "*RD-PCSG",
    "*RD-SPINH",
    "*RD-SHGUP",
    "*RD-OPPRI",
    "*RD-DGSEL",
    "*RD-AUDMT",
    "*RD-CHS",
    "*RD-DUP",
    "*RD-POLRX",
    "*RD-NSQTL",
    "*RD-TSQTL",
    "*RD-DCSTL",
};

// Every choice list with the texts its field's codec recognises.
const std::map<std::string, std::set<std::string>> kChoiceTexts = {
    {"*SIGTYPE", {"CTCSS", "DCS", "None"}},
    {"*RFPOW", {"Normal", "Low"}},
    {"*SUBSIG", {"Type 1", "Type 2", "Type 3", "None"}},
    {"*BCLO", {"None", "NSQ", "Signaling", "Special"}},
    {"*SIGNLDEC", {"None", "2805", "DTMF"}},
    {"*INJECT", {"High Side", "Low Side"}},
    {"*BEEP-VOL", {"Silent", "High Volume", "Low Volume"}},
    {"*OPTKEY", {"Config 1", "Config 2", "Config 3", "Config 4", "Standard"}},
    {"*OPTPORT", {"Type 1", "Type 2", "Type 3", "Type 4", "None"}},
    {"*PCSG", {"Permit Both", "Permit Decode", "Permit Encode", "Disable Both"}},
    {"*PORTS", {"COM1:", "COM2:", "COM3:", "COM4:"}},
};

TEST(ShippedFiles, HelpHasAnEntryForEveryKeyOfTheMenusAndForms) {
  const HelpTexts help = shipped_help();
  for (const char* key : kHelpKeys) EXPECT_TRUE(help.has(key)) << key << " missing from arv.hlp";
}

// The help window is 78 columns inside its border; the texts start two blanks in, and keep
// two blank columns before the border too, so that no word runs into it.
TEST(ShippedFiles, EveryHelpTextFitsInsideTheHelpWindow) {
  const HelpTexts help = shipped_help();
  std::string too_wide;
  for (const auto& [key, lines] : help.entries) {
    for (const std::string& line : lines) {
      if (line.size() > kHelpTextWidth) {
        too_wide += key + " (" + std::to_string(line.size()) + "): " + line + "\n";
      }
    }
  }
  EXPECT_EQ(too_wide, "") << "wider than " << kHelpTextWidth << " columns";
  // The text shown for a key the file lacks, for the longest key the program names.
  std::size_t longest = 0;
  for (const char* key : kHelpKeys) longest = std::max(longest, std::string_view(key).size());
  EXPECT_LE(std::string("  No help text is available for .").size() + longest, kHelpTextWidth);
}

TEST(ShippedFiles, EveryChoiceListExistsAndOffersOnlyTextsItsFieldAccepts) {
  const ChoiceLists lists = shipped_choices();
  for (const auto& [key, allowed] : kChoiceTexts) {
    ASSERT_TRUE(lists.has(key)) << key << " missing from arv.chl";
    const auto& entries = lists.lists.at(key);
    EXPECT_FALSE(entries.empty()) << key;
    for (const auto& e : entries) EXPECT_TRUE(allowed.count(e)) << key << " offers \"" << e << "\"";
  }
  for (const auto& [key, entries] : lists.lists)
    EXPECT_TRUE(kChoiceTexts.count(key)) << key << " is a list no field uses";
}

// Every folder of the program's own code: each top-level folder with a CMakeLists.txt except
// the tests and benchmarks, so that a new subsystem is scanned without being named here.
std::vector<fs::path> program_folders() {
  std::vector<fs::path> out;
  for (const auto& entry : fs::directory_iterator(kSource)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_directory() || name == "tests" || name == "bench") continue;
    if (fs::exists(entry.path() / "CMakeLists.txt")) out.push_back(entry.path());
  }
  return out;
}

// A key literal in the program's sources ("*CH-NUM", "*DATA HELP") that neither file has is
// a help or choice window that would come up empty.
TEST(ShippedFiles, EveryKeyTheProgramNamesIsInOneOfTheFiles) {
  const HelpTexts help = shipped_help();
  const ChoiceLists lists = shipped_choices();
  const std::regex literal(R"re("(\*[A-Z][A-Z0-9]*(?:-[A-Z0-9]+)*(?: [A-Z]+)?)")re");
  std::set<std::string> missing;
  int files = 0, keys = 0;
  std::set<std::string> scanned_dirs;
  for (const fs::path& root : program_folders()) {
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const auto ext = entry.path().extension();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      ++files;
      scanned_dirs.insert(entry.path().parent_path().lexically_relative(kSource).string());
      std::ifstream in(entry.path());
      const std::string text((std::istreambuf_iterator<char>(in)), {});
      for (std::sregex_iterator m(text.begin(), text.end(), literal), end; m != end; ++m) {
        const std::string key = (*m)[1];
        ++keys;
        if (!help.has(key) && !lists.has(key))
          missing.insert(key + " (" + entry.path().lexically_relative(kSource).string() + ")");
      }
    }
  }
  EXPECT_GT(files, 0);
  EXPECT_GT(keys, 0) << "the scan found no key at all: the pattern is broken";
  // The menus and the screens of every subsystem are among what was read.
  for (const char* dir : {"app", "screen", "kit", "link/ui", "image/ui"})
    EXPECT_TRUE(scanned_dirs.count(dir)) << dir << " was not scanned";
  for (const auto& m : missing) ADD_FAILURE() << "no help or choice entry for " << m;
}

// The serial port help is where a technician finds out which device a port stands for: it
// names each port's default device and how to choose another or the simulated radio.
TEST(ShippedFiles, PortHelpNamesTheDeviceOfEveryPortOnOffer) {
  const HelpTexts help = shipped_help();
  const ChoiceLists lists = shipped_choices();
  ASSERT_TRUE(help.has("*SET-COMM"));
  ASSERT_TRUE(lists.has("*PORTS"));
  std::string text;
  for (const auto& line : help.entries.at("*SET-COMM")) text += line + "\n";
  for (const auto& entry : lists.lists.at("*PORTS")) {
    const int com = std::stoi(entry.substr(3));  // "COM2:"
    const std::string device = port::default_device(com);
    ASSERT_FALSE(device.empty()) << entry << " is offered but has no device";
    const std::regex row("COM" + std::to_string(com) + " +" + device + "[ \n]");
    EXPECT_TRUE(std::regex_search(text, row))
        << "*SET-COMM does not say " << entry << " is " << device << ":\n"
        << text;
  }
  EXPECT_NE(text.find("ARV_COM1="), std::string::npos) << text;
  EXPECT_NE(text.find("ARV_COM1=sim"), std::string::npos) << text;
}

// The transfer help says which questions come first, as the commands ask them: Download asks
// about an empty configuration and an invalid model number; Download/Verify only about an
// empty one.
TEST(ShippedFiles, TransferHelpNamesTheQuestionsTheCommandsAsk) {
  const HelpTexts help = shipped_help();
  const auto text = [&](const char* key) {
    std::string t;
    for (const auto& line : help.entries.at(key)) t += line + " ";
    // One blank between words, whatever the line breaks.
    return std::regex_replace(t, std::regex(" +"), " ");
  };
  const std::string download = text("*DLOAD"), verify_too = text("*RDLOAD");
  EXPECT_NE(download.find("asked first when the configuration is empty or its model number "
                          "is not valid"),
            std::string::npos)
      << download;
  EXPECT_NE(verify_too.find("asked first when the configuration is empty"), std::string::npos)
      << verify_too;
  EXPECT_EQ(verify_too.find("is not valid"), std::string::npos) << verify_too;
}

struct TempCwd {
  fs::path dir, saved;
  TempCwd() {
    saved = fs::current_path();
    std::string t = (fs::temp_directory_path() / "arv-kit-XXXXXX").string();
    dir = ::mkdtemp(t.data());
    fs::current_path(dir);
  }
  ~TempCwd() {
    fs::current_path(saved);
    fs::remove_all(dir);
  }
};

TEST(DataFilePath, CurrentDirectoryThenBesideTheProgramThenTheInstalledCopy) {
  TempCwd cwd;
  const std::string name = "arv-test-" + std::to_string(::getpid()) + ".hlp";
  EXPECT_EQ(data_file_path(name), std::string(ARV_INSTALL_DATADIR) + "/" + name);

  const fs::path exe_dir = fs::read_symlink("/proc/self/exe").parent_path();
  fs::create_directories(exe_dir / "data");
  const fs::path beside = exe_dir / "data" / name;
  std::ofstream(beside) << "*A\ntext\n";
  EXPECT_EQ(data_file_path(name), beside.string());

  std::ofstream(name) << "*A\ntext\n";
  EXPECT_EQ(data_file_path(name), name);
  fs::remove(beside);
}

// Loading reads regular files only, and no more of one than its limits allow: a FIFO (which a
// plain open would wait on for a writer), a link to an endless device, a folder and a file
// far too big are refused at once, and what was loaded before stays.
TEST(DataFiles, OnlyRegularFilesOfABoundedSizeLoad) {
  const fs::path dir = fs::temp_directory_path() / ("arv-data-" + std::to_string(getpid()));
  fs::create_directories(dir);
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "zero");
  {
    // 1 GB of NUL characters without a line end, sparse so that it costs no disk.
    std::ofstream big(dir / "big", std::ios::binary);
    big.seekp((std::streamoff{1} << 30) - 1);
    big.put('\n');
  }
  const struct {
    const char* what;
    Status (*load)(const std::string&);
    bool (*still_there)();
  } loaders[] = {
      {"help", load_help, [] { return help_texts().has("*DATA HELP"); }},
      {"choices", load_choices, [] { return choice_lists().has("*PORTS"); }},
  };
  ASSERT_EQ(load_help(kSource + "/data/arv.hlp"), kOk);
  ASSERT_EQ(load_choices(kSource + "/data/arv.chl"), kOk);
  for (const auto& l : loaders) {
    for (const char* name : {"fifo", "zero", "big", "."}) {
      EXPECT_EQ(l.load((dir / name).string()), kHelpFileBad) << l.what << " from " << name;
      EXPECT_TRUE(l.still_there()) << l.what << " from " << name;
    }
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace kit
