/*
 * Reads comma-separated text in one forward pass and writes records one at a time. The reader
 * moves a single index through the text and counts lines beside it; a record joins the output once
 * its last cell is complete, so a failure leaves the records before it in place. The writer
 * appends to the caller's string and works without any state of its own.
 */
#include "csv/csv_text.h"

namespace csv {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool needs_quotes(std::string_view cell) {
  if (cell.empty()) return false;
  // The empty cell has already returned, which front() and back() depend on.
  if (cell.front() == ' ' || cell.back() == ' ') return true;
  return cell.find_first_of(",\"\r\n") != std::string_view::npos;
}

}  // namespace

bool read_records(std::string_view text, std::vector<Record>& records, ReadError& error) {
  records.clear();
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::size_t i = 0;
  int line = 1;
  // The line reported is where reading stopped, which for an unclosed quote is the last line of
  // the text. The cell number counts from 1 because the current cell is added to r before it is
  // read.
  const auto fail = [&](const Record& r, std::string what) {
    error = {r.row, line, static_cast<int>(r.cells.size()), std::move(what)};
    return false;
  };
  // Past a line end at i (LF, CR LF or CR); false when there is none there.
  const auto take_line_end = [&]() {
    if (i >= text.size()) return false;
    if (text[i] == '\n') {
      ++i;
    } else if (text[i] == '\r') {
      ++i;
      if (i < text.size() && text[i] == '\n') ++i;
    } else {
      return false;
    }
    ++line;
    return true;
  };
  while (i < text.size()) {
    Record r;
    r.row = static_cast<int>(records.size()) + 1;
    r.line = line;
    for (;;) {  // one cell per turn
      std::string cell;
      r.cells.emplace_back();
      if (i < text.size() && text[i] == '"') {
        ++i;
        for (;;) {
          if (i >= text.size()) return fail(r, "a quoted cell is not closed");
          const char c = text[i++];
          if (c == '"') {
            if (i < text.size() && text[i] == '"') {
              cell += '"';
              ++i;
              continue;
            }
            break;
          }
          // CR LF counts once: its CR is passed over here and its LF adds the line.
          if (c == '\n' || (c == '\r' && (i >= text.size() || text[i] != '\n'))) ++line;
          cell += c;
        }
        if (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r')
          return fail(r, "a character after the closing quote of a cell");
      } else {
        while (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r') {
          if (text[i] == '"') return fail(r, "a quote inside a cell that does not start with one");
          cell += text[i++];
        }
      }
      r.cells.back() = std::move(cell);
      // A comma promises another cell even at the end of the text, so "a," gives two cells, the
      // second empty.
      if (i < text.size() && text[i] == ',') {
        ++i;
        continue;
      }
      // The result can be ignored: false here means the end of the text.
      take_line_end();
      break;
    }
    records.push_back(std::move(r));
  }
  return true;
}

void append_record(std::string& out, const std::vector<std::string>& cells) {
  for (std::size_t c = 0; c < cells.size(); ++c) {
    if (c) out += ',';
    const std::string& cell = cells[c];
    if (!needs_quotes(cell)) {
      out += cell;
      continue;
    }
    out += '"';
    for (char ch : cell) {
      if (ch == '"') out += '"';
      out += ch;
    }
    out += '"';
  }
  out += '\n';
}

}  // namespace csv
