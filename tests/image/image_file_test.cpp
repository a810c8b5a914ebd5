// Loading and saving whole images: the record rules, the file a save leaves, what a failed
// save keeps, and files made or read by the usual object-file tools.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "image/address_map.h"
#include "image/record_file.h"
#include "temp_dir.h"

namespace image {
namespace {

using testing_files::entries;
using testing_files::read_text;
using testing_files::TempDir;
using testing_files::write_text;

// The configuration image as start-up makes it: 0xFF everywhere, extent the whole image.
PromPtr configuration() {
  // The status starts at 0xFFFF, here and in the tests below, so a call that never sets it does
  // not pass for a success.
  Status st = 0xFFFF;
  PromPtr p = PROM_creat(kImageSize, kImageFill, st);
  // The poked value equals the fill, so no byte changes, but a write at the last address stretches
  // the used extent over the whole image. PR1_stf writes records up to that extent, so a full-size
  // file depends on this step.
  PROM_poke(p.get(), kImageFill, kImageSize - 1, st);
  EXPECT_EQ(st, kOk);
  return p;
}

// The generator is seeded with a given number and the low 8 bits of each draw are kept, so the
// same n and seed give the same bytes on every run. Tests rely on that to build an expected file a
// second time.
std::vector<std::uint8_t> random_bytes(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::vector<std::uint8_t> v(n);
  for (auto& b : v) b = static_cast<std::uint8_t>(gen());
  return v;
}

// Goes through PROM_write from address 0 instead of assigning the vector. The length is narrowed
// to 16 bits, so bytes must hold fewer than 0x10000 entries. The fatal assertion ends this helper
// alone; the calling test runs on after it.
void set_bytes(Prom* p, const std::vector<std::uint8_t>& bytes) {
  Status st = 0xFFFF;
  PROM_write(p, bytes.data(), 0, static_cast<std::uint16_t>(bytes.size()), st);
  ASSERT_EQ(st, kOk);
}

// Hands out a copy, so the result still shows the old contents after the image is changed or
// released.
std::vector<std::uint8_t> bytes_of(const Prom* p) {
  return p->bytes;
}

// Only the listed bytes differ from 0xFF.
struct Poke {
  std::uint16_t address;
  std::uint8_t value;
};
// Builds the full image a load should leave, so comparing against it also catches a stray byte at
// an address no record names. Addresses index the vector unchecked and must lie below kImageSize;
// of two pokes at one address the later wins.
std::vector<std::uint8_t> erased_with(std::initializer_list<Poke> pokes) {
  std::vector<std::uint8_t> v(kImageSize, 0xFF);
  for (const Poke& p : pokes) v[p.address] = p.value;
  return v;
}

// The first four texts hold the same record: 03 data bytes at 0x0030, type 00, data 02 33 7A. The
// bytes before the checksum add up to 0xE2, and 0x100 - 0xE2 gives 1E. A wrong checksum on data is
// tolerated, while a wrong or absent end record fails the load but leaves the data already loaded
// in the image.
TEST(LoadImage, RecordRules) {
  struct Case {
    const char* name;
    std::string text;
    Status status;
    // The whole image after the load. A record that would run past the end is dropped entirely,
    // not clipped: sixteen bytes at 0x1FF8 would reach 0x2007, so 0x1FF8 to 0x1FFF keep the fill.
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"one record", ":0300300002337A1E\r\n:00000001FF\r\n", kOk,
       erased_with({{0x30, 0x02}, {0x31, 0x33}, {0x32, 0x7A}})},
      {"data checksum wrong: loaded anyway", ":0300300002337A00\n:00000001FF\n", kOk,
       erased_with({{0x30, 0x02}, {0x31, 0x33}, {0x32, 0x7A}})},
      {"end checksum wrong: data loaded, load fails", ":0300300002337A1E\n:00000001FE\n",
       kIhChecksum, erased_with({{0x30, 0x02}, {0x31, 0x33}, {0x32, 0x7A}})},
      {"no end record: data loaded, load fails", ":0300300002337A1E\n", kEndOfFile,
       erased_with({{0x30, 0x02}, {0x31, 0x33}, {0x32, 0x7A}})},
      {"record past the end skipped, others loaded",
       ":101FF800000102030405060708090A0B0C0D0E0F61\n:011FF7005594\n:00000001FF\n", kOk,
       erased_with({{0x1FF7, 0x55}})},
      {"last 16 bytes exactly fit", ":101FF000000102030405060708090A0B0C0D0E0F69\n:00000001FF\n",
       kOk,
       [] {
         auto v = erased_with({});
         // Sixteen bytes at 0x1FF0 end at 0x1FFF, the last address, so no record of this length
         // can start higher and still be loaded.
         for (int i = 0; i < 16; ++i) v[0x1FF0 + i] = static_cast<std::uint8_t>(i);
         return v;
       }()},
      {"type 02 loaded at its address", ":0212340255AAB7\n:00000001FF\n", kOk,
       erased_with({{0x1234, 0x55}, {0x1235, 0xAA}})},
      {"too much between records stops the load",
       ":0100000011EE\n                :0100010022DC\n:00000001FF\n", kEndOfFile,
       erased_with({{0x0000, 0x11}})},
      {"later records overwrite earlier ones", ":0100000011EE\n:0100000022DD\n:00000001FF\n", kOk,
       erased_with({{0x0000, 0x22}})},
      {"records after the end record ignored", ":00000001FF\n:0100000011EE\n", kOk,
       erased_with({})},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = dir.file("in.hex");
    write_text(path, c.text);
    PromPtr p = configuration();
    // Had the 0xFF from configuration() stayed, a load that forgot to fill would still match the
    // expected bytes.
    std::fill(p->bytes.begin(), p->bytes.end(), 0x00);  // the load must fill first
    Status st = 0xFFFF;
    PR1_lff(p.get(), path.c_str(), st);
    EXPECT_EQ(st, c.status) << c.name;
    EXPECT_TRUE(bytes_of(p.get()) == c.bytes) << c.name;
  }
}

TEST(LoadImage, OpenFailureLeavesTheImageUntouched) {
  TempDir dir;
  // Nothing in the test opens this FIFO for writing, so a plain blocking open for reading would
  // hang here.
  mkfifo(dir.file("fifo").c_str(), 0600);
  struct Case {
    std::string name;
    // The folder, the devices and the FIFO all exist, so their refusal has to come from the kind
    // of file, not from a missing name.
    const char* reason;
  } cases[] = {
      // clang-format off
      {dir.file("missing.hex"),        "No such file"},
      {dir.file("missing/folder.hex"), "No such file"},
      {dir.path().string(),            "Is a folder"},
      {"/dev/zero",                    "Not a configuration file"},
      {"/dev/null",                    "Not a configuration file"},
      {dir.file("fifo"),               "Not a configuration file"},
      {"",                             "No file name given"},
      // clang-format on
  };

  for (const Case& c : cases) {
    PromPtr p = configuration();
    // Random contents reveal a fill as well as a partly done load; an image of 0xFF throughout
    // would hide the fill.
    const auto before = random_bytes(kImageSize, 7);
    set_bytes(p.get(), before);
    Status st = 0xFFFF;
    FileReport report;
    PR1_lff(p.get(), c.name.c_str(), st, &report);  // a FIFO without a writer must not block
    EXPECT_EQ(st, kIhCannotOpen) << c.name;
    EXPECT_TRUE(bytes_of(p.get()) == before) << c.name;
    EXPECT_FALSE(report.opened) << c.name;
    EXPECT_EQ(file_failure_reason(st, report), c.reason) << c.name;
  }
}

// What a load that opened its file came across: the records it wrote, the damaged ones and
// where the first lies, and the reason a failure is given.
TEST(LoadImage, ReportsWhatItCameAcross) {
  struct Case {
    const char* name;
    std::string text;
    Status status;
    // The first count covers records written to the image, damaged or not: in the second case all
    // three are written, and two have a wrong checksum (9D and 7C would be right). The record at
    // 0x1FF8 raises damaged but not records. A damaged end record shows in the status, not in
    // damaged.
    int records, damaged;
    std::uint16_t first_damaged;
    // Three cases share kEndOfFile, yet the text differs: with a record loaded the file ends too
    // early, with none it is not a configuration file at all. A success has an empty reason even
    // when records were damaged.
    std::string reason;
  } cases[] = {
      {"clean", ":0100000011EE\n:00000001FF\n", kOk, 1, 0, 0, ""},
      {"two damaged of three", ":0100300011BE\n:0100400022FF\n:0100500033FF\n:00000001FF\n", kOk, 3,
       2, 0x0040, ""},
      {"damaged past the end is counted, not written",
       ":101FF800" + std::string(32, '0') + "00\n:00000001FF\n", kOk, 0, 1, 0x1FF8, ""},
      {"no end record", ":0100000011EE\n", kEndOfFile, 1, 0, 0,
       "The file ends before its end record"},
      {"no record at all", "hello, world\n", kEndOfFile, 0, 0, 0, "Not a configuration file"},
      {"an empty file", "", kEndOfFile, 0, 0, 0, "Not a configuration file"},
      {"end record damaged", ":0100000011EE\n:00000001FE\n", kIhChecksum, 1, 0, 0,
       "The end record is damaged"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = dir.file("in.hex");
    write_text(path, c.text);
    PromPtr p = configuration();
    Status st = 0xFFFF;
    FileReport report;
    // The load has to reset the report, since the clean case expects 0 here.
    report.damaged = 99;  // whatever it held before
    PR1_lff(p.get(), path.c_str(), st, &report);
    EXPECT_EQ(st, c.status) << c.name;
    EXPECT_TRUE(report.opened) << c.name;
    EXPECT_EQ(report.records, c.records) << c.name;
    EXPECT_EQ(report.damaged, c.damaged) << c.name;
    // Address 0 is a valid place for a damaged record, so first_damaged cannot say "none" by
    // itself and is compared just when damaged is above 0.
    if (c.damaged > 0) {
      EXPECT_EQ(report.first_damaged, c.first_damaged) << c.name;
    }
    EXPECT_EQ(file_failure_reason(st, report), c.reason) << c.name;
  }
}

TEST(SaveImage, FailuresSayWhy) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("sub"));
  struct Case {
    std::string name;
    // /dev/full opens normally and then refuses the data, so it gives kIhWriteFailed; the other
    // three names fail before a byte is written and give kIhCannotOpen.
    Status status;
    const char* reason;
  } cases[] = {
      {"/dev/full", kIhWriteFailed, "No room left on the device"},
      {dir.file("no/such/folder.cfg"), kIhCannotOpen, "No such folder"},
      {dir.file("sub"), kIhCannotOpen, "Is a folder"},
      {"", kIhCannotOpen, "No file name given"},
  };
  for (const Case& c : cases) {
    PromPtr p = configuration();
    Status st = 0xFFFF;
    FileReport report;
    PR1_stf(p.get(), c.name.c_str(), st, &report);
    EXPECT_EQ(st, c.status) << c.name;
    EXPECT_EQ(file_failure_reason(st, report), c.reason) << c.name;
  }
}

