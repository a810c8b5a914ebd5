/*
 * Turns a field's picture into a layout, filters typed characters against it, and converts numbers
 * to and from the text it shows. A layout holds two strings of equal length, the characters and a
 * mask that marks each as literal or input, and the rest of the code works from those positions.
 * Numbers are integers with implied decimals: 12345 with four decimals stands for 1.2345.
 * Formatting and parsing split the input positions at the same decimal point, so both agree on
 * which digits are whole and which are fraction.
 */
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "kit/field.h"

namespace kit::picture {

// A '^' makes the next character a literal and is dropped itself: "^A9" gives the characters "A9"
// with the mask "li". A '^' at the very end has nothing to escape and stays as a literal.
Layout layout(const std::string& picture) {
  Layout l;
  for (std::size_t i = 0; i < picture.size(); ++i) {
    char c = picture[i];
    bool literal = true;
    if (c == '^' && i + 1 < picture.size()) {
      c = picture[++i];
    } else {
      literal = std::string_view("X!A9#H\\Z").find(c) == std::string_view::npos;
    }
    l.chars += c;
    l.mask += literal ? 'l' : 'i';
  }
  return l;
}

namespace {
bool is_number(Kind kind) {
  return kind == Kind::Int16 || kind == Kind::Int32;
}
}  // namespace

// Returns the character to store, which may differ from the one typed (upper case for '!' and
// 'H'), or 0 to refuse it. A yes/no field takes only Y and N, whatever its picture says.
char accept(char pic, char ch, Kind kind) {
  const auto u = static_cast<unsigned char>(ch);
  if (u < 0x20 || u == 0x7F) return 0;
  if (kind == Kind::YesNo) {
    const char up = static_cast<char>(std::toupper(u));
    return up == 'Y' || up == 'N' ? up : 0;
  }
  const bool sign_or_blank = ch == '-' || ch == '+' || ch == ' ';
  switch (pic) {
    case 'X':
      return u < 0x7F ? ch : 0;
    case '!':
      // The radio stores 7-bit text: a byte of a multi-byte character would reach the image
      // as some other letter.
      return u < 0x7F ? static_cast<char>(std::toupper(u)) : 0;
    case 'A':
      return (u < 0x7F && std::isalpha(u)) || ch == ' ' ? ch : 0;
    case '9':
      return std::isdigit(u) || sign_or_blank ? ch : 0;
    case '#':
      if (std::isdigit(u) || sign_or_blank || ch == '.') return ch;
      // The exponent is stored in upper case because parse_number() looks only for 'E'.
      return ch == 'e' || ch == 'E' ? 'E' : 0;
    case 'H':
      if (std::isxdigit(u)) return static_cast<char>(std::toupper(u));
      // Blanks pad a number and are skipped when it is parsed; a field of another kind takes hex
      // digits only.
      return is_number(kind) && ch == ' ' ? ch : 0;
    case '\\':
      if (ch >= '0' && ch <= '7') return ch;
      return is_number(kind) && sign_or_blank ? ch : 0;
    case 'Z':
      return ch;
    default:
      return 0;
  }
}

// Counts the input places after a literal point: "999.99" gives 2. A point typed into a '#' place
// is not part of the layout and does not count.
int implied_decimals(const Layout& l) {
  int n = 0;
  bool after_point = false;
  for (int i = 0; i < l.width(); ++i) {
    if (!l.input(i) && l.chars[i] == '.')
      after_point = true;
    else if (after_point && l.input(i))
      ++n;
  }
  return n;
}

int number_base(const Layout& l) {
  for (std::size_t i = 0; i < l.chars.size(); ++i)
    if (l.mask[i] == 'i' && l.chars[i] == 'H') return 16;
  return 10;
}

namespace {

// The input positions before and after the decimal point literal (all of them when the
// picture has none).
void regions(const Layout& l, std::vector<int>& whole, std::vector<int>& frac) {
  // Only the first literal point divides the picture. For "99.99" the whole places are 0 and 1,
  // the fraction places 3 and 4.
  std::size_t point = std::string::npos;
  for (std::size_t i = 0; i < l.chars.size(); ++i)
    if (l.mask[i] == 'l' && l.chars[i] == '.') {
      point = i;
      break;
    }
  for (int i = 0; i < l.width(); ++i) {
    if (!l.input(i)) continue;
    if (point != std::string::npos && static_cast<std::size_t>(i) > point)
      frac.push_back(i);
    else
      whole.push_back(i);
  }
}

std::int64_t pow10(int n) {
  std::int64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

std::string digits(std::uint64_t v, int base) {
  static const char* hex = "0123456789ABCDEF";
  std::string s;
  // The body runs once even for zero, so 0 gives "0" and not an empty string.
  do {
    s.insert(s.begin(), hex[v % static_cast<unsigned>(base)]);
    v /= static_cast<unsigned>(base);
  } while (v);
  return s;
}

}  // namespace

std::string format_number(std::int64_t value, const Layout& l, int decimals, int base) {
  std::string out = l.chars;
  std::vector<int> whole, frac;
  regions(l, whole, frac);
  for (int i : whole) out[i] = ' ';
  for (int i : frac) out[i] = ' ';
  const bool neg = value < 0;
  // Adding 1 before negating keeps the most negative 64-bit value from overflowing; the 1 is put
  // back after the cast to unsigned.
  const std::uint64_t mag =
      neg ? static_cast<std::uint64_t>(-(value + 1)) + 1 : static_cast<std::uint64_t>(value);
  std::string w, f;
  if (!frac.empty() && decimals > 0) {
    const int fd = static_cast<int>(frac.size());
    std::uint64_t scaled = mag;
    int d = decimals;
    // Show as many decimals as the picture has places for.
    while (d > fd) {
      // Surplus decimals are cut off, not rounded: 12399 with four decimals shows as 1.23 in two
      // places.
      scaled /= 10;
      --d;
    }
    while (d < fd) {
      scaled *= 10;
      ++d;
    }
    const auto p = static_cast<std::uint64_t>(pow10(fd));
    w = digits(scaled / p, 10);
    f = digits(scaled % p, 10);
    // Restores leading zeros: a remainder of 5 in two places must read "05", or 1.05 would show as
    // 1.5.
    f.insert(0, static_cast<std::size_t>(fd) - f.size(), '0');
  } else {
    w = digits(mag, base);
  }
  // The sign takes up a whole place, so -5 with two decimals in "99.99" becomes "-0.05" and fills
  // the field.
  if (neg) w.insert(w.begin(), '-');
  // A number too wide fills the input places with asterisks rather than lose digits; the literals
  // stay.
  if (w.size() > whole.size() || f.size() > frac.size()) {
    for (int i : whole) out[i] = '*';
    for (int i : frac) out[i] = '*';
    return out;
  }
  for (std::size_t k = 0; k < w.size(); ++k) out[whole[whole.size() - w.size() + k]] = w[k];
  for (std::size_t k = 0; k < f.size(); ++k) out[frac[k]] = f[k];
  return out;
}

// Reads the text by picture position, so it must be laid out as format_number() writes it. On
// failure the value is left at 0; a blank field parses as 0.
bool parse_number(const std::string& text, const Layout& l, int decimals, int base,
                  std::int64_t& value) {
  value = 0;
  std::vector<int> whole, frac;
  regions(l, whole, frac);
  std::string w, f;
  // Blanks are dropped wherever they stand among the whole places, so "1 2" reads as 12.
  for (int i : whole)
    if (i < static_cast<int>(text.size()) && text[i] != ' ') w += text[i];
  for (int i : frac) f += i < static_cast<int>(text.size()) ? text[i] : ' ';
  while (!f.empty() && f.back() == ' ') f.pop_back();
  // A blank before a later fraction digit holds its place as zero: " 5" becomes "05", five
  // hundredths.
  for (char& c : f)
    if (c == ' ') c = '0';

  bool neg = false;
  if (!w.empty() && (w[0] == '-' || w[0] == '+')) {
    neg = w[0] == '-';
    w.erase(0, 1);
  }
  // A free-form number ('#' pictures): decimal point and exponent typed by the user. In a
  // hexadecimal number E is a digit.
  if (base != 16 && w.find_first_of(".E") != std::string::npos) {
    // A typed point or exponent cannot be combined with digits in the picture's own fraction
    // places.
    if (!f.empty()) return false;
    char* end = nullptr;
    const double d = std::strtod(w.c_str(), &end);
    if (!end || *end || w.empty()) return false;
    const double scaled = std::round(d * static_cast<double>(pow10(decimals)));
    // Written as a negated comparison so that an infinite result or NaN is refused too, before the
    // cast to a 64-bit integer.
    if (!(std::fabs(scaled) < 9.0e18)) return false;
    value = static_cast<std::int64_t>(neg ? -scaled : scaled);
    return true;
  }
  std::uint64_t acc = 0;
  for (char c : w) {
    int dv;
    if (c >= '0' && c <= '9')
      dv = c - '0';
    else if (base == 16 && c >= 'A' && c <= 'F')
      dv = c - 'A' + 10;
    else if (base == 16 && c >= 'a' && c <= 'f')
      dv = c - 'a' + 10;
    else
      return false;
    if (dv >= base) return false;
    acc = acc * static_cast<unsigned>(base) + static_cast<unsigned>(dv);
    // Tested after each digit, so the accumulator stops long before 64 bits could overflow.
    if (acc > (1ull << 53)) return false;
  }
  std::int64_t v = static_cast<std::int64_t>(acc);
  if (!frac.empty() && decimals > 0) {
    for (char c : f)
      if (c < '0' || c > '9') return false;
    std::int64_t fv = 0;
    int fd = 0;
    for (char c : f) {
      if (fd == decimals) break;  // places past the implied decimals are dropped
      fv = fv * 10 + (c - '0');
      ++fd;
    }
    // Scales a short fraction up to the implied decimals: "12.5" with four gives 5000, and the
    // value becomes 12 * 10000 + 5000 = 125000.
    while (fd < decimals) {
      fv *= 10;
      ++fd;
    }
    v = v * pow10(decimals) + fv;
  } else if (!f.empty()) {
    return false;
  }
  value = neg ? -v : v;
  return true;
}

}  // namespace kit::picture
