#include "image/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string_view>
#include <vector>

#include "base/files.h"

namespace image {
namespace {

constexpr int kMaxLinks = 40;              // as many as the kernel follows in one path
constexpr std::size_t kMaxTempBase = 200;  // keeps the new file's name within NAME_MAX

std::string directory_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string base_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links; an empty result means a loop (or a chain longer than the kernel's).
std::string follow(std::string path) {
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::vector<char> text(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = readlink(path.c_str(), text.data(), text.size());
    if (n < 0 || static_cast<std::size_t>(n) >= text.size()) return path;
    std::string to(text.data(), static_cast<std::size_t>(n));
    if (to.empty()) return path;
    if (to.front() == '/' || path.find('/') == std::string::npos) {
      path = to;
    } else {
      path = path.substr(0, path.rfind('/') + 1) + to;
    }
  }
  return {};
}

bool clear_nonblock(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// A new file that has not been put in place yet is locked (flock) by the save making it, from
// a moment after it was made until the save ends. One that nobody holds and that has not
// changed for this long is a save's leftover (a crash, a kill during the sync).
constexpr std::time_t kLeftoverAge = 10;  // seconds
constexpr std::size_t kTempSuffix = 6;    // the XXXXXX mkostemp fills with letters and digits

std::string temp_base(const std::string& target) {
  std::string base = base_of(target);
  if (base.size() > kMaxTempBase) base.resize(kMaxTempBase);
  return base;
}

// ".<base>.XXXXXX" and nothing else.
bool is_temp_name_of(std::string_view name, const std::string& base) {
  const std::size_t prefix = base.size() + 2;
  if (name.size() != prefix + kTempSuffix || name[0] != '.' || name[prefix - 1] != '.' ||
      name.substr(1, base.size()) != base) {
    return false;
  }
  for (char c : name.substr(prefix)) {
    const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!alnum) return false;
  }
  return true;
}

// Removes the new files that earlier saves of `target` left beside it: only names of the form
// this writer makes for that very target, only regular files of this user, only when no save
// holds them and they have not changed for kLeftoverAge. Whatever cannot be checked stays.
void remove_leftovers(const std::string& target) {
  const std::string folder = directory_of(target);
  const std::string base = temp_base(target);
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  const int dir_fd = dirfd(dir);
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = readdir(dir)) {
    if (!is_temp_name_of(entry->d_name, base)) continue;
    const int fd = openat(dir_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    const bool leftover = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
                          st.st_mtime + kLeftoverAge <= now && flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (leftover) unlinkat(dir_fd, entry->d_name, 0);
    close(fd);
  }
  closedir(dir);
}

mode_t current_umask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

}  // namespace

std::string resolve_links(const std::string& path) {
  std::string resolved = follow(path);
  return resolved.empty() ? path : resolved;
}

std::unique_ptr<SafeWriter> SafeWriter::open(const std::string& path, int& error) {
  error = 0;
  if (path.empty()) {
    error = ENOENT;
    return nullptr;
  }
  std::unique_ptr<SafeWriter> w(new SafeWriter);
  w->target_ = follow(path);
  if (w->target_.empty()) {
    error = ELOOP;
    return nullptr;
  }

  struct stat st;
  const bool exists = stat(w->target_.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) {
    error = errno;
    return nullptr;
  }
  if (exists && S_ISDIR(st.st_mode)) {
    error = EISDIR;
    return nullptr;
  }

  if (exists && !S_ISREG(st.st_mode)) {
    // A device or a FIFO: written where it is. O_NONBLOCK makes a FIFO without a reader fail
    // (ENXIO) instead of waiting for one; blocking writes are restored once it is open.
    const int fd = ::open(w->target_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 || !clear_nonblock(fd)) {
      error = errno;
      if (fd >= 0) close(fd);
      return nullptr;
    }
    w->stream_ = fdopen(fd, "w");
    if (!w->stream_) {
      error = errno;
      close(fd);
      return nullptr;
    }
    return w;
  }

  // A regular file, or none yet: the new file is made beside it. A file that may not be
  // written stays protected even though its folder would allow replacing it.
  if (exists && access(w->target_.c_str(), W_OK) != 0) {
    error = errno;
    return nullptr;
  }
  remove_leftovers(w->target_);
  std::string temp = directory_of(w->target_) + "/." + temp_base(w->target_) + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  // Held until the save ends (the descriptor closes): a later save sees it is no leftover.
  (void)flock(fd, LOCK_EX | LOCK_NB);
  w->temp_path_ = temp;
  if (exists) {
    // Owner first: changing it may clear the set-id bits that the mode then restores. Either
    // may be refused to an ordinary user; the file is still written.
    (void)!fchown(fd, st.st_uid, st.st_gid);
    (void)!fchmod(fd, st.st_mode & 07777);
  } else {
    (void)!fchmod(fd, 0666 & ~current_umask());
  }
  w->stream_ = fdopen(fd, "w");
  if (!w->stream_) {
    error = errno;
    close(fd);
    w->discard();
    return nullptr;
  }
  return w;
}

SafeWriter::~SafeWriter() {
  discard();
}

void SafeWriter::discard() {
  if (stream_) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  if (!temp_path_.empty()) {
    unlink(temp_path_.c_str());
    temp_path_.clear();
  }
}

bool SafeWriter::commit(int& error) {
  error = 0;
  if (!stream_) {
    error = EBADF;
    discard();
    return false;
  }
  errno = 0;
  if (std::fflush(stream_) != 0 || std::ferror(stream_)) error = errno ? errno : EIO;
  if (!error && fsync(fileno(stream_)) != 0) {
    // Devices and FIFOs may not support syncing; for them the flush is all there is.
    if (replaces() || (errno != EINVAL && errno != EROFS && errno != ENOTSUP)) error = errno;
  }
  const int closed = std::fclose(stream_);
  stream_ = nullptr;
  if (!error && closed != 0) error = errno;

  if (!error && replaces()) {
    if (std::rename(temp_path_.c_str(), target_.c_str()) != 0) {
      error = errno;
    } else {
      temp_path_.clear();
      // The rename itself reaches the disk with the folder.
      const int dir = ::open(directory_of(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dir >= 0) {
        (void)!fsync(dir);
        close(dir);
      }
    }
  }
  if (error) discard();
  return error == 0;
}

std::FILE* open_regular_for_reading(const std::string& path, int& error) {
  const int fd = base::open_regular(path, error);
  if (fd < 0) return nullptr;
  std::FILE* f = fdopen(fd, "r");
  if (!f) {
    error = errno;
    close(fd);
  }
  return f;
}

}  // namespace image
