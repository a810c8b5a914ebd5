// Small byte routines the codecs share. Image values are big-endian; the host is not, so a
// number is copied into or out of the image with its byte order reversed.
#pragma once

#include <cstddef>
#include <string>

namespace base {

// Copies the 4 bytes at `source` to `destination` in reverse order (the two may overlap).
void swap_long(const void* source, void* destination);
// Copies the 2 bytes at `source` to `destination` in reverse order (the two may overlap).
void swap_word(const void* source, void* destination);

// Replaces every character with bit 7 set by a space, up to the terminating NUL; returns text.
// Erased image bytes (0xFF) read as text so turn into blanks.
char* clean_text(char* text);
// The same over the first `size` characters, NULs included.
void clean_text(char* text, std::size_t size);
std::string& clean_text(std::string& text);

}  // namespace base
