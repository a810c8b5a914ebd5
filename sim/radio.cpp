/*
 * Simulates a radio at the far end of a serial cable, character by character, against a clock
 * given by the caller. Nothing runs by itself: each host_ call first brings the simulation up to
 * the present, and process_until works through the due events in order of time. Host bytes leave a
 * queue one at a time and build up a frame, which a line feed or the fall of RTS ends; refusal
 * judges it and act_on carries it out. Replies wait for RTS to fall, then pass through a timed
 * output queue into the host's receive buffer.
 */
#include "sim/radio.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "base/text.h"

namespace sim {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";
constexpr char kGarbage[] = " -./:;zZ\t_";  // never a hexadecimal digit, CR or LF

// Parses the text of a received frame; fills what it can even when the frame is not valid.
Frame parse(const std::string& text, bool complete, Clock::time_point at) {
  // A frame is two type characters, then pairs of hexadecimal digits for the count, a two-byte
  // address, the data and the checksum, then CR LF. "T9030000FC" is the smallest body: count 3,
  // address 0, no data, checksum FC.
  Frame f;
  f.text = text;
  f.at = at;
  f.complete = complete;
  if (!text.empty()) f.type1 = text[0];
  if (text.size() > 1) f.type2 = text[1];
  // Four characters are the least that hold two type characters and the line ending, so CR LF is
  // never taken for the type.
  const bool ends_right = text.size() >= 4 && text.ends_with("\r\n");
  const std::size_t body_end = ends_right ? text.size() - 2 : text.size();
  std::vector<std::uint8_t> bytes;
  bool hex_ok = true;
  std::size_t i = 2;
  for (; i + 1 < body_end; i += 2) {
    // Lower case is not what the program sends.
    const int hi = base::hex_value(text[i], base::HexLetters::Upper);
    const int lo = base::hex_value(text[i + 1], base::HexLetters::Upper);
    if (hi < 0 || lo < 0) {
      hex_ok = false;
      break;
    }
    bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  // Catches an odd digit left over, as well as a text too short to hold its two type characters.
  if (i != body_end) hex_ok = false;
  if (bytes.empty()) return f;
  f.count = bytes[0];
  if (bytes.size() >= 3) f.address = static_cast<std::uint16_t>(bytes[1] << 8 | bytes[2]);
  if (bytes.size() >= 4) {
    f.data.assign(bytes.begin() + 3, bytes.end() - 1);
    f.checksum = bytes.back();
  }
  unsigned sum = 0;
  for (std::uint8_t b : bytes) sum += b;
  // The count covers the address, the data and the checksum but not itself, hence the + 1. All the
  // bytes together must add up to FF in the low byte: 03 + 00 + 00 + FC = FF.
  f.valid = complete && ends_right && hex_ok && bytes.size() >= 4 &&
            bytes.size() == std::size_t{f.count} + 1 && (sum & 0xFF) == 0xFF;
  return f;
}

}  // namespace

Timing paced_timing() {
  Timing t;
  // 240 characters a second, which is 4,166,666 ns each after the integer division.
  t.char_time = std::chrono::nanoseconds(1'000'000'000 / 240);
  t.cts_rise_delay = std::chrono::milliseconds(2);
  t.cts_drop_delay = std::chrono::milliseconds(2);
  t.reply_delay = std::chrono::milliseconds(2);
  return t;
}

Radio::Radio(Clock& clock, Options options)
    : clock_(clock), options_(std::move(options)), now_(clock.now()) {
  // Erased first, so that a memory shorter than the radio's leaves the rest at 0xFF; a longer one
  // is cut off.
  memory_.fill(0xFF);
  std::copy_n(options_.memory.begin(), std::min(options_.memory.size(), kMemorySize),
              memory_.begin());
  display_.fill(' ');
  write_state_file();
}

std::uint8_t Radio::peek(std::uint16_t radio_address) const {
  // Below the base this subtraction wraps to a huge index, which is why the address is tested as
  // well. Reading outside the memory gives 0xFF; in poke, writing there does nothing.
  const std::size_t i = radio_address - std::size_t{kMemoryBase};
  return radio_address >= kMemoryBase && i < kMemorySize ? memory_[i] : 0xFF;
}

void Radio::poke(std::uint16_t radio_address, std::uint8_t value) {
  const std::size_t i = radio_address - std::size_t{kMemoryBase};
  if (radio_address >= kMemoryBase && i < kMemorySize) memory_[i] = value;
}

std::vector<Frame> Radio::frames_of(std::string_view type) const {
  std::vector<Frame> out;
  for (const Frame& f : frames_) {
    if (f.type() == type) out.push_back(f);
  }
  return out;
}

std::uint8_t Radio::lamp(int register_address) const {
  return register_address == 0x0E ? lamps_[0] : register_address == 0x0F ? lamps_[1] : 0;
}

std::uint8_t Radio::tone(int port) const {
  return port == 2 ? tones_[0] : port == 3 ? tones_[1] : 0xFF;
}

// A negative limit switches the fault off. Refused frames count too, as long as they were
// complete.
bool Radio::silent() const {
  if (options_.faults.silent_after < 0) return false;
  return complete_frames_ >= options_.faults.silent_after;
}

void Radio::schedule_cts(Clock::time_point at, bool value) {
  // There is room for one pending change only, so a new one replaces whatever was scheduled
  // before.
  cts_change_ = {at, value};
}

void Radio::start_flight(Clock::time_point at) {
  // With flow control on, a byte sets out only while CTS is up. A byte already in flight still
  // arrives when CTS drops.
  if (in_flight_ || host_tx_.empty() || (flow_ && !cts_)) return;
  in_flight_ = true;
  flight_byte_ = host_tx_.front();
  host_tx_.pop_front();
  flight_done_ = at + options_.timing.char_time;
}

void Radio::deliver(std::uint8_t c, Clock::time_point at) {
  ++chars_in_;
  if (rx_text_.empty()) {
    ++frames_started_;
    frame_taken_ = false;
    // Starts true and is combined with DTR and RTS at each character, so a single character sent
    // without both of them spoils the whole frame.
    rx_handshaken_ = true;
  }
  rx_handshaken_ = rx_handshaken_ && dtr_ && rts_;
  rx_text_.push_back(static_cast<char>(c));
  const Faults& f = options_.faults;
  // Without a setting of its own, the drop comes after the sixth character of the chosen frame.
  const std::size_t drop_after = f.cts_drop_after > 0 ? std::size_t(f.cts_drop_after) : 6;
  if (f.cts_drop_frame == frames_started_ && rx_text_.size() == drop_after && cts_) {
    cts_ = false;
    cts_change_.reset();
    // The largest duration means that CTS does not come back by itself; adding it to a time would
    // also overflow.
    if (f.cts_pause != Clock::duration::max()) schedule_cts(at + f.cts_pause, true);
  }
  if (c == '\n') end_frame(at, true);
}

void Radio::end_frame(Clock::time_point at, bool complete) {
  // Asked before this frame is counted: with a limit of 2, the first two complete frames are
  // handled and the third is the first to be ignored.
  const bool was_silent = silent();
  Frame f = parse(rx_text_, complete, at);
  f.handshaken = rx_handshaken_;
  rx_text_.clear();
  if (complete) {
    frame_taken_ = true;
    ++complete_frames_;
  }
  f.refused = was_silent ? "the radio has gone silent" : refusal(f);
  if (!f.refused.empty() && connected_) {
    // Whatever went wrong in the middle of a write run spoils the run; a T1 refused on its own
    // starts a spoilt one, so that the records after it cannot pass for a new run.
    if (!run_ && f.valid && f.type() == "T1") run_ = WriteRun{.start = f.address};
    if (run_) run_->broken = true;
  }
  ++frames_received_;
  if (!f.refused.empty()) ++frames_refused_;
  // `f` is moved from here, so the lines below must use last_frame_.
  last_frame_ = std::move(f);
  if (options_.keep_frames) frames_.push_back(*last_frame_);
  if (last_frame_->refused.empty()) act_on(*last_frame_, at);
  write_state_file();
}

// Gives the reason why the radio will not accept a frame, or an empty text when it will. The tests
// run from the general to the particular: form, handshake, connection, write run, then the limits
// of each type. Nothing is changed here; end_frame records the answer and marks a run as broken.
std::string Radio::refusal(const Frame& f) const {
  if (!f.valid) return "not a valid frame";
  if (!f.handshaken) return "sent without DTR and RTS up";
  if (f.type1 != 'T') return "not a record for the radio";
  const std::size_t n = f.data.size();
  const auto inside = [](std::uint32_t from, std::uint32_t count) {
    // The end is exclusive, so 32 bytes from 9FE0 reach A000 and still pass.
    return from >= kMemoryBase && from + count <= kMemoryBase + kMemorySize;
  };
  if (f.type2 == '0') {
    // A second connection record is taken only after DTR has changed, since that closes the
    // connection.
    if (connected_) return "a second connection record";
    if (n != 2 && n != kIdentBytes) return "a connection record of " + std::to_string(n) + " bytes";
    return {};
  }
  if (!connected_) return "no connection record first";
  switch (f.type2) {
    case '1':
      if (n < 1 || n > kPage) return "a write record of " + std::to_string(n) + " bytes";
      if (!inside(f.address, n)) return "a write record outside the memory";
      // From 8010, 16 bytes just fill the page (16 + 16 = 32), and 17 would cross into the next.
      if (f.address % kPage + n > kPage) return "a write record across a 32-byte page";
      // The first record of a run may start inside a page, but each later one must be at the
      // address expected next and on a page boundary. A run can therefore start with 16 bytes at
      // 8010 and go on at 8020.
      if (run_ && (f.address != run_->next() || f.address % kPage != 0)) {
        return "a write record out of order in its run";
      }
      return {};
    case '9':
      if (!run_) return "no write run to end";
      if (n != 0) return "an end of write with data";
      return {};
    default:
      break;
  }
  // Between the first T1 and its T9 no other type is accepted, and trying one also breaks the run.
  if (run_) return "a write run not ended";
  char where[8];
  std::snprintf(where, sizeof where, "%04X", static_cast<unsigned>(f.address));
  // The types that use this value check the length first; the 0 only keeps an empty frame from
  // being indexed.
  const std::uint8_t value = n > 0 ? f.data[0] : 0;
  switch (f.type2) {
    case 'A':
      // The length has to be tested first, because data[0] does not exist in an empty record.
      if (n != 1 || f.data[0] == 0) return "a read request not for 1 to 255 bytes";
      if (!inside(f.address, f.data[0])) return "a read request outside the memory";
      return {};
    case '2':
    case '3':
      if (n != 16) return "a test channel of " + std::to_string(n) + " bytes";
      if (f.address != 0) return std::string("a test channel at address ") + where;
      return {};
    case '4':
    case '5':
    case '7':
      if (n != 0) return "a mute, unmute or key request with data";
      if (f.address != 0) return std::string("a mute, unmute or key request at address ") + where;
      return {};
    case '6':
      if (n != 1) return "a display or lamp record of " + std::to_string(n) + " bytes";
      if (f.address >= 1 && f.address <= 12) {
        if (value < 0x20 || value > 0x5F) return "a character the display cannot show";
        return {};
      }
      if (f.address == 0x0E || f.address == 0x0F) {
        if (value > 0x0C) return "a lamp code above 0C";
        return {};
      }
      return std::string("a display or lamp record at address ") + where;
    case '8':
      if (n != 1) return "a tone record of " + std::to_string(n) + " bytes";
      if (f.address != 2 && f.address != 3) return std::string("a tone record at address ") + where;
      if ((value & 0x80) == 0) return "a tone pattern beyond the seven tones";
      return {};
    default:
      return "an unknown record";
  }
}

std::string Radio::display_text() const {
  // The index in display_ is the address in the record. Those start at 1, so element 0 is never
  // part of the text.
  return {display_.begin() + 1, display_.end()};
}

std::string Radio::state_text() const {
  char line[96];
  std::string text;
  const auto add = [&text, &line] { text += line; };
  std::snprintf(line, sizeof line, "connection: %s\n", connected_ ? "open" : "closed");
  add();
  static const char* const kModes[] = {"none", "receive", "transmit"};
  // test_mode_ is -1 before any test, 0 after T2 and 1 after T3; adding 1 makes it an index into
  // kModes.
  std::snprintf(line, sizeof line, "test mode: %s\n", kModes[test_mode_ + 1]);
  add();
  text += "test channel:";
  for (std::uint8_t b : test_channel_) {
    std::snprintf(line, sizeof line, " %02X", static_cast<unsigned>(b));
    add();
  }
  static const char* const kAudio[] = {"squelch", "unmuted", "muted"};
  std::snprintf(line, sizeof line, "\naudio: %s\n", kAudio[static_cast<int>(audio_)]);
  add();
  for (int port = 2; port <= 3; ++port) {
    std::snprintf(line, sizeof line, "tone %d: %02X\n", port, static_cast<unsigned>(tone(port)));
    add();
  }
  for (int reg = 0x0E; reg <= 0x0F; ++reg) {
    std::snprintf(line, sizeof line, "lamp %02X: %02X\n", reg, static_cast<unsigned>(lamp(reg)));
    add();
  }
  text += "display: |" + display_text() + "|\n";
  std::snprintf(line, sizeof line, "key requests: %d\n", key_requests_);
  add();
  std::snprintf(line, sizeof line, "records: %zu (%zu refused)\n", frames_received_,
                frames_refused_);
  add();
  if (last_frame_) {
    const Frame& last = *last_frame_;
    std::string shown = last.text;
    while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r')) shown.pop_back();
    text += "last record: " + shown;
    if (!last.refused.empty()) text += " (refused: " + last.refused + ")";
    text += "\n";
  }
  return text;
}

void Radio::write_state_file() const {
  if (options_.state_file.empty()) return;
  // Written whole under another name and then renamed, so that a reader never sees half of it.
  const std::string temporary = options_.state_file + ".new";
  std::FILE* out = std::fopen(temporary.c_str(), "w");
  if (!out) return;
  const std::string text = state_text();
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  // fclose comes first in the condition so that the file is closed even after a short write. A
  // failed close also counts, as buffered text may be lost then.
  if (std::fclose(out) == 0 && written) {
    std::rename(temporary.c_str(), options_.state_file.c_str());
  } else {
    std::remove(temporary.c_str());
  }
}

// Each press is followed by a release, and each gap counts from the entry before. With 500 ms the
// first key goes down at 500, comes up at 1000, and the next goes down at 1500.
std::vector<KeyPress> demo_keys(Clock::duration gap) {
  constexpr std::uint8_t kRelease = 0x1F;
  std::vector<KeyPress> keys;
  for (std::uint8_t code : {0x0E, 0x0D, 0x1A, 0x40}) {  // ONE, TWO, ADD/ENT, PTT
    keys.push_back({code, gap});
    keys.push_back({kRelease, gap});
  }
  return keys;
}

void Radio::end_connection() {
  connected_ = false;
  run_.reset();  // an unfinished write run is never written
  // Only a connection in which a write run reached the memory saves the file, so reading alone
  // leaves it untouched.
  if (written_) keep_memory();
  written_ = false;
}

void Radio::keep_memory() {
  if (options_.keep_file.empty()) return;
  std::string reason;
  if (save_memory(options_.keep_file, memory_, reason)) return;
  // Nobody else can be told: the radio is on the far side of a cable. One line on standard
  // error, whole.
  const std::string line =
      "arv: simulated radio: its memory was not saved in " + options_.keep_file + ": " + reason;
  flockfile(stderr);
  std::fprintf(stderr, "%s\n", line.c_str());
  funlockfile(stderr);
}

// Carries out a frame that refusal has passed, and relies on that: a T9, for instance, uses run_
// without testing it. Anything that loosens refusal must be checked against this method.
void Radio::act_on(const Frame& f, Clock::time_point at) {
  const auto first = [&f]() -> std::uint8_t { return f.data.empty() ? 0 : f.data[0]; };
  switch (f.type2) {
    case '0':
      connected_ = true;
      identification_ = f.data;
      break;
    case '1':
      if (!run_) run_ = WriteRun{.start = f.address};
      // The data is only collected here; memory does not change before the T9 arrives.
      run_->bytes.insert(run_->bytes.end(), f.data.begin(), f.data.end());
      break;
    case '9':
      // A broken run is dropped as a whole, its good records included, though the T9 itself is
      // accepted.
      if (!run_->broken) {
        for (std::size_t i = 0; i < run_->bytes.size(); ++i) {
          poke(static_cast<std::uint16_t>(run_->start + i), run_->bytes[i]);
        }
        written_ = written_ || !run_->bytes.empty();
      }
      run_.reset();
      break;
    case '2':
    case '3':
      test_mode_ = f.type2 - '2';
      test_channel_ = f.data;
      break;
    case '4':
      audio_ = Audio::Unmuted;
      break;
    case '5':
      audio_ = Audio::Muted;
      break;
    case '6':
      if (f.address <= 12) display_[f.address] = first();
      if (f.address == 0x0E) lamps_[0] = first();
      if (f.address == 0x0F) lamps_[1] = first();
      break;
    case '8':
      if (f.address == 2 || f.address == 3) tones_[f.address - 2] = first();
      break;
    case '7':
    case 'A':
      // The request is only stored. Its reply time is set when RTS falls, because the host is
      // still holding the line as the last character arrives.
      pending_ = f;
      if (!rts_) {
        const Timing& t = options_.timing;
        reply_at_ = at + t.cts_drop_delay + t.reply_delay;
      }
      break;
    default:
      break;
  }
}

// Queues one record of the radio, in the same layout as the host's frames. One byte FF from
// address 8000 goes out as "R1048000FF7C": count 1 + 3 = 4, sum 04 + 80 + 00 + FF = 183, and 7C is
// the complement of its low byte 83.
void Radio::send(char type2, std::uint16_t address, std::span<const std::uint8_t> data,
                 Clock::time_point at, Clock::duration gap) {
  ++frames_sent_;
  const Faults& f = options_.faults;
  std::string text = {'R', type2};
  std::size_t garbage_at = 0;
  const auto garbage = [&] {
    // Garbage goes between digit pairs, never inside one, so a reader that skips characters other
    // than digits still finds the right bytes.
    if (f.garbage) text.push_back(kGarbage[garbage_at++ % (sizeof kGarbage - 1)]);
  };
  const auto hex = [&text](unsigned v) {
    text.push_back(kHex[(v >> 4) & 0xF]);
    text.push_back(kHex[v & 0xF]);
  };
  const auto count = static_cast<unsigned>(data.size() + 3);
  unsigned sum = count + (address >> 8) + (address & 0xFF);
  if (f.garbage) text.push_back(' ');
  hex(count);
  garbage();
  hex(address >> 8);
  hex(address & 0xFF);
  for (std::uint8_t b : data) {
    garbage();
    hex(b);
    sum += b;
  }
  garbage();
  unsigned checksum = ~sum & 0xFF;
  // frames_sent_ has already been raised, so the first record is number 1. Records that end a
  // reply are counted as well.
  if (f.bad_checksum_frame == frames_sent_) checksum = (checksum + 1) & 0xFF;
  hex(checksum);
  text += "\r\n";

  const bool error_frame = f.line_error_frame == frames_sent_;
  // A due time is needed only when the queue was empty. Otherwise process_until adds the gap from
  // `before` once the record's first character comes to the front, so the gap is never counted
  // twice.
  if (out_.empty()) out_next_ = at + options_.timing.char_time + gap;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The middle character of the chosen record is marked as bad; it will be lost on the line and
    // raise the line error instead.
    out_.push_back({static_cast<std::uint8_t>(text[i]), error_frame && i == text.size() / 2,
                    i == 0 ? gap : Clock::duration{}});
  }
}

void Radio::send_raw(std::string_view text) {
  // Catching up first makes the text queue behind whatever was due before it.
  advance();
  if (out_.empty()) out_next_ = now_ + options_.timing.char_time;
  for (char c : text) out_.push_back({static_cast<std::uint8_t>(c), false, {}});
  advance();
}

void Radio::reply_to_read(const Frame& request, Clock::time_point at) {
  ++reads_;
  const Faults& f = options_.faults;
  // Only the start is noted here. process_until then sends record after record, with no ending,
  // until DTR falls.
  if (f.endless_r1) {
    endless_address_ = request.address;
    endless_at_ = at;
    return;
  }
  int n = request.data.empty() ? 0 : request.data[0];
  // Request number 0 applies the fault to every read, any other number to that read alone. A
  // one-byte request with a delta of -1 sends no data record, only the ending.
  if (f.reply_fault_request == 0 || f.reply_fault_request == reads_) n += f.reply_bytes_delta;
  n = std::max(n, 0);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) bytes[std::size_t(i)] = peek(std::uint16_t(request.address + i));
  // The offset is unsigned on purpose. For 8010 and a read from 8000 it is 10 hexadecimal; for a
  // read from 8020 it wraps to FFF0, which is past any reply, so one test covers both sides.
  const std::uint16_t off = f.misread_address - request.address;
  if (misreads_done_ < f.misread_times && off < n) {
    bytes[off] = static_cast<std::uint8_t>(~bytes[off]);
    ++misreads_done_;
  }
  std::size_t pos = 0;
  // The whole reply is queued at once; `pos` gives each record its own address, and the record gap
  // applies from the second one on.
  for (const std::size_t len : reply_sizes(bytes.size())) {
    send('1', static_cast<std::uint16_t>(request.address + pos),
         std::span<const std::uint8_t>(bytes).subspan(pos, len), at,
         pos > 0 ? options_.timing.record_gap : Clock::duration{});
    pos += len;
  }
  // Any record but R1 ends a reply.
  constexpr char kEndings[] = {'9', '0', '2'};
  const char ending = options_.replies == ReplyRecords::Varied
                          ? kEndings[std::size_t(reads_) % std::size(kEndings)]
                          : '9';
  send(ending, 0, {}, at);
}

