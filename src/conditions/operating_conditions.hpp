// Operating conditions: one road class (1..6), one transport-use model (11..16) or the free
// model (0) per reduction stage, restricted by the vehicle's specific mass P [kg/kW].
#pragma once

#include <array>
#include <cstdint>

#include "console/console.hpp"

namespace vorta {

struct Conditions {
  std::array<std::int16_t, 2> S{};  ///< condition code per reduction stage
  std::array<float, 6> BETA{};      ///< free model: loaded share of the class distance [1]
  std::array<float, 6> GAMA{};      ///< free model: used share of the payload [1]
  std::array<float, 6> DELTA{};     ///< free model: share of the whole distance in the class [1]
};

/// Highest road class and highest transport-use model admitted for a specific mass.
struct Admission {
  std::int16_t highest_class = 3;
  std::int16_t highest_model = 12;
};
Admission admission_for(float P);

/// Is the condition code admitted for the specific mass? (Codes outside 0..6, 11..16 are not.)
bool code_admitted(std::int16_t code, float P);

/// Is road class i (1..6) admitted for the specific mass, so that the free model asks for it?
bool class_admitted(int road_class, float P);

/// The dialogue. Returns 0, or 30 at the end of input.
std::int16_t ask_operating_conditions(Console& console, float P, const std::array<float, 2>& UID,
                                      const std::array<float, 2>& LAMD, Conditions& conditions);

/// Index 1..16 of the condition name for a code; below P = 35 kg/kW codes 3, 4 and 13 take the
/// passenger-car names.
int condition_name_index(std::int16_t code, float P);

/// "S" for a road class, "M" for a transport-use model or the free model.
char condition_letter(std::int16_t code);

}  // namespace vorta
