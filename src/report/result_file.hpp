// The result file for follow-up programs: the input once, then the results of every reduction
// run, as numbers in fixed columns without titles.
#pragma once

#include <cstdint>

#include "compute/run_results.hpp"
#include "console/console.hpp"
#include "session/state.hpp"

namespace vorta {

/// The aggregate, the condition sets (the free model's figures after a set of code 0), the
/// basic data as they stand and the special requirements. Written before the gear-stage list
/// rewrites the gearbox ratios.
void write_result_part_one(Console& console, std::int16_t channel, const State& state);

/// The utilization table, the cycle spectrum and the trip values of one reduction run.
void write_result_part_two(Console& console, std::int16_t channel, const State& state, const RunResults& run);

}  // namespace vorta
