// The operating conditions: the condition codes and road classes a vehicle admits by its
// specific mass, the condition names, and the class weights of the transport-use models and the
// free model.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "compute/computation.hpp"

namespace vorta {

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

}  // namespace vorta
