// How deep a job file nests its tables. The TOML parser follows every level of a dotted key
// (a.b.c = 1), a table header ([a.b.c]), an array or an inline table with a call of its own,
// and builds a table per level; a file of a megabyte can nest half a million levels and end
// the program with a stack overflow. The text is measured before it is parsed.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace vorta::calc {

/// The most levels a job may nest: dots of a key, of a table header, arrays and inline tables
/// together. A job nests a few.
inline constexpr int kMaxNesting = 64;

/// A place in a text: line and column, 1 the first; the column counts bytes.
struct TextPlace {
  std::size_t line = 0, column = 0;
};

/// Where `text` first nests deeper than kMaxNesting levels, or none. Strings and comments are
/// passed over; a text that is not TOML is measured as far as it goes, and the parser reports
/// its faults.
std::optional<TextPlace> too_deep(std::string_view text);

}  // namespace vorta::calc
