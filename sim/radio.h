// The simulated radio: the far end of the programming cable, with faults on demand.
//
// It holds the radio's memory at radio addresses 0x8000-0x9FFF and answers the way the
// program expects a radio to: CTS rises after RTS (while DTR is on) and drops once RTS has
// fallen and the frame is taken; TA is answered with R1 records and an ending record, T2 to T8
// are recorded, and after T7 the key presses of a script are reported as R7 records. Every
// frame that arrives is recorded, with its text exactly as it came, so tests assert on the
// wire; a radio that the program attaches for "sim" keeps only the last one and the counts
// its state text tells (Options::keep_frames).
//
// It is a strict radio: it acts only on a valid frame that came whole while DTR and RTS were
// up, and only on records that fit the state of the connection (a connection begins when DTR
// rises and ends when it falls):
//   - T0 opens the connection and must be its first record (2 or 32 data bytes);
//   - T1 records form a write run: each holds 1 to 32 bytes that lie inside the memory and
//     within one 32-byte page; every T1 after the first of a run starts on a page boundary
//     where the one before it ended; the run is written to memory only when a T9 (no data)
//     ends it, and not at all if one of its T1 records was refused or the connection ends
//     first;
//   - TA (one byte, 1 to 255 bytes wanted, all inside the memory) and T2 to T8 need an open
//     connection and no unfinished write run, and each must have its own shape: T2 and T3
//     a 16-byte channel at address 0; T4, T5 and T7 no data at address 0; T6 one byte, at a
//     display position 1 to 12 (a character 0x20 to 0x5F) or at lamp register 0x0E or 0x0F
//     (a lamp code 0x00 to 0x0C); T8 one byte at tone port 2 or 3 (the pattern inverted, so
//     bit 7 is always set: the generator has seven tones).
// A refused record is recorded with the reason and otherwise ignored: no reply, no change, as
// a real radio stays silent.
//
// The radio is also the cable itself: SimPort (the host's end) calls the host_ methods. With
// a virtual clock the pair is a single-threaded event simulator: nothing happens between
// calls, and SimPort::wait_event jumps the clock to the radio's next event or the deadline.
// With a character time set (pacing) every character takes that long on the line, each way.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "port/clock.h"
#include "port/serial_port.h"

