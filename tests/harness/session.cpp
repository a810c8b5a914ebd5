#include "tests/harness/session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>

#include "app/key_wait_marks.h"

namespace harness {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
namespace marks = app::key_wait_marks;

// The sync key as a terminal in line mode echoes it (ESC as "^["): a sync that reached the
// program just as it gave the terminal back.
constexpr std::string_view kEchoedSync = "^[[7007~";

// Terminfo lookups live in terminfo.cpp (term.h's macros clash with libvterm's names).
std::map<std::string, std::string> terminfo_strings(const std::string& term,
                                                    const std::vector<std::string>& caps);

namespace {

// Each row sets either cap or fixed, not both. A key with fixed bytes exists on all terminals; one
// with a capability exists where the terminfo entry has it.
struct KeyCap {
  Key key;
  const char* name;
  const char* cap;    // terminfo capability, or null for a fixed byte string
  const char* fixed;  // bytes when there is no capability
};

constexpr KeyCap kKeyCaps[] = {
    {Key::Enter, "Enter", nullptr, "\r"},
    {Key::Esc, "Esc", nullptr, "\x1b"},
    {Key::Tab, "Tab", nullptr, "\t"},
    {Key::ShiftTab, "Shift-Tab", "kcbt", nullptr},
    {Key::Backspace, "Backspace", "kbs", nullptr},
    {Key::Delete, "Delete", "kdch1", nullptr},
    {Key::Insert, "Insert", "kich1", nullptr},
    {Key::Up, "Up", "kcuu1", nullptr},
    {Key::Down, "Down", "kcud1", nullptr},
    {Key::Left, "Left", "kcub1", nullptr},
    {Key::Right, "Right", "kcuf1", nullptr},
    {Key::Home, "Home", "khome", nullptr},
    {Key::End, "End", "kend", nullptr},
    {Key::PgUp, "PgUp", "kpp", nullptr},
    {Key::PgDn, "PgDn", "knp", nullptr},
    {Key::F1, "F1", "kf1", nullptr},
    {Key::F2, "F2", "kf2", nullptr},
    {Key::F3, "F3", "kf3", nullptr},
    {Key::F4, "F4", "kf4", nullptr},
    {Key::F5, "F5", "kf5", nullptr},
    {Key::F6, "F6", "kf6", nullptr},
    {Key::F7, "F7", "kf7", nullptr},
    {Key::F8, "F8", "kf8", nullptr},
    {Key::F9, "F9", "kf9", nullptr},
    {Key::F10, "F10", "kf10", nullptr},
    {Key::Find, "Find", "kfnd", nullptr},
    {Key::Select, "Select", "kslt", nullptr},
};

// Throws for a key without a row, so a new Key value needs its row in kKeyCaps.
const KeyCap& cap_of(Key key) {
  for (const auto& k : kKeyCaps)
    if (k.key == key) return k;
  throw std::logic_error("unknown harness key");
}

std::mutex keys_mutex;
// Bytes per key, per terminal name. Entries are added but not removed, and keys_mutex guards them.
std::map<std::string, std::map<Key, std::string>> keys_cache;

// The reference returned stays valid after the lock is released, because std::map does not move
// its nodes and nothing erases them. The lock is held during the lookup too, so a terminal is
// looked up once.
const std::map<Key, std::string>& terminfo_keys(const std::string& term) {
  std::lock_guard<std::mutex> lock(keys_mutex);
  auto it = keys_cache.find(term);
  if (it != keys_cache.end()) return it->second;
  std::vector<std::string> caps;
  for (const auto& k : kKeyCaps)
    if (k.cap) caps.push_back(k.cap);
  const auto found = terminfo_strings(term, caps);
  std::map<Key, std::string> keys;
  for (const auto& k : kKeyCaps) {
    if (!k.cap) {
      keys[k.key] = k.fixed;
    } else if (auto f = found.find(k.cap); f != found.end()) {
      // A capability that was not found leaves no entry here, which key_bytes turns into an empty
      // string.
      keys[k.key] = f->second;
    }
  }
  return keys_cache.emplace(term, std::move(keys)).first->second;
}

// The first byte carries the length and the top bits, and each further byte six bits: 0x2500
// becomes E2 94 80.
void append_utf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Number of screen cells a UTF-8 text covers (one per code point here).
int cell_count(std::string_view text) {
  int n = 0;
  // Continuation bytes have the form 10xxxxxx and are skipped, so a two-byte letter counts once.
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// A process descriptor becomes readable when the process ends, which lets wait_end sleep on it
// together with the pty. With -1, wait_end looks at short intervals instead.
int open_pidfd(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

}  // namespace

const char* key_name(Key key) {
  return cap_of(key).name;
}

std::string key_bytes(const std::string& term, Key key) {
  const auto& keys = terminfo_keys(term);
  auto it = keys.find(key);
  return it == keys.end() ? std::string() : it->second;
}

struct Session::Impl {
  Options options;
  pid_t pid = -1;
  int master = -1;
  int pidfd = -1;
  bool exited = false;
  int exit_status = -1;
  bool eof = false;
  bool own_cwd = false;
  std::string state_home;  // the program's XDG_STATE_HOME, made for the session
  int bells = 0;
  bool cursor_visible = true;
  bool alternate_screen = false;
  VTerm* vt = nullptr;
  VTermScreen* vscreen = nullptr;
  int rows = 25;
  int cols = 80;
  // Set while a wait evaluates its condition: the condition then sees one fixed screen, and
  // output arriving meanwhile stays in the pty for the wait's next look.
  bool frozen = false;

  // The program's marks of its waits for a key (app/key_wait_marks.h).
  bool spoke = false;                // it has marked a wait at all
  unsigned long syncs_sent = 0;      // sync keys sent
  unsigned long syncs_answered = 0;  // the most the program has said it has read
  bool mark_last = false;            // nothing but a mark since the program last wrote
  bool sent_since_sync = false;      // input has gone to the program after the last sync

  // The program waits for a key, and has answered every key sent before the last sync, with
  // nothing sent since.
  bool idle() const { return mark_last && syncs_answered >= syncs_sent && !sent_since_sync; }

  // The program's terminal is in its raw mode (no echo, no lines): a sync key sent now is
  // read as a key, not echoed onto the screen.
  bool raw_mode() const {
    termios t{};
    if (master < 0 || ::tcgetattr(master, &t) != 0) return false;
    return !(t.c_lflag & ECHO) && !(t.c_lflag & ICANON);
  }

  // Sends a sync key after everything sent so far, where the program marks its waits and
  // can read one now. False when it cannot be sent.
  bool sync() {
    if (!options.waits_marked || !spoke || eof || !raw_mode()) return false;
    ++syncs_sent;
    write_all(marks::kSyncKey, false);
    sent_since_sync = false;
    return true;
  }

  // The queries call this first, so outside a wait they show what has arrived up to now.
  void pump() {
    if (!frozen) read_available(0);
  }

  ~Impl() {
    stop();
    if (vt) vterm_free(vt);
    if (master >= 0) ::close(master);
    if (pidfd >= 0) ::close(pidfd);
    if (own_cwd && !options.cwd.empty()) remove_tree(options.cwd);
    if (!state_home.empty()) remove_tree(state_home);
  }

  // The emulator's answers to the program's queries are input to it as keys are.
  static void output_cb(const char* s, size_t len, void* user) {
    auto* self = static_cast<Impl*>(user);
    self->write_all(std::string_view(s, len));
  }
  static int bell_cb(void* user) {
    ++static_cast<Impl*>(user)->bells;
    return 1;
  }
  static int prop_cb(VTermProp prop, VTermValue* val, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<Impl*>(user)->cursor_visible = val->boolean;
    if (prop == VTERM_PROP_ALTSCREEN) static_cast<Impl*>(user)->alternate_screen = val->boolean;
    return 1;
  }

  // Writes input for the program; `keys` is false only for a sync key.
  void write_all(std::string_view bytes, bool keys = true) {
    if (keys && !bytes.empty()) sent_since_sync = true;
    while (!bytes.empty() && master >= 0) {
      const ssize_t n = ::write(master, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN) {
          pollfd p{master, POLLOUT, 0};
          ::poll(&p, 1, 100);
          // The program may be blocked writing to us: drain its output meanwhile.
          read_available(0);
          continue;
        }
        return;  // the program is gone
      }
      bytes.remove_prefix(static_cast<size_t>(n));
    }
  }

  // Requests seen by feed, as rows and columns in order of arrival, noted whether or not
  // options.window_ops lets them take effect.
  std::vector<std::pair<int, int>> size_requests;

  // The terminal's size, for the program (TIOCSWINSZ, which sends it SIGWINCH) and the
  // emulator.
  void set_size(int new_rows, int new_cols) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(new_rows);
    ws.ws_col = static_cast<unsigned short>(new_cols);
    ::ioctl(master, TIOCSWINSZ, &ws);
    sent_since_sync = true;  // the program answers SIGWINCH as it answers a key
    vterm_set_size(vt, new_rows, new_cols);
    rows = new_rows;
    cols = new_cols;
  }

