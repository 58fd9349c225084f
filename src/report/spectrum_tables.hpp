// The load spectrum on the clutch shaft of one reduction run, in percent and in cycles, over
// the torque levels, with the trip line under them.
#pragma once

#include <cstdint>

#include "compute/computation.hpp"
#include "format/record_sink.hpp"

namespace vorta {

/// Writes both tables, 200 columns wide, and the run's driving time, distance and speed.
void write_spectrum_tables(RecordSink& sink, std::int16_t channel, const Computation& computation,
                           const RunResults& run);

}  // namespace vorta
