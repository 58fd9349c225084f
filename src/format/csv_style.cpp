#include "format/csv_style.hpp"

#include <string_view>

namespace vorta {

std::string csv_style(const std::string& separator, bool decimal_comma, CsvStyle& style) {
  CsvStyle chosen;
  chosen.point = decimal_comma ? ',' : '.';
  if (separator.empty())
    chosen.separator = decimal_comma ? ';' : ',';
  else if (separator == "tab" || separator == "\\t")
    chosen.separator = '\t';
  else if (separator.size() == 1 && std::string_view(",;|\t").find(separator[0]) != std::string_view::npos)
    chosen.separator = separator[0];
  else
    return separator + ": povoleno , ; | nebo tab";
  if (chosen.separator == chosen.point) return separator + ": s desetinnou carkou je oddelovac ; | nebo tab";
  style = chosen;
  return {};
}

}  // namespace vorta