  // Bytes held back: the start of a CSI sequence that the next read completes.
  std::string carry;
  // Kept between reads, so a REP at the start of one read repeats the character that ended the
  // read before. A REP with nothing before it repeats a blank.
  char last_printed = ' ';

  // A mark of a wait for a key at in[i] (ESC ] 7007 ; <count> ESC \): its length, 0 when
  // there is none, -1 when `in` ends inside what may still become one.
  static long mark_at(std::string_view in, std::size_t i, unsigned long& count) {
    const std::string_view rest = in.substr(i);
    if (rest.size() < marks::kMarkStart.size()) return marks::kMarkStart.starts_with(rest) ? -1 : 0;
    if (!rest.starts_with(marks::kMarkStart)) return 0;
    const std::size_t end = rest.find(marks::kMarkEnd, marks::kMarkStart.size());
    if (end == std::string_view::npos) return rest.size() < 64 ? -1 : 0;
    const std::string digits(rest.substr(marks::kMarkStart.size(), end - marks::kMarkStart.size()));
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
    count = std::stoul(digits);
    return static_cast<long>(end + marks::kMarkEnd.size());
  }

  // Passes the program's output to the emulator. libvterm 0.1.4 repeats one character too
  // many for REP (CSI n b, which curses uses for runs of one character), so the harness
  // expands REP itself: n more copies of the character printed just before it. The marks of
  // the program's waits for a key are taken out here, where their place among the rest of the
  // output is known (libvterm's fallback for an unknown OSC gets the string alone).
  void feed(std::string_view chunk) {
    std::string in = carry + std::string(chunk);
    carry.clear();
    std::string out;
    out.reserve(in.size());
    std::size_t after_mark = std::string::npos;  // where the last mark of `in` ends
    for (std::size_t i = 0; i < in.size(); ++i) {
      const char c = in[i];
      if (options.utf8_console && (c == '\x0e' || c == '\x0f')) continue;
      if (c == '^' && waits_marked_echo(in, i)) {
        if (i + kEchoedSync.size() > in.size()) {
          carry = in.substr(i);
          break;
        }
        i += kEchoedSync.size() - 1;
        continue;
      }
      if (c == '\x1b') {
        unsigned long count = 0;
        const long mark = mark_at(in, i, count);
        if (mark < 0) {
          carry = in.substr(i);
          break;
        }
        if (mark > 0) {
          spoke = true;
          syncs_answered = std::max(syncs_answered, count);
          i += static_cast<std::size_t>(mark) - 1;
          after_mark = i + 1;
          continue;
        }
      }
      if (c != '\x1b') {
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) last_printed = c;
        out += c;
        continue;
      }
      std::size_t j = i + 1;
      if (j >= in.size()) {
        carry = in.substr(i);
        break;
      }
      if (options.utf8_console && (in[j] == '(' || in[j] == ')')) {
        if (j + 1 >= in.size()) {
          carry = in.substr(i);
          break;
        }
        i = j + 1;  // the character set designation is dropped
        continue;
      }
      if (in[j] == '[') {
        // CSI 8 ; rows ; cols t: the xterm window-size request.
        std::size_t k = j + 1;
        while (k < in.size() && ((in[k] >= '0' && in[k] <= '9') || in[k] == ';')) ++k;
        if (k >= in.size()) {
          carry = in.substr(i);
          break;
        }
        int op = 0, want_rows = 0, want_cols = 0;
        if (in[k] == 't' &&
            std::sscanf(in.substr(j + 1, k - j - 1).c_str(), "%d;%d;%d", &op, &want_rows,
                        &want_cols) == 3 &&
            op == 8) {
          size_requests.emplace_back(want_rows, want_cols);
          if (options.window_ops && want_rows > 0 && want_cols > 0) {
            if (!out.empty()) vterm_input_write(vt, out.data(), out.size());
            out.clear();
            set_size(want_rows, want_cols);
          }
          i = k;
          continue;
        }
      }
      if (in[j] != '[') {
        out += c;
        continue;
      }
      std::size_t k = j + 1;
      while (k < in.size() && in[k] >= '0' && in[k] <= '9') ++k;
      if (k >= in.size()) {
        carry = in.substr(i);
        break;
      }
      if (in[k] == 'b' && k > j + 1) {
        const int count = std::atoi(in.substr(j + 1, k - j - 1).c_str());
        out.append(static_cast<std::size_t>(count), last_printed);
        i = k;
        continue;
      }
      // Any other sequence passes unchanged (its final byte is copied by the loop).
      out.append(in, i, k - i);
      i = k - 1;
    }
    if (!out.empty()) vterm_input_write(vt, out.data(), out.size());
    mark_last = after_mark == in.size();
  }

