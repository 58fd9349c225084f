// The page of charts made from a result file: one self-contained HTML document with inline
// SVG, no script and nothing loaded from elsewhere, so that it opens offline in any browser.
#pragma once

#include <string>
#include <string_view>

#include "charts.hpp"
#include "page_text.hpp"
#include "report/result_reader.hpp"

namespace vorta::graf {

/// The whole page. `source_name` is the result file's name as the user gave it.
std::string render_page(const ResultFile& file, std::string_view source_name);

}  // namespace vorta::graf
