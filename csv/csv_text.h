// Comma-separated text as spreadsheets write it (RFC 4180): records of cells separated by
// commas, one record a line; a cell that holds a comma, a quote or a line end is put in double
// quotes, a quote inside doubled. Records end with LF, CR LF or CR; a UTF-8 byte order mark at
// the start is skipped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace csv {

struct Record {
  int row = 0;   // 1 for the first record of the text, as a spreadsheet numbers its rows
  int line = 0;  // the line it starts on (a quoted line end makes the two differ)
  std::vector<std::string> cells;
};

struct ReadError {
  int row = 0;
  int line = 0;
  int cell = 0;  // 1 for the first cell of the record
  std::string what;
};

// All records of `text`. False, with `error` saying where, for a quote that is never closed,
// a character other than a comma or a line end after a closing quote, or a quote inside a
// cell that did not start with one.
bool read_records(std::string_view text, std::vector<Record>& records, ReadError& error);

// One record as a line ending in LF; each cell quoted when it holds a comma, a quote, a line
// end, or starts or ends with a space (which a spreadsheet would otherwise trim).
void append_record(std::string& out, const std::vector<std::string>& cells);

}  // namespace csv
