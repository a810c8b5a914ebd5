// The current disk file name: one buffer for the whole run. It is the default every FILE NAME
// FORM offers, takes every name the user accepts there (even when the load or save that
// follows fails), and is shown on the status panel while a disk file is in use.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace image {

constexpr std::size_t kFileNameSize = 80;

// The defaults image, loaded at start-up, by Clear and after a failed upload.
constexpr const char* kDefaultsFileName = "arv.clr";

const std::string& current_file_name();
// Keeps at most kFileNameSize characters.
void set_current_file_name(std::string_view name);

}  // namespace image
