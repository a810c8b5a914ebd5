#include "base/fixed_text.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace base {

char* fixed_text(std::int32_t value, int decimals, char* buffer) {
  if (decimals <= 0) {
    std::snprintf(buffer, kFixedTextSize, "%" PRId32, value);
    return buffer;
  }
  // 10^18 is the largest power of ten that std::int64_t holds.
  if (decimals > 18) decimals = 18;
  std::int64_t d = 1;
  for (int i = 0; i < decimals; ++i) d *= 10;
  // Widened first so that INT32_MIN has a magnitude; the sign is printed apart because -5 / 10 is
  // 0 and would lose it.
  std::int64_t magnitude = std::llabs(static_cast<std::int64_t>(value));
  std::snprintf(buffer, kFixedTextSize, "%s%" PRId64 ".%0*" PRId64, value < 0 ? "-" : "",
                magnitude / d, decimals, magnitude % d);
  return buffer;
}

std::string fixed_text(std::int32_t value, int decimals) {
  char buffer[kFixedTextSize];
  return fixed_text(value, decimals, buffer);
}

std::string fixed_column(std::int32_t value, int decimals, std::size_t width) {
  char buffer[kFixedTextSize];
  const std::string_view text = fixed_text(value, decimals, buffer);
  if (text.size() > width) return std::string(width, '*');
  std::string out(width - text.size(), ' ');
  out += text;
  return out;
}

}  // namespace base
