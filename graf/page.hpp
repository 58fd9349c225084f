// The page of charts made from a result file: one self-contained HTML document with inline
// SVG, no script and nothing loaded from elsewhere, so that it opens offline in any browser.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "result_reader.hpp"

namespace vorta::graf {

/// The whole page. `source_name` is the result file's name as the user gave it.
std::string render_page(const ResultFile& file, std::string_view source_name);

/// Cumulative cycles of a spectrum row: entry L-1 holds the cycles at level L or above, the
/// number of times the relative torque L/10 is reached or exceeded. Reverse rows count with
/// their magnitude; a missing level counts as no cycles.
std::array<double, kLevels> exceedance(const std::array<Real, kLevels>& cycles);

/// Text of the result file (code page 1250) as UTF-8 for the page, with the characters that
/// HTML reserves written as entities.
std::string html_text(std::string_view cp1250);

}  // namespace vorta::graf
