// The manual page doc/arv.1: groff renders it with every warning on and says nothing, and it
// describes every switch, setting and file that `arv --help` lists.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/usage.h"

namespace {

const std::string kPage = std::string(ARV_TEST_SOURCE_DIR) + "/doc/arv.1";

struct Ran {
  int status = -1;
  std::string out;
};

// Runs a shell command line and collects what it writes on standard output.
Ran run(const std::string& command) {
  Ran r;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int status = ::pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(ManPage, RendersWithoutWarnings) {
  // Warnings go to standard error, which is what this reads; the page itself is thrown away.
  const Ran r = run("groff -ww -z -man '" + kPage + "' 2>&1");
  EXPECT_EQ(r.status, 0) << "groff (groff-base) must be installed: scripts/deps.sh";
  EXPECT_EQ(r.out, "");
}

// The page as a reader sees it: plain text, long lines, no hyphenation.
std::string rendered() {
  return run("groff -man -Tascii -P-cbou -rLL=300n -rHY=0 '" + kPage + "' 2>/dev/null").out;
}

// The names of the simulated radio's options as the usage lists them ("paced, keys=C1+C2,
// ..." after "separated by commas:"), each without its value.
std::vector<std::string> sim_options(const std::string& usage) {
  const std::size_t from = usage.find("separated by commas:");
  const std::size_t to = usage.find("\n\n", from);
  std::string list = usage.substr(from + 20, to - from - 20);
  std::vector<std::string> names;
  std::string word;
  for (char c : list + ",") {
    if (c == ',') {
      if (!word.empty()) names.push_back(word.substr(0, word.find('=')));
      word.clear();
    } else if (c != ' ' && c != '\n') {
      word += c;
    }
  }
  return names;
}

TEST(ManPage, DescribesWhatTheUsageLists) {
  const std::string page = rendered();
  ASSERT_FALSE(page.empty());
  const std::string usage = app::usage_text([](const char*) -> const char* { return nullptr; },
                                            [](const std::string& name) { return name; });
  // What both tell: the switches, the settings, the default devices, the files, the size.
  std::vector<std::string> both = {
      "-m", "--help", "--version", "ARV_COMn", "ARV_PRINTER", "/dev/usb/lp0", "file:NAME",
      "/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB0", "/dev/ttyUSB1", "arv.cfg", "arv.hlp", "arv.chl",
      "arv.clr", "80 columns and 25 rows", "/dev/serial/by-id/", "ARV_TRACE", "XDG_DATA_HOME",
      "XDG_STATE_HOME", "arv-recover.hex", "upload", "download", "verify", "diff", "export",
      "import", "ports", "--keep-identity",
      // The rule that tells a simulated radio's options from the
      // next port of a -p list.
      "NAME=VALUE", "begins the next port"};
  const std::vector<std::string> options = sim_options(usage);
  EXPECT_GE(options.size(), 10u) << "the usage lists the simulated radio's options";
  both.insert(both.end(), options.begin(), options.end());
  for (const std::string& w : both) {
    EXPECT_NE(usage.find(w), std::string::npos) << "arv --help does not mention " << w;
    // The page writes placeholders in italics, which plain text shows in lower case.
    std::string in_page = w;
    if (w == "NAME=VALUE") in_page = "name=value";
    EXPECT_NE(page.find(in_page), std::string::npos) << "the manual page does not mention " << w;
  }
  // What only the page has room for.
  for (const char* w : {"SYNOPSIS", "OPTIONS", "ENVIRONMENT", "FILES", "EXIT STATUS", "dialout",
                        "adduser", "log in again"}) {
    EXPECT_NE(page.find(w), std::string::npos) << "the manual page does not mention " << w;
  }
}

}  // namespace
