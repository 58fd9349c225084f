#include "page_numbers.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <system_error>

namespace vorta::graf {

char* write_fixed(char* out, double v, int decimals) {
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
