/*
 * Words what a command tells about a file: one function returns the failure line for its caller to
 * print, the other prints to env.err and returns whether to go on.
 */
#include "cli/file_checks.h"

#include <cstdio>

namespace cli {

std::string file_failure_line(const char* what, Status status, const std::string& name,
                              const image::FileReport& report) {
  // Only the message and code pass through this buffer; name and reason are joined as strings, so
  // its size does not limit them.
  char line[64];
  std::snprintf(line, sizeof line, "%s (IH-%04X)", what, static_cast<unsigned>(status));
  const std::string reason = image::file_failure_reason(status, report);
  return std::string(line) + "  " + name + (reason.empty() ? "" : ": " + reason);
}

bool tell_damaged(const Environment& env, const std::string& name, const image::FileReport& report,
                  bool accepted) {
  char line[96];
  std::snprintf(line, sizeof line, "File has %d damaged record(s)  first at address %04X",
                report.damaged, static_cast<unsigned>(report.first_damaged));
  std::fprintf(env.err, "%s: %s\n", name.c_str(), line);
  if (accepted) return true;
  std::fprintf(env.err, "%s: not used; --accept-damaged uses what it holds all the same\n",
               name.c_str());
  return false;
}

}  // namespace cli
