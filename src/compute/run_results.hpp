// The results of one reduction run: per-stage utilization, the load spectrum on the clutch
// shaft, cycles and equivalent torques, the summary row and the trip values. Overwritten by
// the next run; the reports of a run are written before it starts.
#pragma once

#include <array>
#include <cstdint>

#include "conditions/special_requirements.hpp"

namespace vorta {

inline constexpr int kLevels = 24;  ///< torque levels 0.1 .. 2.4 x MM
inline constexpr int kExponents = 6;

/// Which aggregate the results are referred to (its input).
enum class Aggregate : std::int16_t { None = 0, Gearbox = 1, AuxiliaryGearbox = 2, AxleDrive = 3, WheelReduction = 4 };

using StageValues = std::array<float, kMaxStages>;
/// Spectrum rows: row 0 the totals, rows 1..20 the stages of the list.
using SpectrumTable = std::array<std::array<float, kLevels>, kMaxStages + 1>;

struct RunResults {
  int run = 1;          ///< reduction run r, 1 or 2
  bool computed = false;  ///< false for a skipped run (road-terrain run with a path share of 0)
  bool no_output = false; ///< no aggregate was chosen: nothing computed, back to the conditions
  std::int16_t NR = 0;  ///< stages of the run

  StageValues CYKLOVY{};    ///< engine revolutions per revolution at the aggregate input
  StageValues MOMENTOVY{};  ///< torque ratio engine to aggregate input, power shares included
  StageValues PSI{};        ///< specific tractive force
  StageValues TAU{};        ///< time utilization [1], rounded to three decimals
  StageValues LAM{};        ///< distance utilization [1], rounded to three decimals
  StageValues NYR{};        ///< engine-speed utilization at the aggregate input, relative to NL
  StageValues RAZ{};        ///< shifts per 100 km (real)
  std::array<std::int16_t, kMaxStages> NRAZ{};  ///< shifts per 100 km, rounded
  StageValues DZETA{};      ///< shock factor at the aggregate input, relative to MM

  SpectrumTable cycles{};   ///< n(I, L): engine revolutions per stage and level, row 0 totals
  SpectrumTable percent{};  ///< p(I, L): percent of each stage's cycles, row 0 totals

  StageValues NCYC{};  ///< cycles of a stage in engine revolutions
  StageValues C{};     ///< cycles of a stage at the aggregate input (negative for reverse behind the gearbox)
  std::array<std::array<float, kExponents>, kMaxStages> MI{};  ///< relative equivalent torques per stage
  std::array<float, kExponents> MIS{};  ///< relative equivalent torques of the whole run
  float CC = 0.0f;  ///< cycles of all stages at the aggregate input
  float NT = 0.0f;  ///< cycles of all stages in engine revolutions

  // Run sums.
  float STAUF = 0.0f, SLAMF = 0.0f;  ///< forward time and distance
  float STAUZ = 0.0f, SLAMZ = 0.0f;  ///< reverse
  float STAUC = 0.0f, SLAMC = 0.0f;  ///< creeper
  float STIME = 0.0f;                ///< time-per-distance sum for the trip time
  float EPSLC = 0.0f;                ///< share of the path without engine traction

  // Summary row.
  float TAUC = 0.0f, LAMC = 0.0f, NYC = 0.0f, DZETC = 0.0f, PDR = 0.0f, ETAC = 0.0f;
  std::int16_t NRAZC = 0;
  float NYC_engine = 0.0f;  ///< mean engine-speed utilization at the engine, for the trip time

  // Trip values.
  float distance_km = 0.0f;   ///< UJETA DRAHA
  float time_h = 0.0f;        ///< driving time [h]
  float time_s = 0.0f;        ///< driving time [s]
  float speed_kmh = 0.0f;     ///< PRUMERNA RYCHLOST
};

}  // namespace vorta
