// Fixed-width texts as the forms and the image records hold them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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

// `text` without the characters of `blanks` at its end (by default spaces).
inline std::string rtrim(std::string_view text, std::string_view blanks = " ") {
  const std::size_t end = text.find_last_not_of(blanks);
  return std::string(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

// Which letters count as hexadecimal digits: the file readers take either case; the simulated
// radio only the upper case the program sends.
enum class HexLetters { Any, Upper };

// The value of a hexadecimal digit, or -1 for any other character.
constexpr int hex_value(int c, HexLetters letters = HexLetters::Any) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (letters == HexLetters::Any && c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A byte that must never reach a terminal, a printer or standard output as itself: the C0
// control characters and DEL. A line feed or a form feed in a name would end a report line or
// eject a page; an escape would start a terminal command.
inline bool control_byte(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

// `text` with every control byte shown as a space, for a text that came from a file or a radio
// (a name, a customer text) on its way to an output. Every other byte is kept.
inline std::string shown_text(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (control_byte(static_cast<unsigned char>(c))) c = ' ';
  }
  return out;
}

}  // namespace base
