// Terminfo string capabilities of any TERM, read without touching the harness's own terminal.
#include <fcntl.h>
#include <term.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

namespace harness {

// The capabilities of `caps` that the entry of `term` has, as their byte strings. setupterm()
// works on the process-wide current terminal, so it is saved and restored around the read.
std::map<std::string, std::string> terminfo_strings(const std::string& term,
                                                    const std::vector<std::string>& caps) {
  std::map<std::string, std::string> out;
  TERMINAL* saved = cur_term;
  int err = 0;
  const int fd = ::open("/dev/null", O_RDWR);
  if (setupterm(const_cast<char*>(term.c_str()), fd, &err) == 0) {
    for (const auto& cap : caps) {
      const char* s = tigetstr(const_cast<char*>(cap.c_str()));
      if (s && s != reinterpret_cast<char*>(-1) && *s) out[cap] = s;
    }
    TERMINAL* mine = cur_term;
    set_curterm(saved);
    del_curterm(mine);
  } else {
    set_curterm(saved);
  }
  if (fd >= 0) ::close(fd);
  return out;
}

}  // namespace harness
