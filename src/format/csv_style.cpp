/*
 * Turns the separator and decimal mark a user typed into a CsvStyle, and quotes fields by running
 * the header's put_csv_field template into a plain string collector.
 */
#include "format/csv_style.hpp"

#include <string_view>
#include <utility>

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
  // With a decimal comma, a typed "," passes the list check above and is refused here; left empty,
  // the separator is ';' and never clashes.
  if (chosen.separator == chosen.point) return separator + ": s desetinnou carkou je oddelovac ; | nebo tab";
  // The caller's style is changed only on success, so a refused separator leaves the earlier style
  // in force.
  style = chosen;
  return {};
}

bool csv_needs_quotes(std::string_view text, char separator) {
  // The array has no terminating zero, so its size is passed to the view explicitly.
  const char special[] = {separator, '"', '\r', '\n'};
  return text.find_first_of(std::string_view(special, sizeof special)) != std::string_view::npos;
}

namespace {

// A text that grows by put(), as put_csv_field writes.
struct Text {
  std::string text;
  void put(char c) { text += c; }
  void put(std::string_view s) { text.append(s); }
};

}  // namespace

std::string csv_field(std::string_view text, char separator) {
  Text out;
  put_csv_field(out, text, separator);
  return std::move(out.text);
}

}  // namespace vorta
