/*
 * Gets report characters to a printer and turns its answers into status codes. A setting becomes a
 * PrinterChoice, open_printer() builds the port for it, and a Printer drives that port byte by
 * byte, adding carriage returns and waiting out a busy printer. A device port writes each byte at
 * once. A queue or file port only gathers bytes, so nothing leaves the program until finish()
 * runs, and abandon() drops them. For a queue, finish() runs `lp` as a child process in a poll
 * loop with a deadline.
 */
#include "reports/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/text.h"
#include "reports/report_text.h"

extern char** environ;

namespace reports {
namespace {

constexpr auto kBusyPause = std::chrono::milliseconds(10);

// Why a printer device could not be opened, in words the user can act on.
std::string explain_open_error(port::Sys& sys, const std::string& path, int err) {
  std::string text = path + ": " + std::strerror(err);
  if (err == EACCES || err == EPERM) {
    port::FileInfo info;
    // A group-writable device names its own group, the one that would let the user in; otherwise
    // the text falls back to `lp`.
    const bool by_group = sys.stat(path, info) == 0 && (info.mode & S_IWGRP) != 0;
    text += "; on Debian the user must be in the " +
            (by_group ? sys.group_name(info.group) : std::string("lp")) + " group";
  }
  return text;
}

// A printer device: one write per byte, the status register read after each.
class DevicePort final : public PrinterPort {
 public:
  // Only the path decides the kind: `/dev/usb/lp0` contains `/usb/`, `/dev/lp0` does not. The kind
  // settles whether the busy bit is believed and whether a reset is sent.
  DevicePort(port::Sys& sys, const std::string& path)
      : sys_(sys), usb_(path.find("/usb/") != std::string::npos) {
    // O_NONBLOCK makes a write to a busy printer return -EAGAIN instead of hanging, which send()
    // needs to count its tries. A failed open leaves a negative errno in fd_, and the other
    // methods take that as "not open".
    fd_ = sys_.open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) open_error_ = explain_open_error(sys_, path, -fd_);
  }
  ~DevicePort() override {
    if (fd_ >= 0) sys_.close(fd_);
  }
  DevicePort(const DevicePort&) = delete;
  DevicePort& operator=(const DevicePort&) = delete;

  std::uint8_t status() override {
    if (fd_ < 0) return 0;  // nobody there: not selected
    int reg = 0;
    // A device without a status register (a plain character device) counts as ready.
    if (sys_.printer_status(fd_, reg) < 0) return kStatusReady;
    return status_from_register(reg, usb_);
  }

  std::uint8_t send(std::uint8_t byte, bool& taken) override {
    taken = false;
    if (fd_ < 0) return 0;
    for (int tries = 0; tries < 300; ++tries) {
      const long n = sys_.write(fd_, &byte, 1);
      if (n == 1) {
        taken = true;
        return status();
      }
      if (n != -EAGAIN && n != -EINTR && n != 0) {
        const std::uint8_t s = status();
        // A status that already explains the failed write is passed on as it is. One that looks
        // ready, 0x90, gets the I/O error bit (0x98), so the failure is not lost.
        const bool told = (s & (kStatusOutOfPaper | kStatusIoError)) || !(s & kStatusSelected);
        return told ? s : static_cast<std::uint8_t>(s | kStatusIoError);
      }
      pause();
    }
    // The printer took nothing for three seconds.
    return static_cast<std::uint8_t>(status() | kStatusTimeout);
  }

  // The parallel port's initialise line (LPRESET); a USB printer has none and needs none.
  void initialise() override {
    if (fd_ >= 0 && !usb_) sys_.printer_reset(fd_);
  }

  void pause() override {
    short revents = 0;
    sys_.poll(-1, 0, kBusyPause, revents);
  }
  bool pc_charset() const override { return true; }
  std::string open_error() const override { return open_error_; }

 private:
  port::Sys& sys_;
  bool usb_;
  int fd_ = -1;
  std::string open_error_;
};

// A queue or a file: the printout is collected and delivered when it is complete.
class SpoolPort : public PrinterPort {
 public:
  std::uint8_t status() override { return kStatusReady; }
  std::uint8_t send(std::uint8_t byte, bool& taken) override {
    bytes_.push_back(static_cast<char>(byte));
    taken = true;
    return kStatusReady;
  }
  void abandon() override { bytes_.clear(); }