  // True when in[i] starts the echo of a sync key (or may, at the end of `in`).
  bool waits_marked_echo(std::string_view in, std::size_t i) const {
    if (!spoke) return false;  // no sync has been sent
    const std::string_view rest = in.substr(i);
    return rest.size() < kEchoedSync.size() ? kEchoedSync.starts_with(rest)
                                            : rest.starts_with(kEchoedSync);
  }

  // Reads what is there, waiting up to `ms` for the first bytes. True when anything came.
  bool read_available(int ms) {
    // After the end of output there is nothing left to read, but the exit status may still be due.
    if (master < 0 || eof) {
      reap(false);
      return false;
    }
    bool got = false;
    char buf[8192];
    for (;;) {
      pollfd p{master, POLLIN, 0};
      // Only the first look waits. Once bytes have come, a timeout of 0 takes what else is ready
      // and ends the loop when the pty is empty.
      const int r = ::poll(&p, 1, got ? 0 : ms);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      const ssize_t n = ::read(master, buf, sizeof buf);
      if (n > 0) {
        feed(std::string_view(buf, static_cast<size_t>(n)));
        got = true;
        continue;
      }
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      eof = true;  // EIO: every slave descriptor closed, the program has ended
      break;
    }
    if (got) vterm_screen_flush_damage(vscreen);
    if (eof) reap(false);
    return got;
  }

