/*
 * Reads the comma-separated option text of the simulated radio into an Options value. Items are
 * taken from left to right into a working copy, while the key codes, the key gap, the source of
 * the memory and the keep flag are gathered aside and settled after the loop, since they depend on
 * one another in whatever order they were given. The caller's options are replaced only when
 * everything has succeeded, the loading of the memory included; a failure returns false with a
 * message.
 */
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "base/data_files.h"
#include "image/record_file.h"
#include "image/safe_file.h"
#include "sim/radio.h"

namespace sim {
namespace {

// Accepts a non-negative number that fills the whole text: "12" passes, while "12x", "-1" and an
// empty text do not. `value` may have changed even when the result is false.
bool number(std::string_view text, int base, long& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, value, base);
  return r.ec == std::errc() && r.ptr == end && value >= 0;
}

}  // namespace

bool parse_options(std::string_view text, Options& options, std::string& error,
                   const DataFileLookup& find) {
  // Starting from the caller's options lets whatever the text does not name keep its value. The
  // memory is the exception: it is set anew on every successful call.
  Options o = options;
  Clock::duration key_gap = std::chrono::milliseconds(500);
  std::vector<std::uint8_t> codes;
  bool no_keys = false;
  enum class Memory { Demo, Blank, File } memory = Memory::Demo;
  std::string image_file;
  bool keep = false;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    // Doubled or trailing commas are harmless: "blank,,paced," gives two items.
    if (item.empty()) continue;
    const std::size_t eq = item.find('=');
    const std::string_view name = item.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? "" : item.substr(eq + 1);
    const bool has_value = eq != std::string_view::npos;
    long n = 0;
    const auto bad = [&] {
      error = "simulated radio: bad option \"" + std::string(item) + "\"";
      return false;
    };
    // Reads the number of the frame a fault strikes: a bare name means frame 1, and a given value
    // must be 1 to 1,000,000, which also keeps the cast to int in range.
    const auto count_or_one = [&](int& field) {
      if (!has_value) {
        field = 1;
        return true;
      }
      if (!number(value, 10, n) || n < 1 || n > 1'000'000) return false;
      field = static_cast<int>(n);
      return true;
    };
    if (name == "paced" && !has_value) {
      // Only the character time and these delays are taken over, so the buffer capacities and the
      // record gap already in `o` stay.
      const Timing paced = paced_timing();
      o.timing.char_time = paced.char_time;
      o.timing.cts_rise_delay = paced.cts_rise_delay;
      o.timing.cts_drop_delay = paced.cts_drop_delay;
      o.timing.reply_delay = paced.reply_delay;
    } else if (name == "cts-never" && !has_value) {
      o.faults.cts_never = true;
    } else if (name == "cts-stuck" && !has_value) {
      o.faults.cts_stuck_high = true;
    } else if (name == "cts-drop" && has_value) {
      // A bare "cts-drop" never gets here, because the branch asks for a value; it ends as an
      // unknown option.
      if (!count_or_one(o.faults.cts_drop_frame)) return bad();
    } else if (name == "bad-checksum") {
      if (!count_or_one(o.faults.bad_checksum_frame)) return bad();
    } else if (name == "short-reply" && !has_value) {
      o.faults.reply_bytes_delta = -1;
    } else if (name == "long-reply" && !has_value) {
      o.faults.reply_bytes_delta = 1;
    } else if (name == "line-error") {
      if (!count_or_one(o.faults.line_error_frame)) return bad();
    } else if (name == "silent-after" && has_value) {
      if (!number(value, 10, n) || n > 1'000'000) return bad();
      // Zero is allowed and makes the radio silent from the first frame on.
      o.faults.silent_after = static_cast<int>(n);
    } else if (name == "misread" && has_value) {
      // The address is hexadecimal and the number of times decimal: misread=8010/2 inverts the
      // byte at 8010 in the first two replies that cover it.
      const std::size_t slash = value.find('/');
      long times = 0;
      if (slash == std::string_view::npos || !number(value.substr(0, slash), 16, n) || n > 0xFFFF ||
          !number(value.substr(slash + 1), 10, times) || times > 1'000'000) {
        return bad();
      }
      if (n < Radio::kMemoryBase || n >= long{Radio::kMemoryBase + Radio::kMemorySize}) {
        char line[96];
        std::snprintf(line, sizeof line,
                      "simulated radio: misread address %04lX is outside its memory (8000-9FFF)",
                      n);
        error = line;
        return false;
      }
      o.faults.misread_address = static_cast<std::uint16_t>(n);
      o.faults.misread_times = static_cast<int>(times);
    } else if (name == "blank" && !has_value) {
      memory = Memory::Blank;
    } else if (name == "image" && has_value) {
      if (value.empty()) return bad();
      memory = Memory::File;
      image_file = std::string(value);
    } else if (name == "keep" && !has_value) {
      keep = true;
    } else if (name == "records" && has_value) {
      if (value == "full") {
        o.replies = ReplyRecords::Full;
      } else if (value == "varied") {
        o.replies = ReplyRecords::Varied;
      } else if (value == "short-last") {
        o.replies = ReplyRecords::ShortLast;
      } else {
        return bad();
      }
    } else if (name == "garbage" && !has_value) {
      o.faults.garbage = true;
    } else if (name == "keys" && value == "none") {
      // This branch has to stand before the general one for keys, which would try "none" as a
      // hexadecimal number and refuse it.
      codes.clear();
      no_keys = true;
    } else if (name == "state" && has_value) {
      if (value.empty()) return bad();
      o.state_file = std::string(value);
    } else if (name == "babble" && !has_value) {
      o.faults.babble = true;
    } else if (name == "endless-r1" && !has_value) {
      o.faults.endless_r1 = true;
    } else if (name == "keys" && has_value) {
      // A later keys item replaces an earlier one instead of adding to it. The codes are
      // hexadecimal and joined by plus signs, so keys=0E+1F gives two.
      codes.clear();
      no_keys = false;
      std::string_view rest = value;
      for (;;) {
        const std::size_t plus = rest.find('+');
        if (!number(rest.substr(0, plus), 16, n) || n > 0xFF) return bad();
        codes.push_back(static_cast<std::uint8_t>(n));
        if (plus == std::string_view::npos) break;
        rest = rest.substr(plus + 1);
      }
    } else if (name == "key-gap" && has_value) {
      if (!number(value, 10, n) || n > 3'600'000) return bad();
      key_gap = std::chrono::milliseconds(n);
    } else {
      error = "simulated radio: unknown option \"" + std::string(item) + "\"";
      return false;
    }
  }
  // Codes from the text win, and keys=none empties the list. Otherwise keys already in the options
  // stay with their own gaps, and only an empty list gets the demo keys. Waiting until here lets
  // key-gap stand before or after keys.
  if (!codes.empty()) {
    o.keys.clear();
    for (std::uint8_t c : codes) o.keys.push_back({c, key_gap});
  } else if (no_keys) {
    o.keys.clear();
  } else if (o.keys.empty()) {
    o.keys = demo_keys(key_gap);
  }
  if (keep) {
    if (memory != Memory::File) {
      error = "simulated radio: keep needs image=FILE, the file its memory is saved in";
      return false;
    }
    // Checked now, so that a radio whose memory could not be kept never starts.
    int open_error = 0;
    if (!image::SafeWriter::open(image_file, open_error)) {
      image::FileReport report;
      report.writing = true;
      report.error = open_error;
      error = "simulated radio: cannot keep its memory in \"" + image_file +
              "\": " + image::file_failure_reason(image::kIhCannotOpen, report);
      return false;
    }
    o.keep_file = image_file;
  }
  std::error_code missing;
  // With keep, a file that does not exist yet is a normal start; without it, load_memory reports
  // the missing file. symlink_status does not follow links, so a link to nothing counts as
  // existing and the load then fails.
  if (memory == Memory::Blank ||
      (keep && !std::filesystem::exists(std::filesystem::symlink_status(image_file, missing)))) {
    o.memory.clear();  // a radio whose file is still to be made starts erased
  } else {
    // The demo image is looked up through the caller's `find` when there is one, and through the
    // usual data file path otherwise.
    const std::string path = memory == Memory::File ? image_file
                             : find                 ? find(kDemoImageName)
                                                    : base::data_file_path(kDemoImageName);
    std::string reason;
    if (!load_memory(path, o.memory, reason)) {
      error = "simulated radio: cannot load \"" + path + "\": " + reason;
      return false;
    }
  }
  options = o;
  return true;
}

}  // namespace sim