// Splits a reply of `n` bytes into record sizes that add up to exactly `n`. For 64 bytes, full
// records give 32 and 32, while the short-last setting gives 32 and then four times 8. The varied
// sizes go on from one reply to the next, as reply_cycle_ is not reset here.
std::vector<std::size_t> Radio::reply_sizes(std::size_t n) {
  // An irregular cycle over the whole range, the ends included.
  constexpr std::size_t kVaried[] = {7, 32, 1, 19, 32, 13, 26, 4, 32, 17, 2, 30, 11, 31, 23, 5};
  constexpr std::size_t kShort = 8;
  std::vector<std::size_t> sizes;
  while (n > 0) {
    std::size_t len = kPage;
    if (options_.replies == ReplyRecords::Varied) {
      len = kVaried[reply_cycle_++ % std::size(kVaried)];
    } else if (options_.replies == ReplyRecords::ShortLast && n <= kPage) {
      len = kShort;
    }
    len = std::min(len, n);
    sizes.push_back(len);
    n -= len;
  }
  return sizes;
}

// Handles one event per turn, earliest first, until none is due by `t`. When several fall on the
// same instant, the order of the tests decides, with a CTS change before the byte in flight. Each
// condition must agree with next_event: an event reported there but not handled here would keep
// the loop running forever.
void Radio::process_until(Clock::time_point t) {
  const Timing& timing = options_.timing;
  for (;;) {
    const Clock::time_point e = next_event();
    if (e > t) break;
    // An event may have been due before now_, and simulated time must not run backwards.
    now_ = std::max(now_, e);
    if (cts_change_ && cts_change_->first <= e) {
      cts_ = cts_change_->second;
      cts_change_.reset();
      if (cts_) start_flight(e);
      continue;
    }
    if (in_flight_ && flight_done_ <= e) {
      in_flight_ = false;
      deliver(flight_byte_, e);
      // The next byte starts at the event's own time, not at the clock's, so a long pause between
      // calls still delivers the characters evenly spaced.
      start_flight(e);
      continue;
    }
    if (!out_.empty() && out_next_ <= e) {
      const OutChar oc = out_.front();
      out_.pop_front();
      ++chars_out_;
      // A full receive buffer loses the character and raises the line error, as a real overrun
      // would.
      if (oc.error || host_rx_.size() >= timing.rx_capacity) {
        line_error_ = true;
      } else {
        host_rx_.push_back(oc.c);
      }
      // Counted from the previous due time, so the pace does not drift.
      if (!out_.empty()) out_next_ += timing.char_time + out_.front().before;
      continue;
    }
    if (reply_at_ && *reply_at_ <= e) {
      reply_at_.reset();
      if (pending_) {
        const Frame request = *pending_;
        pending_.reset();
        if (options_.faults.babble) {
          // With this fault any request, for keys as well as for memory, is answered by an
          // unending stream of garbage.
          babble_at_ = e;
        } else if (request.type2 == 'A') {
          reply_to_read(request, e);
        } else {
          ++key_requests_;
          // A new key request drops the presses still to come and starts the list again from its
          // first key.
          key_times_.clear();
          next_key_ = 0;
          Clock::time_point when = e;
          for (const KeyPress& k : options_.keys) {
            // The gaps add up, as each one counts from the key before it.
            when += k.after;
            key_times_.push_back(when);
          }
        }
      }
      continue;
    }
    if (babble_at_ && *babble_at_ <= e) {
      ++chars_out_;
      if (host_rx_.size() >= timing.rx_capacity) {
        line_error_ = true;
      } else {
        host_rx_.push_back(static_cast<std::uint8_t>(kGarbage[chars_out_ % (sizeof kGarbage - 1)]));
      }
      // The minimum gap keeps time moving even when the character time is zero; otherwise this
      // event would be due at the same instant for ever.
      babble_at_ = e + std::max(timing.char_time, kBabbleGap);
      continue;
    }
    if (endless_at_ && out_.empty() && *endless_at_ <= e) {
      std::uint8_t bytes[32];
      for (std::size_t i = 0; i < sizeof bytes; ++i) {
        bytes[i] = peek(static_cast<std::uint16_t>(endless_address_ + i));
      }
      // Not before the last record has gone out: that may have been after its due time.
      send('1', endless_address_, bytes, now_);
      // The address runs on past the end of the memory, where peek gives 0xFF, and wraps round
      // after FFFF.
      endless_address_ = static_cast<std::uint16_t>(endless_address_ + sizeof bytes);
      endless_at_ = now_ + kBabbleGap;
      continue;
    }
    if (!key_times_.empty() && key_times_.front() <= e) {
      key_times_.pop_front();
      // key_times_ and next_key_ move together: the time taken off the front belongs to this key.
      const std::uint8_t code = options_.keys[next_key_++].code;
      send('7', 0, std::span<const std::uint8_t>(&code, 1), e);
      continue;
    }
  }
  now_ = std::max(now_, t);
}

