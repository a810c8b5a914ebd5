/*
 * Saves a configuration image as a new file in a per-user folder. write_backup creates the folder,
 * builds a name from model, serial number and time, and lets save_as_new_file settle the final
 * path; a failure comes back as text in the result.
 */
#include "image/backup.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "image/new_file.h"

namespace image {
namespace {

namespace fs = std::filesystem;

// Path separators become '_' too, so the text cannot name another folder: " 47/31 A " gives
// "47_31_A".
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

}  // namespace

std::string backup_folder(const EnvGet& getenv_fn) {
  const char* data = getenv_fn ? getenv_fn("XDG_DATA_HOME") : nullptr;
  // A relative or empty XDG_DATA_HOME is passed over in favour of HOME.
  if (data && *data == '/') return std::string(data) + "/arv/backups";
  const char* home = getenv_fn ? getenv_fn("HOME") : nullptr;
  if (home && *home) return std::string(home) + "/.local/share/arv/backups";
  return {};
}

std::string backup_name(const std::string& model, const std::string& serial, std::time_t when) {
  // UTC keeps names in time order across clock changes.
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
  // Another run may be backing up a radio of the same model and serial number in the same
  // second: its backup takes another name, and neither replaces the other.
  const std::string name = backup_name(model, serial, when);
  NewFile file;
  // Cuts the ".hex" that backup_name appends, as the stem is what is passed on.
  if (!save_as_new_file(image, folder, name.substr(0, name.size() - 4), file)) {
    // At least four digits: status 0x21 reads "(IH-0021)".
    char code[16];
    std::snprintf(code, sizeof code, " (IH-%04X)", static_cast<unsigned>(file.status));
    r.error = "Can't save to file" + std::string(code) + " " + file.path;
    if (file.error != 0) r.error += ": " + std::string(std::strerror(file.error));
    return r;
  }
  r.written = true;
  // Taken from file, since the name used may differ from the one asked for.
  r.path = file.path;
  return r;
}

}  // namespace image
