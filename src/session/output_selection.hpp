// The choice of outputs before a computation: the aggregate at whose input the results are
// referred, and where they go (print file, terminal, result file).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "compute/computation.hpp"
#include "console/console.hpp"

namespace vorta {

/// The aggregate question, for the aggregates the vehicle has. Fills `wanted` (exactly one
/// flag 1). Returns kOk, or kStopAtEndOfInput.
std::int16_t choose_aggregate(Console& console, const BasicData& data, AggregateFlags& wanted);

struct OutputFlags {
  std::int16_t print = 1;
  std::int16_t terminal = 0;
  std::int16_t result = 0;
};

/// The output-files dialogue: creates the print file on channel 2 and the result file on
/// channel 4 as chosen. Returns 0, or 51 at the end of input at a name question. The end of
/// input at a yes/no question stops the program.
std::int16_t choose_outputs(Console& console, std::string& file_name, OutputFlags& flags);

/// The utilization-table question after the terminal copy of the echo: false switches the
/// terminal output off for this run.
bool want_utilization_table(Console& console);

}  // namespace vorta
