#include "port/uucp_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace port {
namespace {

std::string base_name(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The process ID a lock file holds: ASCII digits after any spaces (what follows them, a
// program name some programs add, does not matter); 0 when it holds none.
long holder_of(const std::string& path) {
  std::ifstream f(path);
  long pid = 0;
  if (!(f >> pid) || pid <= 0) return 0;
  return pid;
}

bool write_pid(int fd) {
  char text[16];
  const int n = std::snprintf(text, sizeof text, "%10ld\n", static_cast<long>(getpid()));
  return ::write(fd, text, static_cast<std::size_t>(n)) == n;
}

// Creates `path` holding our process ID, failing when it exists; 0 or minus an errno value.
int create_holding_pid(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return -errno;
  const bool written = write_pid(fd);
  ::close(fd);
  if (!written) {
    ::unlink(path.c_str());
    return -EIO;
  }
  return 0;
}

// A process's name as the kernel keeps it (at most 15 bytes, chosen by the process itself):
// anything but plain printable ASCII shown as '?'.
std::string process_name(const std::string& proc, long pid) {
  std::ifstream comm(proc + "/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  for (char& c : name) {
    if (c < 0x20 || c > 0x7E) c = '?';
  }
  return name;
}

}  // namespace

std::string lock_file_name(const std::string& device) {
  char resolved[PATH_MAX];
  const std::string real = ::realpath(device.c_str(), resolved) ? resolved : device;
  return "LCK.." + base_name(real);
}

UucpLock& UucpLock::operator=(UucpLock&& other) noexcept {
  if (this != &other) {
    release();
    places_ = std::move(other.places_);
    held_ = std::move(other.held_);
    other.held_.clear();
  }
  return *this;
}

bool UucpLock::take(const std::string& device, std::string& reason) {
  release();
  if (places_.folder.empty()) return true;
  const std::string path = places_.folder + "/" + lock_file_name(device);
  // Written whole under another name first, then linked into place, so that nobody ever
  // reads a lock file half written.
  const std::string scratch = places_.folder + "/LTMP." + std::to_string(getpid());
  ::unlink(scratch.c_str());
  // A folder that is not there, or that this user may not write in, has no locks to honour.
  if (create_holding_pid(scratch) != 0) return true;
  for (int attempt = 0; attempt < 3; ++attempt) {
    int placed = ::link(scratch.c_str(), path.c_str()) == 0 ? 0 : -errno;
    if (placed == -EPERM || placed == -EOPNOTSUPP) placed = create_holding_pid(path);  // no links
    if (placed == 0) {
      ::unlink(scratch.c_str());
      held_ = path;
      return true;
    }
    if (placed != -EEXIST) break;
    const long pid = holder_of(path);
    if (pid == 0) {
      ::unlink(scratch.c_str());
      reason = device + " is locked by " + path;
      return false;
    }
    struct stat st {};
    if (::stat((places_.proc + "/" + std::to_string(pid)).c_str(), &st) == 0) {
      const std::string name = process_name(places_.proc, pid);
      ::unlink(scratch.c_str());
      reason = device + " is in use by " + (name.empty() ? "another program" : name) + " (PID " +
               std::to_string(pid) + ")";
      return false;
    }
    // Its process is gone: the lock is stale.
    ::unlink(path.c_str());
  }
  // A lock folder that lets us write but not lock (a file system without links, say) is one
  // without locks.
  ::unlink(scratch.c_str());
  return true;
}

void UucpLock::release() {
  if (held_.empty()) return;
  if (holder_of(held_) == static_cast<long>(getpid())) ::unlink(held_.c_str());
  held_.clear();
}

}  // namespace port
