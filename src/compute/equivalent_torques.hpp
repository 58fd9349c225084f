// Cycles at the aggregate input and relative equivalent torques for the six Wohler exponents,
// per stage and for the whole run.
#pragma once

#include <array>

#include "compute/run_results.hpp"

namespace vorta {

/// NCYC, C and MI of every stage 1..NR from the finished cycle spectrum.
void stage_equivalent_torques(RunResults& run, const std::array<float, kExponents>& W);

/// The total row of the cycle spectrum, NT, CC and MIS of the whole run.
void run_equivalent_torques(RunResults& run, const std::array<float, kExponents>& W);

}  // namespace vorta
