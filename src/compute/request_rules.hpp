// The rules of a request that are not dialogue: the vehicle defaults of the special
// requirements, the condition codes and road classes a vehicle admits, the condition tables and
// names, the path-share tolerances and the value ranges that entry refuses. Every front end
// applies exactly these, with or without a dialogue.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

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
bool trip_length_valid(float LC);           ///< LC >= 0
bool share_valid(float share);              ///< 0..1: a path share LAMD, BETA, DELTA
bool relative_share_valid(float share);     ///< ZPAT, PLIZ >= 0
bool engine_speed_valid(float NY);          ///< NY >= 0 (0: computed)
bool shift_time_valid(float TR);            ///< TR >= 0
bool efficiency_valid(float ETA);           ///< ETA > 0
bool adhesion_valid(float FI);              ///< FI >= 0
bool payload_use_valid(float GAMA);         ///< GAMA >= 0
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

// --- operating conditions ------------------------------------------------------------------

/// Highest road class and highest transport-use model admitted for a specific mass.
struct Admission {
  std::int16_t highest_class = 3;
  std::int16_t highest_model = 12;
};
Admission admission_for(float P);

/// The condition codes a question admits for a specific mass, as a refusal states them:
/// "0, 1 .. 4, 11 .. 13"; the free model 0 only with one question.
std::string admitted_codes_text(float P, int questions);

/// A condition code at all: 0, 1..6 or 11..16.
bool known_code(std::int16_t code);
/// Is the condition code admitted for the specific mass? (Unknown codes are not.)
bool code_admitted(std::int16_t code, float P);
/// Is road class i (1..6) admitted for the specific mass, so that the free model asks for it?
bool class_admitted(int road_class, float P);

/// How many condition codes the request carries: 2 with a two-stage auxiliary gearbox whose
/// path shares sum to 1, else 1.
int condition_questions(const BasicData& data, const std::array<float, 2>& LAMD);

/// Distinct condition sets of a run: 2 when the reduction stages carry different codes.
int condition_sets(const Conditions& conditions);

/// Index 1..16 of the condition name for a code; below P = 35 kg/kW codes 3, 4 and 13 take the
/// passenger-car names.
int condition_name_index(std::int16_t code, float P);
/// The condition name of a code, 40 characters beginning with a blank.
std::string condition_name(std::int16_t code, float P);
/// "S" for a road class, "M" for a transport-use model or the free model.
char condition_letter(std::int16_t code);

/// Free-model figure of road class 1..6. A class the vehicle's specific mass does not admit
/// was never asked, whatever an earlier vehicle left there: it counts as 0.
float free_model_figure(const std::array<float, kRoadClasses>& figures, int road_class, float P);
/// The admitted DELTA figures of the free model must sum to 1 within this.
inline constexpr double kDeltaSumTolerance = 0.0001;
/// The admitted DELTA figures of the free model sum to 1 within kDeltaSumTolerance.
bool free_model_complete(const Conditions& conditions, float P);

/// Weights of road class 1..6 under a condition code: BETA the loaded share of the class
/// distance, GAMA the used share of the payload, DELTA the class's share of the whole
/// distance (0: the class takes no part).
struct ClassWeights {
  double beta = 0.0, gama = 0.0, delta = 0.0;
};
ClassWeights class_weights(std::int16_t code, int road_class, const Conditions& conditions, float P);

// --- the aggregate -------------------------------------------------------------------------

/// Which aggregates the vehicle has (gearbox, auxiliary gearbox, axle drive, wheel reduction),
/// by exact comparison of the ratios.
AggregateFlags offered_aggregates(const BasicData& data);
/// Name of the aggregate at whose input the results are given, 24 characters: the first one
/// asked for, in the order gearbox, auxiliary gearbox, axle drive, wheel reduction (blanks when
/// none is).
std::string chosen_aggregate_name(const AggregateFlags& aggregate);

// --- the whole request ---------------------------------------------------------------------

/// One item of a request outside what entry admits.
struct RequestProblem {
  std::string item;   ///< the item as the dialogue names it: "LC", "ETA(2)", "W(3)", "S(1)", "DELTA(4)"
  std::string range;  ///< what it must be: "> 0", ">= 0", "0 .. 1", ...
};

/// Everything in a request that the dialogues would not have let through: the special
/// requirements' ranges (per stage for the NR gearbox speeds of the record), the path shares, the
/// condition codes admitted for the vehicle's specific mass, the free model's figures and their
/// sum, and one offered aggregate. Empty when the request is sound. The basic data record itself
/// is checked as a basic data file is (check_basic_data).
std::vector<RequestProblem> check_request(const Request& request);

}  // namespace vorta
