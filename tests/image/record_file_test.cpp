/*
 * Checks how files of hex records are read, written and refused. Reading goes through read_all,
 * which puts a text in a temporary file, opens it and collects records until type 01; writing goes
 * through written, which writes a block, closes the file and returns its text. A record is a
 * colon, then count, address, type, data and checksum in hex digits. The reader reports the end of
 * the file as type 01 too, so the status tells a finished file from a cut one.
 */
#include "image/record_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace image {
namespace {

using testing_files::read_text;
using testing_files::TempDir;
using testing_files::write_text;

// What one read left behind. The defaults let a case for an end record give only type and status.
struct ReadOutcome {
  std::uint8_t type;
  Status status;
  std::uint16_t address = 0;
  std::vector<std::uint8_t> data = {};
};

// Reads every record of `text` up to the first one that reports type 01.
std::vector<ReadOutcome> read_all(const std::string& text) {
  TempDir dir;
  const std::string path = dir.file("in.hex");
  write_text(path, text);
  Status st = 0xFFFF;
  RecordFilePtr f = IH_open(path.c_str(), "r", 0, st);
  EXPECT_EQ(st, kOk);
  std::vector<ReadOutcome> out;
  if (!f) return out;
  // Bounds the loop at 100 records, so a reader that never reports type 01 cannot hang the test.
  for (int guard = 0; guard < 100; ++guard) {
    // Braces evaluate from left to right, so the status copied is the one this read has just set.
    ReadOutcome o{IH_read_record(f.get(), st), st};
    o.address = f->record.address;
    if (o.type != kRecordEnd) o.data.assign(f->record.data, f->record.data + f->record.count);
    out.push_back(o);
    if (o.type == kRecordEnd) break;
  }
  IH_close(f, st);
  EXPECT_EQ(st, kOk);
  return out;
}

TEST(ReadRecord, OneRecordPerText) {
  // 03+00+30+00+02+33+7A is E2 in hex and 1E brings the sum to 100, whose low byte is 0; with 1F
  // the status is kIhChecksum, yet the data still comes back. At most 15 characters may stand
  // before the colon, while inside a record anything but a hex digit is passed over, another colon
  // included.
  struct Case {
    const char* name;
    std::string text;
    ReadOutcome first;
  } cases[] = {
      {"data record", ":0300300002337A1E\r\n", {0x00, kOk, 0x0030, {0x02, 0x33, 0x7A}}},
      {"lower-case digits", ":0300300002337a1e\n", {0x00, kOk, 0x0030, {0x02, 0x33, 0x7A}}},
      {"wrong checksum still read",
       ":0300300002337A1F\n",
       {0x00, kIhChecksum, 0x0030, {0x02, 0x33, 0x7A}}},
      {"end record", ":00000001FF\r\n", {kRecordEnd, kOk}},
      {"end record, wrong checksum", ":00000001FE\r\n", {kRecordEnd, kIhChecksum}},
      {"other types are data", ":0212340255AAB7\n", {0x02, kOk, 0x1234, {0x55, 0xAA}}},
      {"15 characters before the start", "               :00000001FF", {kRecordEnd, kOk}},
      {"16 characters before the start", "                :00000001FF", {kRecordEnd, kEndOfFile}},
      {"empty file", "", {kRecordEnd, kEndOfFile}},
      {"file ends inside a record", ":0300300002", {kRecordEnd, kEndOfFile}},
      {"file ends before the checksum", ":0300300002337A", {kRecordEnd, kEndOfFile}},
      {"digits gathered across other characters",
       ": 03 0030 00\r\n02-33-7A :1E",
       {0x00, kOk, 0x0030, {0x02, 0x33, 0x7A}}},
      {"non-digits inside a record skipped",
       ":03003000xyz02337A1E",
       {0x00, kOk, 0x0030, {0x02, 0x33, 0x7A}}},
      {"255 data bytes",
       ":FF000000" + std::string(510, '0') + "01",
       {0x00, kOk, 0x0000, std::vector<std::uint8_t>(255, 0)}},
  };
  for (const Case& c : cases) {
    const auto got = read_all(c.text);
    ASSERT_FALSE(got.empty()) << c.name;
    EXPECT_EQ(got[0].type, c.first.type) << c.name;
    EXPECT_EQ(got[0].status, c.first.status) << c.name;
    if (c.first.type != kRecordEnd) {
      EXPECT_EQ(got[0].address, c.first.address) << c.name;
      EXPECT_EQ(got[0].data, c.first.data) << c.name;
    }
  }
}

TEST(ReadRecord, LineEndsAndBlankLinesBetweenRecords) {
  // The longest gap is the 7 line ends and blanks in the third text, within the 15 characters
  // allowed before a colon.
  const char* texts[] = {
      ":0100000011EE\r\n:0100010022DC\r\n:00000001FF\r\n",
      ":0100000011EE\n:0100010022DC\n:00000001FF\n",
      ":0100000011EE\n\n\n   \t:0100010022DC\r\n\r\n  :00000001FF",
  };
  for (const char* text : texts) {
    const auto got = read_all(text);
    ASSERT_EQ(got.size(), 3u) << text;
    EXPECT_EQ(got[0].data, std::vector<std::uint8_t>{0x11}) << text;
    EXPECT_EQ(got[1].address, 1) << text;
    EXPECT_EQ(got[1].data, std::vector<std::uint8_t>{0x22}) << text;
    EXPECT_EQ(got[2].type, kRecordEnd) << text;
    EXPECT_EQ(got[2].status, kOk) << text;
  }
}

TEST(RecordOpen, ModesAndMissingFiles) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string path;
    const char* mode;
    Status status;
  } cases[] = {
      {"bad mode", dir.file("x.hex"), "a", kIhBadMode},
      {"no mode", dir.file("x.hex"), nullptr, kIhBadMode},
      {"read a missing file", dir.file("missing.hex"), "r", kIhCannotOpen},
      {"read a directory", dir.path().string(), "r", kIhCannotOpen},
      {"read a device", "/dev/zero", "r", kIhCannotOpen},
      {"write into a missing folder", dir.file("no/such/x.hex"), "w", kIhCannotOpen},
      {"write over a directory", dir.path().string(), "w", kIhCannotOpen},
      {"empty name", "", "w", kIhCannotOpen},
  };
  for (const Case& c : cases) {
    Status st = 0xFFFF;
    RecordFilePtr f = IH_open(c.path.c_str(), c.mode, 0, st);
    EXPECT_EQ(st, c.status) << c.name;
    EXPECT_EQ(f, nullptr) << c.name;
  }
  // A refused open must neither replace the directory nor leave an x.hex in it.
  EXPECT_TRUE(std::filesystem::is_directory(dir.path()));
  EXPECT_EQ(testing_files::entries(dir.path()), 0u);
}

