// A program that marks its waits for a key as arv-test does (app/key_wait_marks.h), for the
// harness's own tests. Its terminal is raw; it shows "ready ", then each key as "key:XX " (hex)
// and, 300 ms after a 'd', "late ". A sync key is counted and not shown; 'q' ends it. It marks
// its waits only when ARV_TEST_IDLE is set and not empty.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/key_wait_marks.h"

namespace {

namespace marks = app::key_wait_marks;

void put(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
    if (n <= 0) std::exit(1);
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool read_byte(char& c) {
  return ::read(STDIN_FILENO, &c, 1) == 1;
}

}  // namespace

int main() {
  termios t{};
  ::tcgetattr(STDIN_FILENO, &t);
  ::cfmakeraw(&t);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &t);
  const char* idle = std::getenv("ARV_TEST_IDLE");
  const bool marking = idle != nullptr && *idle != '\0';
  unsigned long syncs = 0;
  put("ready ");
  for (;;) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (marking && ::poll(&p, 1, 0) == 0)
      put(std::string(marks::kMarkStart) + std::to_string(syncs) + std::string(marks::kMarkEnd));
    char c = 0;
    if (!read_byte(c)) return 1;
    std::string key(1, c);
    // A sync key comes whole, in one write of the harness.
    while (marking && key.size() < marks::kSyncKey.size() && marks::kSyncKey.starts_with(key) &&
           read_byte(c))
      key += c;
    if (marking && key == marks::kSyncKey) {
      ++syncs;
      continue;
    }
    for (unsigned char k : key) {
      char shown[16];
      std::snprintf(shown, sizeof shown, "key:%02X ", k);
      put(shown);
    }
    if (key == "q") return 0;
    if (key == "d") {
      ::poll(nullptr, 0, 300);  // a slow answer: longer than any quiet pause the harness allows
      put("late ");
    }
  }
}
