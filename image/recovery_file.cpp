/*
 * Finds, writes and retires the files that hold edits a run could not save, trying the current
 * folder first and then the state folder the caller passes in. The number read from a file's name
 * decides whether it counts, and searching and checking both rest on that. Nothing is remembered
 * between calls, so each one looks at the folders afresh.
 */
#include "image/recovery_file.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "image/file_name.h"
#include "image/new_file.h"
#include "image/record_file.h"

namespace image {
namespace {

constexpr std::string_view kExtension = ".hex";

// The number a recovery name carries: 1 for arv-recover.hex, N for arv-recover-N.hex; 0 for
// any other name.
long recovery_number(std::string_view name) {
  // The stem has no dot and the extension starts with one, so they cannot overlap and the length
  // of the middle never goes below zero.
  const std::string_view stem = kRecoveryStem;
  if (!name.starts_with(stem) || !name.ends_with(kExtension)) return 0;
  std::string_view middle = name.substr(stem.size(), name.size() - stem.size() - kExtension.size());
  if (middle.empty()) return 1;
  // A dash and one to nine digits, so n stays under 1000000000 and fits even a 32-bit long. "-12"
  // gives 12, while "-02" fails here and "-1" at the end, which leaves each number a single
  // spelling.
  if (middle.size() < 2 || middle.size() > 10 || middle[0] != '-' || middle[1] == '0') return 0;
  long n = 0;
  for (char c : middle.substr(1)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n >= 2 ? n : 0;
}

// The recovery files of one folder ("": the current one), in the order of their numbers.
std::vector<std::string> recovery_files_in(const std::string& folder) {
  std::vector<std::pair<long, std::string>> found;
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return {};
  while (const dirent* entry = readdir(dir)) {
    const long n = recovery_number(entry->d_name);
    if (n == 0) continue;
    const std::string path = folder.empty() ? entry->d_name : folder + "/" + entry->d_name;
    if (regular_file_exists(path)) found.emplace_back(n, path);
  }
  closedir(dir);
  // Pairs compare by number first, so arv-recover-2.hex comes before arv-recover-10.hex; as plain
  // text they would sort the other way round.
  std::sort(found.begin(), found.end());
  std::vector<std::string> paths;
  for (auto& [n, path] : found) paths.push_back(std::move(path));
  return paths;
}

std::string folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string reason(const NewFile& file) {
  if (file.error != 0) return std::strerror(file.error);
  char code[16];
  std::snprintf(code, sizeof code, "IH-%04X", static_cast<unsigned>(file.status));
  return code;
}

}  // namespace

// A relative XDG_STATE_HOME is passed over and HOME is tried; without a getenv_fn both count as
// unset.
std::string recovery_state_folder(const EnvGet& getenv_fn) {
  const char* state = getenv_fn ? getenv_fn("XDG_STATE_HOME") : nullptr;
  if (state && *state == '/') return std::string(state) + "/arv";
  const char* home = getenv_fn ? getenv_fn("HOME") : nullptr;
  if (home && *home) return std::string(home) + "/.local/state/arv";
  return {};
}

bool is_recovery_name(std::string_view name) {
  return recovery_number(name) != 0;
}

std::vector<std::string> find_recovery_files(const std::string& state_folder) {
  std::vector<std::string> files = recovery_files_in("");
  // When both folders are the same one, a second pass would list each file twice.
  if (!state_folder.empty() && !same_file(state_folder, ".")) {
    for (std::string& path : recovery_files_in(state_folder)) files.push_back(std::move(path));
  }
  return files;
}

bool is_recovery_file(const std::string& path, const std::string& state_folder) {
  const auto slash = path.rfind('/');
  if (!is_recovery_name(slash == std::string::npos ? path : path.substr(slash + 1))) return false;
  if (!regular_file_exists(path)) return false;
  const std::string folder = folder_of(path);
  return same_file(folder, ".") || (!state_folder.empty() && same_file(folder, state_folder));
}

RecoveryResult keep_recovery_file(const Prom* image, const std::string& state_folder) {
  RecoveryResult r;
  NewFile file;
  if (save_as_new_file(image, "", kRecoveryStem, file)) {
    r.kept = true;
    r.path = file.path;
    return r;
  }
  // This status stands when the state folder cannot be tried. A second attempt replaces it, but
  // not_here keeps the first reason even when that attempt succeeds.
  r.status = file.status;
  r.not_here = reason(file);
  if (state_folder.empty()) {
    r.not_there = "no state folder: neither XDG_STATE_HOME nor HOME is set";
    return r;
  }
  std::error_code ec;
  // A folder that already exists is no error, and with ec a failure is reported instead of thrown.
  std::filesystem::create_directories(state_folder, ec);
  if (ec) {
    r.not_there = state_folder + ": " + ec.message();
    return r;
  }
  if (save_as_new_file(image, state_folder, kRecoveryStem, file)) {
    r.kept = true;
    r.path = file.path;
    r.status = kOk;
    return r;
  }
  r.status = file.status;
  r.not_there = state_folder + ": " + reason(file);
  return r;
}

bool set_aside_recovery_file(const std::string& path) {
  // The new name no longer ends in .hex, so recovery_number gives 0 for it and later searches pass
  // it by.
  return std::rename(path.c_str(), (path + kSetAsideSuffix).c_str()) == 0;
}

}  // namespace image
