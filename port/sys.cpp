/*
 * Forwards the calls of the Sys interface to Linux and folds the usual -1 plus errno into one
 * negative number, so a caller reads both success and the cause of a failure from the return
 * value. The class holds no state: a descriptor comes from open(), goes back in with every later
 * call and stays the caller's to close. A single instance serves the whole process.
 */
#include "port/sys.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/lp.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace port {
namespace {

// errno is read straight after the call, before anything can overwrite it: opening a missing path
// gives -1 with ENOENT (2), so the caller gets -2.
int result(int r) {
  return r < 0 ? -errno : r;
}
long result(long r) {
  return r < 0 ? -errno : r;
}

class PosixSys final : public Sys {
 public:
  int open(const std::string& path, int flags) override {
    return result(::open(path.c_str(), flags));
  }
  void close(int fd) override { ::close(fd); }
  // LOCK_NB makes a lock held elsewhere come back at once as -EWOULDBLOCK instead of blocking the
  // open.
  int lock(int fd) override { return result(::flock(fd, LOCK_EX | LOCK_NB)); }
  int set_exclusive(int fd) override { return result(::ioctl(fd, TIOCEXCL)); }
  int get_attr(int fd, termios& t) override { return result(::tcgetattr(fd, &t)); }
  int set_attr(int fd, const termios& t) override { return result(::tcsetattr(fd, TCSANOW, &t)); }
  int flush(int fd, int queue) override { return result(::tcflush(fd, queue)); }
  int modem_get(int fd, int& bits) override { return result(::ioctl(fd, TIOCMGET, &bits)); }
  // TIOCMBIS and TIOCMBIC touch only the lines named in `bits`, so DTR can change without
  // disturbing RTS.
  int modem_set(int fd, int bits) override { return result(::ioctl(fd, TIOCMBIS, &bits)); }
  int modem_clear(int fd, int bits) override { return result(::ioctl(fd, TIOCMBIC, &bits)); }
  int output_queue(int fd, int& count) override { return result(::ioctl(fd, TIOCOUTQ, &count)); }
  int transmitter_empty(int fd, bool& empty) override {
    unsigned int lsr = 0;
    const int r = result(::ioctl(fd, TIOCSERGETLSR, &lsr));
    // On failure `empty` keeps its old value: only the return value tells a driver that cannot
    // answer from a busy transmitter.
    if (r == 0) empty = (lsr & TIOCSER_TEMT) != 0;
    return r;
  }
  int error_counts(int fd, LineCounts& counts) override {
    serial_icounter_struct ic{};
    const int r = result(::ioctl(fd, TIOCGICOUNT, &ic));
    if (r == 0) {
      counts.frame = ic.frame;
      counts.overrun = ic.overrun;
      counts.parity = ic.parity;
      counts.brk = ic.brk;
      counts.buf_overrun = ic.buf_overrun;
    }
    return r;
  }
  long read(int fd, std::uint8_t* buffer, std::size_t size) override {
    return result(static_cast<long>(::read(fd, buffer, size)));
  }
  long write(int fd, const std::uint8_t* bytes, std::size_t size) override {
    return result(static_cast<long>(::write(fd, bytes, size)));
  }
  int poll(int fd, short events, std::chrono::microseconds timeout, short& revents) override {
    pollfd p{fd, events, 0};
    const auto us = timeout.count();
    // ppoll wants seconds and nanoseconds: 1,500,000 us becomes 1 s and 500,000,000 ns.
    const timespec ts{static_cast<time_t>(us / 1'000'000),
                      static_cast<long>(us % 1'000'000) * 1000};
    const int r = ::ppoll(&p, 1, &ts, nullptr);
    revents = r > 0 ? p.revents : 0;
    return r < 0 ? -errno : r;
  }
  int printer_status(int fd, int& status) override {
    return result(::ioctl(fd, LPGETSTATUS, &status));
  }
  int printer_reset(int fd) override { return result(::ioctl(fd, LPRESET)); }
  int stat(const std::string& path, FileInfo& info) override {
    struct stat st {};
    const int r = result(::stat(path.c_str(), &st));
    if (r == 0) {
      info.char_device = S_ISCHR(st.st_mode);
      info.owner = st.st_uid;
      info.group = st.st_gid;
      info.mode = st.st_mode;
    }
    return r;
  }
  bool in_group(gid_t group) override {
    // The effective group is checked apart because getgroups need not list it.
    if (getegid() == group) return true;
    const int n = getgroups(0, nullptr);
    if (n <= 0) return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(n));
    // The first call only counted the groups. Should this one fail, `got` is -1, the loop does not
    // run and the answer is false.
    const int got = getgroups(n, groups.data());
    for (int i = 0; i < got; ++i) {
      if (groups[static_cast<std::size_t>(i)] == group) return true;
    }
    return false;
  }
  std::string group_name(gid_t group) override {
    std::vector<char> buffer(4096);
    ::group entry{};
    ::group* found = nullptr;
    // An unknown group returns 0 with `found` null, hence both tests. The name lies in `buffer`,
    // so it is copied into the result before that goes; otherwise the number stands in.
    if (getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
      return found->gr_name;
    }
    return std::to_string(group);
  }
};

}  // namespace

Sys& real_sys() {
  static PosixSys sys;
  return sys;
}

}  // namespace port
