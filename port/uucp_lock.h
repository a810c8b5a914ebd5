// Lock files for serial devices as UUCP left them and minicom, picocom, cu and the users of
// ModemManager still expect: /run/lock/LCK..ttyUSB0 holds the process ID of the program that
// has /dev/ttyUSB0, as ten characters right-aligned and a newline ("      4242\n"). The name
// is that of the device itself, whatever link it was opened by (a /dev/serial/by-id/ name),
// so that programs naming it differently still see each other.
//
// A lock whose process is gone is stale and is taken over; a live one is reported with its
// holder's name. A system without a lock folder, or one this user may not write, has no
// locks to honour: the device opens as it would without them.
#pragma once

#include <string>

namespace port {

struct LockPlaces {
  std::string folder = "/run/lock";  // empty: no lock files at all
  std::string proc = "/proc";        // where a holder's liveness and name are read
};

class UucpLock {
 public:
  explicit UucpLock(LockPlaces places = {.folder = "", .proc = "/proc"})
      : places_(std::move(places)) {}
  ~UucpLock() { release(); }
  UucpLock(const UucpLock&) = delete;
  UucpLock& operator=(const UucpLock&) = delete;
  UucpLock& operator=(UucpLock&& other) noexcept;

  // Takes the lock of `device` (as the user named it). False with `reason` when another
  // process holds it: "/dev/ttyUSB0 is in use by minicom (PID 4242)", or, when the file
  // names no process, "/dev/ttyUSB0 is locked by /run/lock/LCK..ttyUSB0". True when the lock
  // is ours now, and when there is no lock folder to use.
  bool take(const std::string& device, std::string& reason);
  // Removes the lock file taken, if it still holds this process's ID.
  void release();
  // The lock file held; empty when none is.
  const std::string& held() const { return held_; }

 private:
  LockPlaces places_;
  std::string held_;
};

// "LCK..ttyUSB0" for /dev/ttyUSB0 and for any link to it.
std::string lock_file_name(const std::string& device);

}  // namespace port
