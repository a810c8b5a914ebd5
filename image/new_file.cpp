#include "image/new_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "image/record_file.h"

namespace image {
namespace {

std::string in_folder(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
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

bool save_as_new_file(const Prom* image, const std::string& folder, const std::string& stem,
                      NewFile& result) {
  result = NewFile{};
  std::string incomplete = in_folder(folder, ".new-" + stem + "-XXXXXX");
  const int fd = mkostemp(incomplete.data(), O_CLOEXEC);
  if (fd < 0) {
    result.status = kIhCannotOpen;
    result.error = errno;
    result.path = in_folder(folder, stem + ".hex");
    return false;
  }
  close(fd);
  FileReport report;
  PR1_stf(image, incomplete.c_str(), result.status, &report);
  if (result.status != kOk) {
    unlink(incomplete.c_str());
    result.error = report.error;
    result.path = in_folder(folder, stem + ".hex");
    return false;
  }
  result.path = in_folder(folder, stem + ".hex");
  for (int n = 2; !take_name(incomplete, result.path, result.error); ++n) {
    if (result.error != EEXIST) {
      unlink(incomplete.c_str());
      result.status = kIhWriteFailed;
      return false;
    }
    result.path = in_folder(folder, stem + "-" + std::to_string(n) + ".hex");
  }
  result.error = 0;
  return true;
}

}  // namespace image
