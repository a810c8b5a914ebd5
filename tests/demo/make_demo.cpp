// Writes the demonstration configuration as a configuration file:  arv_make_demo data/demo.hex
#include <cstdio>

#include "cli/line_dialog.h"
#include "demo_image.h"
#include "image/address_map.h"
#include "image/record_file.h"

// Exits with 2 for a wrong argument count, 1 when building or writing fails and 0 on success. The
// output is opened for writing only after build_demo has succeeded, so a failed build leaves an
// existing file alone. Dialog messages go to standard error.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  Status st = kOk;
  image::PromPtr p = image::PROM_creat(image::kImageSize, image::kImageFill, st);
  if (!p) return 1;
  image::PROM_poke(p.get(), image::kImageFill, image::kImageSize - 1, st);
  cli::LineDialog dialog({.out = stderr});
  if (!demo::build_demo(p.get(), dialog)) {
    std::fprintf(stderr, "%s: the demonstration configuration could not be built\n", argv[0]);
    return 1;
  }
  image::PR1_stf(p.get(), argv[1], st);
  if (st != kOk) {
    std::fprintf(stderr, "%s: cannot write %s (%04X)\n", argv[0], argv[1], st);
    return 1;
  }
  return 0;
}
