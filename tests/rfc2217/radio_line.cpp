// The simulated radio at the end of a serial line, for the test server (radio_server.py) to
// put behind its RFC 2217 port: the server's end of the line is this program's standard
// input and output, in small messages, and the radio runs on the real clock.
//
//   radio_line OPTIONS [DUMP]
//
// OPTIONS are the simulated radio's (as after "sim:"; "-" for none). Messages, a type byte
// first:
//   to the radio    D n bytes...   n bytes (1-255) onto the line
//                   R 0|1          RTS      T 0|1   DTR
//                   P 1|2|3        purge what the line received (1), what it is to send (2)
//   from the radio  D n bytes...   what came down the line      C 0|1   CTS changed
//                   E              a character arrived wrong (a line error)
//                   H              (first, once) the radio is ready
// At the end of standard input the radio's memory (8 KB from 0x8000) goes to DUMP, every frame
// it received to DUMP.frames (one a line: type, then "taken" or why it refused it) and the
// characters each way to DUMP.chars ("to-radio N", "from-radio N").
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "port/clock.h"
#include "sim/radio.h"

namespace {

using Clock = port::Clock;

bool write_all(const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(1, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void dump(sim::Radio& radio, const std::string& path) {
  std::ofstream memory(path, std::ios::binary);
  memory.write(reinterpret_cast<const char*>(radio.memory().data()),
               static_cast<std::streamsize>(radio.memory().size()));
  std::ofstream frames(path + ".frames");
  for (const sim::Frame& f : radio.frames()) {
    frames << f.type() << ' ' << (f.refused.empty() ? "taken" : f.refused) << '\n';
  }
  std::ofstream chars(path + ".chars");
  chars << "to-radio " << radio.chars_received() << "\nfrom-radio " << radio.chars_sent() << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: radio_line OPTIONS [DUMP]\n");
    return 2;
  }
  const std::string text = argv[1] == std::string("-") ? "" : argv[1];
  sim::Options options;
  std::string error;
  if (!sim::parse_options(text, options, error)) {
    std::fprintf(stderr, "radio_line: %s\n", error.c_str());
    return 2;
  }
  port::RealClock& clock = port::real_clock();
  sim::Radio radio(clock, options);
  if (!write_all({'H'})) return 1;

  std::vector<std::uint8_t> in;       // what standard input brought, not yet a whole message
  std::deque<std::uint8_t> to_radio;  // bytes the radio's line has not yet taken
  bool cts = false;
  for (bool open = true; open;) {
    radio.advance();
    while (!to_radio.empty()) {
      const std::vector<std::uint8_t> chunk(to_radio.begin(), to_radio.end());
      const std::size_t n = radio.host_write(chunk);
      if (n == 0) break;
      to_radio.erase(to_radio.begin(), to_radio.begin() + static_cast<std::ptrdiff_t>(n));
    }
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> data;
    for (int c; (c = radio.host_take()) >= 0;) data.push_back(static_cast<std::uint8_t>(c));
    for (std::size_t i = 0; i < data.size(); i += 255) {
      const std::size_t n = std::min<std::size_t>(255, data.size() - i);
      out.push_back('D');
      out.push_back(static_cast<std::uint8_t>(n));
      out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
                 data.begin() + static_cast<std::ptrdiff_t>(i + n));
    }
    if (radio.host_take_line_error()) out.push_back('E');
    if (radio.cts() != cts) {
      cts = radio.cts();
      out.push_back('C');
      out.push_back(cts ? 1 : 0);
    }
    if (!out.empty() && !write_all(out)) break;

    // Until the radio's next event, or a moment when its line's buffer is full.
    const Clock::time_point now = clock.now();
    Clock::time_point until = std::min(radio.next_event(), now + std::chrono::seconds(1));
    if (!to_radio.empty()) until = std::min(until, now + std::chrono::milliseconds(1));
    const auto wait =
        std::max<long long>(0, std::chrono::ceil<std::chrono::milliseconds>(until - now).count());
    pollfd p{0, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(wait)) <= 0) continue;
    std::uint8_t buffer[4096];
    const ssize_t n = ::read(0, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    in.insert(in.end(), buffer, buffer + n);
    radio.advance();
    std::size_t at = 0;
    while (at < in.size() && open) {
      const std::uint8_t type = in[at];
      if (type == 'D') {
        if (at + 2 > in.size() || at + 2 + in[at + 1] > in.size()) break;
        to_radio.insert(to_radio.end(), in.begin() + static_cast<std::ptrdiff_t>(at + 2),
                        in.begin() + static_cast<std::ptrdiff_t>(at + 2 + in[at + 1]));
        at += 2 + in[at + 1];
        continue;
      }
      if (at + 2 > in.size()) break;
      const std::uint8_t value = in[at + 1];
      at += 2;
      if (type == 'R' || type == 'T') {
        // The line takes what came before a line change before the change itself.
        while (!to_radio.empty()) {
          const std::vector<std::uint8_t> chunk(to_radio.begin(), to_radio.end());
          const std::size_t taken = radio.host_write(chunk);
          if (taken == 0) break;
          to_radio.erase(to_radio.begin(), to_radio.begin() + static_cast<std::ptrdiff_t>(taken));
        }
        radio.advance();
        if (type == 'R') {
          radio.host_set_rts(value != 0);
        } else {
          radio.host_set_dtr(value != 0);
        }
      } else if (type == 'P') {
        if (value & 1) radio.host_purge(port::Direction::Rx);
        if (value & 2) {
          radio.host_purge(port::Direction::Tx);
          to_radio.clear();
        }
      } else {
        std::fprintf(stderr, "radio_line: unknown message %02X\n", type);
        open = false;
      }
    }
    in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(at));
  }
  if (argc > 2) dump(radio, argv[2]);
  return 0;
}
