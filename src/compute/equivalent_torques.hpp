// Cycles at the aggregate input and relative equivalent torques for the six Wohler exponents,
// per stage and for the whole run.
#pragma once

#include <array>

#include "compute/computation.hpp"

namespace vorta {

/// From the finished cycle spectrum of a run: NCYC, C and MI of every stage 1..NR, then the
/// total row of the cycle spectrum, NT, CC and MIS of the whole run.
void equivalent_torques(RunResults& run, const std::array<float, kExponents>& W);

}  // namespace vorta
