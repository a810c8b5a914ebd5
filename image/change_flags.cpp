/*
 * Keeps one function-local set of flags, all false when first used.
 */
#include "image/change_flags.h"

namespace image {

ChangeFlags& change_flags() {
  static ChangeFlags flags;
  return flags;
}

}  // namespace image
