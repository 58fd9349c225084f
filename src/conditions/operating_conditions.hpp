// The operating-conditions dialogue: one road class (1..6), one transport-use model (11..16)
// or the free model (0) per reduction stage, restricted by the vehicle's specific mass P
// [kg/kW].
#pragma once

#include <array>
#include <cstdint>

#include "compute/computation.hpp"

namespace vorta {

class Console;

/// Fills the condition codes and, for the free model, its figures. Returns kOk, or
/// kEndOfInput.
std::int16_t ask_operating_conditions(Console& console, const BasicData& data, const std::array<float, 2>& LAMD,
                                      Conditions& conditions);

}  // namespace vorta