Clock::time_point Radio::next_event() const {
  Clock::time_point e = Clock::time_point::max();
  if (cts_change_) e = std::min(e, cts_change_->first);
  if (in_flight_) e = std::min(e, flight_done_);
  if (!out_.empty()) e = std::min(e, out_next_);
  if (reply_at_) e = std::min(e, *reply_at_);
  if (!key_times_.empty()) e = std::min(e, key_times_.front());
  if (babble_at_) e = std::min(e, *babble_at_);
  // The due time counts only once the output queue is empty, so the endless records cannot pile up
  // there.
  if (endless_at_ && out_.empty()) e = std::min(e, *endless_at_);
  return e;
}

void Radio::advance() {
  process_until(clock_.now());
}

void Radio::host_set_dtr(bool on) {
  advance();
  const bool changed = on != dtr_;
  if (changed) end_connection();  // DTR rising starts a connection afresh, falling ends it
  dtr_ = on;
  // Falling DTR stops the sources of further output, but characters already in the output queue
  // still arrive.
  if (!on) {
    key_times_.clear();
    babble_at_.reset();
    endless_at_.reset();
  }
  if (changed) write_state_file();
}

void Radio::host_set_rts(bool on) {
  advance();
  if (on == rts_) return;
  rts_ = on;
  const Timing& t = options_.timing;
  const Faults& f = options_.faults;
  if (on) {
    ++rts_rises_;
    // A drop still pending from the last frame is overtaken by the answer to this one.
    if (dtr_ && !f.cts_never && !silent() && (!cts_ || cts_change_)) {
      // A CTS that is already up with no change pending needs no answer, so repeated frames do not
      // schedule it again.
      schedule_cts(now_ + t.cts_rise_delay, true);
    }
    return;
  }
  // RTS fell: whatever arrived of an unfinished frame is all there will be.
  if (!rx_text_.empty()) end_frame(now_, false);
  if (!f.cts_stuck_high) {
    // A rise that has not happened yet counts too: the drop replaces it, so CTS does not come up
    // after RTS has gone.
    if (cts_ || cts_change_) schedule_cts(now_ + t.cts_drop_delay, false);
  }
  // The radio replies only after its own CTS drop and reply delay, both counted from this fall of
  // RTS.
  if (pending_) reply_at_ = now_ + t.cts_drop_delay + t.reply_delay;
  // The second call lets delays of zero take effect before returning.
  advance();
}

