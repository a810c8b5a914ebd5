// The printer reports are printed on: the status codes and their messages, the character layer
// (PRN_init, PRN_status, PRN_putc, PRN_puts) over a status byte in the PC printer-port layout,
// and the three ways a Linux machine reaches a printer:
//
//   - a printer device (/dev/lp0, /dev/usb/lp0): bytes written to it, the status byte read with
//     the LPGETSTATUS ioctl through the Sys seam;
//   - a print queue: the printout is collected and handed to the spooler's `lp` command when it
//     is complete (`lp -d QUEUE -o raw`, run without a shell); a queue is always ready. A raw
//     queue passes the bytes on unchanged, so it gets what a printer device gets;
//   - a file the printout is appended to, for a machine without a printer.
//
// A spooler that does not answer cannot hold the program: the hand-over waits in poll(2) for
// at most a bound (30 seconds), asks its caller after every short slice whether to stop, and
// ends `lp` when it stops.
//
// The choice is one text (the "Printer" setting, or ARV_PRINTER): "/dev/..." a device,
// "lp" the spooler's default queue, "lp:QUEUE" a named queue, "file:PATH" a file. An empty
// choice is the spooler's default queue where `lp` can be found, else /dev/lp0.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/status.h"
#include "port/sys.h"

namespace reports {

constexpr Status kPrinterBusy = 0x0801;
constexpr Status kPrinterOutOfPaper = 0x0802;
constexpr Status kPrinterIoError = 0x0803;
constexpr Status kPrinterTimeout = 0x0804;
constexpr Status kPrinterOffLine = 0x0805;

// The message the printer error box shows for a status code.
std::string_view printer_message(Status code);

// Status byte bits.
constexpr std::uint8_t kStatusNotBusy = 0x80;
constexpr std::uint8_t kStatusOutOfPaper = 0x20;
constexpr std::uint8_t kStatusSelected = 0x10;
constexpr std::uint8_t kStatusIoError = 0x08;
constexpr std::uint8_t kStatusTimeout = 0x01;
constexpr std::uint8_t kStatusReady = kStatusNotBusy | kStatusSelected;

// How long the spooler may take over a printout before it counts as not answering.
constexpr std::chrono::milliseconds kQueueLimit{30000};

// How a finished printout was handed on.
enum class HandOver {
  Done,      // printed, queued or written
  Failed,    // refused: the message says why
  Stopped,   // the caller stopped the wait; the spooler was ended
  NoAnswer,  // the spooler did not end within the bound and was ended
};

// The wait for the spooler: its bound, and a question put to the caller after every slice of
// it (true: stop waiting). A file or a device does not wait.
struct HandOverWait {
  std::chrono::milliseconds limit = kQueueLimit;
  std::chrono::milliseconds slice{50};
  std::function<bool()> stop;
};

// The far end of the character layer.
class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  virtual std::uint8_t status() = 0;
  // Hands one byte to the printer; the status byte after it. `taken` tells whether the printer
  // took the byte (a printer that stayed busy or failed did not).
  virtual std::uint8_t send(std::uint8_t byte, bool& taken) = 0;
  // Sends the printer's initialise request.
  virtual void initialise() {}
  // Waits a little before the status byte is read again (a printer that stays busy).
  virtual void pause() {}
  // The printout is complete: a queue hands it to the spooler, a file is appended to.
  // `message` says why when it did not end Done.
  virtual HandOver finish(std::string& message, const HandOverWait& wait = {}) {
    (void)wait;
    message.clear();
    return HandOver::Done;
  }
  // The printout was cancelled: what was collected of it is dropped, nothing is handed on.
  virtual void abandon() {}
  // A printer device and a print queue get the PC character set; a file gets UTF-8.
  virtual bool pc_charset() const { return false; }
  // Why the printer could not be opened ("/dev/lp0: Permission denied; ..."); empty when it
  // was, or when there is nothing to open.
  virtual std::string open_error() const { return {}; }
};

// PRN_init, PRN_status, PRN_putc and PRN_puts over a port.
class Printer {
 public:
  explicit Printer(PrinterPort& port) : port_(port) {}
  // How many times a busy printer's status is read again (each after port.pause()) before the
  // character layer gives up with "busy".
  int busy_reads = 300;

  void PRN_init();
  Status PRN_status();
  Status PRN_putc(char c);
  // `taken`, when given, gets how many characters of `text` the printer took before the first
  // failure (a line feed counts once its LF was taken).
  Status PRN_puts(std::string_view text, std::size_t* taken = nullptr);
  // A report line as this printer takes it (output_text), then its line end; `taken` counts
  // the characters sent of the converted line and its line end.
  Status PRN_put_line(std::string_view line, std::size_t* taken = nullptr);
  PrinterPort& port() { return port_; }

 private:
  Status send_one(std::uint8_t byte, bool& taken);
  Status put_char(char c, bool& taken);
  PrinterPort& port_;
};

// The printer choice made from the setting.
struct PrinterChoice {
  enum class Kind { Device, Queue, File };
  Kind kind = Kind::Queue;
  std::string target;  // device path, queue name (empty: the default queue), file path
};
// `lp_exists` says whether the spooler's `lp` command can be run (see lp_on_path()).
PrinterChoice parse_printer(std::string_view setting, bool lp_exists);
bool lp_on_path();

// Opens the chosen printer. A device that cannot be opened gives a port that reports
// "not selected", so printing stops with the off-line message, and says why (open_error).
std::unique_ptr<PrinterPort> open_printer(const PrinterChoice& choice, port::Sys& sys);

// The device's status register (LPGETSTATUS) in the status byte layout: the error and
// acknowledge lines are inverted on the wire; a USB printer has no busy line.
std::uint8_t status_from_register(int reg, bool usb);

// A report line as a printer, a file or standard output takes it: a control byte (below 0x20,
// and 0x7F) as a space, so that no byte of a name can end the line, eject a page or reach a
// terminal as a command; the dump's mark for a byte that is not text (any byte from 0x80) as
// the PC middle dot 0xFA in the PC character set, as U+00B7 in UTF-8.
std::string output_text(std::string_view line, bool pc_charset);

}  // namespace reports
