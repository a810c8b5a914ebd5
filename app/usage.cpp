/*
 * Builds the help and version texts as strings and prints nothing itself. The environment and the
 * data-file lookup come in as functions, so the caller decides what they answer. version_text
 * resolves COM1 to COM9 and hands the ones it lists to port_line, which words each by its kind of
 * target. usage_text joins a fixed synopsis, a table of data files and the terminal's needs, and
 * ends with the version text, so that the help shows the ports too.
 */
#include "app/usage.h"

#include <cstdio>

#include "image/file_name.h"
#include "image/settings.h"
#include "kit/screen.h"
#include "screen/screen.h"

namespace app {
namespace {

constexpr int kLastCom = 9;
constexpr int kDefaultComs = 4;  // COM1 to COM4 have a device of their own

std::string format(const char* pattern, const std::string& a, const std::string& b) {
  // The pattern must hold exactly two string conversions, one for each argument, and the result is
  // cut at 511 characters.
  char line[512];
  std::snprintf(line, sizeof line, pattern, a.c_str(), b.c_str());
  return line;
}

const char* default_role(int com) {
  switch (com) {
    case 1:
      return "the first on-board serial port";
    case 2:
      return "the second on-board serial port";
    case 3:
      return "the first USB-serial adapter";
    case 4:
      return "the second USB-serial adapter";
  }
  // COM5 to COM9 have no role of their own; version_text lists them only when the environment
  // names them, and port_line then gives the variable instead.
  return "";
}

// "COM1  /dev/ttyS0  (the first on-board serial port)" and the like.
std::string port_line(const port::PortTarget& t) {
  const std::string name = "COM" + std::to_string(t.com);
  // The order of the tests counts: a simulated radio is reported as such whatever its device, and
  // the network test is reached only when there is a device.
  if (t.simulated()) {
    const std::string setting = t.variable + "=" + t.text();
    return format("  %-5s simulated radio (%s)\n", name, setting);
  }
  // The second conversion is there only to take up format's second argument, which is empty.
  if (t.device.empty()) return format("  %-5s no device%s\n", name, "");
  if (t.networked()) {
    return format("  %-5s %-13s", name, t.device) + " (a serial port server, from " + t.variable +
           ")\n";
  }
  const std::string why = t.from_environment ? "from " + t.variable : default_role(t.com);
  // The device is padded to 13 columns: /dev/ttyS0 has 10 characters and gets 3 blanks, while one
  // longer than 13 pushes the bracket to the right.
  return format("  %-5s %-13s", name, t.device) + " (" + why + ")\n";
}

}  // namespace

std::string version_text(const port::EnvLookup& getenv_fn) {
  std::string out = std::string("arv ") + screen::kRelease + "\n" + screen::kProductLine + "\n";
  out += "\nRadio ports (the Setup form chooses one):\n";
  for (int com = 1; com <= kLastCom; ++com) {
    const port::PortTarget t = port::resolve_com(com, getenv_fn);
    // COM5 without a variable is passed over, but COM3 is listed even when it has no device.
    if (com > kDefaultComs && !t.from_environment) continue;
    out += port_line(t);
  }
  return out;
}

std::string usage_text(const port::EnvLookup& getenv_fn, const DataFilePath& data_path) {
  // This part is a plain literal and not a format, so a percent sign in it needs no doubling and
  // no line buffer limits its length.
  std::string out =
      "Usage: arv [-m] [--help] [--version]\n"
      "       arv upload|download|verify|diff|report|export|import|ports ...   (without the\n"
      "       screen; arv upload --help tells how)\n"
      "\n"
      "Edits the configuration PROM image of a radio in forms, saves and loads it as record\n"
      "files, and uploads, downloads and verifies it over the radio's serial port.\n"
      "\n"
      "Options (read up to the first argument that does not start with \"-\"; others are\n"
      "ignored):\n"
      "  -m         add the Model-Table item to the Command menu\n"
      "  --help     print this text and exit\n"
      "  --version  print the release and the radio ports and exit\n"
      "  --trace FILE  write the serial trace to FILE (as ARV_TRACE does)\n"
      "\n"
      "Environment:\n"
      "  ARV_PRINTER=PRINTER   where reports are printed, instead of the Setup form's\n"
      "                        printer: /dev/lp0 or /dev/usb/lp0, lp:QUEUE, file:NAME\n"
      "  ARV_COMn=DEVICE       the device COMn stands for (COM1 is ARV_COM1), for example\n"
      "                        /dev/ttyACM0 or a name from /dev/serial/by-id/\n"
      "  ARV_TRACE=FILE        every byte and line change on the radio port, into FILE\n"
      "  XDG_DATA_HOME         images read from radios are also saved in\n"
      "                        $XDG_DATA_HOME/arv/backups (else ~/.local/share/...)\n"
      "  XDG_STATE_HOME        unsaved edits kept at SIGHUP or SIGTERM go to\n"
      "                        $XDG_STATE_HOME/arv (else ~/.local/state/arv) when the\n"
      "                        current directory cannot take arv-recover.hex\n"
      "  ARV_COMn=rfc2217://HOST:PORT  a serial port on a network server (a serial device\n"
      "                        server, ser2net) that speaks RFC 2217\n"
      "  ARV_COMn=sim[:OPTS]   the built-in simulated radio instead of a device; OPTS,\n"
      "                        separated by commas: blank, image=FILE, keep, records=MODE,\n"
      "                        paced, keys=C1+C2, key-gap=MS, state=FILE, cts-never,\n"
      "                        cts-stuck, cts-drop=N, bad-checksum=N, short-reply, long-reply,\n"
      "                        line-error=N, silent-after=N, misread=ADDR/K, garbage, babble,\n"
      "                        endless-r1\n"
      "\n"
      "The ports after -p: COMn, a device path or sim[:OPTS], separated by commas.\n"
      "After a sim, every item of the form NAME or NAME=VALUE (NAME in lower case) is\n"
      "one of its options; any other item (COMn, a path, sim) begins the next port:\n"
      "-p sim:blank,image=/tmp/a.hex,COM2 is two ports. With --keep-identity, each radio\n"
      "keeps its own serial number, customer and date texts.\n"
      "\n"
      "Files (read and written in the current directory; the shipped help, choice-list and\n"
      "defaults files serve when it lacks them):\n";
  struct File {
    std::string name;
    const char* what;
    bool shipped;
  };
  const File files[] = {
      {image::kSetupFileName, "the setup", false},
      {"arv.hlp", "help texts", true},
      {"arv.chl", "choice lists", true},
      {image::kDefaultsFileName, "the defaults image", true},
  };
  for (const File& f : files) {
    // Only shipped files go through data_path; the setup file keeps its bare name and so is shown
    // as "./" plus that name, whether or not it exists. A shipped file gets the same form when
    // data_path answers with the bare name, and otherwise shows the path found.
    std::string where = f.shipped ? data_path(f.name) : f.name;
    if (where == f.name) where = "./" + f.name;  // the current directory's own copy
    char line[512];
    std::snprintf(line, sizeof line, "  %-8s %-19s %s\n", f.name.c_str(), f.what, where.c_str());
    out += line;
  }
  char terminal[320];
  // The sizes come from the kit's constants, so the help follows the screen's real needs. The text
  // is cut at 319 characters: longer wording needs a larger buffer.
  std::snprintf(terminal, sizeof terminal,
                "\nThe terminal must have at least %d columns and %d rows.\n"
                "Exit status: 0 after Quit, 1 when start-up fails.\n"
                "Without the screen: 0 passed, 1 a radio failed, differed or was stopped, 2 a\n"
                "wrong command line, a file that cannot be used, or output not written.\n\n",
                kit::kScreenCols, kit::kScreenRows);
  out += terminal;
  return out + version_text(getenv_fn);
}

}  // namespace app
