// How the CSV tables of the programs separate their fields and write decimals: ',' and '.' by
// default, ';' and ',' for spreadsheets in Czech settings.
#pragma once

#include <string>
#include <string_view>

namespace vorta {

struct CsvStyle {
  char separator = ',';
  char point = '.';
};

/// The style of a separator as typed ("" for the default, ",", ";", "|", "tab") and the decimal
/// comma (which makes ';' the default separator and refuses ','); the message of a separator not
/// allowed ("x: povoleno , ; | nebo tab"), or empty.
std::string csv_style(const std::string& separator, bool decimal_comma, CsvStyle& style);

/// Does a field need quotes (RFC 4180): the separator, a quote or a line break inside.
bool csv_needs_quotes(std::string_view text, char separator);

/// A field as it stands in a row: in quotes with every quote doubled where it needs quotes,
/// else as it is.
std::string csv_field(std::string_view text, char separator = ',');

/// The same field written to any output with put(char) and put(std::string_view): quoted where
/// csv_needs_quotes says so, a quote inside doubled.
template <class Output>
void put_csv_field(Output& out, std::string_view text, char separator) {
  if (!csv_needs_quotes(text, separator)) {
    out.put(text);
    return;
  }
  out.put('"');
  for (char c : text) {
    if (c == '"') out.put('"');
    out.put(c);
  }
  out.put('"');
}

}  // namespace vorta
