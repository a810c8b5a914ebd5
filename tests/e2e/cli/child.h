// The real arv binary as a child process with pipes: its standard output and error read to
// the end under a deadline (poll, never a sleep), its exit status. For the subcommands, which
// run without a terminal.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// Runs a program to its end and hands back what it printed and how it ended. A caller fills a
// Child, run_child builds the environment and argument arrays from it, spawns the program with
// both outputs on pipes, collects them until both close or time runs out, then reaps the process
// and returns a Run. Standard input is /dev/null, so a child that reads it gets end of file at
// once.
extern char** environ;

namespace e2e {

struct Run {
  // Also -1 when the pipes or the spawn fail, or when a signal ends the child.
  int status = -1;  // the exit status; -1 when the deadline passed (the child is killed)
  std::string out;
  std::string err;
};

struct Child {
  std::vector<std::string> args;  // after the program name
  std::string cwd;
  std::map<std::string, std::string> env;  // set (or replaced) in the child's environment
  std::vector<std::string> unset = {"ARV_TRACE", "ARV_COM1", "ARV_COM2", "ARV_COM3", "ARV_COM4"};
  std::chrono::milliseconds deadline{120'000};
  std::string stdout_file;  // standard output goes to this file instead (/dev/full); empty: read
};

inline Run run_child(const std::string& program, const Child& c) {
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    const std::string name = entry.substr(0, entry.find('='));
    bool drop = c.env.count(name) != 0;
    for (const std::string& u : c.unset) drop = drop || u == name;
    if (!drop) env_text.push_back(entry);
  }
  for (const auto& [k, v] : c.env) env_text.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_text = {program};
  argv_text.insert(argv_text.end(), c.args.begin(), c.args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2], err[2];
  Run r;
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return r;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (c.stdout_file.empty()) {
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, c.stdout_file.c_str(), O_WRONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (!c.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, c.cwd.c_str());
  pid_t pid = -1;
  const int spawned =
      posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  close(err[1]);
  if (spawned != 0) {
    close(out[0]);
    close(err[0]);
    r.err = std::string("spawn failed: ") + std::strerror(spawned);
    return r;
  }
  const auto until = std::chrono::steady_clock::now() + c.deadline;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[2] = {&r.out, &r.err};
  int open_fds = 2;
  bool late = false;
  while (open_fds > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      late = true;
      break;
    }
    if (poll(fds, 2, static_cast<int>(left.count())) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[4096];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        into[i]->append(buf, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_fds;
      }
    }
  }
  for (pollfd& f : fds) {
    if (f.fd >= 0) close(f.fd);
  }
  if (late) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!late && WIFEXITED(status)) r.status = WEXITSTATUS(status);
  return r;
}

}  // namespace e2e
