// How the CSV tables of the programs separate their fields and write decimals: ',' and '.' by
// default, ';' and ',' for spreadsheets in Czech settings.
#pragma once

#include <string>

namespace vorta {

struct CsvStyle {
  char separator = ',';
  char point = '.';
};

/// The style of a separator as typed ("" for the default, ",", ";", "|", "tab") and the decimal
/// comma (which makes ';' the default separator and refuses ','); the message of a separator not
/// allowed ("x: povoleno , ; | nebo tab"), or empty.
std::string csv_style(const std::string& separator, bool decimal_comma, CsvStyle& style);

}  // namespace vorta
