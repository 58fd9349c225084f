// Numbers as the pages and the CSV files of vorta-graf write them: fixed decimals, trailing
// zeros dropped.
#pragma once

#include <cstddef>
#include <string>

namespace vorta::graf {

/// A number with a fixed count of decimals; a value that rounds to zero has no minus sign.
std::string fixed(double v, int decimals);

/// The most characters fixed() writes.
inline constexpr std::size_t kFixedTextMost = 63;

/// The text of fixed(v, decimals) written into `out`, which has room for kFixedTextMost
/// characters; the end of the text.
char* write_fixed(char* out, double v, int decimals);

/// A number without the zeros that end its decimals: 4.5, 0.0045.
std::string trimmed_number(double v, int decimals);

}  // namespace vorta::graf
