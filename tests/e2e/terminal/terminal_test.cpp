// How arv meets the terminal it is started in: what it prints instead of starting the
// screen, the line drawing of the box borders on each kind of terminal, and terminals it
// cannot use.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/harness/session.h"

namespace {

using harness::Key;
using harness::Session;
using Env = std::vector<std::pair<std::string, std::string>>;

// The locale of a run, whatever the test's own environment says.
Env locale(const std::string& lang) {
  return {{"LANG", lang}, {"LC_ALL", ""}, {"LC_CTYPE", ""}};
}

struct Terminal {
  const char* name;
  const char* term;
  const char* lang;
  bool utf8_console;  // the emulator, like the Linux console in UTF-8 mode, has no VT100 set
};

// The title box's frame (rows 5 to 13, columns 10 to 68) and, after it, the main menu drawn.
TEST(LineDrawing, BordersAreLinesOnEveryTerminal) {
  const Terminal terminals[] = {
      {"Linux console, UTF-8", "linux", "C.UTF-8", true},
      {"VT220, no locale", "vt220", "C", false},
      {"VT220, UTF-8", "vt220", "C.UTF-8", false},
      {"screen, UTF-8", "screen", "C.UTF-8", false},
      {"tmux, UTF-8", "tmux-256color", "C.UTF-8", false},
      {"xterm, UTF-8", "xterm", "C.UTF-8", false},
  };
  for (const Terminal& t : terminals) {
    SCOPED_TRACE(t.name);
    auto s = Session::start({.term = t.term,
                             .env = locale(t.lang),
                             .data_files = true,
                             .utf8_console = t.utf8_console});
    ASSERT_TRUE(s.wait_for("Press ANY KEY to Continue"));
    EXPECT_EQ(s.text(5, 10, 2), "┌─");
    EXPECT_EQ(s.text(5, 67, 2), "─┐");
    EXPECT_EQ(s.text(6, 10, 1), "│");
    EXPECT_EQ(s.text(6, 68, 1), "│");
    EXPECT_EQ(s.text(13, 10, 2), "└─");
    EXPECT_EQ(s.text(13, 67, 2), "─┘");
    s.press(Key::Enter);
    EXPECT_TRUE(s.wait_for_at(0, 0, "Command:"));
  }
}

struct Refusal {
  const char* term;
  const char* message;
};

// A terminal that cannot show a screen is refused before anything is drawn, in one line on
// standard error, with exit status 1.
TEST(Refused, TerminalsWithoutAScreen) {
  const Refusal cases[] = {
      {"dumb",
       "arv: This terminal (TERM=dumb) cannot move the cursor; arv needs a screen terminal such "
       "as xterm, linux or vt220."},
      {"lpr", "arv: This terminal (TERM=lpr) cannot move the cursor;"},
      {"no-such-terminal", "arv: Cannot start the terminal (TERM=no-such-terminal)."},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.term);
    auto s = Session::start({.term = c.term, .cols = 132, .data_files = true});
    EXPECT_EQ(s.wait_exit(), 1);
    EXPECT_TRUE(s.wait_for(c.message)) << s.dump();
    EXPECT_EQ(s.screen().find("Press ANY KEY"), std::string::npos);
  }
}

struct Size {
  const char* name;
  const char* term;
  Env env;
  int rows, cols;
  bool honoured;  // the terminal takes the size it is asked for
  std::vector<std::pair<int, int>> requests;
  const char* hint;  // null: arv starts
};

constexpr const char* kWindow = "Make the terminal window at least 80 x 25, then start arv again.";
const Size kSizes[] = {
    {"xterm grows", "xterm", {}, 24, 80, true, {{25, 80}}, nullptr},
    {"xterm grows in both directions", "xterm-256color", {}, 20, 70, true, {{25, 80}}, nullptr},
    {"a taller xterm keeps its rows", "xterm", {}, 30, 72, true, {{30, 80}}, nullptr},
    {"xterm that does not grow", "xterm", {}, 24, 80, false, {{25, 80}}, kWindow},
    {"the Linux console",
     "linux",
     {},
     24,
     80,
     true,
     {},
     "On the console, give it 25 rows (stty rows 25 cols 80), then start arv again."},
    {"tmux",
     "xterm",
     {{"TMUX", "/tmp/tmux-0/default,1,0"}},
     24,
     80,
     true,
     {},
     "In tmux, make the pane taller (tmux resize-pane -y 25), then start arv again."},
    {"GNU screen",
     "screen",
     {{"STY", "1.pts-0.host"}},
     24,
     80,
     true,
     {},
     "In screen, make the region taller (Ctrl-A :resize 25), then start arv again."},
    {"a VT220", "vt220", {}, 24, 80, true, {}, kWindow},
};

