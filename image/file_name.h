// File names. A workspace's current disk file name (link/workspace.h) is the default every
// FILE NAME FORM offers, takes every name the user accepts there (even when the load or save
// that follows fails), and is shown on the status panel while a disk file is in use.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace image {

constexpr std::size_t kFileNameSize = 80;

// The defaults image, loaded at start-up, by Clear and after a failed upload.
constexpr const char* kDefaultsFileName = "arv.clr";

// A name as the current file name keeps it: at most kFileNameSize characters.
std::string kept_file_name(std::string_view name);

// A file name as the user means it: without blanks before or after it.
std::string trimmed_file_name(std::string_view name);
// The path a file name stands for: trimmed, and a leading "~/" taken as the home folder
// ($HOME, else the user's entry in the password database; kept as typed when neither is
// known).
std::string file_path(std::string_view name);
// True when the two names lead to the same file: the same file on the same device when both
// exist, else the same path.
bool same_file(const std::string& path_a, const std::string& path_b);
// True when `path` is a regular file (a symbolic link to one counts): one a save would
// overwrite.
bool regular_file_exists(const std::string& path);

}  // namespace image