// The reasons of failures a test cannot bring about as any user (a root run reads every file).
TEST(FileFailureReason, ErrorsOfTheSystem) {
  // The report is filled in by hand, so no file is involved. ENOENT shows why writing matters: on
  // a load the file is missing, but a save may create its file, so there the folder is missing.
  // For kNoMemory the status is enough, as error is 0.
  struct Case {
    Status status;
    int error;
    bool writing;
    const char* reason;
  } cases[] = {
      {kIhCannotOpen, EACCES, false, "Permission denied"},
      {kIhCannotOpen, EACCES, true, "Permission denied"},
      {kIhCannotOpen, ENOENT, false, "No such file"},
      {kIhCannotOpen, ENOENT, true, "No such folder"},
      {kIhCannotOpen, EFBIG, false, "Not a configuration file"},
      {kIhWriteFailed, EDQUOT, true, "No room left on the device"},
      {kIhCannotOpen, EROFS, true, "The device is read-only"},
      {kNoMemory, 0, false, "Not enough memory"},
  };
  for (const Case& c : cases) {
    FileReport report;
    report.error = c.error;
    report.writing = c.writing;
    EXPECT_EQ(file_failure_reason(c.status, report), c.reason) << c.error;
  }
  EXPECT_EQ(file_failure_reason(kOk, FileReport{}), "");
}

