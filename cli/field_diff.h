// The differences between two configuration images, as the fields an operator edits rather
// than as bytes:
//
//   channel 12 receive frequency: 151.4000 -> 151.4125
//   group 3 channel list: 1 2 5 -> 1 2 6
//   option Beep Volume Message Detected: High Volume -> Silent
//   byte 1F00: 12 -> 34
//
// Each image is decoded with its own identification block (its own synthesizer and offsets),
// so two radios of different bands compare by frequency, not by divide value. Bytes that
// differ where no field differs (an unused bit of a record, a check byte on its own, the
// spare area) are listed one by one as "byte ADDR: AA -> BB".
#pragma once

#include <string>
#include <vector>

#include "channels/ctcss.h"
#include "image/model_table.h"
#include "image/prom.h"

namespace cli {

// One field (or byte) in which the images differ, its value in each as shown.
struct FieldDifference {
  std::string field;  // "channel 12 receive frequency", "byte 1F00"
  std::string a;      // "151.4000", "12"
  std::string b;
  // "channel 12 receive frequency: 151.4000 -> 151.4125"
  std::string text() const { return field + ": " + a + " -> " + b; }
  bool operator==(const FieldDifference&) const = default;
};

// A and B must be configuration images (0x2000 bytes).
std::vector<FieldDifference> differences(image::Prom* a, image::Prom* b, image::ModelTable* models,
                                         channels::CtcssTable* ctcss);
// The same, each as its text().
std::vector<std::string> field_differences(image::Prom* a, image::Prom* b,
                                           image::ModelTable* models, channels::CtcssTable* ctcss);

}  // namespace cli
