// Texts and values of the result file as HTML text of the page.
#pragma once

#include <string>
#include <string_view>

#include "report/records.hpp"

namespace vorta::graf {

/// Text of the result file (code page 1250) as UTF-8 for the page, with the characters that
/// HTML reserves written as entities.
std::string html_text(std::string_view cp1250);

/// A fixed-width text of the file without its padding, as HTML text.
std::string field_text(std::string_view padded);

/// What the page shows in place of a value the file holds as asterisks.
inline constexpr const char* kMissing = "<span class=\"missing\" title=\"hodnota se nevesla do sveho pole\">***</span>";

/// A value with a fixed count of decimals, or the mark of a missing one.
std::string num(const Real& v, int decimals);
std::string num(const Whole& v);

/// A whole number with thin spaces between the thousands.
std::string grouped(double v);

/// A count of cycles, grouped, or the mark of a missing one.
std::string count(const Real& v);

/// The distance of the trip: "LC = 100 km".
std::string lc_text(const ResultFile& file);

}  // namespace vorta::graf
