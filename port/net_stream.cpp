/*
 * Opens a TCP connection within one deadline and wraps it as a Stream that sends and receives
 * without blocking. dial_tcp gets a list of addresses from look_up and tries them in order with
 * connect_by; the first that connects has its socket options set and passes its descriptor to a
 * SocketStream, which closes it in the end. The deadline is worked out against the caller's Clock,
 * but the waits for the name and the socket run in real time. Failures come back as a null pointer
 * and a text in `error`.
 */
#include "port/net_stream.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

namespace port {
namespace {

// These go to the kernel, which does the probing while the connection is idle; the first two are
// in seconds, the third is a count.
constexpr int kKeepIdleSeconds = 30;
constexpr int kKeepIntervalSeconds = 10;
constexpr int kKeepProbes = 3;
// Sent bytes that stay unacknowledged this long end the connection.
constexpr unsigned kUnacknowledgedMs = 20'000;

// Rounds up, so that a limit of 300 ms reads "1 second" and not "0 seconds".
std::string seconds_text(Clock::duration d) {
  const auto s = std::chrono::ceil<std::chrono::seconds>(d).count();
  return std::to_string(s) + (s == 1 ? " second" : " seconds");
}

// A name lookup that may outlive the wait for it: the thread keeps its half alive and frees
// what it found when nobody waits any more.
struct Lookup {
  // Guards the fields below. `done` and `abandoned` exclude each other: whichever is set first
  // under the lock decides whether the waiter or the lookup thread has to free the addresses.
  std::mutex lock;
  std::condition_variable done_cv;
  bool done = false;
  bool abandoned = false;
  int code = 0;
  addrinfo* found = nullptr;
};

// The list returned belongs to the caller, who frees it with freeaddrinfo; null means that `error`
// is set.
addrinfo* look_up(const std::string& host, const std::string& service, Clock& clock,
                  Clock::time_point deadline, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV | AI_NUMERICHOST;
  addrinfo* found = nullptr;
  // An address needs no lookup, and no thread.
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) == 0) return found;
  // Without AI_NUMERICHOST the call may now ask a name service, and so may take long.
  hints.ai_flags = AI_NUMERICSERV | AI_ADDRCONFIG;
  // The job is shared and the strings are copied into the thread, since this function may return
  // while the lookup is still running.
  auto job = std::make_shared<Lookup>();
  const Clock::time_point started = clock.now();
  try {
    std::thread([job, host, service, hints] {
      addrinfo* result = nullptr;
      const int code = getaddrinfo(host.c_str(), service.c_str(), &hints, &result);
      // The lock is taken after the lookup, not around it; otherwise the waiter could not get the
      // lock back at its deadline.
      std::lock_guard<std::mutex> hold(job->lock);
      if (job->abandoned) {
        if (code == 0) freeaddrinfo(result);
        return;
      }
      job->code = code;
      job->found = code == 0 ? result : nullptr;
      job->done = true;
      job->done_cv.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    error = "no thread to look up the name " + host;
    return nullptr;
  }
  std::unique_lock<std::mutex> hold(job->lock);
  // With the deadline already past, the wait is cut to zero and `done` is still looked at, so a
  // lookup that has finished counts.
  const auto left = deadline - clock.now();
  job->done_cv.wait_for(hold, left > Clock::duration::zero() ? left : Clock::duration::zero(),
                        [&job] { return job->done; });
  if (!job->done) {
    // Set with the lock held, so the thread either has finished already or will see this and free
    // its result itself.
    job->abandoned = true;
    error = "the name " + host + " was not found within " + seconds_text(deadline - started);
    return nullptr;
  }
  if (job->code != 0) {
    error = job->code == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(job->code);
    return nullptr;
  }
  return job->found;
}

// The result of setsockopt is not looked at: an option the system refuses leaves the connection in
// use without it.
void set_option(int fd, int level, int name, int value) {
  ::setsockopt(fd, level, name, &value, sizeof value);
}

// Owns the descriptor, hence no copies: a second owner would close it twice. The clock is held by
// reference and must outlive the stream.
class SocketStream final : public Stream {
 public:
  SocketStream(int fd, Clock& clock) : fd_(fd), clock_(clock) {}
  ~SocketStream() override { ::close(fd_); }
  SocketStream(const SocketStream&) = delete;
  SocketStream& operator=(const SocketStream&) = delete;

  long send(std::span<const std::uint8_t> bytes) override {
    if (bytes.empty()) return 0;
    // MSG_NOSIGNAL turns a write to a closed connection into EPIPE instead of a SIGPIPE, which by
    // default ends the process.
    const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0) return n;
    // A full send buffer and an interrupted call both count as "took nothing", so the caller keeps
    // its bytes and tries again.
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -errno;
  }

  long receive(std::span<std::uint8_t> into) override {
    const ssize_t n = ::recv(fd_, into.data(), into.size(), MSG_DONTWAIT);
    if (n > 0) {
      // The server's next small message (a line change) should not wait for our
      // acknowledgement of this one.
      set_option(fd_, IPPROTO_TCP, TCP_QUICKACK, 1);
      return n;
    }
    // recv also gives 0 for an empty buffer, so `into` must have room or it looks as if the far
    // end had closed.
    if (n == 0) return 0;
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? -EAGAIN : -errno;
  }

  void wait(bool want_send, Clock::time_point deadline) override {
    const auto left = deadline - clock_.now();
    if (left <= Clock::duration::zero()) return;
    // Rounded up: 300 ns left become 1 us. Rounded down they would be a zero wait, and a caller's
    // loop would spin until the deadline.
    const auto us = std::chrono::ceil<std::chrono::microseconds>(left).count();
    const timespec ts{static_cast<time_t>(us / 1'000'000),
                      static_cast<long>(us % 1'000'000) * 1000};
    // The outcome is not reported: a signal or an error on the socket ends the wait too, and
    // callers find out by receiving or sending again.
    pollfd p{fd_, static_cast<short>(POLLIN | (want_send ? POLLOUT : 0)), 0};
    ::ppoll(&p, 1, &ts, nullptr);
  }

 private:
  int fd_;
  Clock& clock_;
};

// Connects `fd` to `a` by `deadline`: 0, minus an errno value, or -ETIMEDOUT.
int connect_by(int fd, const addrinfo& a, Clock& clock, Clock::time_point deadline) {
  if (::connect(fd, a.ai_addr, a.ai_addrlen) == 0) return 0;
  // The socket is non-blocking, so EINPROGRESS is the normal start of a connection; other errors
  // are final for this address.
  if (errno != EINPROGRESS) return -errno;
  for (;;) {
    // Worked out afresh on each round, so a signal that interrupts ppoll does not lengthen the
    // whole wait.
    const auto left = deadline - clock.now();
    if (left <= Clock::duration::zero()) return -ETIMEDOUT;
    const auto us = std::chrono::ceil<std::chrono::microseconds>(left).count();
    const timespec ts{static_cast<time_t>(us / 1'000'000),
                      static_cast<long>(us % 1'000'000) * 1000};
    pollfd p{fd, POLLOUT, 0};
    const int r = ::ppoll(&p, 1, &ts, nullptr);
    if (r < 0 && errno != EINTR) return -errno;
    if (r > 0) break;
  }
  // A ready socket only means that the attempt is over. SO_ERROR tells how it ended: 0 for
  // connected, or for example ECONNREFUSED, which is returned negated.
  int err = 0;
  socklen_t len = sizeof err;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return -errno;
  return -err;
}

}  // namespace

