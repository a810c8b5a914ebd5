// Configuration files: a byte image as lines of hexadecimal records.
//
//   :CCAAAATTDD...DDSS     CC count of data bytes, AAAA address (high byte first), TT type
//                          (01 ends the file, every other type is data), DD the bytes, SS the
//                          two's complement of the low 8 bits of the sum of all other bytes.
//
// The writer puts upper-case digits and CR LF line ends; the reader takes either case and any
// line end. The record layer (IH_) reads and writes single records; PR1_lff and PR1_stf load
// and save a whole PROM image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "base/status.h"
#include "image/prom.h"
#include "image/safe_file.h"

namespace image {

constexpr Status kIhChecksum = 0x0202;     // a record's checksum does not match its bytes
constexpr Status kIhBadMode = 0x0203;      // open mode other than "r" or "w"
constexpr Status kIhNotWriting = 0x0204;   // writing to a handle opened for reading
constexpr Status kIhCannotOpen = 0x0205;   // cannot be opened, not a file, or far too big
constexpr Status kIhWriteFailed = 0x0206;  // a write, flush or close failed; old file kept

constexpr std::uint8_t kRecordData = 0x00;
constexpr std::uint8_t kRecordEnd = 0x01;

constexpr int kDefaultRecordLength = 32;  // bytes per written record when none valid is given
constexpr int kMinRecordLength = 16;
constexpr int kMaxRecordLength = 127;
constexpr int kSavedRecordLength = 16;  // what PR1_stf writes

// The most characters a record file is read for. A saved 8 KB image is about 23 KB of text;
// this leaves room for any sensible layout (blank lines, spaces between bytes) while a huge
// file is refused at open and an endless stream ends as a file without its end record.
constexpr std::size_t kMaxRecordFileSize = std::size_t{1} << 20;

struct Record {
  std::uint8_t count = 0;
  std::uint16_t address = 0;
  std::uint8_t type = 0;
  std::uint8_t data[256] = {};
  std::uint8_t checksum = 0;
};

// Checksum of a record: makes the 8-bit sum of count, address bytes, type and data zero.
std::uint8_t record_checksum(const Record& r);

struct RecordFile {
  std::FILE* stream = nullptr;  // the open file, or stdin / stdout when no name was given
  bool writing = false;
  int record_length = kDefaultRecordLength;
  Record record;
  std::unique_ptr<SafeWriter> writer;  // a named file being written; replaces it on close
  bool owns_stream = false;            // a named file being read
  bool write_failed = false;           // a write went wrong; the close reports it
  int error = 0;                       // the errno of the first failed write, or 0
  std::size_t chars_read = 0;          // characters read so far, up to kMaxRecordFileSize
};

struct RecordFileDeleter {
  // Releasing a handle without IH_close abandons it: a file being written keeps its old text.
  void operator()(RecordFile* f) const;
};
using RecordFilePtr = std::unique_ptr<RecordFile, RecordFileDeleter>;

// `name` null: standard input or output. `mode` "r" or "w". A record length outside 16..127
// becomes 32. A named file to read must be a regular file of at most kMaxRecordFileSize bytes
// (kIhCannotOpen otherwise).
// `error`, when given, receives the errno of a failed open (0 otherwise).
RecordFilePtr IH_open(const char* name, const char* mode, int record_length, Status& status,
                      int* error = nullptr);
// Reads the next record into the handle's buffer and returns its type; 01 also when no record
// could be read. Status 0, kIhChecksum, or kEndOfFile (the file ended, 16 characters went by
// without a ':', or kMaxRecordFileSize characters have been read).
std::uint8_t IH_read_record(RecordFile* f, Status& status);
// Writes the record buffer as one line.
void IH_write_record(RecordFile* f, Status& status);
// Writes `count` bytes from `address` on as data records of `per_record` bytes (0: the
// handle's record length).
void IH_write_block(RecordFile* f, const std::uint8_t* bytes, std::uint16_t address,
                    std::uint32_t count, int per_record, Status& status);
// Writes the end record when writing, then closes and releases the handle. A named file being
// written replaces the old one only here, once every byte is on the disk; any failure on the
// way is kIhWriteFailed and leaves the old file as it was; `error`, when given, receives the
// errno of the first failure (0 when none is known).
void IH_close(RecordFilePtr& f, Status& status, int* error = nullptr);

// What a load or a save came across, for telling the user more than the status does.
struct FileReport {
  int error = 0;         // errno of a failed open, write or close (0: none, or not known)
  bool writing = false;  // a save
  bool unnamed = false;  // the name given was empty
  bool opened = false;   // the file was opened (by a load: the image has been filled)
  int records = 0;       // data records a load wrote into the image
  int damaged = 0;       // data records read with a wrong checksum (their bytes are used)
  std::uint16_t first_damaged = 0;  // the address of the first of them
};

// Loads an image: fills it, then writes every data record (a wrong checksum on a data record
// does not stop its bytes being used; a record past the image's end is skipped) until the end
// record. Status: 0, kIhChecksum when the end record's checksum is wrong, kEndOfFile when the
// file ends without one, or the open status (the image is then untouched). `report`, when
// given, receives what the load came across, as does the save's.
void PR1_lff(Prom* image, const char* name, Status& status, FileReport* report = nullptr);
// Saves bytes 0 up to the image's used extent, 16 per record, and the end record.
void PR1_stf(const Prom* image, const char* name, Status& status, FileReport* report = nullptr);

// Why a load or a save failed with `status`, in a few plain words ("No such file", "Is a
// folder", "The file ends before its end record"); empty for success.
std::string file_failure_reason(Status status, const FileReport& report);

}  // namespace image
