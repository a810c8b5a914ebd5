/*
 * Reverses the byte order of 2- and 4-byte values and turns characters with the high bit set into
 * blanks. Both swaps share one template; the clean_text forms share one test and differ in how
 * they find the end.
 */
#include "base/bytes.h"

#include <cstdint>
#include <cstring>

namespace base {
namespace {

template <std::size_t N>
void reverse_copy(const void* source, void* destination) {
  std::uint8_t in[N];
  std::memcpy(in, source, N);  // through a copy, so that source and destination may overlap
  auto* out = static_cast<std::uint8_t*>(destination);
  // The bytes 12 34 56 78 become 78 56 34 12; a second pass restores them.
  for (std::size_t i = 0; i < N; ++i) out[i] = in[N - 1 - i];
}

bool high_bit(char c) {
  return (static_cast<unsigned char>(c) & 0x80) != 0;
}

}  // namespace

void swap_long(const void* source, void* destination) {
  reverse_copy<4>(source, destination);
}
void swap_word(const void* source, void* destination) {
  reverse_copy<2>(source, destination);
}

char* clean_text(char* text) {
  // The text must end in a NUL; its length does not change.
  for (char* p = text; *p != '\0'; ++p) {
    if (high_bit(*p)) *p = ' ';
  }
  return text;
}

void clean_text(char* text, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (high_bit(text[i])) text[i] = ' ';
  }
}

std::string& clean_text(std::string& text) {
  for (char& c : text) {
    if (high_bit(c)) c = ' ';
  }
  return text;
}

}  // namespace base
