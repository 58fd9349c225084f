// The special-requirements dialogue: trip length, path shares of the reduction stages,
// reverse and creeper shares, per stage the engine-speed utilization, shift time and
// efficiency, adhesion, the Wohler exponents and the switch for the distance without traction.
#pragma once

#include <cstdint>

#include "compute/computation.hpp"

namespace vorta {

class Console;

/// Sets every item to its vehicle default, then asks whether to walk through them. Returns
/// kOk, kWohlerSlope (an exponent not above 0) or kEndOfInput.
std::int16_t ask_special_requirements(Console& console, const BasicData& data, const StageLabels& labels,
                                      SpecialRequirements& special);

}  // namespace vorta
