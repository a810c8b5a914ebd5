#include "image/file_name.h"

namespace image {
namespace {

std::string& buffer() {
  static std::string name;
  return name;
}

}  // namespace

const std::string& current_file_name() {
  return buffer();
}

void set_current_file_name(std::string_view name) {
  buffer().assign(name.substr(0, kFileNameSize));
}

}  // namespace image
