#include "base/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <utility>

namespace base {
namespace {

constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2};

volatile std::sig_atomic_t g_signal = 0;
int g_pipe[2] = {-1, -1};
bool g_ending = false;  // the hook is running: a wait inside it must not start it again

std::function<void(int)>& hook() {
  static std::function<void(int)> h;
  return h;
}

// Async-signal-safe: a store to a sig_atomic_t and a write(2). The first signal counts; a
// second one (a hang-up that follows a SIGTERM, say) must not cut the clean-up short.
void on_signal(int signal) {
  const int saved = errno;
  if (g_signal == 0) g_signal = signal;
  if (g_pipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
  }
  errno = saved;
}

}  // namespace

void install_ending_signals() {
  if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_pipe[0] = g_pipe[1] = -1;
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  for (int signal : kEndingSignals) {
    struct sigaction before = {};
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    struct sigaction sa = {};
    sa.sa_handler = on_signal;
    sigfillset(&sa.sa_mask);  // one handler at a time
    sa.sa_flags = SA_RESTART;
    sigaction(signal, &sa, nullptr);
  }
}

int ending_signal() {
  return g_signal;
}

int ending_fd() {
  return g_pipe[0];
}

void on_ending(std::function<void(int)> h) {
  hook() = std::move(h);
}

void end_if_signalled() {
  if (g_signal == 0 || g_ending) return;
  end_by(g_signal);
}

void end_by(int signal) {
  if (g_signal == 0) g_signal = signal;
  signal = g_signal;
  if (!g_ending) {
    g_ending = true;
    if (hook()) hook()(signal);
  }
  struct sigaction dfl = {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(signal, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(signal);
  _exit(128 + signal);  // only if the default action did not end the process
}

}  // namespace base
