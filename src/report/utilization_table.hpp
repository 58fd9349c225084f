// The utilization table of one reduction run: a row per gear stage and the summary row.
#pragma once

#include <cstdint>

#include "compute/computation.hpp"
#include "format/record_sink.hpp"

namespace vorta {

/// Writes the whole table, 135 columns wide, from its title to its closing rule.
void write_utilization_table(RecordSink& sink, std::int16_t channel, const Computation& computation,
                             const RunResults& run);

}  // namespace vorta
