/*
 * Reads and writes byte images as lines of hexadecimal records. A handle has one record buffer,
 * which each read fills and each write sends out. A load repeats reads into the image until the
 * end record; a save cuts the image into records and leaves the end record to the close. Failed
 * writes are remembered in the handle, and the close decides from them whether the new file
 * replaces the old one, so a save has succeeded only once the close says so.
 */
#include "image/record_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "base/text.h"

namespace image {
namespace {

constexpr int kMaxSkipped = 15;  // characters allowed between one record and the next ':'
constexpr const char* kLineEnd = "\r\n";

// The next character of the file, or EOF at its end and once kMaxRecordFileSize characters
// have been read: whatever the file is, reading it takes a bounded time.
int next_char(RecordFile* f) {
  if (f->chars_read >= kMaxRecordFileSize) return EOF;
  const int c = std::getc(f->stream);
  if (c != EOF) ++f->chars_read;
  return c;
}

// The next two hexadecimal digits of the file as one byte; everything else on the way (line
// ends and ':' included) is passed over. False at the end of the file.
bool read_byte(RecordFile* f, std::uint8_t& value) {
  int digits = 0, v = 0;
  while (digits < 2) {
    const int c = next_char(f);
    if (c == EOF) return false;
    const int h = base::hex_value(c);
    if (h < 0) continue;
    v = (v << 4) | h;
    ++digits;
  }
  value = static_cast<std::uint8_t>(v);
  return true;
}

// Finds the next ':' within the first 16 characters.
bool find_start(RecordFile* f) {
  // Room for line ends and a little stray text: CR LF before the ':' makes skipped 2. When skipped
  // is 15, the 16th character has been read and was no ':'.
  for (int skipped = 0;; ++skipped) {
    const int c = next_char(f);
    if (c == ':') return true;
    if (c == EOF || skipped == kMaxSkipped) return false;
  }
}

// A file to read that is no bigger than any configuration file can sensibly be.
bool small_enough(std::FILE* stream, int& error) {
  struct stat st = {};
  // Asks about the open stream, not the name, so the size belongs to the very file that will be
  // read. A file that grows afterwards is still bounded by next_char.
  if (fstat(fileno(stream), &st) != 0) {
    error = errno;
    return false;
  }
  if (static_cast<std::uintmax_t>(st.st_size) > kMaxRecordFileSize) {
    error = EFBIG;
    return false;
  }
  return true;
}

// errno is cleared first so that an old value is not taken for this write's. Only the first
// failure's errno is kept; later writes are still tried but cannot replace it.
void put(RecordFile* f, const char* text) {
  errno = 0;
  if (std::fputs(text, f->stream) >= 0) return;
  if (!f->write_failed) f->error = errno;
  f->write_failed = true;
}

}  // namespace

// For the end record the sum is 0 + 0 + 0 + 1, and its negative cut to 8 bits is FF, which gives
// the line ":00000001FF".
std::uint8_t record_checksum(const Record& r) {
  unsigned sum = r.count + (r.address >> 8) + (r.address & 0xFF) + r.type;
  for (int i = 0; i < r.count; ++i) sum += r.data[i];
  return static_cast<std::uint8_t>(-sum);
}

void RecordFileDeleter::operator()(RecordFile* f) const {
  if (!f) return;
  // Standard input and output stay open, and a writer's stream is left to the writer.
  if (f->owns_stream && f->stream) std::fclose(f->stream);
  delete f;  // an uncommitted writer removes its new file
}

RecordFilePtr IH_open(const char* name, const char* mode, int record_length, Status& status,
                      int* open_error) {
  int unused = 0;
  int& error = open_error ? *open_error : unused;
  error = 0;
  const bool reading = mode && std::strcmp(mode, "r") == 0;
  const bool writing = mode && std::strcmp(mode, "w") == 0;
  if (!reading && !writing) {
    status = kIhBadMode;
    return nullptr;
  }
  try {
    RecordFilePtr f(new RecordFile);
    f->writing = writing;
    f->record_length = record_length >= kMinRecordLength && record_length <= kMaxRecordLength
                           ? record_length
                           : kDefaultRecordLength;
    if (!name) {
      f->stream = writing ? stdout : stdin;
    } else if (writing) {
      f->writer = SafeWriter::open(name, error);
      if (!f->writer) {
        status = kIhCannotOpen;
        return nullptr;
      }
      f->stream = f->writer->stream();
    } else {
      f->stream = open_regular_for_reading(name, error);
      if (!f->stream) {
        status = kIhCannotOpen;
        return nullptr;
      }
      f->owns_stream = true;
      if (!small_enough(f->stream, error)) {
        status = kIhCannotOpen;
        return nullptr;  // the deleter closes it
      }
    }
    status = kOk;
    return f;
  } catch (const std::bad_alloc&) {
    status = kNoMemory;
    return nullptr;
  }
}

// A return of kRecordEnd alone does not prove that an end record was read; the status tells. After
// kEndOfFile the buffer may hold a mix of the new record and the one before.
std::uint8_t IH_read_record(RecordFile* f, Status& status) {
  if (!f || !f->stream) {
    status = kNotValid;
    return kRecordEnd;
  }
  Record& r = f->record;
  std::uint8_t hi = 0, lo = 0;
  // The || runs from left to right and stops at the first failure, so the bytes are taken in file
  // order: count, address high, address low, type.
  if (!find_start(f) || !read_byte(f, r.count) || !read_byte(f, hi) || !read_byte(f, lo) ||
      !read_byte(f, r.type)) {
    status = kEndOfFile;
    return kRecordEnd;
  }
  r.address = static_cast<std::uint16_t>(hi << 8 | lo);
  // The count is one byte, at most 255, so it cannot run past the 256 bytes of data.
  for (int i = 0; i < r.count; ++i) {
    if (!read_byte(f, r.data[i])) {
      status = kEndOfFile;
      return kRecordEnd;
    }
  }
  if (!read_byte(f, r.checksum)) {
    status = kEndOfFile;
    return kRecordEnd;
  }
  status = record_checksum(r) == r.checksum ? kOk : kIhChecksum;
  return r.type;
}

namespace {

// A handle that records can be written to; otherwise the status says why not.
bool open_for_writing(const RecordFile* f, Status& status) {
  if (!f || !f->stream) {
    status = kNotValid;
    return false;
  }
  if (!f->writing) {
    status = kIhNotWriting;
    return false;
  }
  return true;
}

}  // namespace

// The caller sets count, address, type and data; the checksum is worked out here and the buffer's
// own checksum field is not used. Two bytes AB CD at 0x0010 sum to 0x18A with the header, so the
// line is ":02001000ABCD76".
void IH_write_record(RecordFile* f, Status& status) {
  if (!open_for_writing(f, status)) return;
  const Record& r = f->record;
  // One line: ':', 8 digits of header, 2 per byte, 2 of checksum, CR LF and the terminator.
  char line[1 + 8 + 2 * 255 + 2 + 3];
  int n = std::snprintf(line, sizeof line, ":%02X%04X%02X", r.count, r.address, r.type);
  for (int i = 0; i < r.count; ++i) {
    n += std::snprintf(line + n, sizeof line - n, "%02X", r.data[i]);
  }
  std::snprintf(line + n, sizeof line - n, "%02X%s", record_checksum(r), kLineEnd);
  put(f, line);
  // The flag stays set, so after one failed write each later record on this handle reports failure
  // too.
  status = f->write_failed ? kIhWriteFailed : kOk;
}

void IH_write_block(RecordFile* f, const std::uint8_t* bytes, std::uint16_t address,
                    std::uint32_t count, int per_record, Status& status) {
  if (!open_for_writing(f, status)) return;
  if (per_record <= 0) per_record = f->record_length;
  per_record = std::min(per_record, 255);  // the count field holds one byte
  status = kOk;
  while (count > 0) {
    // The smaller value is chosen in 32 bits before it is narrowed; a count of 0x110 narrowed
    // first would become 0x10. 40 bytes at 16 per record go out as 16, 16 and 8.
    const auto n = static_cast<std::uint8_t>(std::min<std::uint32_t>(count, per_record));
    Record& r = f->record;
    r.count = n;
    r.address = address;
    r.type = kRecordData;
    std::copy(bytes, bytes + n, r.data);
    IH_write_record(f, status);
    if (status != kOk) return;
    address = static_cast<std::uint16_t>(address + n);
    bytes += n;
    count -= n;
  }
}

void IH_close(RecordFilePtr& f, Status& status, int* error) {
  if (error) *error = 0;
  if (!f) {
    status = kNotValid;
    return;
  }
  status = kOk;
  if (f->writing) {
    // The end record is tried even after a failed write; write_failed still keeps the file from
    // being committed.
    put(f.get(), ":00000001FF");
    put(f.get(), kLineEnd);
    if (f->writer) {
      // A file with a failed write is never put in the old one's place, even if the rest
      // went out cleanly.
      int committed = 0;
      if (!f->write_failed && !f->writer->commit(committed)) {
        f->write_failed = true;
        f->error = committed;
      }
      f->writer.reset();
    } else if (errno = 0; std::fflush(f->stream) != 0) {
      // Standard output is flushed, not closed. Buffered text may fail only now, and an earlier
      // failure keeps its errno.
      if (!f->write_failed) f->error = errno;
      f->write_failed = true;
    }
    f->stream = nullptr;
    if (f->write_failed) status = kIhWriteFailed;
    if (error) *error = f->error;
  }
  f.reset();
}

void PR1_lff(Prom* image, const char* name, Status& status, FileReport* report) {
  FileReport unused;
  FileReport& r = report ? *report : unused;
  r = FileReport{};
  if (!PROM_valid(image)) {
    status = kNotValid;
    return;
  }
  r.unnamed = name && !*name;
  RecordFilePtr f = IH_open(name, "r", 0, status, &r.error);
  if (!f) return;
  r.opened = true;
  // The fill waits for a successful open, and it gives addresses that no record covers the fill
  // byte instead of old data.
  PROM_fill(image);
  Status record_status = kOk;
  while (IH_read_record(f.get(), record_status) != kRecordEnd) {
    if (record_status != kOk && record_status != kIhChecksum) continue;
    const Record& rec = f->record;
    // The old value of the counter is 0 only for the first damaged record, so its address is not
    // overwritten by later ones. Damaged records are counted even when they lie past the end and
    // are skipped.
    if (record_status == kIhChecksum && r.damaged++ == 0) r.first_damaged = rec.address;
    // Such a record is dropped whole, not cut: in an image of 0x2000 bytes, 16 bytes at 0x1FF8
    // would end at 0x2008, so none are written.
    if (std::uint32_t{rec.address} + rec.count > PROM_size(image)) continue;  // past the end
    Status written = kOk;
    PROM_write(image, rec.data, rec.address, rec.count, written);
    if (written == kOk) ++r.records;
  }
  Status closed = kOk;
  // The close has a status of its own, so the load's result stays that of the read which ended the
  // loop.
  IH_close(f, closed);
  status = record_status;
}

void PR1_stf(const Prom* image, const char* name, Status& status, FileReport* report) {
  FileReport unused;
  FileReport& r = report ? *report : unused;
  r = FileReport{};
  r.writing = true;
  if (!PROM_valid(image)) {
    status = kNotValid;
    return;
  }
  r.unnamed = name && !*name;
  RecordFilePtr f = IH_open(name, "w", 0, status, &r.error);
  if (!f) return;
  r.opened = true;
  Status written = kOk;
  // Addresses start at 0 and stop at the extent; an extent of 0 gives a file with just the end
  // record. The status is kept apart because the close must follow even a failed write.
  IH_write_block(f.get(), PROM_ptr(image, 0), 0, PROM_extent(image), kSavedRecordLength, written);
  IH_close(f, status, &r.error);
  if (status == kOk && written != kOk) status = written;
}

// Looks at the status first, then at an empty name, then at errno. The name goes before errno
// because "No file name given" tells the user more than the open's error would.
std::string file_failure_reason(Status status, const FileReport& report) {
  if (status == kOk) return {};
  switch (status) {
    case kNoMemory:
      return "Not enough memory";
    case kEndOfFile:
      return report.records == 0 ? "Not a configuration file"
                                 : "The file ends before its end record";
    case kIhChecksum:
      return "The end record is damaged";
    default:
      break;
  }
  if (report.unnamed) return "No file name given";
  switch (report.error) {
    case 0:
      return report.writing ? "The file could not be written" : "The file could not be read";
    case ENOENT:
    case ENOTDIR:
      // A save creates its file, so a missing path there points to the folder; for a load it is
      // the file itself.
      return report.writing ? "No such folder" : "No such file";
    case EISDIR:
      return "Is a folder";
    case EACCES:
    case EPERM:
      return "Permission denied";
    // EFBIG is also what small_enough reports for a file over the size limit.
    case EINVAL:
    case EFBIG:
      return "Not a configuration file";
    case ENOSPC:
    case EDQUOT:
      return "No room left on the device";
    case EROFS:
      return "The device is read-only";
    case ENXIO:
    case EPIPE:
      return "Nothing is reading from it";
    case ELOOP:
      return "Too many symbolic links";
    case ENAMETOOLONG:
      return "The name is too long";
    default:
      return std::strerror(report.error);
  }
}

}  // namespace image
