// A configuration image's channels as a table, one row per channel, in comma-separated text:
// in the program's own columns or in CHIRP's generic columns, written and read back.
//
// The program's columns, in this order (header names matched without regard to case, columns
// in any order, unknown ones ignored):
//
//   Channel        1 to 320
//   Name           up to six characters; empty for none
//   Receive MHz    e.g. 453.2125; empty when not programmed (the channel is then undefined)
//   Receive Tone   107.2 (CTCSS, Hz), D023N or D754I (DCS, normal or inverted); empty for none
//   Transmit MHz   as Receive MHz
//   Transmit Tone  as Receive Tone
//   Burst Tone     Y or N: the PTT burst tone
//   Transpond Tone Y or N
//   Burst Hz       the tone of both, e.g. 1736.1
//   Burst Seconds  how long the burst lasts, 0.1 to 3.2
//   Power          Normal or Low
//   Scrambler      Y or N
//   Aux Signaling  Type 1, Type 2, Type 3 or None
//   Groups         the groups whose channel lists hold the channel, e.g. "1 3"; only shown
//
// Reading a table changes only the channels it has rows for, and in those only what its cells
// change: a cell that says what the image already holds leaves it, and a channel none of whose
// values change keeps its record byte for byte. Every value that changes goes through the
// channel form's rules: the band of the image's model, the channel step (a frequency off the
// step is moved onto it, with a warning), the CTCSS table, DCS codes of three octal digits,
// names of the radio's length (longer ones cut, with a warning; letters upper-cased).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "channels/ctcss.h"
#include "image/model_table.h"
#include "image/prom.h"

namespace csv {

enum class Format { Arv, Chirp };

// The tables an image's channels are read with.
struct Tables {
  image::ModelTable* models = nullptr;
  channels::CtcssTable* ctcss = nullptr;
};

struct ExportOptions {
  Format format = Format::Arv;
  bool all = false;  // every channel, defined or not (the program's columns only)
};

struct Exported {
  std::string text;          // the header and the rows, UTF-8 with LF line ends
  int rows = 0;              // channels written
  std::string model;         // the image's model number, without trailing blanks
  bool model_known = false;  // it is in the model table
};

// The channels of `image` (a configuration image) as a table: those whose receive frequency is
// programmed, or all 320 with `all`. Frequencies come from the image's own identification
// block, as the channel form shows them.
Exported export_channels(const image::Prom& image, const ExportOptions& options,
                         const Tables& tables);

struct ImportOptions {
  std::string table_name;    // the table's file, for the messages
  std::string image_name;    // the configuration's file, for the messages
  std::optional<int> first;  // CHIRP: the channel the lowest Location goes to
  bool skip_unfit = false;   // skip the rows the radio cannot hold instead of refusing
};

struct Message {
  enum class Kind { Error, Warning, Skipped };
  Kind kind = Kind::Error;
  std::string text;  // "FILE: row 4, Receive MHz: error: ..."
};

struct Imported {
  Format format = Format::Arv;
  std::vector<Message> messages;  // in the order of the rows
  int errors = 0;
  int rows = 0;                // rows with a channel (blank rows not counted)
  int skipped = 0;             // rows left out with skip_unfit
  std::vector<int> changed;    // the channels whose record was rewritten, ascending
  bool unfit_refused = false;  // an error was a row the radio cannot hold
  bool ok() const { return errors == 0; }
};

// Reads a table (`text`, the whole file) in the program's columns or in CHIRP's, told apart by
// its header, and changes the channels of `image` its rows name. With any error the image is
// left exactly as it was. The image's model number must be one the model table knows.
Imported import_channels(image::Prom& image, std::string_view text, const ImportOptions& options,
                         const Tables& tables);

}  // namespace csv
