// The configuration-file reader: any file loads or fails cleanly, in bounded time, and the
// image it leaves saves and loads back byte for byte.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_common.h"
#include "image/address_map.h"
#include "image/record_file.h"

namespace {

image::PromPtr configuration() {
  Status st = kOk;
  image::PromPtr p = image::PROM_creat(image::kImageSize, image::kImageFill, st);
  image::PROM_poke(p.get(), image::kImageFill, image::kImageSize - 1, st);
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string in = fuzz::scratch_dir() + "/in.hex";
  const std::string out = fuzz::scratch_dir() + "/out.hex";
  fuzz::write_file(in, data, size);

  image::PromPtr first = configuration();
  Status st = 0xFFFF;
  image::PR1_lff(first.get(), in.c_str(), st);
  FUZZ_CHECK(st == kOk || st == kEndOfFile || st == image::kIhChecksum ||
             st == image::kIhCannotOpen);
  FUZZ_CHECK(first->bytes.size() == image::kImageSize);

  image::PR1_stf(first.get(), out.c_str(), st);
  FUZZ_CHECK(st == kOk);
  image::PromPtr second = configuration();
  image::PR1_lff(second.get(), out.c_str(), st);
  FUZZ_CHECK(st == kOk);
  FUZZ_CHECK(first->bytes == second->bytes);
  return 0;
}