  // Collects the exit status; with `block`, waits for it.
  void reap(bool block) {
    // A second waitpid on a collected child would fail, so the first status is kept.
    if (exited || pid < 0) return;
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, block ? 0 : WNOHANG);
    if (r == pid) {
      exited = true;
      // A death by signal is given as a shell gives it: SIGTERM, signal 15, becomes 143.
      exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
  }

  // Waits until the program has ended or `deadline` passed, reading its output meanwhile.
  bool wait_end(Clock::time_point deadline) {
    // Output has to be read on while waiting, because a program blocked on a full pty would not
    // reach its end.
    while (!exited) {
      reap(false);
      if (exited) break;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      // Sleeps at most a second at a time, then asks waitpid again even if no descriptor has
      // reported anything.
      const int ms = static_cast<int>(std::min<long long>(left.count(), 1000));
      pollfd fds[2];
      int n = 0;
      // Left out after eof: a hung-up pty is ready at once, and the loop would spin without
      // sleeping.
      if (master >= 0 && !eof) fds[n++] = {master, POLLIN, 0};
      if (pidfd >= 0) fds[n++] = {pidfd, POLLIN, 0};
      if (n == 0 || pidfd < 0) {
        // Without a process descriptor, look again every 20 ms.
        if (n)
          ::poll(fds, static_cast<nfds_t>(n), std::min(ms, 20));
        else
          ::poll(nullptr, 0, std::min(ms, 20));
      } else {
        ::poll(fds, static_cast<nfds_t>(n), ms);
      }
      read_available(0);
    }
    return true;
  }

  // Asks with SIGTERM and allows three seconds. SIGKILL cannot be caught, so the blocking wait
  // after it is left with a process that is ending.
  void stop() {
    if (pid < 0 || exited) return;
    ::kill(pid, SIGTERM);
    if (!wait_end(Clock::now() + 3s)) {
      ::kill(pid, SIGKILL);
      reap(true);
    }
  }

