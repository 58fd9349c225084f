// Pieces shared by the report pages and the result file: the chosen aggregate, the condition
// sets, the free-model figures, stage labels, torque levels and the ratio columns.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "compute/run_results.hpp"
#include "console/layout.hpp"
#include "session/state.hpp"

namespace vorta::report {

/// Name of the aggregate at whose input the results are given: the first one asked for, in
/// the order gearbox, auxiliary gearbox, axle drive, wheel reduction (blanks when none is).
std::string chosen_aggregate_name(const State& state);

/// Free-model figure of road class 1..6. A class the vehicle's specific mass does not admit
/// was never asked, whatever an earlier vehicle left there: it counts as 0.
float free_model_figure(const std::array<float, 6>& figures, int road_class, float P);

/// BETA(1..6), GAMA(1..6), DELTA(1..6) of the free model, in that order.
Values free_model_values(const State& state);

/// The characters of a fixed-width text, one value each, for an nA1 item.
void append_fixed(Values& values, std::string_view text, int width);

/// Stage rows of a run: its stage count, within the size of the tables.
int stage_rows(const RunResults& run);

/// Relative torques of the torque levels, 0.1 .. 2.4 x MM: a running sum of 0.1 steps.
std::array<float, kLevels> level_torques();

/// Overall ratio engine to wheels of stage `stage` (0-based) in the run: a road-terrain
/// reduction has one per reduction stage, every other list only the first.
float overall_ratio(const State& state, const RunResults& run, int stage);

/// Ratio range of the gear-stage list: slowest forward (or creeper) stage over the fastest.
float ratio_range(const BasicData& data);

}  // namespace vorta::report
