/*
 * Lets the end-to-end tests steer the program through environment variables. start_test_seams
 * switches on the key-wait marks, test_creators swaps a start-up step for a failing one,
 * apply_test_state fills the workspace with given flags, identity and file name, and queue_limit
 * replaces a time limit. The variables are read through env, so one that is set but empty counts
 * as not set.
 */
#include "app/test_hooks.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "app/key_wait_marks.h"
#include "image/address_map.h"
#include "image/change_flags.h"
#include "image/file_name.h"
#include "kit/keys.h"
#include "kit/text_buffer.h"
#include "radio/ident_state.h"

namespace app {
namespace {

const char* env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

// True when ARV_TEST_FAIL names `step`.
bool test_fail(std::string_view step) {
  const char* value = env("ARV_TEST_FAIL");
  return value != nullptr && step == value;
}

void copy_text(char* out, std::size_t size, std::string_view text) {
  // One place is kept for the NUL, so size must be at least 1; an 8-byte field takes at most 7
  // characters.
  std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// The mark of a wait for a key, straight to the terminal after what curses has written.
void tell_waiting(unsigned long syncs) {
  namespace marks = key_wait_marks;
  std::fflush(stdout);
  const std::string mark =
      std::string(marks::kMarkStart) + std::to_string(syncs) + std::string(marks::kMarkEnd);
  std::string_view rest = mark;
  while (!rest.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, rest.data(), rest.size());
    // An interrupted write is tried again and a partial one goes on with what is left; on another
    // error the rest of the mark is given up.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

void start_test_seams() {
  if (env("ARV_TEST_IDLE")) {
    kit::report_key_waits(
        {.sync_key = std::string(key_wait_marks::kSyncKey), .waiting = tell_waiting});
  }
}

Creators test_creators() {
  Creators c;
  if (test_fail("settings")) {
    c.settings = [](comm::Workspace&, Status& st) {
      st = kNoMemory;
      return false;
    };
  }
  if (test_fail("report")) {
    c.report_buffer = []() -> std::unique_ptr<kit::TextBuffer> { throw std::bad_alloc(); };
  }
  if (test_fail("model_table")) {
    c.model_table = [](Status& st) {
      st = kNoMemory;
      return image::ModelTablePtr{};
    };
  }
  if (test_fail("ctcss")) {
    c.ctcss = [](Status& st) {
      st = kNoMemory;
      return channels::CtcssTablePtr{};
    };
  }
  const bool prom = test_fail("prom"), rxtx = test_fail("rxtx");
  if (prom || rxtx) {
    c.prom = [prom](std::uint32_t size, std::uint8_t fill, Status& st) {
      // Both steps share this creator and are told apart by size. With "prom" the full image size
      // fails; with "rxtx" prom is false, so that size goes through and every other size fails.
      if ((size == image::kImageSize) == prom) {
        st = kNoMemory;
        return image::PromPtr{};
      }
      return image::PROM_creat(size, fill, st);
    };
  }
  return c;
}

std::chrono::milliseconds queue_limit(std::chrono::milliseconds normal) {
  const char* ms = env("ARV_TEST_QUEUE_WAIT");
  if (!ms) return normal;
  char* end = nullptr;
  const long value = std::strtol(ms, &end, 10);
  // "500" gives 500 ms; "500ms", "0" and "-5" fall back to the normal limit.
  return *end == '\0' && value > 0 ? std::chrono::milliseconds(value) : normal;
}

void apply_test_state(comm::Workspace& ws) {
  if (const char* flags = env("ARV_TEST_FLAGS")) {
    image::ChangeFlags& f = ws.flags;
    std::string_view set(flags);
    // A flag whose letter is absent is cleared: "Fr" sets file_in_use and radio_current and turns
    // the other three off.
    f.file_in_use = set.find('F') != set.npos;
    f.file_current = set.find('f') != set.npos;
    f.radio_in_use = set.find('R') != set.npos;
    f.radio_current = set.find('r') != set.npos;
    f.prom_has_data = set.find('D') != set.npos;
  }
  if (const char* ident = env("ARV_TEST_IDENT")) {
    std::string_view rest(ident);
    radio::IdentState& s = ws.ident;
    std::pair<char*, std::size_t> texts[] = {{s.model, sizeof s.model},
                                             {s.serial, sizeof s.serial},
                                             {s.customer, sizeof s.customer},
                                             {s.date, sizeof s.date}};
    for (auto& [out, size] : texts) {
      // Without a bar the whole rest is one text and the later ones become empty: "A|B" gives
      // model A, serial B and no customer or date. Text after a fourth bar is dropped.
      std::size_t bar = rest.find('|');
      copy_text(out, size, rest.substr(0, bar));
      rest = bar == rest.npos ? std::string_view() : rest.substr(bar + 1);
    }
    radio::RD_set_valid(s);
  }
  if (const char* file = env("ARV_TEST_FILE")) ws.set_file_name(file);
}

}  // namespace app
