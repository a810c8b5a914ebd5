// The demonstration configuration that data/demo.hex holds and the simulated radio starts
// with: a UHF radio of a utility company as a dealer would have programmed it, so that a
// newcomer, a trainer or a test meets a radio that looks like one in the field.
#pragma once

#include "base/dialog.h"
#include "image/prom.h"

namespace demo {

// The model number: UHF 450-470 MHz, 12.5 kHz channel step, a control head with names.
inline constexpr const char* kModel = "47-5102B";
inline constexpr int kChannels = 24;
inline constexpr int kGroups = 3;

// Fills a configuration image (0x2000 bytes): the defaults, then identification, options,
// channels, groups and channel lists, each written by its own codec as an accepted form would.
// False when a codec or table refuses something (a tone not in the table, an unknown model);
// what a codec says goes to `dialog`.
bool build_demo(image::Prom* configuration, base::Dialog& dialog);

}  // namespace demo
