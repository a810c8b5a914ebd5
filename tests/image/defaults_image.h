// The defaults image that data/arv.clr holds: a blank radio the way a dealer starts one.
#pragma once

#include "image/prom.h"

namespace defaults {

// Fills a configuration image (0x2000 bytes) with the defaults.
void build_defaults(image::Prom* configuration);

}  // namespace defaults