  Cell cell(int r, int c) const {
    Cell out;
    VTermScreenCell vc{};
    // A position off the screen gives a blank cell instead of an error, so callers may read past
    // an edge.
    if (r < 0 || r >= rows || c < 0 || c >= cols ||
        !vterm_screen_get_cell(vscreen, VTermPos{r, c}, &vc)) {
      out.text.assign(1, ' ');  // a literal here trips GCC 12's -Wrestrict at -O3
      return out;
    }
    // An empty cell holds 0, and the right half of a double-width character holds -1; both read as
    // a blank, so each cell adds some text.
    if (vc.chars[0] == 0 || vc.chars[0] == static_cast<uint32_t>(-1)) {
      out.text = " ";
    } else {
      for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && vc.chars[i]; ++i)
        append_utf8(out.text, vc.chars[i]);
    }
    out.bold = vc.attrs.bold;
    out.blink = vc.attrs.blink;
    out.reverse = vc.attrs.reverse;
    out.underline = vc.attrs.underline != 0;
    // -1 is the terminal's default colour, 0 and up a palette index, and -2 a direct RGB colour.
    out.fg = VTERM_COLOR_IS_DEFAULT_FG(&vc.fg) ? -1
             : VTERM_COLOR_IS_INDEXED(&vc.fg)  ? vc.fg.indexed.idx
                                               : -2;
    out.bg = VTERM_COLOR_IS_DEFAULT_BG(&vc.bg) ? -1
             : VTERM_COLOR_IS_INDEXED(&vc.bg)  ? vc.bg.indexed.idx
                                               : -2;
    return out;
  }

  // Joins the UTF-8 text of the cells, so a byte offset equals a column only while all cells
  // before it are ASCII.
  std::string row(int r) const {
    std::string out;
    for (int c = 0; c < cols; ++c) out += cell(r, c).text;
    return out;
  }
  std::string text(int r, int c, int len) const {
    std::string out;
    for (int i = 0; i < len; ++i) out += cell(r, c + i).text;
    return out;
  }
  // Rows are joined by newlines, with none after the last, so a search for plain text cannot match
  // across two rows.
  std::string screen() const {
    std::string out;
    for (int r = 0; r < rows; ++r) {
      out += row(r);
      if (r + 1 < rows) out += '\n';
    }
    return out;
  }
};