Session start_in_size(const Size& c, const std::string& program) {
  Env env = c.env;
  if (env.empty()) env = {{"TMUX", ""}, {"STY", ""}};
  return Session::start({.program = program,
                         .term = c.term,
                         .rows = c.rows,
                         .cols = c.cols,
                         .env = env,
                         .data_files = true,
                         .window_ops = c.honoured});
}

// The refusal: exit status 1, the size and the hint on standard error.
void expect_told(Session& s, const Size& c) {
  EXPECT_EQ(s.wait_exit(), 1);
  char first[128];
  std::snprintf(first, sizeof first,
                "arv: This terminal has %d columns and %d rows; arv needs at least 80 x 25.",
                c.cols, c.rows);
  EXPECT_TRUE(s.wait_for(first));
  EXPECT_TRUE(s.wait_for(c.hint));
}

// A terminal smaller than 80 x 25: one of the xterm family is asked to grow, and arv starts
// when it does; otherwise arv stops before drawing, saying how to make the window bigger.
TEST(TerminalSize, AskedToGrowOrTold) {
  for (const Size& c : kSizes) {
    SCOPED_TRACE(c.name);
    auto s = start_in_size(c, "");
    if (c.hint == nullptr) {
      ASSERT_TRUE(s.wait_for("Press ANY KEY to Continue"));
      EXPECT_EQ(s.rows(), c.requests.front().first);
      EXPECT_EQ(s.cols(), c.requests.front().second);
      s.press(Key::Enter);
      EXPECT_TRUE(s.wait_for_at(0, 0, "Command:"));
    } else {
      expect_told(s, c);
    }
    EXPECT_EQ(s.size_requests(), c.requests);
  }
}

// A window made one row too short and given its row back (80 x 24 and back to 25, the common
// accident): the notice while it is short, then the whole screen as it was, every row of it,
// none keeping the notice's tail.
TEST(TerminalSize, ShortenedByARowAndBackRedrawsTheWholeScreen) {
  // Terminals that clear with their own background and terminals cleared by writing blanks
  // (screen and tmux have no background colour erase).
  for (const char* term : {"xterm", "linux", "screen", "tmux-256color"}) {
    SCOPED_TRACE(term);
    constexpr int cols = 80;
    auto s = Session::start({.term = term, .cols = cols, .data_files = true});
    s.dismiss_title();
    ASSERT_TRUE(s.wait_for_at(0, 0, "Command:"));
    ASSERT_TRUE(s.wait_idle());
    std::vector<std::string> before;
    for (int r = 0; r < 25; ++r) before.push_back(s.row(r));
    s.resize(24, cols);
    ASSERT_TRUE(s.wait_for("arv needs at least 80")) << s.dump();
    s.resize(25, cols);
    ASSERT_TRUE(s.wait_gone("arv needs at least 80")) << s.dump();
    ASSERT_TRUE(s.wait_until(
        [&](Session& x) {
          for (int r = 0; r < 25; ++r)
            if (x.row(r) != before[static_cast<std::size_t>(r)]) return false;
          return true;
        },
        "the screen as it was"))
        << s.dump();
  }
}

// The start script checks the terminal the same way before it installs or builds anything.
TEST(TerminalSize, StartScriptChecksFirst) {
  const std::string scripts = std::string(ARV_TEST_SOURCE_DIR) + "/scripts/";
  for (const Size& c : kSizes) {
    SCOPED_TRACE(c.name);
    auto s = start_in_size(c, scripts + "terminal-size");
    if (c.hint == nullptr) {
      EXPECT_EQ(s.wait_exit(), 0);
      EXPECT_EQ(s.rows(), c.requests.front().first);
    } else {
      expect_told(s, c);
    }
    EXPECT_EQ(s.size_requests(), c.requests);
  }
  // The whole script stops there: nothing installed, nothing built.
  const Size& small = kSizes[std::size(kSizes) - 1];
  auto s = start_in_size(small, scripts + "start");
  expect_told(s, small);
  EXPECT_EQ(s.screen().find("Installing"), std::string::npos);
  EXPECT_EQ(s.screen().find("Built target"), std::string::npos);
}

struct Output {
  int status = -1;
  std::string out, err;
};

