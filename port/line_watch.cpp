#include "port/line_watch.h"

#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

namespace port {
namespace {

void on_wake(int) {}

// The handler does nothing: the signal is there to end a blocked system call with EINTR, so
// it is installed without SA_RESTART.
void install_wake_handler() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction sa {};
    sa.sa_handler = on_wake;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    sigaction(LineWatch::wake_signal(), &sa, nullptr);
  });
}

void sleep_briefly() {
  const timespec ts{0, 1'000'000};  // 1 ms
  nanosleep(&ts, nullptr);
}

}  // namespace

struct LineWatch::State {
  std::function<int()> wait;
  int event_fd = -1;
  std::atomic<bool> stop{false};
  std::atomic<int> error{0};
  std::atomic<bool> exited{false};
  std::thread thread;

  void notify() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(event_fd, &one, sizeof one);
  }

  static void run(const std::shared_ptr<State>& s) {
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, wake_signal());
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    auto window = std::chrono::steady_clock::now();
    int changes = 0;
    while (!s->stop.load()) {
      const int r = s->wait();
      if (s->stop.load()) break;
      if (r == -EINTR) continue;
      if (r < 0) {
        s->error.store(r);
        s->notify();
        break;
      }
      const auto now = std::chrono::steady_clock::now();
      if (now - window >= std::chrono::seconds(1)) {
        window = now;
        changes = 0;
      }
      if (++changes > kMostChanges) {
        s->error.store(-EIO);
        s->notify();
        break;
      }
      s->notify();
    }
    s->exited.store(true);
  }
};

int LineWatch::wake_signal() {
  return SIGRTMIN + 2;
}

LineWatch::LineWatch(std::function<int()> wait) : state_(std::make_shared<State>()) {
  state_->wait = std::move(wait);
  state_->event_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (state_->event_fd < 0) return;
  install_wake_handler();
  // The thread starts with every signal blocked and lets in only its own: the program's
  // signals (a resize, an end) keep going to the threads that handle them.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  try {
    state_->thread = std::thread(State::run, state_);
  } catch (const std::system_error&) {
    state_->error.store(-EAGAIN);
    state_->exited.store(true);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

LineWatch::~LineWatch() {
  State& s = *state_;
  s.stop.store(true);
  if (s.thread.joinable()) {
    // Two seconds of tries; a wait that no signal breaks is left to end on its own (the
    // thread holds its own share of the state).
    for (int tries = 0; tries < 2000 && !s.exited.load(); ++tries) {
      pthread_kill(s.thread.native_handle(), wake_signal());
      sleep_briefly();
    }
    if (s.exited.load()) {
      s.thread.join();
    } else {
      s.thread.detach();
    }
  }
  if (s.event_fd >= 0 && s.exited.load()) ::close(s.event_fd);
}

int LineWatch::fd() const {
  return state_->event_fd;
}

int LineWatch::take() {
  State& s = *state_;
  if (s.event_fd < 0) return -EAGAIN;
  std::uint64_t n = 0;
  const bool changed = ::read(s.event_fd, &n, sizeof n) == static_cast<ssize_t>(sizeof n);
  if (const int e = s.error.load(); e != 0) return e;
  return changed ? 1 : 0;
}

}  // namespace port