void Radio::host_set_flow(bool on) {
  advance();
  flow_ = on;
  // Turning flow control off releases a byte that was held back by CTS.
  start_flight(now_);
  advance();
}

std::size_t Radio::host_write(std::span<const std::uint8_t> bytes) {
  advance();
  const std::size_t cap = options_.timing.tx_capacity;
  // Taking the smaller value first keeps the unsigned subtraction from going below zero. Bytes
  // that find no room are not queued, so the caller has to offer them again, going by the returned
  // count.
  const std::size_t room = cap - std::min(cap, host_tx_.size());
  const std::size_t n = std::min(room, bytes.size());
  host_tx_.insert(host_tx_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
  start_flight(now_);
  advance();
  return n;
}

port::TxState Radio::host_tx_state() {
  advance();
  if (!in_flight_ && host_tx_.empty()) return port::TxState::Empty;
  // Held therefore means that bytes wait, none is in flight, flow control is on and CTS is down.
  if (in_flight_ || cts_ || !flow_) return port::TxState::Sending;
  return port::TxState::Held;
}

int Radio::host_take() {
  advance();
  // -1 means that nothing has arrived yet.
  if (host_rx_.empty()) return -1;
  const int c = host_rx_.front();
  host_rx_.pop_front();
  return c;
}

bool Radio::host_rx_empty() {
  advance();
  return host_rx_.empty();
}

void Radio::host_purge(port::Direction d) {
  advance();
  // Testing for "not the other one" makes a direction that is neither Tx nor Rx clear both. The
  // byte in flight and the radio's own output queue are not touched, so characters can still
  // arrive after a purge.
  if (d != port::Direction::Tx) host_rx_.clear();
  if (d != port::Direction::Rx) host_tx_.clear();
}

bool Radio::host_take_line_error() {
  advance();
  const bool e = line_error_;
  // Reading the error clears it, and several errors since the last call are reported as one.
  line_error_ = false;
  return e;
}

}  // namespace sim