// What counts is that the load returns and does not claim success; which failure status it gives
// is left open.
TEST(LoadImage, JunkAndEndlessLinesEnd) {
  TempDir dir;
  const auto junk = random_bytes(1 << 20, 3);
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"binary junk", std::string(junk.begin(), junk.end())},
      {"an endless line of letters after a start", ":" + std::string(4 << 20, 'x')},
      {"an endless line of digits", ":" + std::string(4 << 20, '0')},
      {"an endless line of starts", std::string(4 << 20, ':')},
  };
  for (const Case& c : cases) {
    const std::string path = dir.file("junk.hex");
    write_text(path, c.text);
    PromPtr p = configuration();
    Status st = 0xFFFF;
    PR1_lff(p.get(), path.c_str(), st);
    EXPECT_NE(st, kOk) << c.name;
  }
}

// A file of any size is loaded or refused at once: one at the size limit loads, one byte more
// is refused before the image is touched, and so is a 1 GB file (sparse, so cheap to make).
TEST(LoadImage, SizeLimit) {
  TempDir dir;
  PromPtr saved = configuration();
  set_bytes(saved.get(), random_bytes(kImageSize, 11));
  const std::string good = dir.file("good.cfg");
  Status st = 0xFFFF;
  PR1_stf(saved.get(), good.c_str(), st);
  ASSERT_EQ(st, kOk);
  const std::string text = read_text(good);
  // Guards the subtraction in padded: if the text were longer than the requested size, the
  // unsigned difference would wrap to a huge number of spaces.
  ASSERT_LT(text.size(), kMaxRecordFileSize);
  // Characters inside a record that are not hexadecimal digits are passed over, so padding
  // after the first ':' keeps the file valid whatever its length.
  auto padded = [&](std::size_t size) {
    // The length comes out exactly: 1 for the ':', size - text.size() spaces and text.size() - 1
    // remaining characters add up to size.
    return ":" + std::string(size - text.size(), ' ') + text.substr(1);
  };
  write_text(dir.file("at-limit.cfg"), padded(kMaxRecordFileSize));
  write_text(dir.file("over-limit.cfg"), padded(kMaxRecordFileSize + 1));
  {
    // ':' and then a gigabyte of NUL characters: a reader without a limit reads all of it.
    const int fd = open(dir.file("huge.cfg").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, ":", 1), 1);
    ASSERT_EQ(ftruncate(fd, off_t{1} << 30), 0);
    close(fd);
  }
  struct Case {
    const char* file;
    Status status;
    bool loaded;  // the image holds the saved bytes; otherwise it is as it was
  } cases[] = {
      {"at-limit.cfg", kOk, true},
      {"over-limit.cfg", kIhCannotOpen, false},
      {"huge.cfg", kIhCannotOpen, false},
  };
  for (const Case& c : cases) {
    PromPtr p = configuration();
    // Seed 5 differs from the 11 used for the saved image, so old and loaded contents cannot be
    // confused in the comparison below.
    const auto before = random_bytes(kImageSize, 5);
    set_bytes(p.get(), before);
    st = 0xFFFF;
    PR1_lff(p.get(), dir.file(c.file).c_str(), st);
    EXPECT_EQ(st, c.status) << c.file;
    EXPECT_TRUE(bytes_of(p.get()) == (c.loaded ? bytes_of(saved.get()) : before)) << c.file;
  }
}

