// The system calls the termios backend makes, one method each, so that its tests can stand
// in for a serial driver that this machine does not have. Every method returns 0 (or a
// descriptor, a byte count) on success and minus the errno value on failure.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <cerrno>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace port {

// The driver's receive error counters (TIOCGICOUNT).
struct LineCounts {
  int frame = 0;
  int overrun = 0;
  int parity = 0;
  int brk = 0;
  int buf_overrun = 0;
  long total() const { return long{frame} + overrun + parity + brk + buf_overrun; }
};

struct FileInfo {
  bool char_device = false;
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0;
};

class Sys {
 public:
  virtual ~Sys() = default;
  virtual int open(const std::string& path, int flags) = 0;
  virtual void close(int fd) = 0;
  virtual int lock(int fd) = 0;           // flock(LOCK_EX | LOCK_NB)
  virtual int set_exclusive(int fd) = 0;  // TIOCEXCL
  virtual int get_attr(int fd, termios& t) = 0;
  virtual int set_attr(int fd, const termios& t) = 0;        // TCSANOW
  virtual int flush(int fd, int queue) = 0;                  // tcflush
  virtual int modem_get(int fd, int& bits) = 0;              // TIOCMGET
  virtual int modem_set(int fd, int bits) = 0;               // TIOCMBIS
  virtual int modem_clear(int fd, int bits) = 0;             // TIOCMBIC
  virtual int output_queue(int fd, int& count) = 0;          // TIOCOUTQ
  virtual int transmitter_empty(int fd, bool& empty) = 0;    // TIOCSERGETLSR, TIOCSER_TEMT
  virtual int error_counts(int fd, LineCounts& counts) = 0;  // TIOCGICOUNT
  virtual long read(int fd, std::uint8_t* buffer, std::size_t size) = 0;
  virtual long write(int fd, const std::uint8_t* bytes, std::size_t size) = 0;
  // ppoll(2): waits up to `timeout` for the events (none: for the time alone).
  virtual int poll(int fd, short events, std::chrono::microseconds timeout, short& revents) = 0;
  // For explaining a failed open.
  virtual int stat(const std::string& path, FileInfo& info) = 0;
  virtual bool in_group(gid_t group) = 0;  // the effective or a supplementary group
  virtual std::string group_name(gid_t group) = 0;
  // LPGETSTATUS: the status register of a printer device. A stand-in for a serial driver has
  // no printer behind it.
  virtual int printer_status(int /*fd*/, int& status) {
    status = 0;
    return -ENOTTY;
  }
  // LPRESET: the initialise request of a parallel printer port.
  virtual int printer_reset(int /*fd*/) { return -ENOTTY; }
};

// The operating system itself.
Sys& real_sys();

}  // namespace port
