// Waiting for a modem line to change without polling for it.
//
// TIOCMIWAIT blocks until a modem line changes and has no time-out of its own, so it runs in a
// thread of its own here: every change it sees makes a descriptor (an eventfd) readable, and
// whoever waits in poll(2) on a port's descriptor waits on that one beside it. The thread
// takes no signal but its own wake-up signal, which breaks the wait (EINTR) when the watch is
// stopped; until the thread is seen to have gone, the signal is sent again every millisecond,
// since one that comes just before the wait begins is lost.
//
// A wait that fails (a driver without TIOCMIWAIT answers ENOTTY at once, a device that went
// away EIO) ends the watch for good; so does a line that changes more than kMostChanges times
// within a second, which is no handshake but a loose wire (and would keep the thread busy).
#pragma once

#include <functional>
#include <memory>

namespace port {

class LineWatch {
 public:
  // `wait` blocks until the watched line changes: 0, or minus errno.
  explicit LineWatch(std::function<int()> wait);
  ~LineWatch();  // stops the thread and waits for it
  LineWatch(const LineWatch&) = delete;
  LineWatch& operator=(const LineWatch&) = delete;

  static constexpr int kMostChanges = 1000;

  // Readable after a change, and once the watch has ended; -1 when it could not start.
  int fd() const;
  // Empties the descriptor: 1 when the line changed since the last call, minus errno once the
  // watch has ended (the changes before it still count once), else 0.
  int take();

  // The signal that breaks the thread's wait.
  static int wake_signal();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace port