TEST(SaveImage, FreshConfigurationFile) {
  TempDir dir;
  const std::string path = dir.file("fresh.cfg");
  PromPtr p = configuration();
  Status st = 0xFFFF;
  PR1_stf(p.get(), path.c_str(), st);
  ASSERT_EQ(st, kOk);
  const std::string text = read_text(path);
  std::vector<std::string> lines;
  // The loop header has no step: the body moves pos past the CR LF it found. A last line without
  // one makes find return npos and stops the test.
  for (std::size_t pos = 0; pos < text.size();) {
    const auto end = text.find("\r\n", pos);
    ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  // 0x2000 bytes in records of 16 make 512 lines, and the end record is the 513th. The assertion
  // is fatal because the code below indexes lines up to 512.
  ASSERT_EQ(lines.size(), 513u);
  for (std::size_t i = 0; i < 512; ++i) {
    char head[16];
    // Gives nine characters, for example :10001000 for i = 1, which fit into head with the
    // terminator.
    std::snprintf(head, sizeof head, ":10%04zX00", i * 16);
    // The 43 characters are 1 for ':', 2 for the count, 4 for the address, 2 for the type, 32 for
    // sixteen data bytes and 2 for the checksum.
    ASSERT_EQ(lines[i].size(), 43u) << i;
    ASSERT_EQ(lines[i].substr(0, 9), head) << i;
    ASSERT_EQ(lines[i].find_first_not_of("0123456789ABCDEF", 1), std::string::npos) << i;
  }
  // The count 0x10 plus sixteen times 0xFF is 0x1000, whose low byte is 0, so the checksum is 00.
  EXPECT_EQ(lines[0], ":10000000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00");
  EXPECT_EQ(lines[511].substr(0, 9), ":101FF000");
  EXPECT_EQ(lines[512], ":00000001FF");
}

TEST(SaveImage, WritesUpToTheUsedExtent) {
  struct Case {
    std::uint32_t size;
    std::uint8_t fill;
    std::uint16_t poke;  // the highest address written
    std::size_t lines;
  } cases[] = {
      {0x100, 0x00, 0xFF, 17},    // the settings image: 16 records and the end record
      {0x2000, 0xFF, 0x0010, 3},  // extent 0x11: one full record and one of a single byte
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = dir.file("out.cfg");
    Status st = 0xFFFF;
    PromPtr p = PROM_creat(c.size, c.fill, st);
    // Poking the fill value leaves the bytes alone and moves the extent to poke + 1: 0xFF gives
    // 0x100 bytes or 16 records, 0x10 gives 17 bytes or 2 records, before the end record is added.
    PROM_poke(p.get(), c.fill, c.poke, st);
    PR1_stf(p.get(), path.c_str(), st);
    ASSERT_EQ(st, kOk);
    const std::string text = read_text(path);
    EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), c.lines);
  }
}

