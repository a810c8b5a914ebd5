// The printer reports are printed on: the status codes and their messages, the character layer
// (PRN_init, PRN_status, PRN_putc, PRN_puts) over a status byte in the PC printer-port layout,
// and the three ways a Linux machine reaches a printer:
//
//   - a printer device (/dev/lp0, /dev/usb/lp0): bytes written to it, the status byte read with
//     the LPGETSTATUS ioctl through the Sys seam;
//   - a print queue: the printout is collected and handed to the spooler's `lp` command when it
//     is complete (`lp -d QUEUE -o raw`, run without a shell); a queue is always ready;
//   - a file the printout is appended to, for a machine without a printer.
//
// The choice is one text (the "Printer" setting, or ARV_PRINTER): "/dev/..." a device,
// "lp" the spooler's default queue, "lp:QUEUE" a named queue, "file:PATH" a file. An empty
// choice is the spooler's default queue where `lp` can be found, else /dev/lp0.
#pragma once

#include <cstdint>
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

// The far end of the character layer.
class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  virtual std::uint8_t status() = 0;
  // Hands one byte to the printer; the status byte after it.
  virtual std::uint8_t send(std::uint8_t byte) = 0;
  // Sends the printer's initialise command.
  virtual void initialise() {}
  // Waits a little before the status byte is read again (a printer that stays busy).
  virtual void pause() {}
  // The printout is complete: a queue hands it to the spooler, a file is appended to. False with
  // `message` set when that failed.
  virtual bool finish(std::string& message) {
    message.clear();
    return true;
  }
  // A printer device gets the PC character set; everything else gets UTF-8.
  virtual bool pc_charset() const { return false; }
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
  Status PRN_puts(std::string_view text);
  // Every byte of `text` with the report's PC characters as this printer takes them.
  Status PRN_put_text(std::string_view text);
  PrinterPort& port() { return port_; }

 private:
  Status send_one(std::uint8_t byte);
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
// "not selected", so printing stops with the off-line message.
std::unique_ptr<PrinterPort> open_printer(const PrinterChoice& choice, port::Sys& sys);

// The device's status register (LPGETSTATUS) in the status byte layout: the error and
// acknowledge lines are inverted on the wire; a USB printer has no busy line.
std::uint8_t status_from_register(int reg, bool usb);

// The report text as a printer or a file takes it: the PC middle dot as itself on a PC
// printer, as U+00B7 in UTF-8 everywhere else.
std::string output_text(std::string_view line, bool pc_charset);

}  // namespace reports
