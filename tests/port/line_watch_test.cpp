// The thread that waits for a modem line, with waits of its own in place of TIOCMIWAIT: a
// blocking read of a pipe stands for a line that changes when a byte is written to the pipe.
// And the real call on a pseudo-terminal, whose driver cannot wait for a line.
#include "port/line_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <thread>

#include "port/sys.h"

namespace port {
namespace {

using namespace std::chrono_literals;

// Waits up to `limit` for the descriptor to become readable.
bool readable(int fd, std::chrono::milliseconds limit) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, static_cast<int>(limit.count())) == 1;
}

struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() { EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0); }
  ~Pipe() {
    ::close(fds[0]);
    ::close(fds[1]);
  }
  void change() { ASSERT_EQ(::write(fds[1], "x", 1), 1); }
  // One change, as TIOCMIWAIT would return it; minus errno when the wait is broken.
  int wait() const {
    char c = 0;
    const ssize_t n = ::read(fds[0], &c, 1);
    return n == 1 ? 0 : -errno;
  }
};

TEST(LineWatch, EveryChangeWakesAPollOfItsDescriptor) {
  Pipe line;
  LineWatch watch([&line] { return line.wait(); });
  ASSERT_GE(watch.fd(), 0);
  EXPECT_FALSE(readable(watch.fd(), 20ms)) << "nothing has changed";
  EXPECT_EQ(watch.take(), 0);
  for (int i = 0; i < 3; ++i) {
    line.change();
    ASSERT_TRUE(readable(watch.fd(), 5000ms)) << "change " << i;
    EXPECT_EQ(watch.take(), 1);
    EXPECT_EQ(watch.take(), 0) << "told once";
  }
}

// Ending the watch breaks the thread's wait, however long it would have gone on; the tries
// are repeated until the thread has gone, so a signal that comes just before the wait begins
// does not leave it waiting.
TEST(LineWatch, EndsWhileItsThreadWaits) {
  for (int i = 0; i < 20; ++i) {
    Pipe line;
    std::atomic<int> waits{0};
    {
      LineWatch watch([&] {
        ++waits;
        return line.wait();
      });
      if (i % 2 == 0) {
        while (waits.load() == 0) std::this_thread::yield();
      }
    }
    // Reaching here is the test: the watch was ended with its thread blocked in read().
    EXPECT_LE(waits.load(), 1);
  }
}

TEST(LineWatch, AWaitThatFailsEndsTheWatchAndSaysWhy) {
  struct Case {
    const char* name;
    std::function<int()> wait;
    int error;
  } cases[] = {
      {"the driver cannot wait for a line", [] { return -ENOTTY; }, -ENOTTY},
      {"the device went away", [] { return -EIO; }, -EIO},
      {"a line that never stops changing", [] { return 0; }, -EIO},
  };
  for (const Case& c : cases) {
    LineWatch watch(c.wait);
    ASSERT_TRUE(readable(watch.fd(), 5000ms)) << c.name;
    int news = 0;
    for (int i = 0; i < 100000 && news >= 0; ++i) {
      news = watch.take();
      if (news >= 0) readable(watch.fd(), 100ms);
    }
    EXPECT_EQ(news, c.error) << c.name;
  }
}

// The operating system's own: a pseudo-terminal's driver cannot wait for a line, which the
// first poll says; the port then reads the lines now and then.
TEST(LineWatch, APseudoTerminalHasNone) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  Sys& sys = real_sys();
  const int watch = sys.watch_cts(slave);
  ASSERT_GE(watch, 0);
  int news = 0;
  short revents = 0;
  for (int i = 0; i < 50 && news == 0; ++i) {
    sys.poll_watching(slave, POLLIN, watch, std::chrono::microseconds(100'000), revents, news);
  }
  EXPECT_EQ(news, -ENOTTY);
  sys.unwatch_cts(watch);
  ::close(slave);
  ::close(master);
}

}  // namespace
}  // namespace port