std::unique_ptr<Stream> dial_tcp(const std::string& host, const std::string& service, Clock& clock,
                                 Clock::time_point deadline, std::string& error) {
  const Clock::time_point started = clock.now();
  addrinfo* found = look_up(host, service, clock, deadline, error);
  if (!found) return nullptr;
  int last = 0;
  for (const addrinfo* a = found; a; a = a->ai_next) {
    const int fd =
        ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      // The system may lack this address family; the next address may still work.
      last = -errno;
      continue;
    }
    last = connect_by(fd, *a, clock, deadline);
    if (last == 0) {
      freeaddrinfo(found);
      set_option(fd, IPPROTO_TCP, TCP_NODELAY, 1);
      set_option(fd, SOL_SOCKET, SO_KEEPALIVE, 1);
      set_option(fd, IPPROTO_TCP, TCP_KEEPIDLE, kKeepIdleSeconds);
      set_option(fd, IPPROTO_TCP, TCP_KEEPINTVL, kKeepIntervalSeconds);
      set_option(fd, IPPROTO_TCP, TCP_KEEPCNT, kKeepProbes);
      set_option(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, static_cast<int>(kUnacknowledgedMs));
      return std::make_unique<SocketStream>(fd, clock);
    }
    ::close(fd);
    // The addresses share one deadline, so after a time-out the remaining ones are not tried.
    if (last == -ETIMEDOUT) break;
  }
  freeaddrinfo(found);
  // With several addresses the reason given is that of the last one tried.
  error = last == -ETIMEDOUT ? "no answer within " + seconds_text(deadline - started)
                             : std::strerror(-last);
  return nullptr;
}

}  // namespace port