Session::Session(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Session::Session(Session&&) noexcept = default;
Session& Session::operator=(Session&&) noexcept = default;
// Defined here because the unique_ptr needs the complete Impl to destroy it.
Session::~Session() = default;

Session Session::start(Options options) {
  auto impl = std::make_unique<Impl>();
  if (options.program.empty()) options.program = arv_binary();
  if (options.cwd.empty()) {
    options.cwd = make_temp_dir();
    impl->own_cwd = true;
  }
  if (options.data_files) copy_data_files(options.cwd);
  impl->rows = options.rows;
  impl->cols = options.cols;
  impl->options = options;

  impl->vt = vterm_new(options.rows, options.cols);
  vterm_set_utf8(impl->vt, 1);
  vterm_output_set_callback(impl->vt, &Impl::output_cb, impl.get());
  impl->vscreen = vterm_obtain_screen(impl->vt);
  static const VTermScreenCallbacks callbacks = {nullptr,        nullptr, nullptr, &Impl::prop_cb,
                                                 &Impl::bell_cb, nullptr, nullptr, nullptr};
  vterm_screen_set_callbacks(impl->vscreen, &callbacks, impl.get());
  vterm_screen_enable_altscreen(impl->vscreen, 1);
  vterm_screen_reset(impl->vscreen, 1);

  // Everything the child needs is prepared before fork: only async-signal-safe calls after.
  std::vector<std::string> args_s{options.program};
  args_s.insert(args_s.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (auto& a : args_s) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string_view kv(*e);
    const auto eq = kv.find('=');
    if (eq == std::string_view::npos) continue;
    env[std::string(kv.substr(0, eq))] = std::string(kv.substr(eq + 1));
  }
  env.erase("LINES");  // curses would believe these over the terminal's own size
  env.erase("COLUMNS");
  env.erase("TERMINFO");
  env["TERM"] = options.term;
  // Sanitized builds: what ncurses keeps after refusing a terminal is not the program's leak.
  {
    std::string& lsan = env["LSAN_OPTIONS"];
    lsan += (lsan.empty() ? "" : ":") + std::string("suppressions=") + ARV_HARNESS_LSAN_SUPP;
  }
  // The simulated radio on COM1 unless a test says otherwise, so that no test depends on the
  // serial devices of the machine it runs on.
  env["ARV_COM1"] = "sim";
  // A state folder of the session's own (where recovery files go when the program's folder
  // cannot take them), so that none of the user's is told of and none is left there; and a
  // data folder inside it, so that the backups of an Upload land there, not among the user's.
  impl->state_home = make_temp_dir();
  env["XDG_STATE_HOME"] = impl->state_home;
  env["XDG_DATA_HOME"] = impl->state_home + "/data";
  if (options.waits_marked) env["ARV_TEST_IDLE"] = "1";
  for (const auto& [k, v] : options.env) env[k] = v;
  std::vector<std::string> env_s;
  for (const auto& [k, v] : env) env_s.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);

  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(options.rows);
  ws.ws_col = static_cast<unsigned short>(options.cols);
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
  if (pid == 0) {
    if (::chdir(options.cwd.c_str()) != 0) _exit(126);
    ::execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  impl->pid = pid;
  impl->master = master;
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  impl->pidfd = open_pidfd(pid);
  return Session(std::move(impl));
}

// Takes in what has already arrived but does not wait for the program to react; a test follows it
// with one of the waits.
Session& Session::keys(std::string_view text) {
  impl_->write_all(text);
  impl_->read_available(0);
  return *this;
}

Session& Session::send(std::string_view bytes) {
  return keys(bytes);
}

bool Session::has_key(Key key) const {
  return !key_bytes(impl_->options.term, key).empty();
}

// The key is looked up before anything is sent, so a missing one throws even when times is 0.
Session& Session::press(Key key, int times) {
  const std::string bytes = key_bytes(impl_->options.term, key);
  if (bytes.empty()) {
    const std::string msg =
        std::string("harness: TERM=") + impl_->options.term + " has no key " + key_name(key);
    std::fprintf(stderr, "%s\n", msg.c_str());
    throw std::runtime_error(msg);
  }
  for (int i = 0; i < times; ++i) keys(bytes);
  return *this;
}

// For each name in turn, waits until the bar shows both that item and a highlighted one, moves the
// highlight there with Right and presses Enter.
Session& Session::open(std::initializer_list<std::string_view> items) {
  for (std::string_view name : items) {
    // Items of row 0: after the title (up to its ':'), separated by two or more blanks. The
    // activity indicator's corner (columns 76-79) is not part of the bar.
    int target = -1, lit = -1, count = 0;
    const bool found = wait_until(
        [&](Session& s) {
          const std::string r0 = s.row(0).substr(0, 76);
          const auto colon = r0.find(':');
          if (colon == std::string::npos) return false;
          std::vector<std::pair<int, std::string>> tokens;
          size_t i = colon + 1;
          while (i < r0.size()) {
            while (i < r0.size() && r0[i] == ' ') ++i;
            if (i >= r0.size()) break;
            // An item ends at a blank that is followed by another blank or by the end of the text,
            // so "Read  Write all" gives "Read" and "Write all".
            size_t j = i;
            while (j < r0.size() && !(r0[j] == ' ' && (j + 1 >= r0.size() || r0[j + 1] == ' ')))
              ++j;
            tokens.emplace_back(static_cast<int>(i), r0.substr(i, j - i));
            i = j;
          }
          // Reset at each look, so that after the wait the three values describe the one screen on
          // which the condition held.
          target = lit = -1;
          count = static_cast<int>(tokens.size());
          const Cell title = s.cell(0, 0);
          for (int t = 0; t < count; ++t) {
            if (tokens[t].second == name) target = t;
            const Cell c = s.cell(0, tokens[t].first);
            // The highlighted item is the one whose first cell differs from the title's first cell
            // in reverse video or colour.
            if (c.reverse != title.reverse || c.bg != title.bg || c.fg != title.fg) lit = t;
          }
          return target >= 0 && lit >= 0;
        },
        std::string("menu item \"") + std::string(name) + "\" on row 0");
    if (!found) throw std::runtime_error("harness: no menu item " + std::string(name));
    // Counts steps to the right and relies on the bar wrapping. With 5 items, from item 3 to item
    // 1: -2 % 5 is -2, plus 5 is 3, so 3, 4, 0, 1.
    const int steps = ((target - lit) % count + count) % count;
    if (steps) press(Key::Right, steps);
    press(Key::Enter);
  }
  return *this;
}

Session& Session::dismiss_title() {
  constexpr std::string_view prompt = "Press ANY KEY to Continue";
  if (!wait_for(prompt)) throw std::runtime_error("harness: the title box did not ask for a key");
  press(Key::Enter);
  wait_gone(prompt);
  return *this;
}

std::string Session::screen() {
  impl_->pump();
  return impl_->screen();
}
std::string Session::row(int r) {
  impl_->pump();
  return impl_->row(r);
}
std::string Session::text(int r, int c, int len) {
  impl_->pump();
  return impl_->text(r, c, len);
}
Cell Session::cell(int r, int c) {
  impl_->pump();
  return impl_->cell(r, c);
}
std::pair<int, int> Session::cursor() {
  impl_->pump();
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(impl_->vt), &pos);
  return {pos.row, pos.col};
}
bool Session::alternate_screen() {
  impl_->pump();
  return impl_->alternate_screen;
}

