// Charts of a group of many variants, where one chart of them all would be a tangle: the spectra
// as small multiples on shared axes, and the utilization of the stages as a table of shaded cells.
#pragma once

#include <string>
#include <vector>

#include "charts.hpp"
#include "comparison.hpp"

namespace vorta::graf {

/// One small chart per curve on the shared `axes`, the curve in its colour over the group's
/// reference curve (the first) in grey, so that each variant is read against the reference.
void spectrum_multiples(std::string& page, const Axes& axes, const std::vector<Curve>& curves, Reference reference);

/// The time utilization TAU of every stage (columns, in the order the variants first name them)
/// of each variant (rows) at reduction stage `run_number`, each cell shaded by its value.
void utilization_table(std::string& page, int run_number, const std::vector<VariantBars>& variants);

/// The stylesheet of these charts.
extern const char* const kMultiplesStyle;

}  // namespace vorta::graf
