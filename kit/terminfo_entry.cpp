// Whether the terminal database describes the current TERM at all, for telling a terminal
// curses refuses (a hard-copy one) from a TERM nobody knows. Kept apart from the rest of the
// kit: term.h defines a macro for every capability name.
#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace kit::detail {

bool terminal_described() {
  TERMINAL* saved = cur_term;
  // 1 when the entry exists, also when setupterm then refuses it (hard-copy terminals).
  int found = 0;
  setupterm(nullptr, STDOUT_FILENO, &found);
  if (cur_term != saved) {
    del_curterm(cur_term);
    set_curterm(saved);
  }
  return found == 1;
}

}  // namespace kit::detail
