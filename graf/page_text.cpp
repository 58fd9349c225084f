/*
 * Turns texts and values of the result file into HTML text: code page 1250 becomes UTF-8 with
 * entities, numbers go through fixed(), and asterisk fields become the missing mark.
 */
#include "page_text.hpp"

#include <cmath>

#include "format/charset.hpp"
#include "page_numbers.hpp"

namespace vorta::graf {

// Each byte maps on its own: reserved ASCII becomes an entity, bytes from 0x80 up are decoded as
// code page 1250, and control bytes, tab and newline included, become kNoCharacter.
std::string html_text(std::string_view cp1250) {
  std::string out;
  out.reserve(cp1250.size());
  for (char ch : cp1250) {
    const auto b = static_cast<unsigned char>(ch);
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default:
        if (b >= 0x80)
          append_utf8(out, cp1250_code_point(b));
        else if (b < 0x20 || b == 0x7F)
          append_utf8(out, kNoCharacter);
        else
          out += ch;
    }
  }
  return out;
}

std::string field_text(std::string_view padded) { return html_text(unpadded(padded)); }

std::string num(const Real& v, int decimals) { return v ? fixed(*v, decimals) : kMissing; }
std::string num(const Whole& v) { return v ? std::to_string(*v) : kMissing; }

// Groups the rounded magnitude in threes from the right: 1234567 gives 1 234 567 with thin spaces.
// The sign is added only at -0.5 or below, so -0.4 gives "0".
std::string grouped(double v) {
  std::string digits = fixed(std::fabs(v), 0);
  std::string out;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += "\u2009";
    out += digits[i];
  }
  return (v <= -0.5 ? "-" : "") + out;
}

std::string count(const Real& v) { return v ? grouped(*v) : kMissing; }

std::string lc_text(const ResultFile& file) { return "LC = " + num(file.input.LC, 0) + " km"; }

}  // namespace vorta::graf
