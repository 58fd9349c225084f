// The basic data record: one vehicle (or vehicle combination) and its drivetrain.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vorta {

inline constexpr int kDesignationWidth = 20;
inline constexpr int kMaxRatios = 20;

struct BasicData {
  std::string VOZIDLO = std::string(kDesignationWidth, ' ');     ///< vehicle designation, 20 characters
  std::string MOTOR = std::string(kDesignationWidth, ' ');       ///< engine designation, 20 characters
  std::string PREVODOVKA = std::string(kDesignationWidth, ' ');  ///< gearbox designation, 20 characters
  char DRUH_MOTORU = ' ';  ///< engine kind: V/v compression ignition, Z/z spark ignition

  float MM = 0.0f;  ///< maximum engine torque [N.m]
  float NM = 0.0f;  ///< engine speed at maximum torque [1/min]
  float LW = 0.0f;  ///< maximum engine power [kW]
  float NL = 0.0f;  ///< engine speed at maximum power [1/min]
  float GP = 0.0f;  ///< kerb mass of the vehicle or combination [kg]
  float GN = 0.0f;  ///< payload [kg]
  float MS = 0.0f;  ///< slip torque of the clutch [N.m]

  std::array<float, 3> UIS{};  ///< splitter ratios UIS(1..3); 0 or 1 alone means no splitter
  std::int16_t NP = 0;         ///< forward speeds of the main gearbox
  std::int16_t NZ = 0;         ///< reverse speeds of the main gearbox
  std::int16_t NC = 0;         ///< creeper speeds of the main gearbox
  /// Main gearbox ratios: forward from the fastest, then the creeper, then reverse.
  std::array<float, kMaxRatios> UIG{};
  std::array<float, 2> UID{};  ///< auxiliary gearbox ratios; UID(2) < 0 is the Fuller kind
  float DMD = 0.0f;            ///< power share behind the inter-axle differential [1]
  float UIK = 0.0f;            ///< axle drive ratio
  float DND = 0.0f;            ///< power share behind the axle differential [1]
  float UIR = 0.0f;            ///< wheel-hub reduction ratio
  float RD = 0.0f;             ///< dynamic radius of the driven wheels [m]
  float GK = 0.0f;             ///< load on the driven wheels [kg]

  std::int16_t NS = 1;  ///< splitter ratios in use (derived from UIS)
  std::int16_t NR = 0;  ///< NP + NC + NZ, the UIG entries in use (derived)
};

/// NS from UIS: 1; 2 when UIS(2) > 0; 3 when UIS(3) > 0.
void derive_splitter_count(BasicData& data);
/// NR = NP + NC + NZ.
void derive_ratio_count(BasicData& data);
/// The program-start state: every UIG entry 0.
void clear_basic_data(BasicData& data);

/// Is the engine kind one of V, Z, v, z?
bool valid_engine_kind(char kind);

}  // namespace vorta
