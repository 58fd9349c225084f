// The comparison page: several variants (vehicles, uses, aggregates or trips) side by side —
// their total spectra on one chart, the utilization of their stages grouped by variant, a table
// of equivalent torques, cycles, trip and component lives with the differences to the first
// variant, and the input data that differ between them.
#pragma once

#include <string>
#include <vector>

#include "result_reader.hpp"

namespace vorta::graf {

struct Variant {
  std::string letter;  ///< "A", "B", ...
  std::string source;  ///< the input file, and the computation of a study: "uik.json #2"
  ResultFile file;
};

/// The input data that differ between the variants: each item with its value per variant,
/// "UIK" {"3.42", "3.73", "4.11"}.
struct ChangedItem {
  std::string name;
  std::vector<std::string> values;
};
std::vector<ChangedItem> changed_inputs(const std::vector<Variant>& variants);

std::string render_comparison(const std::vector<Variant>& variants);

}  // namespace vorta::graf