TEST(SaveImage, RoundTrip) {
  TempDir dir;
  const std::string path = dir.file("round.cfg");
  PromPtr saved = configuration();
  const auto bytes = random_bytes(kImageSize, 11);
  set_bytes(saved.get(), bytes);
  Status st = 0xFFFF;
  PR1_stf(saved.get(), path.c_str(), st);
  ASSERT_EQ(st, kOk);
  // The second image starts as 0xFF throughout, so the random bytes it ends with must have come
  // from the file.
  PromPtr loaded = configuration();
  PR1_lff(loaded.get(), path.c_str(), st);
  EXPECT_EQ(st, kOk);
  EXPECT_TRUE(bytes_of(loaded.get()) == bytes);
}

// --- What a save does to the file system --------------------------------------------------

void save_random(const std::string& path, unsigned seed, Status& st) {
  PromPtr p = configuration();
  set_bytes(p.get(), random_bytes(kImageSize, seed));
  PR1_stf(p.get(), path.c_str(), st);
}

// The reference comes from the same save routine, writing a new file in a folder of its own. Tests
// that compare with it check where the text lands and that it is complete; the record format is
// checked in FreshConfigurationFile.
std::string expected_text(unsigned seed) {
  TempDir dir;
  Status st = 0xFFFF;
  save_random(dir.file("x"), seed, st);
  return read_text(dir.file("x"));
}

TEST(SaveImage, ReplacesAndKeepsPermissions) {
  struct Case {
    mode_t mode;
  } cases[] = {{0600}, {0640}, {0644}, {0604}};
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = dir.file("radio.cfg");
    write_text(path, "old text");
    // chmod sets the mode exactly, whereas the umask can take bits away from a newly created file.
    // The four modes differ, so a save that used one fixed mode could not pass.
    chmod(path.c_str(), c.mode);
    Status st = 0xFFFF;
    save_random(path, 5, st);
    EXPECT_EQ(st, kOk);
    struct stat sb;
    ASSERT_EQ(stat(path.c_str(), &sb), 0);
    // The mask drops the file type bits of st_mode and keeps the permission, set-id and sticky
    // bits.
    EXPECT_EQ(sb.st_mode & 07777, c.mode) << std::oct << c.mode;
    EXPECT_EQ(read_text(path), expected_text(5));
    EXPECT_EQ(entries(dir.path()), 1u) << "no temporary file left";
  }
}