bool Session::line_mode() {
  termios t{};
  // On the master side the pty reports the modes of its terminal end, also after the program
  // has gone.
  if (impl_->master < 0 || ::tcgetattr(impl_->master, &t) != 0) return false;
  // All three have to be on: line input, echo and output processing. One flag left off by the
  // program gives false.
  return (t.c_lflag & ICANON) && (t.c_lflag & ECHO) && (t.c_oflag & OPOST);
}

bool Session::cursor_visible() {
  impl_->pump();
  return impl_->cursor_visible;
}
int Session::rows() const {
  return impl_->rows;
}
int Session::cols() const {
  return impl_->cols;
}
int Session::bell_count() {
  impl_->pump();
  return impl_->bells;
}

// The screen as text for failure messages, under two ruler lines with the tens and the units of
// the columns: column 20 has a 2 above a 0.
std::string Session::dump() {
  impl_->pump();
  std::ostringstream out;
  const auto [cr, cc] = cursor();
  out << "screen " << impl_->cols << "x" << impl_->rows << ", TERM=" << impl_->options.term
      << ", cursor " << cr << "," << cc << (impl_->cursor_visible ? "" : " (hidden)") << "\n";
  out << "    ";
  for (int c = 0; c < impl_->cols; ++c) out << (c % 10 == 0 ? char('0' + (c / 10) % 10) : ' ');
  out << "\n    ";
  for (int c = 0; c < impl_->cols; ++c) out << char('0' + c % 10);
  out << "\n";
  for (int r = 0; r < impl_->rows; ++r) {
    char num[16];
    std::snprintf(num, sizeof num, "%2d |", r);
    out << num << impl_->row(r) << "|\n";
  }
  return out.str();
}

bool Session::wait_until(const std::function<bool(Session&)>& ok, std::string_view what,
                         std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  auto holds = [&] {
    impl_->frozen = true;
    const bool yes = ok(*this);
    impl_->frozen = false;
    return yes;
  };
  // A state that shows may be one step of a redraw the program makes in several updates (a box
  // taken down, then the indicator under it): once it shows, what the program writes straight
  // after it is read too, so that what the test reads next is the whole screen and not half of
  // it. A program that marks its waits for a key has written it all when it marks one with
  // every key answered (a sync goes after keys sent since the last); one that is busy, or does
  // not mark its waits, has when it has been quiet for a moment.
  auto settled = [&] {
    if (!impl_->options.settle_after_wait) return true;
    if (impl_->sent_since_sync) impl_->sync();
    const auto cap = Clock::now() + std::chrono::milliseconds(250);
    while (!impl_->idle() && Clock::now() < cap && impl_->read_available(10)) {
    }
    return true;
  };
  for (;;) {
    impl_->read_available(0);
    if (holds()) return settled();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0 || impl_->eof) break;
    // Sleeps in poll(2) until the program writes something (or the deadline).
    impl_->read_available(static_cast<int>(left.count()));
  }
  impl_->read_available(0);
  if (holds()) return settled();
  std::fprintf(stderr, "harness: gave up waiting for %.*s%s\n%s\n", static_cast<int>(what.size()),
               what.data(), impl_->eof ? " (the program has ended)" : "", dump().c_str());
  return false;
}
bool Session::wait_until(const std::function<bool(Session&)>& ok, std::string_view what) {
  return wait_until(ok, what, impl_->options.timeout);
}

// The text has to stand within one row. The condition reads the screen directly, as wait_until has
// already taken in the output.
bool Session::wait_for(std::string_view text, std::chrono::milliseconds deadline) {
  const std::string t(text);
  return wait_until([&](Session& s) { return s.impl_->screen().find(t) != std::string::npos; },
                    "\"" + t + "\"", deadline);
}
bool Session::wait_for(std::string_view text) {
  return wait_for(text, impl_->options.timeout);
}

bool Session::wait_for_at(int r, int c, std::string_view text, std::chrono::milliseconds deadline) {
  const std::string t(text);
  // Counted in cells and not bytes, so that text with multi-byte characters is compared over the
  // right width.
  const int n = cell_count(t);
  char where[64];
  std::snprintf(where, sizeof where, " at row %d, column %d", r, c);
  return wait_until([&](Session& s) { return s.impl_->text(r, c, n) == t; },
                    "\"" + t + "\"" + where, deadline);
}
bool Session::wait_for_at(int r, int c, std::string_view text) {
  return wait_for_at(r, c, text, impl_->options.timeout);
}