namespace sim {

using Clock = port::Clock;

// One frame as the radio received it.
struct Frame {
  std::string text;  // every character as it arrived, the CR LF included
  char type1 = 0;
  char type2 = 0;
  std::uint8_t count = 0;
  std::uint16_t address = 0;
  std::vector<std::uint8_t> data;
  std::uint8_t checksum = 0;
  bool complete = false;   // ended with CR LF (not cut short by RTS falling)
  bool valid = false;      // complete, upper-case hexadecimal, right length and checksum
  bool handshaken = true;  // every character arrived while DTR and RTS were up
  std::string refused;     // why the radio did not act on it; empty when it did
  Clock::time_point at{};  // when its last character arrived
  std::string type() const { return {type1, type2}; }
};

struct Faults {
  bool cts_never = false;       // CTS never rises
  bool cts_stuck_high = false;  // once up, CTS never drops
  int bad_checksum_frame = 0;   // the n-th frame the radio sends has a wrong checksum (0 none)
  int reply_bytes_delta = 0;    // a TA reply carries this many bytes more (or fewer) than asked
  int reply_fault_request = 0;  // ... only the n-th TA (0: every TA)
  int line_error_frame = 0;     // a receive line error half-way through the n-th frame sent
  int silent_after = -1;        // after this many frames the radio neither raises CTS nor replies
  std::uint16_t misread_address = 0;  // this radio byte reads back inverted ...
  int misread_times = 0;              // ... the first k times a TA reply covers it
  bool garbage = false;               // non-hexadecimal characters between the fields of its frames
  int cts_drop_frame = 0;  // CTS drops half-way through the n-th frame received (0 none) ...
  int cts_drop_after = 0;  // ... after this many characters of it (0: half-way) ...
  Clock::duration cts_pause = Clock::duration::max();  // ... for this long (max: for good)
  bool babble = false;      // answers TA and T7 with non-hexadecimal characters without end
  bool endless_r1 = false;  // answers a TA with valid R1 records without end
};

// How far apart a babbling radio's characters, or its endless R1 records, at least come (on an
// unpaced line too, so that the line never fills a moment of time).
constexpr Clock::duration kBabbleGap = std::chrono::milliseconds(5);

struct Timing {
  Clock::duration char_time{0};  // time of one character on the line; 0 runs unpaced
  Clock::duration cts_rise_delay{0};
  Clock::duration cts_drop_delay{0};
  Clock::duration reply_delay{0};  // from the CTS drop to the first character of a reply
  Clock::duration record_gap{0};   // a pause before each R1 record of a reply but the first
  std::size_t tx_capacity = 128;   // the host's transmit buffer
  std::size_t rx_capacity = 4096;  // the host's receive buffer; more is an overrun
};

// 2400 baud, 8N1: 240 characters a second, and a radio that answers within a few milliseconds.
Timing paced_timing();

struct KeyPress {
  std::uint8_t code = 0;
  Clock::duration after{};  // after the T7 request, or after the previous key
};

// How the radio cuts the bytes a TA asks for into R1 records (1 to 32 bytes each, in address
// order) and which record ends the reply.
enum class ReplyRecords {
  Full,       // 32 bytes each, the remainder last; R9 ends the reply
  Varied,     // sizes from 1 to 32 in a fixed irregular cycle; R9, R0 or R2 ends the reply
  ShortLast,  // 32 bytes each, but the last 32 (or fewer) in records of 8; R9 ends the reply
};

struct Options {
  Faults faults;
  Timing timing;
  std::vector<KeyPress> keys;
  ReplyRecords replies = ReplyRecords::Full;
  std::vector<std::uint8_t> memory;  // the memory at power-on from 0x8000; empty: erased (0xFF)
  std::string state_file;            // rewritten with state_text() after every record; empty: none
  // Where the memory is saved (as a configuration file, replaced whole) when a connection
  // that wrote to it ends; empty: nowhere.
  std::string keep_file;
  bool keep_frames = true;  // frames() holds every frame received; off: none is kept
};

// The keys a radio reports after T7 when no script is given: ONE, TWO, ADD/ENT and PTT, each
// pressed and released, `gap` apart.
std::vector<KeyPress> demo_keys(Clock::duration gap);

// Finds a shipped data file by name (base::data_file_path in the program).
using DataFileLookup = std::function<std::string(const std::string& name)>;

// The configuration the radio holds when nothing else is asked for.
inline constexpr const char* kDemoImageName = "demo.hex";

// Reads a configuration file (hexadecimal records) as the radio's memory. Bytes the file does
// not mention stay 0xFF. False, with the reason, when the file cannot be read, a record has a
// wrong checksum or lies outside the memory, or the file ends before its end record.
bool load_memory(const std::string& path, std::vector<std::uint8_t>& memory, std::string& reason);
// Saves the memory as a configuration file of all 8192 bytes, as File, Save writes one: built
// beside the old file and put in its place only once whole. False, with the reason, when it
// cannot be written.
bool save_memory(const std::string& path, std::span<const std::uint8_t> memory,
                 std::string& reason);

// Options as written after "sim:" in a port setting, separated by commas. The memory:
//   (neither)            the demonstration configuration, demo.hex found by `find`
//   blank                erased (0xFF), as a new radio
//   image=FILE           the configuration file FILE (a path without commas)
//   keep                 (with image=FILE) the memory is saved back to FILE whenever a
//                        connection that wrote to it ends; a FILE that does not exist yet
//                        starts the radio erased and is made then
// How a TA is answered:
//   records=full         R1 records of 32 bytes (the default)
//   records=varied       R1 records of varying sizes, varying ending records
//   records=short-last   the last 32 bytes of each reply in R1 records of 8
// Faults:
//   paced                240 characters a second, as on a real line
//   cts-never            CTS never rises
//   cts-stuck            CTS stays high once up
//   cts-drop=N           CTS drops half-way through the N-th frame and stays low
//   bad-checksum[=N]     the N-th frame sent (default 1) has a wrong checksum
//   short-reply          every TA reply has one byte less than asked
//   long-reply           every TA reply has one byte more than asked
//   line-error[=N]       a receive line error during the N-th frame sent (default 1)
//   silent-after=N       the radio goes silent after N frames
//   misread=ADDR/K       radio address ADDR (hex, 8000-9FFF) reads back wrong the first K times
//   garbage              non-hexadecimal characters between the fields of its frames
//   babble               answers TA and T7 with non-hexadecimal characters, 5 ms apart, until
//                        DTR drops
//   endless-r1           answers a TA with R1 records that never end, until DTR drops
//   keys=C1+C2+...       key codes (hex) reported after T7 (default: demo_keys)
//   keys=none            no key reports
//   key-gap=MS           time between key reports (default 500 ms)
//   state=FILE           state_text() written to FILE after every record (a path without
//                        commas), so that whoever runs the program can watch what it set
// The memory is loaded here, so that a file that cannot be used stops the radio from starting:
// the error then names the file and the reason.
bool parse_options(std::string_view text, Options& options, std::string& error,
                   const DataFileLookup& find = {});

class Radio {
 public:
  static constexpr std::uint16_t kMemoryBase = 0x8000;
  static constexpr std::size_t kMemorySize = 0x2000;
  static constexpr std::size_t kPage = 32;        // the most a T1 or R1 carries; T1 pages
  static constexpr std::size_t kIdentBytes = 32;  // a T0 carrying the identification block

