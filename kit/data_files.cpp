/*
 * Hands the kit's data file lookup unchanged to the base layer.
 */
#include "kit/data_files.h"

#include "base/data_files.h"

namespace kit {

std::string data_file_path(const std::string& name) {
  return base::data_file_path(name);
}

}  // namespace kit