// A save killed before its new file was put in place leaves that file beside the target. The
// next save of the same name removes such leftovers of its own, and only those: nothing of
// another name or another form, nothing that is not a plain file, nothing a running save holds,
// nothing changed a moment ago.
TEST(SaveImage, RemovesOnlyTheLeftoversOfEarlierSavesOfTheSameName) {
  enum Kind { kFile, kLink, kFolder };
  struct Case {
    const char* name;
    Kind kind;
    bool old;      // last changed an hour ago (else: just now)
    bool held;     // locked, as by a save still running
    bool removed;  // what the save does with it
  } cases[] = {
      {".radio.hex.Ab12Cd", kFile, true, false, true},
      {".radio.hex.zZ9y0X", kFile, true, false, true},
      {".radio.hex.Qq11Ww", kFile, true, true, false},    // a save still running
      {".radio.hex.Rr22Tt", kFile, false, false, false},  // made a moment ago
      {".radio.hex.Ab12C", kFile, true, false, false},    // not the form a save makes
      {".radio.hex.Ab12C-", kFile, true, false, false},
      {".radio.hex.Ab12Cde", kFile, true, false, false},
      {".radio.hex.bak.Ab12Cd", kFile, true, false, false},
      {".other.hex.Ab12Cd", kFile, true, false, false},  // another file's
      {"radio.hex.Ab12Cd", kFile, true, false, false},
      {".radio.hex.Ll33Kk", kLink, true, false, false},
      {".radio.hex.Dd44Ee", kFolder, true, false, false},
  };
  TempDir dir;
  const std::string target = dir.file("radio.hex");
  write_text(target, "old text");
  write_text(dir.file("linked"), "kept");
  std::vector<int> locks;
  for (const Case& c : cases) {
    const std::string path = dir.file(c.name);
    if (c.kind == kFile) write_text(path, "half a save");
    if (c.kind == kLink) {
      ASSERT_EQ(symlink("linked", path.c_str()), 0);
    }
    if (c.kind == kFolder) std::filesystem::create_directory(path);
    if (c.old) {
      const struct timespec times[2] = {{std::time(nullptr) - 3600, 0},
                                        {std::time(nullptr) - 3600, 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    }
    if (c.held) {
      locks.push_back(open(path.c_str(), O_RDONLY));
      ASSERT_EQ(flock(locks.back(), LOCK_EX), 0);
    }
  }
  Status st = 0xFFFF;
  save_random(target, 7, st);
  ASSERT_EQ(st, kOk);
  EXPECT_EQ(read_text(target), expected_text(7));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(dir.file(c.name))),
              !c.removed);
  }
  EXPECT_EQ(read_text(dir.file("linked")), "kept");
  // The cases that stay, the target and the link's file: no new file of this save is left.
  const auto removed =
      std::count_if(std::begin(cases), std::end(cases), [](const Case& c) { return c.removed; });
  EXPECT_EQ(entries(dir.path()), std::size(cases) - static_cast<std::size_t>(removed) + 2);
  for (int fd : locks) close(fd);
}

TEST(SaveImage, NewFileTakesTheUmask) {
  TempDir dir;
  // The umask belongs to the whole process, so it is put back right after the save, before a
  // failed check can end the test. With 027, a file asked for as 0666 comes out as 0640.
  const mode_t old = umask(027);
  Status st = 0xFFFF;
  save_random(dir.file("new.cfg"), 5, st);
  umask(old);
  EXPECT_EQ(st, kOk);
  struct stat sb;
  ASSERT_EQ(stat(dir.file("new.cfg").c_str(), &sb), 0);
  EXPECT_EQ(sb.st_mode & 07777, 0640u);
}

TEST(SaveImage, FollowsSymbolicLinks) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "real");
  struct Case {
    const char* name;
    const char* link_to;  // relative to the link's folder
    bool target_exists;
  } cases[] = {
      {"link to a file", "real/a.cfg", true},
      {"dangling link", "real/b.cfg", false},
      {"link to a link", "c-link", true},
  };
  write_text(dir.file("real/c.cfg"), "old");
  std::filesystem::create_symlink("real/c.cfg", dir.path() / "c-link");
  for (const Case& c : cases) {
    const std::string link = dir.file(std::string("link-") + c.name);
    // The file the data should finally reach. The link to c-link goes on to real/c.cfg, so the
    // save has to follow two links there; for the dangling link the save itself creates the
    // target.
    const std::string target =
        std::string(c.link_to) == "c-link" ? dir.file("real/c.cfg") : dir.file(c.link_to);
    if (c.target_exists) write_text(target, "old");
    std::filesystem::create_symlink(c.link_to, link);
    Status st = 0xFFFF;
    save_random(link, 9, st);
    EXPECT_EQ(st, kOk) << c.name;
    // Renaming a finished file onto the link's own name would turn the link into a regular file,
    // so the save must resolve the link first.
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << c.name;
    EXPECT_EQ(read_text(target), expected_text(9)) << c.name;
  }
}

