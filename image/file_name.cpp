/*
 * Turns names as typed into paths and answers questions about the files behind them. Blanks are
 * trimmed before the home folder is looked for, so " ~/a.hex" is still expanded.
 */
#include "image/file_name.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace image {

std::string kept_file_name(std::string_view name) {
  return std::string(name.substr(0, kFileNameSize));
}

std::string trimmed_file_name(std::string_view name) {
  constexpr std::string_view kBlanks = " \t";
  const std::size_t first = name.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return std::string(name.substr(first, name.find_last_not_of(kBlanks) - first + 1));
}

std::string file_path(std::string_view name) {
  std::string path = trimmed_file_name(name);
  if (!path.starts_with("~/")) return path;
  std::string home;
  if (const char* env = std::getenv("HOME"); env && *env) {
    home = env;
  } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) {
    home = pw->pw_dir;
  } else {
    return path;
  }
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  // substr(1) drops the "~" but keeps its slash: home "/srv/u/" and "~/a.hex" give "/srv/u/a.hex".
  // A home of "/" becomes empty, or the path would start with two slashes.
  return (home == "/" ? "" : home) + path.substr(1);
}

bool same_file(const std::string& path_a, const std::string& path_b) {
  struct stat a, b;
  if (stat(path_a.c_str(), &a) == 0 && stat(path_b.c_str(), &b) == 0) {
    // An inode number is unique only within its device, so both must match.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  }
  return path_a == path_b;
}

bool regular_file_exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace image
