/*
 * Pure checks and conversions for the identification forms, working on their arguments alone.
 * Model numbers are compared as exactly eight blank-padded characters, so short or long input can
 * be indexed without a length check once it has been padded. The tail delays are rounded to the
 * radio's steps by integer arithmetic.
 */
#include "radio/ui/ident_rules.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace radio::ui {
namespace {

constexpr std::size_t kModelLength = 8;
constexpr std::size_t kPrefixLength = 3;
constexpr std::size_t kHeadTypeAt = 6;  // the seventh character
constexpr std::size_t kFamilyAt = 3;    // the fourth character
constexpr const char* kUsualPrefix = "47-";

// The model number as its 8 characters, blank-padded.
std::string eight(std::string_view text) {
  std::string s(text.substr(0, std::min(text.size(), kModelLength)));
  s.resize(kModelLength, ' ');
  return s;
}

constexpr std::int32_t kTailStep = 5;
constexpr std::int32_t kDcsTailStep = 744;

}  // namespace

std::string model_prefix(const image::ModelTable* models) {
  // No table, an empty one or a blank first row gives the usual prefix.
  if (!models || models->rows.empty() || models->rows.front().model[0] == '\0') return kUsualPrefix;
  return std::string(models->rows.front().model, kPrefixLength);
}

std::string model_line(const image::ModelRow& row) {
  char band[16], line[48];
  std::snprintf(band, sizeof band, "%d-%d", std::atoi(row.band_low), std::atoi(row.band_high));
  // A reference of 125 splits into 12 and 5 and prints as 12.5.
  std::snprintf(line, sizeof line, "%-8.8s  %7s MHz  %2d.%d kHz", row.model, band,
                row.reference / 10, row.reference % 10);
  return line;
}

bool model_known(image::ModelTable* models, std::string_view model) {
  Status status = kOk;
  image::MTAB_lookup(models, eight(model).c_str(), status);
  return status == image::kMtabFound;
}

ModelChange model_change(std::string_view current, std::string_view typed) {
  const std::string a = eight(current), b = eight(typed);
  bool head = false;
  for (std::size_t i = kPrefixLength; i < kModelLength; ++i) {
    if (a[i] == b[i]) continue;
    // A difference outside the head type position decides at once, even when the head type differs
    // too.
    if (i != kHeadTypeAt) return ModelChange::Other;
    head = true;
  }
  return head ? ModelChange::HeadType : ModelChange::None;
}

std::string with_head_type(std::string_view current, std::string_view typed) {
  std::string s = eight(current);
  s[kHeadTypeAt] = eight(typed)[kHeadTypeAt];
  return s;
}

bool head_shows_names(std::string_view model) {
  return model.size() > kHeadTypeAt && model[kHeadTypeAt] == '2';
}

bool reference_editable(std::string_view model) {
  return model.size() > kFamilyAt && (model[kFamilyAt] == '5' || model[kFamilyAt] == '6');
}

std::int32_t round_tail(std::int32_t ms) {
  // Adding half a step before dividing rounds to the nearest: 12 gives 10, 13 gives 15. The limit
  // comes last, so 1278 rounds to 1280 and is cut to 1275.
  return std::clamp((ms + kTailStep / 2) / kTailStep * kTailStep, 0, kTailMax);
}

std::int32_t round_dcs_tail(std::int32_t hundredths) {
  // 1115 gives 744 and 1116 gives 1488; the limit is 255 whole steps.
  return std::clamp((hundredths + kDcsTailStep / 2) / kDcsTailStep * kDcsTailStep, 0, kDcsTailMax);
}

}  // namespace radio::ui
