// The rules the identification and option forms hold their fields to, without a screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "image/model_table.h"

namespace radio::ui {

// The three characters every model number of the table begins with ("47-"); the model number
// field shows them fixed and takes the five after them.
std::string model_prefix(const image::ModelTable* models);

// A model of the table as the Model Number field's list (F2) shows it: model number, band and
// reference frequency, "47-5102B  450-470 MHz  12.5 kHz".
std::string model_line(const image::ModelRow& row);
// Whether the table knows the model number (its first eight characters, exactly).
bool model_known(image::ModelTable* models, std::string_view model);

// What a model number typed over a valid one changes. Only the characters after the fixed
// prefix count (the field cannot change the prefix): the seventh character, the control head
// type, may change; any other change is refused.
enum class ModelChange {
  None,      // the same model number
  HeadType,  // only the seventh character differs
  Other,     // a character other than the seventh differs
};
ModelChange model_change(std::string_view current, std::string_view typed);
// `current` with the control head type of `typed`.
std::string with_head_type(std::string_view current, std::string_view typed);
// Control head type "2" shows channel and group names; the others do not.
bool head_shows_names(std::string_view model);

// The reference frequency field can be edited only on models whose fourth character is "5"
// or "6" (the 12.5 kHz families, which also run at 5.0 kHz).
bool reference_editable(std::string_view model);
// The reference frequencies a radio accepts, in 100 Hz units: 12.5 and 5.0 kHz.
constexpr std::int32_t kReference12k5 = 125;
constexpr std::int32_t kReference5k0 = 50;
constexpr bool reference_valid(std::int32_t reference) {
  return reference == kReference12k5 || reference == kReference5k0;
}

// The squelch tail delays as the radio keeps them: noise and CTCSS in steps of 5 ms up to
// 1275 ms; DCS in steps of 7.44 ms up to 1897.20 ms (hundredths of a millisecond). Values are
// rounded to the nearest step, then limited.
constexpr std::int32_t kTailMax = 1275;
constexpr std::int32_t kDcsTailMax = 189720;
std::int32_t round_tail(std::int32_t ms);
std::int32_t round_dcs_tail(std::int32_t hundredths);

}  // namespace radio::ui
