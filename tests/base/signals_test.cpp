// The ending signals: the handler only notes the signal and wakes the wait; the program ends
// at its next check, by that same signal, after its hook. Each case runs in a child process
// (a death test), since it installs handlers and ends the process.
#include "base/signals.h"

#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

namespace base {
namespace {

// The hook says which signal it was given, on stderr, where the death test looks for it.
void install_with_hook() {
  install_ending_signals();
  on_ending([](int signal) { std::fprintf(stderr, "hook for %d\n", signal); });
}

std::string hook_for(int signal) {
  return "^hook for " + std::to_string(signal) + "\n$";
}

void raise_then_look(int signal) {
  const rlimit no_core = {0, 0};
  setrlimit(RLIMIT_CORE, &no_core);  // SIGQUIT would leave one
  install_with_hook();
  std::raise(signal);
  // The handler has only taken note; the process goes on until it looks.
  if (ending_signal() != signal) _exit(10);
  pollfd p{ending_fd(), POLLIN, 0};
  if (poll(&p, 1, 0) != 1) _exit(11);  // the pipe wakes a wait
  end_if_signalled();
  _exit(12);
}

void stop_then_hang_up() {
  install_with_hook();
  std::raise(SIGTERM);
  std::raise(SIGHUP);  // a hang-up after the request to stop
  end_if_signalled();
  _exit(12);
}

void end_inside_the_hook() {
  install_ending_signals();
  on_ending([](int signal) {
    std::fprintf(stderr, "hook for %d\n", signal);
    end_by(SIGHUP);  // a wait inside the hook that finds the terminal gone
  });
  end_by(SIGHUP);
}

void look_without_a_signal() {
  install_with_hook();
  end_if_signalled();
  _exit(ending_signal() == 0 ? 0 : 1);
}

// A signal ignored when the program starts (nohup ignores SIGHUP) stays ignored; SIGPIPE is
// ignored, so a write into a pipe nobody reads fails with EPIPE.
void ignored_signals() {
  std::signal(SIGHUP, SIG_IGN);
  install_with_hook();
  std::raise(SIGHUP);
  if (ending_signal() != 0) _exit(1);
  int fds[2];
  if (pipe(fds) != 0) _exit(2);
  close(fds[0]);
  const char byte = 0;
  if (write(fds[1], &byte, 1) != -1 || errno != EPIPE) _exit(3);
  _exit(0);
}

class EndingSignalsDeathTest : public testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(EndingSignalsDeathTest, EndByTheSignalAfterTheHook) {
  for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2}) {
    EXPECT_EXIT(raise_then_look(signal), testing::KilledBySignal(signal), hook_for(signal));
  }
}

TEST_F(EndingSignalsDeathTest, TheFirstSignalCounts) {
  EXPECT_EXIT(stop_then_hang_up(), testing::KilledBySignal(SIGTERM), hook_for(SIGTERM));
}

TEST_F(EndingSignalsDeathTest, TheHookRunsOnce) {
  EXPECT_EXIT(end_inside_the_hook(), testing::KilledBySignal(SIGHUP), hook_for(SIGHUP));
}

TEST_F(EndingSignalsDeathTest, NoSignalNoEnd) {
  EXPECT_EXIT(look_without_a_signal(), testing::ExitedWithCode(0), "");
}

TEST_F(EndingSignalsDeathTest, IgnoredSignalsStayIgnoredAndSigpipeIsIgnored) {
  EXPECT_EXIT(ignored_signals(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace base
