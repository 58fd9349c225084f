// Path shares of a road-terrain reduction: the shares of the trip driven with the first and
// with the second stage of the auxiliary gearbox, LAMD(1) and LAMD(2).
#pragma once

#include <array>
#include <cstdint>

#include "console/console.hpp"
#include "input/basic_data.hpp"

namespace vorta {

/// Smallest and largest splitter ratio in use (1 and 1 without a splitter).
struct SplitterSpan {
  float F1 = 1.0f;
  float F2 = 1.0f;
};
SplitterSpan splitter_span(const BasicData& data);

/// Do the ratios call for the path-share prompt of the main program? A two-stage auxiliary
/// gearbox, no valid pair given yet, and a slow row that overlaps the fast one.
bool road_terrain_prompt_needed(const BasicData& data, const std::array<float, 2>& LAMD);

/// The main program's prompt: asks until the two shares sum to 1 within 0.000001. Returns 0,
/// or 30 at the end of input.
std::int16_t ask_road_terrain_shares(Console& console, std::array<float, 2>& LAMD);

/// The gear-stage list's prompt: with `supplied` the shares given before are checked first and
/// kept when they sum to 1. Returns 0, or 30 at the end of input.
std::int16_t confirm_road_terrain_shares(Console& console, std::array<float, 2>& LAMD, bool supplied);

}  // namespace vorta
