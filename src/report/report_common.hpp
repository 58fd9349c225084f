// Pieces shared by the report pages and the result file: the free-model figures, stage
// labels, torque levels and the ratio columns.
#pragma once

#include <array>
#include <string_view>

#include "compute/computation.hpp"
#include "format/layout.hpp"

namespace vorta::report {

/// BETA(1..6), GAMA(1..6), DELTA(1..6) of the free model, in that order; a class the vehicle
/// does not admit shows 0.
Values free_model_values(const Request& request);

/// The characters of a fixed-width text, one value each, for an nA1 item.
void append_fixed(Values& values, std::string_view text, int width);

/// Stage rows of a run: its stage count, within the size of the tables.
int stage_rows(const RunResults& run);

/// Relative torques of the torque levels, 0.1 .. 2.4 x MM: a running sum of 0.1 steps.
std::array<float, kLevels> level_torques();

/// Overall ratio engine to wheels of stage `stage` (0-based) in the run: a road-terrain
/// reduction has one per reduction stage, every other list only the first.
float overall_ratio(const Computation& computation, const RunResults& run, int stage);

/// Gearbox ratio of stage `stage` (0-based) as the utilization table shows it: a reduction that
/// the list folded into the gearbox ratios (half-step, range group, Fuller kind) is taken out again.
float gearbox_ratio(const Computation& computation, const RunResults& run, int stage);

/// Ratio range of the gear-stage list: slowest forward (or creeper) stage over the fastest.
float ratio_range(const BasicData& data);

}  // namespace vorta::report
