#include "page_numbers.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <system_error>

namespace vorta::graf {

namespace {

// A value below a million with one decimal, the way of most numbers of a chart: its digits are
// those of v x 10 rounded to a whole number, which the exact product decides (ties to even, as
// the digits of to_chars are rounded), written here several times faster than to_chars writes
// them.
char* write_tenths(char* out, double v) {
  const double product = v * 10;
  const double error = std::fma(v, 10.0, -product);  // product + error is v x 10 exactly
  const double below = std::floor(product);
  double whole = std::nearbyint(product);
  // A product halfway between two whole numbers is a tie only where v x 10 is too; else the
  // error tells the side. (below + 0.5 is exact, where product - below might not be.)
  if (product == below + 0.5 && error != 0) whole = error > 0 ? below + 1 : below;
  auto tenths = static_cast<long long>(whole);
  const bool negative = tenths < 0;  // no minus sign on a value that rounds to zero
  if (negative) tenths = -tenths;
  char text[24];
  char* first = text + sizeof text;
  *--first = static_cast<char>('0' + tenths % 10);
  *--first = '.';
  tenths /= 10;
  do {
    *--first = static_cast<char>('0' + tenths % 10);
    tenths /= 10;
  } while (tenths != 0);
  if (negative) *--first = '-';
  return std::copy(static_cast<const char*>(first), static_cast<const char*>(text + sizeof text), out);
}

}  // namespace

char* write_fixed(char* out, double v, int decimals) {
  if (decimals == 1 && std::fabs(v) < 1e6) return write_tenths(out, v);
  // The digits as printf's "%.*f" gives them (the same correctly rounded digits, several times
  // faster, which counts on a page of many variants), cut at 63 characters as before.
  char buffer[400];
  const auto written =
      std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals < 0 ? 6 : decimals);
  if (written.ec != std::errc()) std::snprintf(buffer, kFixedTextMost + 1, "%.*f", decimals, v);
  std::string_view text(
      buffer, written.ec == std::errc() ? static_cast<std::size_t>(written.ptr - buffer) : std::strlen(buffer));
  text = text.substr(0, kFixedTextMost);
  // No minus sign on a value that rounds to zero.
  if (text[0] == '-' && text.find_first_not_of("-0.") == std::string_view::npos) text.remove_prefix(1);
  return std::copy(text.begin(), text.end(), out);
}

std::string fixed(double v, int decimals) {
  char text[kFixedTextMost];
  return std::string(text, write_fixed(text, v, decimals));
}

std::string trimmed_number(double v, int decimals) {
  std::string s = fixed(v, decimals);
  if (s.find('.') == std::string::npos) return s;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

}  // namespace vorta::graf
