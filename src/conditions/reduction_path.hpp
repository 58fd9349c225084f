// The path shares of a road-terrain reduction, asked when the ratios or the gear-stage list
// call for them: the shares of the trip driven with the first and with the second stage of the
// auxiliary gearbox, LAMD(1) and LAMD(2).
#pragma once

#include <array>
#include <cstdint>

#include "compute/computation.hpp"

namespace vorta {

class Console;

/// The main program's prompt, when road_terrain_shares_needed(): asks until the two shares
/// sum to 1 within 0.000001. Returns kOk, or kEndOfInput.
std::int16_t ask_road_terrain_shares(Console& console, std::array<float, 2>& LAMD);

/// The gear-stage list's prompt: with shares supplied before, the sum message comes first.
/// Returns kOk, or kEndOfInput.
std::int16_t confirm_road_terrain_shares(Console& console, std::array<float, 2>& LAMD, SharesPrompt prompt);

}  // namespace vorta