TEST(SaveImage, SymbolicLinkLoopIsRefused) {
  TempDir dir;
  // The two links lead to each other, so resolving them has to give up at some point instead of
  // going round for ever.
  std::filesystem::create_symlink("b", dir.path() / "a");
  std::filesystem::create_symlink("a", dir.path() / "b");
  Status st = 0xFFFF;
  save_random(dir.file("a"), 1, st);
  EXPECT_EQ(st, kIhCannotOpen);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "a"));
}

TEST(SaveImage, FullDeviceIsAFailedWriteAndStaysADevice) {
  struct stat before;
  // The device is noted before the save. A new file renamed over /dev/full, which a root run could
  // do, would leave neither a character device nor the same device number.
  if (stat("/dev/full", &before) != 0) GTEST_SKIP() << "no /dev/full here";
  Status st = 0xFFFF;
  save_random("/dev/full", 1, st);
  EXPECT_EQ(st, kIhWriteFailed);
  struct stat after;
  ASSERT_EQ(stat("/dev/full", &after), 0);
  EXPECT_TRUE(S_ISCHR(after.st_mode));
  EXPECT_EQ(after.st_rdev, before.st_rdev);
}

TEST(SaveImage, DeviceIsWrittenInPlace) {
  Status st = 0xFFFF;
  // Writes here succeed and vanish, so what remains to check is the status and that the name is
  // still a character device.
  save_random("/dev/null", 1, st);
  EXPECT_EQ(st, kOk);
  struct stat sb;
  ASSERT_EQ(stat("/dev/null", &sb), 0);
  EXPECT_TRUE(S_ISCHR(sb.st_mode));
}

