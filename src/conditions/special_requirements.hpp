// The special requirements on the spectra: trip length, path shares of the reduction stages,
// reverse and creeper shares, per stage the engine-speed utilization, shift time and
// efficiency, adhesion, the Wohler exponents and the switch for the distance without traction.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/console.hpp"
#include "input/basic_data.hpp"

namespace vorta {

inline constexpr int kMaxStages = 20;
inline constexpr int kStageLabelWidth = 4;

using StageLabels = std::array<std::string, kMaxStages>;

struct SpecialRequirements {
  float LC = 100.0f;                        ///< trip distance [km]
  std::array<float, 2> LAMD{};              ///< path shares of the two reduction stages [1]
  float ZPAT = 1.0f;                        ///< relative path share of reverse [1]
  float PLIZ = 1.0f;                        ///< relative path share of the creeper [1]
  std::array<float, kMaxStages> NY{};       ///< engine-speed utilization per stage [1]; 0 = computed
  std::array<float, kMaxStages> TR{};       ///< shift time per stage [s]
  std::array<float, kMaxStages> ETA{};      ///< efficiency engine to wheels per stage [1]
  float FI = 0.8f;                          ///< adhesion coefficient [1]
  std::array<float, 6> W{};                 ///< Wohler-curve exponents
  std::int16_t respect_unloaded = 1;        ///< 1: leave the distance without traction out (EPSLC)
};

/// Sets every item to the default for the vehicle: total mass and engine kind decide.
void set_special_defaults(SpecialRequirements& special, const BasicData& data);

/// The dialogue. Returns 0, 11 (an exponent not above 0) or 30 (end of input).
std::int16_t ask_special_requirements(Console& console, const BasicData& data, const StageLabels& labels,
                                      SpecialRequirements& special);

}  // namespace vorta
