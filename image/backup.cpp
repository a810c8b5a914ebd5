#include "image/backup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "image/record_file.h"

namespace image {
namespace {

namespace fs = std::filesystem;

std::string name_part(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "unknown";
  const std::string trimmed = text.substr(first, text.find_last_not_of(' ') - first + 1);
  std::string out;
  for (char c : trimmed) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '.' || c == '-' || c == '_';
    out += keep ? c : '_';
  }
  return out;
}

// Gives the finished file `from` the name `to` unless a file of that name exists (EEXIST).
// A hard link takes the name atomically; where the file system has none, the name is
// reserved with O_EXCL and the file renamed over the reservation.
bool take_name(const std::string& from, const std::string& to, int& error) {
  if (link(from.c_str(), to.c_str()) == 0) {
    unlink(from.c_str());
    return true;
  }
  error = errno;
  if (error != EPERM && error != ENOTSUP && error != EOPNOTSUPP && error != ENOSYS) return false;
  const int fd = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = errno;
    return false;
  }
  close(fd);
  if (std::rename(from.c_str(), to.c_str()) != 0) {
    error = errno;
    unlink(to.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::string backup_folder(const EnvGet& getenv_fn) {
  const char* data = getenv_fn ? getenv_fn("XDG_DATA_HOME") : nullptr;
  if (data && *data == '/') return std::string(data) + "/arv/backups";
  const char* home = getenv_fn ? getenv_fn("HOME") : nullptr;
  if (home && *home) return std::string(home) + "/.local/share/arv/backups";
  return {};
}

std::string backup_name(const std::string& model, const std::string& serial, std::time_t when) {
  std::tm utc{};
  gmtime_r(&when, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  return name_part(model) + "-" + name_part(serial) + "-" + stamp + ".hex";
}

BackupResult write_backup(const std::string& folder, const Prom* image, const std::string& model,
                          const std::string& serial, std::time_t when) {
  BackupResult r;
  if (folder.empty()) {
    r.error = "no backup folder: neither XDG_DATA_HOME nor HOME is set";
    return r;
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    r.error = folder + ": " + ec.message();
    return r;
  }
  // The whole file is written under a name of its own first; only then does it get its
  // backup name, taken exclusively (another run may be backing up a radio of the same model
  // and serial number in the same second): a name already there is never replaced.
  std::string incomplete = folder + "/.new-backup-XXXXXX";
  const int fd = mkostemp(incomplete.data(), O_CLOEXEC);
  if (fd < 0) {
    r.error = folder + ": " + std::strerror(errno);
    return r;
  }
  close(fd);
  const std::string name = backup_name(model, serial, when);
  const std::string stem = name.substr(0, name.size() - 4);
  std::string path = folder + "/" + name;
  Status status = kOk;
  PR1_stf(image, incomplete.c_str(), status);
  if (status != kOk) {
    unlink(incomplete.c_str());
    char code[16];
    std::snprintf(code, sizeof code, " (IH-%04X)", static_cast<unsigned>(status));
    r.error = "Can't save to file" + std::string(code) + " " + path;
    return r;
  }
  int error = 0;
  for (int n = 2; !take_name(incomplete, path, error); ++n) {
    if (error != EEXIST) {
      unlink(incomplete.c_str());
      r.error = path + ": " + std::strerror(error);
      return r;
    }
    path = folder + "/" + stem + "-" + std::to_string(n) + ".hex";
  }
  r.written = true;
  r.path = path;
  return r;
}

}  // namespace image