// Also true at once when the text was not on the screen to begin with, so wait for it to appear
// first where that matters.
bool Session::wait_gone(std::string_view text, std::chrono::milliseconds deadline) {
  const std::string t(text);
  return wait_until([&](Session& s) { return s.impl_->screen().find(t) == std::string::npos; },
                    "\"" + t + "\" to go away", deadline);
}
bool Session::wait_gone(std::string_view text) {
  return wait_gone(text, impl_->options.timeout);
}

void Session::pump() {
  impl_->read_available(0);
}

bool Session::wait_idle(std::chrono::milliseconds deadline) {
  if (!impl_->options.waits_marked) {
    settle();
    return true;
  }
  const auto end = Clock::now() + deadline;
  for (;;) {
    impl_->read_available(0);
    if (impl_->idle()) return true;
    if (impl_->eof) break;
    // Before its first mark the program has not started its screen; a sync is sent once it
    // has and its terminal is raw, and looked for again every 20 ms meanwhile.
    const bool waiting_for_mark = !impl_->sent_since_sync || impl_->sync();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) break;
    impl_->read_available(
        static_cast<int>(waiting_for_mark ? left.count() : std::min<long long>(left.count(), 20)));
  }
  std::fprintf(stderr, "harness: gave up waiting for the program to wait for a key%s\n%s\n",
               impl_->eof ? " (the program has ended)" : "", dump().c_str());
  return false;
}
bool Session::wait_idle() {
  return wait_idle(impl_->options.timeout);
}

// Returns once no output has come for `quiet`, or when the session's timeout has passed.
void Session::settle(std::chrono::milliseconds quiet) {
  const auto end = Clock::now() + impl_->options.timeout;
  while (Clock::now() < end && impl_->read_available(static_cast<int>(quiet.count()))) {
  }
}

void Session::resize(int rows, int cols) {
  // Output written for the old size is drawn before the size changes.
  impl_->read_available(0);
  impl_->set_size(rows, cols);
}

std::vector<std::pair<int, int>> Session::size_requests() {
  impl_->pump();
  return impl_->size_requests;
}

// Gives -1 when the time runs out and leaves the program running.
int Session::wait_exit(std::chrono::milliseconds deadline) {
  if (!impl_->wait_end(Clock::now() + deadline)) {
    std::fprintf(stderr, "harness: the program did not end\n%s\n", dump().c_str());
    return -1;
  }
  // Takes in the program's last output, so the final screen can be checked after it has ended.
  impl_->read_available(0);
  return impl_->exit_status;
}
int Session::wait_exit() {
  return wait_exit(impl_->options.timeout);
}

bool Session::running() {
  impl_->read_available(0);
  // Collects the status if the program has ended, even if its pty is still held open by another
  // process.
  impl_->reap(false);
  return !impl_->exited;
}
pid_t Session::pid() const {
  return impl_->pid;
}
const std::string& Session::cwd() const {
  return impl_->options.cwd;
}
const std::string& Session::term() const {
  return impl_->options.term;
}

std::string arv_binary() {
  // An ARV_BINARY that is set but empty counts as not set, and the path built in is used.
  if (const char* env = std::getenv("ARV_BINARY"); env && *env) return env;
  return ARV_HARNESS_ARV;
}

std::string make_temp_dir() {
  fs::path base = fs::temp_directory_path();
  std::string templ = (base / "arv-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so afterwards templ holds the name of the new directory.
  if (!::mkdtemp(templ.data()))
    throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
  return templ;
}

void remove_tree(const std::string& path) {
  std::error_code ec;
  // Failures go to ec and are ignored, since this also runs in a destructor, where an exception
  // would end the test process.
  fs::remove_all(path, ec);
}

void copy_data_files(const std::string& dir) {
  for (const char* name : {"arv.hlp", "arv.chl", "arv.clr"}) {
    const fs::path from = fs::path(ARV_HARNESS_DATA_DIR) / name;
    std::error_code ec;
    // A data file that does not exist is skipped, so the program starts without it.
    if (fs::exists(from, ec))
      fs::copy_file(from, fs::path(dir) / name, fs::copy_options::overwrite_existing, ec);
  }
}

}  // namespace harness
