// The result file for follow-up programs: the input once, then the results of every reduction
// run, as numbers in fixed columns without titles.
#pragma once

#include <cstdint>

#include "compute/computation.hpp"
#include "format/record_sink.hpp"

namespace vorta {

/// The aggregate, the condition sets (the free model's figures after a set of code 0), the
/// basic data as entered and the special requirements. Written before the gear-stage list:
/// the gearbox ratios are those of the request.
void write_result_part_one(RecordSink& sink, std::int16_t channel, const Request& request);

/// The utilization table, the cycle spectrum and the trip values of one reduction run.
void write_result_part_two(RecordSink& sink, std::int16_t channel, const Computation& computation,
                           const RunResults& run);

}  // namespace vorta