// Runs arv without any terminal: standard input from /dev/null, standard output and error
// into pipes, TERM unset, in `dir`.
Output run_without_terminal(const std::vector<std::string>& args, const std::string& dir,
                            const Env& env) {
  std::vector<std::string> argv_s{harness::arv_binary()};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_s;
  for (char** e = environ; *e; ++e) {
    const std::string kv(*e);
    if (kv.starts_with("TERM=") || kv.starts_with("ARV_COM")) continue;
    env_s.push_back(kv);
  }
  for (const auto& [k, v] : env) env_s.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (std::string& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);

  int out_pipe[2], err_pipe[2];
  EXPECT_EQ(::pipe2(out_pipe, O_CLOEXEC), 0);
  EXPECT_EQ(::pipe2(err_pipe, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid = -1;
  Output result;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  EXPECT_EQ(spawned, 0);
  // Both pipes are read until the program closes them, each wait bounded.
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_pipes = 2;
  while (open_pipes > 0) {
    if (::poll(fds, 2, 20000) <= 0) {
      ADD_FAILURE() << "arv " << (args.empty() ? "" : args[0]) << " wrote nothing for 20 s";
      ::kill(pid, SIGKILL);
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[4096];
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(n));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_pipes;
      }
    }
  }
  for (pollfd& p : fds)
    if (p.fd >= 0) ::close(p.fd);
  int status = 0;
  if (spawned == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    result.status = WEXITSTATUS(status);
  }
  return result;
}

struct Answer {
  const char* name;
  std::vector<std::string> args;
  Env env;
  bool own_help_file;              // the current directory has its own arv.hlp
  std::vector<std::string> lines;  // each appears in the output
};

// --help and --version print on standard output and exit 0, with no terminal at all.
TEST(CommandLine, HelpAndVersionWithoutTheScreen) {
  const std::string data = std::string(ARV_TEST_BINARY_DIR) + "/data/";
  const Answer cases[] = {
      {"usage",
       {"--help"},
       {},
       false,
       {"Usage: arv [-m] [--help] [--version]\n",
        "  -m         add the Model-Table item to the Command menu\n", "  ARV_COMn=DEVICE",
        "  ARV_COMn=rfc2217://HOST:PORT", "  ARV_COMn=sim[:OPTS]", "paced, keys=C1+C2",
        "  arv.cfg  the setup           ./arv.cfg\n",
        "  arv.hlp  help texts          " + data + "arv.hlp\n",
        "  arv.chl  choice lists        " + data + "arv.chl\n",
        "  arv.clr  the defaults image  " + data + "arv.clr\n", "at least 80 columns and 25 rows",
        "Exit status: 0 after Quit, 1 when start-up fails.", "arv Release 1.11   6 April, 1990\n",
        "  COM1  /dev/ttyS0    (the first on-board serial port)\n",
        "  COM4  /dev/ttyUSB1  (the second USB-serial adapter)\n"}},
      {"usage after -m, with the directory's own help file",
       {"-m", "--help"},
       {},
       true,
       {"Usage: arv", "  arv.hlp  help texts          ./arv.hlp\n",
        "  arv.chl  choice lists        " + data + "arv.chl\n"}},
      {"version with ports from the environment",
       {"--version"},
       {{"ARV_COM1", "sim:paced,cts-never"},
        {"ARV_COM3", "/dev/ttyACM0"},
        {"ARV_COM4", "rfc2217://bench3:4001"},
        {"ARV_COM7", "/dev/x"}},
       false,
       {"arv Release 1.11   6 April, 1990\n", "Norvane LMR - ARVELLO Radio Programmer\n",
        "  COM1  simulated radio (ARV_COM1=sim:paced,cts-never)\n",
        "  COM2  /dev/ttyS1    (the second on-board serial port)\n",
        "  COM3  /dev/ttyACM0  (from ARV_COM3)\n",
        "  COM4  rfc2217://bench3:4001 (a serial port server, from ARV_COM4)\n",
        "  COM7  /dev/x        (from ARV_COM7)\n"}},
  };
  for (const Answer& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = harness::make_temp_dir();
    if (c.own_help_file) std::ofstream(dir + "/arv.hlp") << "own\n";
    const Output o = run_without_terminal(c.args, dir, c.env);
    harness::remove_tree(dir);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    for (const std::string& line : c.lines) {
      EXPECT_NE(o.out.find(line), std::string::npos) << line << "\nin:\n" << o.out;
    }
    if (c.args.back() == "--version") {
      EXPECT_EQ(o.out.find("Usage"), std::string::npos);
    }
    EXPECT_EQ(o.out.find("COM5"), std::string::npos);  // no default device, none set
  }
}

// Whatever else the scan meets starts the screen as before.
TEST(CommandLine, OtherArgumentsStartTheScreen) {
  const std::vector<std::vector<std::string>> cases = {
      {"-h"}, {"--helpme"}, {"file", "--help"}, {"x", "--version"}, {"--HELP"}, {"-version"}};
  for (const auto& args : cases) {
    SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
    auto s = Session::start({.args = args, .data_files = true});
    EXPECT_TRUE(s.wait_for("Press ANY KEY to Continue"));
  }
}

}  // namespace
