/*
 * Moves the simulated radio's memory between bytes in the program and a record file on disk.
 * Loading lays the records over an erased image until the end record; saving copies the memory
 * into an image and writes that out. Both return false with a reason in words when they fail.
 */
#include <filesystem>
#include <system_error>

#include "image/prom.h"
#include "image/record_file.h"
#include "sim/radio.h"

namespace sim {

bool load_memory(const std::string& path, std::vector<std::uint8_t>& memory, std::string& reason) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (!fs::exists(st)) {
    reason = "no such file";
    return false;
  }
  if (!fs::is_regular_file(st)) {
    reason = "not a file";
    return false;
  }
  Status status = kOk;
  image::RecordFilePtr f = image::IH_open(path.c_str(), "r", 0, status);
  if (!f) {
    reason = "cannot be read";
    return false;
  }
  // Bytes that no record covers stay 0xFF, the erased value.
  std::vector<std::uint8_t> bytes(Radio::kMemorySize, 0xFF);
  for (int n = 1;; ++n) {
    const std::uint8_t type = image::IH_read_record(f.get(), status);
    if (status == kEndOfFile) {
      reason = "it ends before its end record";
      return false;
    }
    if (status != kOk) {
      reason = "record " + std::to_string(n) + " has a wrong checksum";
      return false;
    }
    if (type == image::kRecordEnd) break;
    const image::Record& r = f->record;
    // Record addresses count from 0, the first byte of the memory. The sum is made in size_t so
    // that it cannot wrap, and a record that ends exactly at the end passes.
    if (std::size_t{r.address} + r.count > bytes.size()) {
      reason = "record " + std::to_string(n) + " lies outside the radio's memory";
      return false;
    }
    std::copy_n(r.data, r.count, bytes.begin() + r.address);
  }
  Status closed = kOk;
  image::IH_close(f, closed);
  // The caller's memory is replaced only here, so a failed load leaves it as it was.
  memory = std::move(bytes);
  return true;
}

bool save_memory(const std::string& path, std::span<const std::uint8_t> memory,
                 std::string& reason) {
  Status status = kOk;
  image::PromPtr p = image::PROM_creat(Radio::kMemorySize, 0xFF, status);
  if (!p || memory.size() != Radio::kMemorySize) status = kNotValid;
  // Written whole, the image's extent is all of it: the file covers erased bytes too.
  if (status == kOk) {
    image::PROM_write(p.get(), memory.data(), 0, Radio::kMemorySize, status);
  }
  image::FileReport report;
  if (status == kOk) image::PR1_stf(p.get(), path.c_str(), status, &report);
  if (status == kOk) return true;
  reason = image::file_failure_reason(status, report);
  return false;
}

}  // namespace sim