// A stream that is not a file (standard input, say) ends like a file without its end record
// once the reader has taken as many characters as the biggest file it opens: ':' and then
// 64 MiB of letters is read no further than that.
TEST(ReadRecord, EndlessStreamStops) {
  struct Source {
    std::size_t left = std::size_t{64} << 20;
    std::size_t served = 0;
  } source;
  cookie_io_functions_t io = {};
  io.read = [](void* cookie, char* buf, std::size_t size) -> ssize_t {
    auto* s = static_cast<Source*>(cookie);
    const std::size_t n = std::min(size, s->left);
    // Only the first character served is a colon; x is no hex digit, so the record it starts never
    // fills.
    for (std::size_t i = 0; i < n; ++i) buf[i] = s->served + i == 0 ? ':' : 'x';
    s->left -= n;
    s->served += n;
    // Returns 0 once the 64 MiB are used up, which the stream takes as end of file.
    return static_cast<ssize_t>(n);
  };
  RecordFile f;
  // Set up by hand because IH_open takes a path. The stream reads through the address of source,
  // which must outlive it.
  f.stream = fopencookie(&source, "r", io);
  ASSERT_NE(f.stream, nullptr);
  Status st = 0xFFFF;
  EXPECT_EQ(IH_read_record(&f, st), kRecordEnd);
  EXPECT_EQ(st, kEndOfFile);
  EXPECT_EQ(f.chars_read, kMaxRecordFileSize);
  EXPECT_LE(source.served, kMaxRecordFileSize + BUFSIZ);  // at most one buffer read ahead
  std::fclose(f.stream);
  f.stream = nullptr;
}