TEST(SaveImage, FifoIsWrittenInPlace) {
  TempDir dir;
  const std::string fifo = dir.file("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  Status st = 0xFFFF;
  save_random(fifo, 1, st);  // nobody reads: refused at once instead of waiting
  EXPECT_EQ(st, kIhCannotOpen);

  std::string received;
  // Opening the read end without blocking succeeds before a writer exists. From then on the save
  // finds a reader and is not refused.
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // The text is drained while the save runs, so a pipe that holds less than the file cannot stall
  // the writer.
  std::thread drain([&] {
    char buf[4096];
    for (;;) {
      // Until a writer has come, poll waits (a FIFO reports no hang-up before that).
      pollfd pfd{reader, POLLIN, 0};
      // A timeout of 30 seconds or an error ends the loop, so the join below does not wait for
      // ever if the save never opens the FIFO.
      if (poll(&pfd, 1, 30000) <= 0) break;
      const ssize_t n = read(reader, buf, sizeof buf);
      // A count of 0 means end of data; -1 with EAGAIN means there is nothing to read yet, and the
      // loop goes back to poll.
      if (n > 0) {
        received.append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EAGAIN) {
        break;  // the writer has closed
      }
    }
  });
  save_random(fifo, 4, st);
  // The thread appends to received and reads from reader, so the text is compared and the
  // descriptor closed after it has ended.
  drain.join();
  close(reader);
  EXPECT_EQ(st, kOk);
  EXPECT_EQ(received, expected_text(4));
  struct stat sb;
  ASSERT_EQ(stat(fifo.c_str(), &sb), 0);
  EXPECT_TRUE(S_ISFIFO(sb.st_mode));
}

// A write that fails half-way (here: the file size limit) must leave the old file whole.
TEST(SaveImage, FailedWriteKeepsTheOldFile) {
  TempDir dir;
  const std::string path = dir.file("keep.cfg");
  write_text(path, "the previous configuration\r\n");
  struct rlimit old_limit;
  getrlimit(RLIMIT_FSIZE, &old_limit);
  // A write beyond RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With the signal
  // ignored the write fails with an error that the save can report.
  auto* old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old_limit;
  // Just the soft limit is lowered; with the hard limit kept, the old value can be set again
  // without privileges.
  small.rlim_cur = 10000;  // the whole file is about 23000 bytes
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  Status st = 0xFFFF;
  save_random(path, 2, st);
  // Limit and signal handling apply to the whole process, so both are restored before the checks
  // run.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(st, kIhWriteFailed);
  EXPECT_EQ(read_text(path), "the previous configuration\r\n");
  EXPECT_EQ(entries(dir.path()), 1u) << "the half-written file is removed";
}

// One failed write is enough: even if the rest of the file goes out cleanly, it is not put
// in the old one's place.
TEST(SaveImage, OneFailedWriteKeepsTheOldFile) {
  TempDir dir;
  const std::string path = dir.file("keep.cfg");
  write_text(path, "old");
  Status st = 0xFFFF;
  RecordFilePtr f = IH_open(path.c_str(), "w", 0, st);
  ASSERT_TRUE(f);
  const std::uint8_t b[4] = {1, 2, 3, 4};
  IH_write_block(f.get(), b, 0, 4, 0, st);
  // The block itself was written, so this flag alone must make IH_close report the failure and
  // discard the new file.
  f->write_failed = true;  // as a short write on the way would leave it
  IH_close(f, st);
  EXPECT_EQ(st, kIhWriteFailed);
  EXPECT_EQ(read_text(path), "old");
  EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(SaveImage, AbandonedHandleKeepsTheOldFile) {
  TempDir dir;
  const std::string path = dir.file("keep.cfg");
  write_text(path, "old");
  {
    // The inner block ends the handle's life before the checks. Replacing the old file takes an
    // IH_close; merely releasing the handle has to remove the unfinished file, which leaves one
    // entry in the folder.
    Status st = 0xFFFF;
    RecordFilePtr f = IH_open(path.c_str(), "w", 0, st);
    ASSERT_TRUE(f);
    const std::uint8_t b[4] = {1, 2, 3, 4};
    IH_write_block(f.get(), b, 0, 4, 0, st);
  }  // released without IH_close
  EXPECT_EQ(read_text(path), "old");
  EXPECT_EQ(entries(dir.path()), 1u);
}

// --- Files the usual tools read and write --------------------------------------------------

int run(const std::string& command) {
  return std::system(command.c_str());
}

bool have(const char* tool) {
  // The shell's own command -v exits with 0 when the name can be run, and its output is thrown
  // away.
  return run(std::string("command -v ") + tool + " >/dev/null 2>&1") == 0;
}

TEST(ToolInterop, ObjcopyReadsASavedFile) {
  ASSERT_TRUE(have("objcopy")) << "objcopy is not installed (scripts/deps.sh installs it)";
  TempDir dir;
  PromPtr p = configuration();
  const auto bytes = random_bytes(kImageSize, 21);
  set_bytes(p.get(), bytes);
  Status st = 0xFFFF;
  PR1_stf(p.get(), dir.file("saved.cfg").c_str(), st);
  ASSERT_EQ(st, kOk);
  // objcopy verifies record checksums, which the load above does not insist on for data, so the
  // saved file must carry correct ones. The records cover 0 to 0x1FFF without a gap, so the raw
  // output matches the image byte for byte.
  ASSERT_EQ(run("objcopy -I ihex -O binary " + dir.file("saved.cfg") + " " + dir.file("out.bin")),
            0);
  const std::string out = read_text(dir.file("out.bin"));
  EXPECT_EQ(out, std::string(bytes.begin(), bytes.end()));
}

TEST(ToolInterop, FilesFromObjcopyAndSrecordLoad) {
  struct Case {
    const char* tool;
    // The two srec_cat commands differ in line length, so the load must not depend on one fixed
    // number of data bytes per record.
    const char* command;  // {in} and {out} are replaced
  } cases[] = {
      {"objcopy", "objcopy -I binary -O ihex {in} {out}"},
      {"srec_cat", "srec_cat {in} -binary -o {out} -intel"},
      {"srec_cat", "srec_cat {in} -binary -o {out} -intel -line-length=44"},
  };
  for (const Case& c : cases) {
    if (!have(c.tool)) {
      // A missing tool counts as a failure but does not end the test, so the remaining commands
      // are still tried.
      ADD_FAILURE() << c.tool << " is not installed (scripts/deps.sh installs it)";
      continue;
    }
    TempDir dir;
    const auto bytes = random_bytes(kImageSize, 33);
    write_text(dir.file("in.bin"), std::string(bytes.begin(), bytes.end()));
    std::string command = c.command;
    // The numbers 4 and 5 are the lengths of "{in}" and "{out}"; a renamed placeholder needs its
    // number changed too.
    command.replace(command.find("{in}"), 4, dir.file("in.bin"));
    command.replace(command.find("{out}"), 5, dir.file("out.hex"));
    ASSERT_EQ(run(command), 0) << command;
    PromPtr p = configuration();
    Status st = 0xFFFF;
    PR1_lff(p.get(), dir.file("out.hex").c_str(), st);
    EXPECT_EQ(st, kOk) << command;
    EXPECT_TRUE(bytes_of(p.get()) == bytes) << command;
  }
}

}  // namespace
}  // namespace image
