#include "base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace base {

int open_regular(const std::string& path, int& error) {
  error = 0;
  // O_NONBLOCK: opening a FIFO for reading would wait for a writer. It is dropped again once
  // the descriptor is known to be a regular file (where it changes nothing anyway).
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  struct stat st = {};
  if (fstat(fd, &st) != 0) {
    error = errno;
  } else if (S_ISDIR(st.st_mode)) {
    error = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    error = EINVAL;
  } else {
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) return fd;
    error = errno;
  }
  ::close(fd);
  return -1;
}

bool read_regular_file(const std::string& path, std::size_t max_bytes, std::string& text,
                       int& error) {
  text.clear();
  const int fd = open_regular(path, error);
  if (fd < 0) return false;
  // One byte past the limit tells a file that is too big from one that just fits.
  char buf[8192];
  bool ok = true;
  while (text.size() <= max_bytes) {
    const std::size_t want = std::min(sizeof buf, max_bytes + 1 - text.size());
    const ssize_t n = ::read(fd, buf, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      ok = false;
      break;
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (ok && text.size() > max_bytes) {
    error = EFBIG;
    ok = false;
  }
  return ok;
}

}  // namespace base
