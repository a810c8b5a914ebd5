// Fixed-width texts as the forms and the image records hold them.
#pragma once

#include <cstddef>
#include <string>

namespace base {

// The character at position i of a fixed-width text; past its end a text reads as spaces, as a
// form's input buffer does.
inline char char_at(const std::string& text, std::size_t i) {
  return i < text.size() ? text[i] : ' ';
}

// Blank: nothing but spaces and tabs in the first `length` characters, or before a terminator
// that comes sooner.
inline bool blank(const char* text, std::size_t length) {
  for (std::size_t i = 0; i < length && text[i] != '\0'; ++i)
    if (text[i] != ' ' && text[i] != '\t') return false;
  return true;
}

}  // namespace base
