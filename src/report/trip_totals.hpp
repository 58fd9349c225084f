// The driving time, distance and speed over the whole path of a road-terrain reduction, after
// its two reduction runs.
#pragma once

#include <cstdint>

#include "compute/computation.hpp"
#include "format/record_sink.hpp"

namespace vorta {

/// The time is the sum TSUM of both runs, the distance the whole path LC.
void write_combined_totals(RecordSink& sink, std::int16_t channel, const Computation& computation);

}  // namespace vorta
