/*
 * Carries a printout to a printer device, a print queue or a file. Printer sends characters singly
 * through a PrinterPort, turns the status byte that comes back into a Status and stops at the
 * first failure. The device port writes each byte at once. The queue and file ports only collect
 * bytes and answer ready, so nothing is delivered, and no failure is seen, until finish() is
 * called. parse_printer turns the setting into a choice and open_printer makes the port for it.
 */
#include "reports/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace reports {
namespace {

// With 300 tries, as in DevicePort::send and the default of busy_reads, this pause adds up to
// three seconds.
constexpr auto kBusyPause = std::chrono::milliseconds(10);

// A printer device: one write per byte, the status register read after each.
class DevicePort final : public PrinterPort {
 public:
  DevicePort(port::Sys& sys, const std::string& path)
      : sys_(sys), usb_(path.find("/usb/") != std::string::npos) {
    // O_NONBLOCK makes a printer that takes no data answer -EAGAIN, so send() can count its tries
    // and not hang. A failed open leaves fd_ negative, which the other methods test for.
    fd_ = sys_.open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  }
  ~DevicePort() override {
    if (fd_ >= 0) sys_.close(fd_);
  }
  // The destructor closes the descriptor, so a copy would close it a second time.
  DevicePort(const DevicePort&) = delete;
  DevicePort& operator=(const DevicePort&) = delete;

  std::uint8_t status() override {
    if (fd_ < 0) return 0;  // nobody there: not selected
    int reg = 0;
    // A device without a status register (a plain character device) counts as ready.
    if (sys_.printer_status(fd_, reg) < 0) return kStatusReady;
    return status_from_register(reg, usb_);
  }

  std::uint8_t send(std::uint8_t byte) override {
    if (fd_ < 0) return 0;
    for (int tries = 0; tries < 300; ++tries) {
      const long n = sys_.write(fd_, &byte, 1);
      if (n == 1) return status();
      // The Sys calls give errors as negated errno values. A full buffer, an interruption or
      // nothing written is tried again; other results end the attempt.
      if (n != -EAGAIN && n != -EINTR && n != 0) {
        const std::uint8_t s = status();
        // If the status already explains the failed write, it is returned as it is. Otherwise the
        // I/O error bit is added, because a ready status would make the lost byte look printed.
        const bool told = (s & (kStatusOutOfPaper | kStatusIoError)) || !(s & kStatusSelected);
        return told ? s : static_cast<std::uint8_t>(s | kStatusIoError);
      }
      pause();
    }
    // The printer took nothing for three seconds.
    return static_cast<std::uint8_t>(status() | kStatusTimeout);
  }

  void pause() override {
    // No descriptor is watched, so this is purely a timed wait.
    short revents = 0;
    sys_.poll(-1, 0, kBusyPause, revents);
  }
  bool pc_charset() const override { return true; }

 private:
  port::Sys& sys_;
  bool usb_;
  int fd_ = -1;
};

// A queue or a file: the printout is collected and delivered when it is complete.
class SpoolPort : public PrinterPort {
 public:
  std::uint8_t status() override { return kStatusReady; }
  std::uint8_t send(std::uint8_t byte) override {
    bytes_.push_back(static_cast<char>(byte));
    return kStatusReady;
  }