// Writes `bytes` with IH_write_block and returns the file's text.
std::string written(const std::vector<std::uint8_t>& bytes, std::uint16_t address, int open_length,
                    int per_record) {
  TempDir dir;
  const std::string path = dir.file("out.hex");
  Status st = 0xFFFF;
  RecordFilePtr f = IH_open(path.c_str(), "w", open_length, st);
  EXPECT_EQ(st, kOk);
  if (!f) return {};
  IH_write_block(f.get(), bytes.data(), address, static_cast<std::uint32_t>(bytes.size()),
                 per_record, st);
  EXPECT_EQ(st, kOk);
  // Closed before the text is read, so that whatever the handle still holds has reached the file.
  IH_close(f, st);
  EXPECT_EQ(st, kOk);
  return read_text(path);
}

std::vector<std::uint8_t> counting(std::size_t n) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i);
  return v;
}

// Splits at CR LF only; a last line without it gives npos, a length that no case expects.
std::vector<std::size_t> line_lengths(const std::string& text) {
  std::vector<std::size_t> lengths;
  for (std::size_t pos = 0; pos < text.size();) {
    const auto end = text.find("\r\n", pos);
    if (end == std::string::npos) {
      lengths.push_back(std::string::npos);  // a line without CR LF
      break;
    }
    lengths.push_back(end - pos);
    pos = end + 2;
  }
  return lengths;
}

TEST(WriteBlock, LinesAndRecordLengths) {
  // A line has 11 characters beside its data: the colon, 2 for the count, 4 for the address, 2 for
  // the type and 2 for the checksum. 40 bytes at 32 per record thus give 11 + 64, then 11 + 16 for
  // the last 8. Open lengths 16 and 127 are kept while 0, 15 and 128 become 32; a per_record of 0
  // leaves the choice to the handle.
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::uint16_t address;
    int open_length, per_record;
    std::vector<std::size_t> lengths;  // characters per line before CR LF; the end record last
  } cases[] = {
      {"nothing: only the end record", {}, 0, 0, 0, {11}},
      {"open length 0 becomes 32", counting(40), 0, 0, 0, {11 + 64, 11 + 16, 11}},
      {"open length 16 kept", counting(40), 0, 16, 0, {43, 43, 11 + 16, 11}},
      {"open length 127 kept", counting(130), 0, 127, 0, {11 + 254, 11 + 6, 11}},
      {"open length 128 becomes 32", counting(33), 0, 128, 0, {11 + 64, 11 + 2, 11}},
      {"open length 15 becomes 32", counting(33), 0, 15, 0, {11 + 64, 11 + 2, 11}},
      {"per-record count wins over the handle's", counting(33), 0, 0, 16, {43, 43, 13, 11}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(line_lengths(written(c.bytes, c.address, c.open_length, c.per_record)), c.lengths)
        << c.name;
  }
}

TEST(WriteBlock, ExactText) {
  EXPECT_EQ(written({0x02, 0x33, 0x7A}, 0x0030, 0, 0), ":0300300002337A1E\r\n:00000001FF\r\n");
  // The second record starts at 0x1FF0 + 16 = 0x2000; 02+20+00+00+10+11 is 43 in hex, so its
  // checksum is BD.
  EXPECT_EQ(written(counting(18), 0x1FF0, 0, 16),
            ":101FF000000102030405060708090A0B0C0D0E0F69\r\n"
            ":022000001011BD\r\n"
            ":00000001FF\r\n");
}

TEST(WriteBlock, RefusedOnAReadHandle) {
  TempDir dir;
  const std::string path = dir.file("in.hex");
  write_text(path, ":00000001FF\n");
  Status st = 0xFFFF;
  RecordFilePtr f = IH_open(path.c_str(), "r", 0, st);
  ASSERT_TRUE(f);
  const std::uint8_t b[1] = {0};
  // The block call and the single-record call are both refused, and the text is compared at the
  // end to show that nothing got through.
  IH_write_block(f.get(), b, 0, 1, 0, st);
  EXPECT_EQ(st, kIhNotWriting);
  IH_write_record(f.get(), st);
  EXPECT_EQ(st, kIhNotWriting);
  IH_close(f, st);
  EXPECT_EQ(read_text(path), ":00000001FF\n");
}

TEST(RecordChecksum, MakesTheSumZero) {
  Record r;
  r.count = 3;
  r.address = 0x0030;
  r.data[0] = 0x02, r.data[1] = 0x33, r.data[2] = 0x7A;
  EXPECT_EQ(record_checksum(r), 0x1E);
  // Only the type is set, so this counts on count and address starting at 0: 0x100 - 0x01 is 0xFF.
  Record end;
  end.type = kRecordEnd;
  EXPECT_EQ(record_checksum(end), 0xFF);
}

}  // namespace
}  // namespace image
