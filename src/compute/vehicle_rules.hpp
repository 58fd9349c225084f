// The rules of a request that come from the vehicle: its masses and engine kind, the vehicle
// defaults of the special requirements and the ranges that entry refuses, the path shares of a
// road-terrain reduction, and the aggregates it has. Every front end applies exactly these,
// with or without a dialogue.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "compute/computation.hpp"

namespace vorta {

// --- the vehicle ---------------------------------------------------------------------------

/// Total mass GP + GN [kg]; at most 3500 kg selects the passenger-car rules.
float total_mass(const BasicData& data);
/// Specific mass P = (GP + GN) / LW [kg/kW]; 0 without a power.
float specific_mass(const BasicData& data);
bool passenger_car(const BasicData& data);
bool spark_ignition(const BasicData& data);

// --- special requirements ------------------------------------------------------------------

/// The Wohler-curve exponents W(1..6) of the defaults; 10/3 as the nearest single-precision value.
inline constexpr std::array<float, kExponents> kDefaultWohlerExponents{2.0f, 3.0f, 10.0f / 3.0f, 6.0f, 9.0f, 10.0f};

/// Every item at its default for the vehicle: total mass and engine kind decide.
void set_special_defaults(SpecialRequirements& special, const BasicData& data);

// Ranges that entry refuses; the dialogue asks again, a front end without one refuses the
// request. The items not named here take any value.
bool trip_length_valid(float LC);        ///< LC >= 0
bool share_valid(float share);           ///< 0..1: a path share LAMD, BETA, DELTA
bool relative_share_valid(float share);  ///< ZPAT, PLIZ >= 0
bool engine_speed_valid(float NY);       ///< NY >= 0 (0: computed)
bool shift_time_valid(float TR);         ///< TR >= 0
bool efficiency_valid(float ETA);        ///< ETA > 0
bool adhesion_valid(float FI);           ///< FI >= 0
bool payload_use_valid(float GAMA);      ///< GAMA >= 0
/// W > 0; a request with another exponent is refused with kWohlerSlope.
bool wohler_exponent_valid(float W);

/// One of these ranges as the dialogues' refusals and check_request state it: the item's name
/// (an indexed item adds its index) and what its value must be.
struct ValueRange {
  const char* item;
  const char* text;
  bool (*admits)(float);
};
inline constexpr ValueRange kTripLengthRange{"LC", ">= 0", trip_length_valid};
inline constexpr ValueRange kPathShareRange{"LAMD", "0 .. 1", share_valid};
inline constexpr ValueRange kReverseShareRange{"ZPAT", ">= 0", relative_share_valid};
inline constexpr ValueRange kCreeperShareRange{"PLIZ", ">= 0", relative_share_valid};
inline constexpr ValueRange kEngineSpeedRange{"NY", ">= 0", engine_speed_valid};
inline constexpr ValueRange kShiftTimeRange{"TR", ">= 0", shift_time_valid};
inline constexpr ValueRange kEfficiencyRange{"ETA", "> 0", efficiency_valid};
inline constexpr ValueRange kAdhesionRange{"FI", ">= 0", adhesion_valid};
inline constexpr ValueRange kWohlerRange{"W", "> 0", wohler_exponent_valid};
inline constexpr ValueRange kLoadedShareRange{"BETA", "0 .. 1", share_valid};
inline constexpr ValueRange kPayloadUseRange{"GAMA", ">= 0", payload_use_valid};
inline constexpr ValueRange kClassShareRange{"DELTA", "0 .. 1", share_valid};

/// Path shares of the reduction stages sum to 1 within these: the special requirements and
/// the decision to ask the operating conditions per stage take the first, the path-share
/// prompts demand the second.
inline constexpr float kSharesTolerance = 0.0001f;
inline constexpr float kPromptSharesTolerance = 0.000001f;
bool shares_sum_to_one(const std::array<float, 2>& LAMD, float tolerance);
/// The pair the special requirements accept: 0 0 (no road-terrain use) or a pair summing to 1.
bool path_shares_acceptable(const std::array<float, 2>& LAMD);

/// Smallest and largest splitter ratio in use (1 and 1 without a splitter).
struct SplitterSpan {
  float F1 = 1.0f;
  float F2 = 1.0f;
};
SplitterSpan splitter_span(const BasicData& data);

/// Do the ratios call for the path shares before the operating conditions? A two-stage
/// auxiliary gearbox, no valid pair given yet, and a slow row that overlaps the fast one.
bool road_terrain_shares_needed(const BasicData& data, const std::array<float, 2>& LAMD);

// --- the aggregate -------------------------------------------------------------------------

/// The aggregates as the programs without a dialogue name them (command line, job files,
/// JSON), in the order of the request's aggregate flags.
inline constexpr std::array<const char*, 4> kAggregateKeywords{"gearbox", "auxiliary", "axle", "wheel"};
static_assert(kAggregateKeywords.size() == std::tuple_size_v<AggregateFlags>);

/// The place of an aggregate keyword in kAggregateKeywords (and in the aggregate flags), or none.
std::optional<std::size_t> aggregate_index(std::string_view keyword);

/// Which aggregates the vehicle has (gearbox, auxiliary gearbox, axle drive, wheel reduction),
/// by exact comparison of the ratios.
AggregateFlags offered_aggregates(const BasicData& data);
/// Name of the aggregate at whose input the results are given, 24 characters: the first one
/// asked for, in the order gearbox, auxiliary gearbox, axle drive, wheel reduction (blanks when
/// none is).
std::string chosen_aggregate_name(const AggregateFlags& aggregate);

}  // namespace vorta