 protected:
  std::string bytes_;
};

// Gives the last line, without its line end: "a\nb\n" gives "b".
std::string first_line(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  const auto nl = text.rfind('\n');
  return nl == std::string::npos ? text : text.substr(nl + 1);
}

// Runs `argv` without a shell, `input` on its standard input; its error output (or why it could
// not run) in `message` when it fails.
bool run_with_input(const std::vector<std::string>& argv, const std::string& input,
                    std::string& message) {
  // Close-on-exec keeps the pipe ends out of the child except for the copies made below. A child
  // that inherited in[1] would hold its own input open and never see its end.
  int in[2];
  int err[2];
  if (::pipe2(in, O_CLOEXEC) != 0) {
    message = std::strerror(errno);
    return false;
  }
  if (::pipe2(err, O_CLOEXEC) != 0) {
    message = std::strerror(errno);
    ::close(in[0]);
    ::close(in[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  // These pointers refer to the strings in argv, which must stay unchanged until the spawn. The
  // list has to end with a null pointer.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp returns the error number and does not report through errno, hence
  // strerror(spawned) below.
  const int spawned = posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
  // The child's pipe ends are closed here as well: while err[1] stayed open in this process,
  // reading err[0] would never reach the end of file.
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(err[1]);
  if (spawned != 0) {
    ::close(in[1]);
    ::close(err[0]);
    message = argv[0] + ": " + std::strerror(spawned);
    return false;
  }
  // Feed the input and collect the error output together, so neither side waits on the other.
  std::string errors;
  std::size_t sent = 0;
  int to_child = in[1];
  // With nothing to send, closing the pipe at once gives the child its end of input.
  if (input.empty()) {
    ::close(to_child);
    to_child = -1;
  }
  for (;;) {
    pollfd p[2] = {{err[0], POLLIN, 0}, {to_child, POLLOUT, 0}};
    // Once the input is closed only the error pipe is watched. The loop normally ends when the
    // child closes its error output; thirty seconds without any event end it too.
    if (::poll(p, to_child >= 0 ? 2 : 1, 30000) <= 0) break;
    if (p[0].revents) {
      char buf[512];
      const ssize_t n = ::read(err[0], buf, sizeof buf);
      if (n <= 0) break;
      errors.append(buf, static_cast<std::size_t>(n));
    }
    if (to_child >= 0 && p[1].revents) {
      const ssize_t n = ::write(to_child, input.data() + sent, input.size() - sent);
      // A write may take only part of the data, so sent marks where the next one goes on.
      if (n > 0) sent += static_cast<std::size_t>(n);
      if (n <= 0 || sent == input.size()) {
        ::close(to_child);
        to_child = -1;
      }
    }
  }
  // The loop can end with input still unsent. The pipe must be closed before waitpid, or a child
  // still reading would wait for more while this process waits for it.
  if (to_child >= 0) ::close(to_child);
  ::close(err[0]);
  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0) return true;
  message = first_line(errors);
  // A child that failed silently still gets a message, such as "lp ended with status 1".
  if (message.empty()) {
    message =
        argv[0] + (WIFEXITED(wstatus) ? " ended with status " + std::to_string(WEXITSTATUS(wstatus))
                                      : std::string(" was stopped by a signal"));
  }
  return false;
}

class QueuePort final : public SpoolPort {
 public:
  explicit QueuePort(std::string queue) : queue_(std::move(queue)) {}
  bool finish(std::string& message) override {
    message.clear();
    // An empty printout starts no job and counts as delivered.
    if (bytes_.empty()) return true;
    std::vector<std::string> argv{"lp"};
    // Without -d, lp uses its default destination.
    if (!queue_.empty()) argv.insert(argv.end(), {"-d", queue_});
    // Raw: the printout is already laid out in pages, and the spooler must not lay it out again.
    argv.insert(argv.end(), {"-o", "raw"});
    const bool ok = run_with_input(argv, bytes_, message);
    // Dropped after a failure too, so a second finish() does not send the same pages again.
    bytes_.clear();
    return ok;
  }

 private:
  std::string queue_;
};

class FilePort final : public SpoolPort {
 public:
  explicit FilePort(std::string path) : path_(std::move(path)) {}
  bool finish(std::string& message) override {
    message.clear();
    // Opened for appending even when nothing was collected, so an empty printout still creates the
    // file.
    std::FILE* f = std::fopen(path_.c_str(), "ab");
    bool ok = f != nullptr;
    // Saved at once, because later library calls may overwrite errno.
    int error = errno;
    if (ok) {
      ok = std::fwrite(bytes_.data(), 1, bytes_.size(), f) == bytes_.size();
      if (!ok) error = errno;
      // Buffered data may not be written until the close, so a full disk can show up here first.
      // An earlier write error is kept in preference.
      if (std::fclose(f) != 0 && ok) {
        ok = false;
        error = errno;
      }
    }
    bytes_.clear();
    if (!ok) message = path_ + ": " + std::strerror(error);
    return ok;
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

// The mask drops the acknowledge bit and the XOR inverts the error bit. Register 0x98 becomes
// 0x90, which is ready; 0x90 becomes 0x98, an I/O error. For USB the not-busy bit is forced on, so
// 0x18 also gives 0x90.
std::uint8_t status_from_register(int reg, bool usb) {
  auto s = static_cast<std::uint8_t>(
      (reg & (kStatusNotBusy | kStatusOutOfPaper | kStatusSelected | kStatusIoError)) ^
      kStatusIoError);
  if (usb) s |= kStatusNotBusy;
  return s;
}

// Reports no result: an unselected printer is left alone, and one still busy after busy_reads
// pauses is found by the next status check.
void Printer::PRN_init() {
  std::uint8_t s = port_.status();
  if (!(s & kStatusSelected)) return;
  port_.initialise();
  for (int n = 0; !(port_.status() & kStatusNotBusy) && n < busy_reads; ++n) port_.pause();
}

Status Printer::PRN_status() {
  const std::uint8_t s = port_.status();
  // Tested first because a device that could not be opened answers 0, which would otherwise read
  // as busy.
  if (!(s & kStatusSelected)) return kPrinterOffLine;
  if (!(s & kStatusNotBusy)) return kPrinterBusy;
  if (s & kStatusOutOfPaper) return kPrinterOutOfPaper;
  if (s & kStatusIoError) return kPrinterIoError;
  if (s & kStatusTimeout) return kPrinterTimeout;
  return kOk;
}

Status Printer::send_one(std::uint8_t byte) {
  std::uint8_t s = port_.send(byte);
  if (!(s & kStatusSelected)) return kPrinterOffLine;
  // The byte has already been handed over; only the status is read again, so waiting never prints
  // it twice.
  for (int n = 0; !(s & kStatusNotBusy) && (s & kStatusSelected) && n < busy_reads; ++n) {
    port_.pause();
    s = port_.status();
  }
  // Faults come before busy, so a printer that is busy because it ran out of paper is reported as
  // out of paper.
  if (s & kStatusOutOfPaper) return kPrinterOutOfPaper;
  if (s & kStatusIoError) return kPrinterIoError;
  if (s & kStatusTimeout) return kPrinterTimeout;
  if (!(s & kStatusNotBusy)) return kPrinterBusy;
  return kOk;
}

Status Printer::PRN_putc(char c) {
  // A line feed goes out as carriage return and line feed. If the return fails, the line feed is
  // not sent.
  if (c == '\n') {
    if (const Status st = send_one('\r'); st != kOk) return st;
  }
  return send_one(static_cast<std::uint8_t>(c));
}

Status Printer::PRN_puts(std::string_view text) {
  // Checked before the loop so that even an empty text reports an off-line printer.
  if (!(port_.status() & kStatusSelected)) return kPrinterOffLine;
  for (char c : text) {
    if (const Status st = PRN_putc(c); st != kOk) return st;
  }
  return kOk;
}

Status Printer::PRN_put_text(std::string_view text) {
  return PRN_puts(output_text(text, port_.pc_charset()));
}

std::string output_text(std::string_view line, bool pc_charset) {
  std::string out;
  out.reserve(line.size() + 16);
  for (char c : line) {
    const auto b = static_cast<unsigned char>(c);
    // Outside the PC character set, every byte from 0x80 up becomes the middle dot, whichever
    // character it was.
    if (b < 0x80 || pc_charset) {
      out += c;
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
  // The <= also visits an empty entry after a final colon: "/bin:" is searched as "/bin" and then
  // ".".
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

// Prefixes are tested before the plain name, so "lp:office" and "office" both name the queue
// office. "lp:" alone leaves the target empty and means the default queue.
PrinterChoice parse_printer(std::string_view setting, bool lp_exists) {
  using Kind = PrinterChoice::Kind;
  if (setting.empty()) {
    return lp_exists ? PrinterChoice{Kind::Queue, ""} : PrinterChoice{Kind::Device, "/dev/lp0"};
  }
  if (setting.starts_with("file:")) return {Kind::File, std::string(setting.substr(5))};
  if (setting == "lp") return {Kind::Queue, ""};
  if (setting.starts_with("lp:")) return {Kind::Queue, std::string(setting.substr(3))};
  if (setting.starts_with("/")) return {Kind::Device, std::string(setting)};
  return {Kind::Queue, std::string(setting)};
}

// The device port keeps a reference to sys, which must therefore outlive it. The final return
// covers queues, so the result is never null.
std::unique_ptr<PrinterPort> open_printer(const PrinterChoice& choice, port::Sys& sys) {
  switch (choice.kind) {
    case PrinterChoice::Kind::Device:
      return std::make_unique<DevicePort>(sys, choice.target);
    case PrinterChoice::Kind::File:
      return std::make_unique<FilePort>(choice.target);
    case PrinterChoice::Kind::Queue:
      break;
  }
  return std::make_unique<QueuePort>(choice.target);
}

}  // namespace reports
