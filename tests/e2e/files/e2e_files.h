// Helpers for the end-to-end tests of the file commands and Setup: starting arv in a folder of
// its own, answering its boxes, and reading and writing record files independently of the
// program's own reader and writer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/e2e/record_text.h"
#include "tests/harness/session.h"

namespace e2e {

struct StartOptions {
  bool defaults = true;  // false: no arv.clr anywhere the program looks
  std::string flags;     // change flags after start-up (F f R r D), as the shell's test seam
  std::string ident;     // "model|serial|customer|date": a valid identification state
  std::string file;      // the current disk file name after start-up
  std::string term = "xterm";
  bool dismiss = true;  // close the title box before returning
  std::vector<std::pair<std::string, std::string>> env;
  std::string setup;  // text of an arv.cfg put in the folder first; empty: none
};

// A run of arv in a fresh folder that holds the shipped help and choice files (and arv.clr
// unless told otherwise); the folder goes when the run does.
class ArvRun {
 public:
  explicit ArvRun(const StartOptions& options);
  ~ArvRun();
  ArvRun(ArvRun&&) = default;
  ArvRun& operator=(ArvRun&&) = default;
  harness::Session& session() { return *session_; }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  std::unique_ptr<harness::Session> session_;
};

// Starts a run in `dir` (made and filled by the caller, removed by the caller).
harness::Session start_in(const std::string& dir, const StartOptions& options);

// The file the build ships (build/data/<name>).
std::string shipped(const std::string& name);
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& text);
// The lines of a text whose every line ends in CR LF (a line without one fails the test).
std::vector<std::string> crlf_lines(const std::string& text);
// Puts an 8-character model number at the start of the identification block.
void set_model(std::vector<std::uint8_t>& bytes, const std::string& model);

// Waits for the PLEASE ADVISE box asking `question` and answers OK or Cancel.
void answer(harness::Session& s, const std::string& question, bool ok);
// Waits for the FILE NAME FORM with `label`, types `name` over the offered one, presses Enter.
void enter_file_name(harness::Session& s, const std::string& label, const std::string& name);
// Opens menu items one after the other: waits for each on the bar (columns 0 to 75; the
// indicator slot is not part of it), moves the highlight there and presses Enter.
void open_menu(harness::Session& s, std::initializer_list<std::string_view> items);
// True once row 0 shows the bar with this title.
bool on_bar(harness::Session& s, const std::string& title);
// True when row 0 still shows that bar once the program has gone quiet (for a command that
// must leave the user where they were).
bool stays_on_bar(harness::Session& s, const std::string& title);
void dismiss_title(harness::Session& s);

}  // namespace e2e
