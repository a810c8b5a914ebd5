// Comma-separated text as spreadsheets and CHIRP write it, read and written.
#include "csv/csv_text.h"

#include <gtest/gtest.h>

namespace csv {
namespace {

using Cells = std::vector<std::vector<std::string>>;

// Drops the row and line numbers, so that a case can compare cell text alone.
Cells cells_of(const std::vector<Record>& records) {
  Cells out;
  for (const Record& r : records) out.push_back(r.cells);
  return out;
}

// A line end at the very end of the text closes the last record and does not start another, while
// an empty line in the middle is a record of its own. Inside quotes, line ends stay exactly as
// they were, CR LF included.
TEST(CsvText, ReadsCellsAsSpreadsheetsWriteThem) {
  struct Case {
    const char* what;
    std::string text;
    Cells cells;
  } cases[] = {
      {"plain", "a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}},
      {"no line end at the end", "a,b\n1,2", {{"a", "b"}, {"1", "2"}}},
      {"CR LF and lone CR", "a,b\r\n1,2\r3,4\r\n", {{"a", "b"}, {"1", "2"}, {"3", "4"}}},
      {"empty cells", ",x,,\n", {{"", "x", "", ""}}},
      {"a comma and a doubled quote in quotes",
       "\"A,B\",\"say \"\"hi\"\"\"\n",
       {{"A,B", "say \"hi\""}}},
      {"line ends inside quotes", "\"one\ntwo\",\"x\r\ny\"\n", {{"one\ntwo", "x\r\ny"}}},
      {"an empty quoted cell", "\"\",a\n", {{"", "a"}}},
      {"spaces kept", " a , b \n", {{" a ", " b "}}},
      {"byte order mark skipped",
       "\xEF\xBB\xBF"
       "Channel,Name\n",
       {{"Channel", "Name"}}},
      {"an empty line is a record with one empty cell", "a\n\nb\n", {{"a"}, {""}, {"b"}}},
      {"nothing", "", {}},
  };
  for (const Case& c : cases) {
    std::vector<Record> records;
    ReadError error;
    ASSERT_TRUE(read_records(c.text, records, error)) << c.what << ": " << error.what;
    EXPECT_EQ(cells_of(records), c.cells) << c.what;
  }
}

TEST(CsvText, NumbersRowsAndLines) {
  std::vector<Record> records;
  ReadError error;
  ASSERT_TRUE(read_records("h1,h2\n\"two\nlines\",x\nlast,y\n", records, error));
  ASSERT_EQ(records.size(), 3u);
  // Rows count records and lines count line ends in the text, both from 1. A record's line is the
  // one it starts on.
  EXPECT_EQ(records[1].row, 2);
  EXPECT_EQ(records[1].line, 2);
  EXPECT_EQ(records[2].row, 3);
  EXPECT_EQ(records[2].line, 4);  // the quoted line end took a line
}

TEST(CsvText, RefusesBrokenQuotingSayingWhere) {
  struct Case {
    std::string text;
    int row, line, cell;
    const char* what;
  } cases[] = {
      {"a,b\n1,\"open\n", 2, 3, 2, "a quoted cell is not closed"},
      {"a,b\n\"x\"y,2\n", 2, 2, 1, "a character after the closing quote of a cell"},
      {"a,b\n1,2\n3,4\"\n", 3, 3, 2, "a quote inside a cell that does not start with one"},
  };
  for (const Case& c : cases) {
    std::vector<Record> records;
    ReadError error;
    EXPECT_FALSE(read_records(c.text, records, error)) << c.text;
    EXPECT_EQ(error.row, c.row) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
    EXPECT_EQ(error.cell, c.cell) << c.text;
    EXPECT_EQ(error.what, c.what) << c.text;
  }
}

// Quotes go only around cells that need them: those with a comma, a quote, a line end, or a space
// at either end. An empty cell is written as nothing between its commas.
TEST(CsvText, WritesWhatItReadsBack) {
  const std::vector<std::string> cells = {"plain", "A,B",   "say \"hi\"", "two\nlines",
                                          " lead", "tail ", "",           "453.2125"};
  std::string text;
  append_record(text, cells);
  EXPECT_EQ(text,
            "plain,\"A,B\",\"say \"\"hi\"\"\",\"two\nlines\",\" lead\",\"tail \",,453.2125\n");
  std::vector<Record> records;
  ReadError error;
  ASSERT_TRUE(read_records(text, records, error));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].cells, cells);
}

}  // namespace
}  // namespace csv
