#include "base/data_files.h"

#include <filesystem>
#include <system_error>

namespace base {

std::string data_file_path(const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::exists(name, ec)) return name;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // Beside the program, or one folder up (a build tree keeps the program in a subfolder).
    for (const fs::path& dir : {exe.parent_path(), exe.parent_path().parent_path()}) {
      const fs::path beside = dir / "data" / name;
      if (fs::exists(beside, ec)) return beside.string();
    }
    // An installed program: its data folder relative to its own, whatever the prefix.
    const fs::path installed = exe.parent_path() / ARV_DATADIR_FROM_BINDIR / name;
    if (fs::exists(installed, ec)) return installed.lexically_normal().string();
  }
  return std::string(ARV_INSTALL_DATADIR) + "/" + name;
}

}  // namespace base