  explicit Radio(Clock& clock, Options options = {});

  Options& options() { return options_; }
  Faults& faults() { return options_.faults; }

  // Radio memory, by radio address; outside 0x8000-0x9FFF reads give 0xFF.
  std::uint8_t peek(std::uint16_t radio_address) const;
  void poke(std::uint16_t radio_address, std::uint8_t value);
  std::span<std::uint8_t> memory() { return memory_; }

  // Every frame received (none without Options::keep_frames).
  const std::vector<Frame>& frames() const { return frames_; }
  std::vector<Frame> frames_of(std::string_view type) const;
  void clear_frames() { frames_.clear(); }

  // What the records set. The receiver starts with its squelch working; T4 defeats it, T5
  // turns the audio off.
  enum class Audio { Squelch, Unmuted, Muted };
  const std::vector<std::uint8_t>& identification() const { return identification_; }
  const std::array<std::uint8_t, 13>& display() const { return display_; }  // by position 0-12
  std::string display_text() const;               // positions 1 to 12, left to right
  std::uint8_t lamp(int register_address) const;  // 0x0E or 0x0F
  std::uint8_t tone(int port) const;              // 2 or 3; 0xFF selects nothing
  int test_mode() const { return test_mode_; }    // -1 none, 0 receive, 1 transmit
  const std::vector<std::uint8_t>& test_channel() const { return test_channel_; }
  Audio audio() const { return audio_; }
  bool muted() const { return audio_ == Audio::Muted; }
  int key_requests() const { return key_requests_; }
  // All of that as lines of text, "name: value" ("lamp 0F: 07", "display: |0123        |").
  std::string state_text() const;

  // The lines as the radio sees them.
  bool dtr() const { return dtr_; }
  bool rts() const { return rts_; }
  bool cts() const { return cts_; }
  int rts_rises() const { return rts_rises_; }
  std::size_t chars_received() const { return chars_in_; }  // host to radio, delivered
  std::size_t chars_sent() const { return chars_out_; }     // radio to host, delivered
  std::size_t host_rx_capacity() const { return options_.timing.rx_capacity; }

  // The host's end of the cable.
  void host_set_dtr(bool on);
  void host_set_rts(bool on);
  void host_set_flow(bool on);
  std::size_t host_write(std::span<const std::uint8_t> bytes);
  port::TxState host_tx_state();
  int host_take();
  bool host_rx_empty();
  void host_purge(port::Direction d);
  bool host_take_line_error();

  // Puts characters on the line to the host exactly as given, after whatever the radio is
  // already sending: for tests of the receiving side.
  void send_raw(std::string_view text);

