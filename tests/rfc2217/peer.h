// The real peer for the network port's tests: radio_server.py (pyserial's RFC 2217 port
// manager) with the simulated radio behind it, run as a child process on the loopback.
// Every wait on it has a deadline and is a poll, never a sleep; the child ends when the test
// closes its standard input, or when the test itself ends.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace peer {

struct Options {
  std::string sim = "blank";  // the simulated radio's options
  int delay_ms = 0;           // added to each direction
  int keeps_baud = 0;         // the only line speed the port takes (0: any)
  int close_after = 0;        // ends the connection after this many data bytes (0: never)
};

// Runs `args` with standard input and output on /dev/null; its exit status, or -1.
inline int run_quietly(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int r = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (r != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A python3 that has pyserial's RFC 2217 module (Debian's python3-serial), or "" when none has.
inline const std::string& python() {
  static const std::string found = [] {
    for (const char* candidate : {"/usr/bin/python3", "python3"}) {
      if (run_quietly({candidate, "-c", "import serial.rfc2217"}) == 0)
        return std::string(candidate);
    }
    return std::string();
  }();
  return found;
}

constexpr const char* kMissing =
    "no python3 with pyserial's RFC 2217 server (Debian package python3-serial; "
    "scripts/deps.sh installs it)";

class Server {
 public:
  Server() = default;
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;
  ~Server() { stop(); }

  // Starts the server with its radio; the dump of the radio goes to `dump` when it stops.
  bool start(const Options& o, const std::string& dump, std::string& error) {
    dump_ = dump;
    std::vector<std::string> args = {
        python(),       ARV_TEST_SOURCE_DIR "/tests/rfc2217/radio_server.py",
        "--helper",     ARV_TEST_BINARY_DIR "/tests/rfc2217/rfc2217_radio_line",
        "--sim",        o.sim,
        "--dump",       dump,
        "--watch-stdin"};
    if (o.delay_ms) args.insert(args.end(), {"--delay", std::to_string(o.delay_ms)});
    if (o.keeps_baud) args.insert(args.end(), {"--keeps-baud", std::to_string(o.keeps_baud)});
    if (o.close_after) args.insert(args.end(), {"--close-after", std::to_string(o.close_after)});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
      error = "no pipes";
      return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const int r = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    in_ = in[1];
    out_ = out[0];
    if (r != 0) {
      pid_ = -1;
      error = "cannot start " + python();
      return false;
    }
    // "port N" once it listens.
    std::string line;
    if (!read_until_newline(line, std::chrono::seconds(30)) || line.rfind("port ", 0) != 0) {
      error = "the server did not start: \"" + line + "\"";
      return false;
    }
    port_ = std::stoi(line.substr(5));
    return true;
  }

  int port() const { return port_; }
  std::string target() const { return "rfc2217://127.0.0.1:" + std::to_string(port_); }
  std::string name() const { return "127.0.0.1:" + std::to_string(port_); }

  // Ends the server (its standard input closes) and waits for it and its radio to finish,
  // the dump written. False when it had to be killed.
  bool stop() {
    if (pid_ < 0) return true;
    ::close(in_);
    in_ = -1;
    std::string rest;
    const bool ended = read_to_end(rest, std::chrono::seconds(30));
    if (!ended) ::kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    ::close(out_);
    out_ = -1;
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  // The radio's memory, the frames it took or refused, after stop().
  std::vector<std::uint8_t> memory() const {
    std::ifstream f(dump_, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }
  std::vector<std::string> frames() const {
    std::ifstream f(dump_ + ".frames");
    std::vector<std::string> lines;
    for (std::string line; std::getline(f, line);) lines.push_back(line);
    return lines;
  }

 private:
  bool read_until_newline(std::string& line, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
      char c = 0;
      if (!wait_readable(until)) return false;
      const ssize_t n = ::read(out_, &c, 1);
      if (n <= 0) return false;
      if (c == '\n') return true;
      line += c;
    }
  }
  bool read_to_end(std::string& text, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
      if (!wait_readable(until)) return false;
      char buffer[256];
      const ssize_t n = ::read(out_, buffer, sizeof buffer);
      if (n == 0) return true;
      if (n < 0) return false;
      text.append(buffer, static_cast<std::size_t>(n));
    }
  }
  bool wait_readable(std::chrono::steady_clock::time_point until) {
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{out_, POLLIN, 0};
      const int r = ::poll(&p, 1, static_cast<int>(left.count()));
      if (r > 0) return true;
      if (r < 0 && errno != EINTR) return false;
    }
  }

  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  int port_ = 0;
  std::string dump_;
};

}  // namespace peer