 protected:
  std::string bytes_;
};

// Gives the last line once trailing line ends are gone: "a\nb\n" yields "b". It cuts a child's
// error output down to one message.
std::string first_line(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  const auto nl = text.rfind('\n');
  return nl == std::string::npos ? text : text.substr(nl + 1);
}

// Rounds up: 1 ms gives "1 second", 1500 ms gives "2 seconds".
std::string seconds_text(std::chrono::milliseconds ms) {
  const long long s = (ms.count() + 999) / 1000;
  return std::to_string(s) + (s == 1 ? " second" : " seconds");
}

// Ends a child that is still running and reaps it: SIGTERM, a second for it to go, then SIGKILL.
void end_child(pid_t pid) {
  ::kill(pid, SIGTERM);
  int wstatus = 0;
  for (int i = 0; i < 100; ++i) {
    const pid_t r = ::waitpid(pid, &wstatus, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR)) return;
    ::poll(nullptr, 0, 10);
  }
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
}

// Runs `argv` without a shell, `input` on its standard input, for at most `wait.limit`, asking
// `wait.stop` after every slice; its error output (or why it could not run) in `message` when
// it fails. Every wait is a poll(2) with a time-out: a child that reads nothing, writes nothing
// and never ends is ended at the bound.
HandOver run_with_input(const std::vector<std::string>& argv, const std::string& input,
                        const HandOverWait& wait, std::string& message) {
  using Clock = std::chrono::steady_clock;
  using std::chrono::milliseconds;
  int in[2];
  int err[2];
  // O_CLOEXEC keeps the parent's pipe ends out of the child. A child holding the write end of its
  // own standard input would never see end of file there.
  if (::pipe2(in, O_CLOEXEC) != 0) {
    message = std::strerror(errno);
    return HandOver::Failed;
  }
  if (::pipe2(err, O_CLOEXEC) != 0) {
    message = std::strerror(errno);
    ::close(in[0]);
    ::close(in[1]);
    return HandOver::Failed;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // The error number is the return value, hence strerror(spawned) below and not errno.
  const int spawned = posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
  // The parent next closes its copies of the child's ends. While it held err[1], reading err[0]
  // would never reach end of file, and the loop below waits for that before it reaps.
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(err[1]);
  if (spawned != 0) {
    ::close(in[1]);
    ::close(err[0]);
    message = argv[0] + ": " + std::strerror(spawned);
    return HandOver::Failed;
  }
  // Feed the input and collect the error output together, so neither side waits on the other;
  // the input is written without blocking, so a child that reads nothing cannot hold the write.
  std::string errors;
  std::size_t sent = 0;
  int to_child = in[1];
  int from_child = err[0];
  if (input.empty()) {
    ::close(to_child);
    to_child = -1;
  } else {
    ::fcntl(to_child, F_SETFL, O_NONBLOCK);
  }
  const auto close_fd = [](int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  };
  const auto deadline = Clock::now() + wait.limit;
  int wstatus = 0;
  HandOver outcome = HandOver::Done;
  for (;;) {
    // Its error output closed, the child has ended or is about to: reap it.
    if (from_child < 0) {
      // Reaping waits for the end of the error pipe, so no message text is lost when the child
      // exits quickly.
      const pid_t r = ::waitpid(pid, &wstatus, WNOHANG);
      if (r == pid || (r < 0 && errno != EINTR)) break;
    }
    const auto now = Clock::now();
    if (now >= deadline) {
      outcome = HandOver::NoAnswer;
      break;
    }
    // Rounded up, so the last fraction of a millisecond does not become a zero time-out and a busy
    // loop.
    milliseconds timeout = std::min(std::chrono::ceil<milliseconds>(deadline - now), wait.slice);
    // With the error pipe closed no descriptor announces the exit, so waitpid is asked again
    // within 5 ms.
    if (from_child < 0) timeout = std::min(timeout, milliseconds(5));
    pollfd p[2];
    nfds_t count = 0;
    int err_at = -1;
    int in_at = -1;
    // Only open descriptors go into p; err_at and in_at remember their places, -1 for absent. With
    // both closed the poll is a plain sleep.
    if (from_child >= 0) {
      err_at = static_cast<int>(count);
      p[count++] = {from_child, POLLIN, 0};
    }
    if (to_child >= 0) {
      in_at = static_cast<int>(count);
      p[count++] = {to_child, POLLOUT, 0};
    }
    if (::poll(p, count, static_cast<int>(timeout.count())) > 0) {
      // Any event counts, not just POLLIN: a hang-up must be read too, since the zero-length read
      // is what closes from_child.
      if (err_at >= 0 && p[err_at].revents) {
        char buf[512];
        const ssize_t n = ::read(from_child, buf, sizeof buf);
        if (n > 0) {
          errors.append(buf, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
          close_fd(from_child);
        }
      }
      if (in_at >= 0 && p[in_at].revents) {
        // A write may take only part, so `sent` marks where the next one starts. A full pipe stays
        // open for another round; closing it after the last byte gives the child its end of file.
        const ssize_t n = ::write(to_child, input.data() + sent, input.size() - sent);
        if (n > 0) sent += static_cast<std::size_t>(n);
        if ((n < 0 && errno != EAGAIN && errno != EINTR) || sent == input.size()) {
          close_fd(to_child);
        }
      }
    }
    if (wait.stop && wait.stop()) {
      outcome = HandOver::Stopped;
      break;
    }
  }
  close_fd(to_child);
  close_fd(from_child);
  if (outcome != HandOver::Done) {
    end_child(pid);
    message = argv[0] + (outcome == HandOver::NoAnswer
                             ? " did not end within " + seconds_text(wait.limit) + "."
                             : std::string(" was stopped."));
    return outcome;
  }
  if (WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0) return HandOver::Done;
  message = first_line(errors);
  if (message.empty()) {
    message =
        argv[0] + (WIFEXITED(wstatus) ? " ended with status " + std::to_string(WEXITSTATUS(wstatus))
                                      : std::string(" was stopped by a signal"));
  }
  return HandOver::Failed;
}

class QueuePort final : public SpoolPort {
 public:
  explicit QueuePort(std::string queue) : queue_(std::move(queue)) {}
  HandOver finish(std::string& message, const HandOverWait& wait) override {
    message.clear();
    if (bytes_.empty()) return HandOver::Done;
    std::vector<std::string> argv{"lp"};
    // A queue named laser gives `lp -d laser -o raw`. Each part is its own argument, so a space in
    // the name needs no quoting.
    if (!queue_.empty()) argv.insert(argv.end(), {"-d", queue_});
    // Raw: the printout is already laid out in pages, and the spooler must not lay it out again.
    argv.insert(argv.end(), {"-o", "raw"});
    const HandOver outcome = run_with_input(argv, bytes_, wait, message);
    // Dropped whatever the outcome, so a second finish() does not send the printout again.
    bytes_.clear();
    return outcome;
  }
  // Raw, the queue hands the bytes to the printer as they are: it gets what a printer device
  // gets.
  bool pc_charset() const override { return true; }

 private:
  std::string queue_;
};

class FilePort final : public SpoolPort {
 public:
  explicit FilePort(std::string path) : path_(std::move(path)) {}
  HandOver finish(std::string& message, const HandOverWait&) override {
    message.clear();
    std::FILE* f = std::fopen(path_.c_str(), "ab");
    bool ok = f != nullptr;
    int error = errno;
    if (ok) {
      ok = std::fwrite(bytes_.data(), 1, bytes_.size(), f) == bytes_.size();
      if (!ok) error = errno;
      // fwrite may only have filled the buffer, and a full disk can first show in fclose, so its
      // result counts too. An earlier error is kept as the first cause.
      if (std::fclose(f) != 0 && ok) {
        ok = false;
        error = errno;
      }
    }
    bytes_.clear();
    if (!ok) message = path_ + ": " + std::strerror(error);
    return ok ? HandOver::Done : HandOver::Failed;
  }

 private:
  std::string path_;
};

}  // namespace

std::string_view printer_message(Status code) {
  switch (code) {
    case kPrinterBusy:
      return "Printer Busy";
    case kPrinterOutOfPaper:
      return "Printer OUT OF PAPER";
    case kPrinterIoError:
      return "Printer IO Error";
    case kPrinterTimeout:
      return "Printer Timeout";
    case kPrinterOffLine:
      return "Printer NOT On-Line";
    default:
      return "Unknown Printer Error";
  }
}

std::uint8_t status_from_register(int reg, bool usb) {
  // Four bits are kept, then the error line is flipped: 0x98 becomes 0x90, ready, and 0x90 becomes
  // 0x98, an I/O error. The time-out bit cannot come from here; DevicePort::send() adds it.
  auto s = static_cast<std::uint8_t>(
      (reg & (kStatusNotBusy | kStatusOutOfPaper | kStatusSelected | kStatusIoError)) ^
      kStatusIoError);
  if (usb) s |= kStatusNotBusy;
  return s;
}

void Printer::PRN_init() {
  std::uint8_t s = port_.status();
  if (!(s & kStatusSelected)) return;
  port_.initialise();
  // Waits out the busy time for at most busy_reads pauses. Nothing is reported; PRN_status() tells
  // the caller how it ended.
  for (int n = 0; !(port_.status() & kStatusNotBusy) && n < busy_reads; ++n) port_.pause();
}

// The order picks one code when several bits are set. Busy comes before the faults here, so 0x30
// (selected, no paper, busy) gives kPrinterBusy.
Status Printer::PRN_status() {
  const std::uint8_t s = port_.status();
  if (!(s & kStatusSelected)) return kPrinterOffLine;
  if (!(s & kStatusNotBusy)) return kPrinterBusy;
  if (s & kStatusOutOfPaper) return kPrinterOutOfPaper;
  if (s & kStatusIoError) return kPrinterIoError;
  if (s & kStatusTimeout) return kPrinterTimeout;
  return kOk;
}

Status Printer::send_one(std::uint8_t byte, bool& taken) {
  std::uint8_t s = port_.send(byte, taken);
  if (!(s & kStatusSelected)) return kPrinterOffLine;
  for (int n = 0; !(s & kStatusNotBusy) && (s & kStatusSelected) && n < busy_reads; ++n) {
    port_.pause();
    s = port_.status();
  }
  // Unlike in PRN_status(), faults are tested before busy: 0x30 after the wait gives
  // kPrinterOutOfPaper, the cause the user can act on.
  if (s & kStatusOutOfPaper) return kPrinterOutOfPaper;
  if (s & kStatusIoError) return kPrinterIoError;
  if (s & kStatusTimeout) return kPrinterTimeout;
  if (!(s & kStatusNotBusy)) return kPrinterBusy;
  return kOk;
}

// A line feed goes out as CR LF. `taken` follows the LF alone, so a failure at the CR leaves it
// uncounted.
Status Printer::put_char(char c, bool& taken) {
  taken = false;
  if (c == '\n') {
    bool cr = false;
    if (const Status st = send_one('\r', cr); st != kOk) return st;
  }
  return send_one(static_cast<std::uint8_t>(c), taken);
}

Status Printer::PRN_putc(char c) {
  bool taken = false;
  return put_char(c, taken);
}

Status Printer::PRN_puts(std::string_view text, std::size_t* taken) {
  if (taken) *taken = 0;
  if (!(port_.status() & kStatusSelected)) return kPrinterOffLine;
  for (char c : text) {
    bool took = false;
    const Status st = put_char(c, took);
    // Counted before the status is judged, since a fault can show right after a byte was taken. If
    // the paper ends after the B of "AB", the count is 2 and the result kPrinterOutOfPaper.
    if (took && taken) ++*taken;
    if (st != kOk) return st;
  }
  return kOk;
}

Status Printer::PRN_put_line(std::string_view line, std::size_t* taken) {
  // The line end is added after the conversion, which would turn it into a space. In UTF-8 a mark
  // takes two bytes, so the count belongs to the converted text and can exceed line.size().
  return PRN_puts(output_text(line, port_.pc_charset()) + '\n', taken);
}

std::string output_text(std::string_view line, bool pc_charset) {
  std::string out;
  out.reserve(line.size() + 16);
  for (char c : line) {
    const auto b = static_cast<unsigned char>(c);
    if (base::control_byte(b)) {
      out += ' ';
    } else if (b < 0x80) {
      out += c;
    } else if (pc_charset) {
      out += static_cast<char>(kDumpMarker);
    } else {
      out += "\xC2\xB7";  // U+00B7 MIDDLE DOT
    }
  }
  return out;
}

bool lp_on_path() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  // `<=` lets a trailing colon give one more, empty entry: for "/bin:" the last round starts at 5,
  // the length. An empty entry means the current directory.
  while (start <= dirs.size()) {
    const auto end = dirs.find(':', start);
    std::string dir =
        dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (dir.empty()) dir = ".";
    if (::access((dir + "/lp").c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

PrinterChoice parse_printer(std::string_view setting, bool lp_exists) {
  using Kind = PrinterChoice::Kind;
  if (setting.empty()) {
    return lp_exists ? PrinterChoice{Kind::Queue, ""} : PrinterChoice{Kind::Device, "/dev/lp0"};
  }
  // The known forms are tried before the last line, which takes any other word as a queue name:
  // "laser" gives queue laser. "lp:" with nothing after it gives the default queue.
  if (setting.starts_with("file:")) return {Kind::File, std::string(setting.substr(5))};
  if (setting == "lp") return {Kind::Queue, ""};
  if (setting.starts_with("lp:")) return {Kind::Queue, std::string(setting.substr(3))};
  if (setting.starts_with("/")) return {Kind::Device, std::string(setting)};
  return {Kind::Queue, std::string(setting)};
}

std::unique_ptr<PrinterPort> open_printer(const PrinterChoice& choice, port::Sys& sys) {
  switch (choice.kind) {
    case PrinterChoice::Kind::Device:
      // A device is opened here and a failure shows through open_error(); file and queue ports
      // touch nothing outside until finish().
      return std::make_unique<DevicePort>(sys, choice.target);
    case PrinterChoice::Kind::File:
      return std::make_unique<FilePort>(choice.target);
    case PrinterChoice::Kind::Queue:
      break;
  }
  return std::make_unique<QueuePort>(choice.target);
}

}  // namespace reports