  // When the next thing happens on its own (a character lands, CTS moves, a key is pressed);
  // time_point::max() when nothing is due.
  Clock::time_point next_event() const;
  // Carries out everything due up to the clock's present time.
  void advance();

 private:
  struct OutChar {
    std::uint8_t c;
    bool error;                 // arrives as a receive line error instead of a character
    Clock::duration before{0};  // the line rests this long before it
  };
  bool silent() const;
  void schedule_cts(Clock::time_point at, bool value);
  void start_flight(Clock::time_point at);
  void deliver(std::uint8_t c, Clock::time_point at);
  void end_frame(Clock::time_point at, bool complete);
  // Why the radio refuses the frame in the state it is in; empty when it takes it.
  std::string refusal(const Frame& f) const;
  void act_on(const Frame& f, Clock::time_point at);
  void end_connection();
  void keep_memory();
  void write_state_file() const;
  std::vector<std::size_t> reply_sizes(std::size_t n);
  void reply_to_read(const Frame& request, Clock::time_point at);
  void send(char type2, std::uint16_t address, std::span<const std::uint8_t> data,
            Clock::time_point at, Clock::duration gap = {});
  void process_until(Clock::time_point t);

  Clock& clock_;
  Options options_;
  std::array<std::uint8_t, kMemorySize> memory_{};
  std::vector<Frame> frames_;
  std::optional<Frame> last_frame_;  // the frame received last, kept or not
  std::size_t frames_received_ = 0;
  std::size_t frames_refused_ = 0;

  std::vector<std::uint8_t> identification_;
  std::array<std::uint8_t, 13> display_{};
  std::uint8_t lamps_[2] = {0, 0};
  std::uint8_t tones_[2] = {0xFF, 0xFF};
  int test_mode_ = -1;
  std::vector<std::uint8_t> test_channel_;
  Audio audio_ = Audio::Squelch;
  int key_requests_ = 0;
  int reads_ = 0;  // TA requests answered
  int misreads_done_ = 0;
  int frames_sent_ = 0;
  int frames_started_ = 0;   // frames whose first character has arrived
  int complete_frames_ = 0;  // frames received whole, CR LF and all

  // The connection: open from an accepted T0 until DTR falls.
  struct WriteRun {
    std::uint16_t start = 0;          // radio address of the first byte
    std::vector<std::uint8_t> bytes;  // what the run's T1 records carried, in order
    bool broken = false;              // a T1 of the run was refused: T9 writes nothing
    std::uint16_t next() const { return static_cast<std::uint16_t>(start + bytes.size()); }
  };
  bool connected_ = false;
  std::optional<WriteRun> run_;
  bool written_ = false;         // a write run of this connection reached the memory
  std::size_t reply_cycle_ = 0;  // where the varied record sizes and endings have got to

  bool dtr_ = false;
  bool rts_ = false;
  bool cts_ = false;
  bool flow_ = false;
  int rts_rises_ = 0;
  std::optional<std::pair<Clock::time_point, bool>> cts_change_;

  // Host to radio.
  std::deque<std::uint8_t> host_tx_;
  bool in_flight_ = false;
  std::uint8_t flight_byte_ = 0;
  Clock::time_point flight_done_{};
  std::string rx_text_;        // the frame being received
  bool rx_handshaken_ = true;  // DTR and RTS were up for every character of it so far
  bool frame_taken_ = false;   // the current frame has been received whole

  // Radio to host.
  std::deque<OutChar> out_;
  Clock::time_point out_next_{};
  std::deque<std::uint8_t> host_rx_;
  bool line_error_ = false;
  std::optional<Frame> pending_;  // a request to act on once RTS has fallen
  std::optional<Clock::time_point> reply_at_;
  std::deque<Clock::time_point> key_times_;
  std::size_t next_key_ = 0;
  std::optional<Clock::time_point> babble_at_;   // the next babbled character
  std::optional<Clock::time_point> endless_at_;  // the next endless R1, once the last is out
  std::uint16_t endless_address_ = 0;

  Clock::time_point now_{};  // simulated up to here
  std::size_t chars_in_ = 0;
  std::size_t chars_out_ = 0;
};

}  // namespace sim
