#include "page_numbers.hpp"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace vorta::graf {

std::string fixed(double v, int decimals) {
  // The digits as printf's "%.*f" gives them (the same correctly rounded digits, several times
  // faster, which counts on a page of many variants), cut at 63 characters as before.
  char buffer[400];
  const auto written =
      std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals < 0 ? 6 : decimals);
  if (written.ec != std::errc()) std::snprintf(buffer, 64, "%.*f", decimals, v);
  std::string s(buffer, written.ec == std::errc() ? written.ptr : buffer + std::strlen(buffer));
  if (s.size() > 63) s.resize(63);
  // No minus sign on a value that rounds to zero.
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

std::string trimmed_number(double v, int decimals) {
  std::string s = fixed(v, decimals);
  if (s.find('.') == std::string::npos) return s;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

}  // namespace vorta::graf
