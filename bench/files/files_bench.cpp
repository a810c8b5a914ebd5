// How long the readers of the program's files take on the biggest inputs they meet: a saved
// configuration image, the worst files a reader still reads to the end (1 MiB, its limit),
// a 1 GB file (refused at open), an endless stream (read up to the limit), and the help and
// choice-list files at and far over their limits. Each must finish well within a second.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "image/address_map.h"
#include "image/record_file.h"
#include "kit/help.h"

namespace {

namespace fs = std::filesystem;

// A folder for the benchmark's files, removed at the end of the run.
struct Scratch {
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "arv-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) dir = pattern;
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string file(const std::string& name) const { return (fs::path(dir) / name).string(); }
  fs::path dir;
};

Scratch& scratch() {
  static Scratch s;
  return s;
}

void write_text(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A sparse file of `size` bytes that begins with `head`.
void write_sparse(const std::string& path, const std::string& head, off_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return;
  [[maybe_unused]] ssize_t n = write(fd, head.data(), head.size());
  [[maybe_unused]] int r = ftruncate(fd, size);
  close(fd);
}

image::PromPtr configuration() {
  Status st = kOk;
  image::PromPtr p = image::PROM_creat(image::kImageSize, image::kImageFill, st);
  image::PROM_poke(p.get(), image::kImageFill, image::kImageSize - 1, st);
  return p;
}

// The text of records of 255 random bytes each, ending just within `size`, and the end record.
std::string long_records(std::size_t size) {
  std::mt19937 random(7);
  std::string text;
  char part[8];
  const std::string end = ":00000001FF\r\n";
  for (unsigned address = 0;; address = (address + 255) % 0x1E00) {
    std::string line = ":FF";
    std::snprintf(part, sizeof part, "%04X00", address);
    line += part;
    unsigned sum = 0xFF + (address >> 8) + (address & 0xFF);
    for (int i = 0; i < 255; ++i) {
      const unsigned b = random() & 0xFF;
      sum += b;
      std::snprintf(part, sizeof part, "%02X", b);
      line += part;
    }
    std::snprintf(part, sizeof part, "%02X\r\n", (0x100 - (sum & 0xFF)) & 0xFF);
    line += part;
    if (text.size() + line.size() + end.size() > size) break;
    text += line;
  }
  return text + end;
}

void load(benchmark::State& state, const std::string& path, Status expected) {
  image::PromPtr p = configuration();
  for (auto _ : state) {
    Status st = 0xFFFF;
    image::PR1_lff(p.get(), path.c_str(), st);
    if (st != expected) state.SkipWithError("unexpected status");
    benchmark::DoNotOptimize(p->bytes.data());
  }
}

void BM_LoadSavedImage(benchmark::State& state) {
  const std::string path = scratch().file("saved.cfg");
  image::PromPtr p = configuration();
  Status st = kOk;
  image::PR1_stf(p.get(), path.c_str(), st);
  load(state, path, kOk);
}
BENCHMARK(BM_LoadSavedImage)->Unit(benchmark::kMillisecond);

void BM_LoadOneMebibyteOfLongRecords(benchmark::State& state) {
  const std::string path = scratch().file("long.cfg");
  write_text(path, long_records(image::kMaxRecordFileSize));
  load(state, path, kOk);
}
BENCHMARK(BM_LoadOneMebibyteOfLongRecords)->Unit(benchmark::kMillisecond);

void BM_LoadOneMebibyteOfPadding(benchmark::State& state) {
  // ':' and then nothing but characters the reader passes over, to the limit.
  const std::string path = scratch().file("padding.cfg");
  write_text(path, ":" + std::string(image::kMaxRecordFileSize - 1, ' '));
  load(state, path, kEndOfFile);
}
BENCHMARK(BM_LoadOneMebibyteOfPadding)->Unit(benchmark::kMillisecond);

void BM_LoadOneGigabyte(benchmark::State& state) {
  const std::string path = scratch().file("huge.cfg");
  write_sparse(path, ":", off_t{1} << 30);
  load(state, path, image::kIhCannotOpen);
}
BENCHMARK(BM_LoadOneGigabyte)->Unit(benchmark::kMillisecond);

void BM_ReadAnEndlessStream(benchmark::State& state) {
  cookie_io_functions_t io = {};
  io.read = [](void*, char* buf, std::size_t size) -> ssize_t {
    for (std::size_t i = 0; i < size; ++i) buf[i] = i == 0 ? ':' : 'x';
    return static_cast<ssize_t>(size);
  };
  for (auto _ : state) {
    image::RecordFile f;
    f.stream = fopencookie(nullptr, "r", io);
    Status st = 0xFFFF;
    image::IH_read_record(&f, st);
    if (st != kEndOfFile) state.SkipWithError("unexpected status");
    std::fclose(f.stream);
    f.stream = nullptr;
  }
}
BENCHMARK(BM_ReadAnEndlessStream)->Unit(benchmark::kMillisecond);

void help_load(benchmark::State& state, const std::string& path, Status expected) {
  for (auto _ : state) {
    if (kit::load_help(path) != expected) state.SkipWithError("unexpected status");
  }
}

void BM_LoadHelpAtItsLimits(benchmark::State& state) {
  // 1536 lines of 78 characters.
  const std::string path = scratch().file("full.hlp");
  std::string text = "*A\n";
  for (std::size_t i = 1; i < kit::kHelpMaxLines; ++i)
    text += std::string(kit::kHelpWidth, 'x') + "\n";
  write_text(path, text);
  help_load(state, path, kOk);
}
BENCHMARK(BM_LoadHelpAtItsLimits)->Unit(benchmark::kMillisecond);

void BM_LoadHelpOfOneGigabyte(benchmark::State& state) {
  const std::string path = scratch().file("huge.hlp");
  write_sparse(path, "*A\n", off_t{1} << 30);
  help_load(state, path, kit::kHelpFileBad);
}
BENCHMARK(BM_LoadHelpOfOneGigabyte)->Unit(benchmark::kMillisecond);

}  // namespace
