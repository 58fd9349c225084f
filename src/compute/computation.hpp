// The contract between what the user asked and what was computed.
//
// A front end (the dialogue, or a program without one) fills a Request: the basic data record,
// the special requirements with the path shares of the reduction stages, the operating
// conditions per reduction stage and the aggregate at whose input the results are wanted.
// compute() turns it into a Computation: the gear-stage list with its notices, every reduction
// run's per-stage results, cycle and percent spectra, summary row and trip values, and the
// combined trip of a two-run road-terrain reduction. compute() asks nothing and writes
// nothing; the rules a front end applies before it calls (defaults, admitted condition codes,
// value ranges) are in compute/vehicle_rules.hpp, compute/condition_catalogue.hpp and
// compute/request_check.hpp.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "record/basic_data.hpp"
#include "record/status_codes.hpp"

namespace vorta {

inline constexpr int kMaxStages = 20;       ///< gear stages of a list
inline constexpr int kStageLabelWidth = 4;  ///< splitter letter, stage number (2), range letter
inline constexpr int kLevels = 24;          ///< torque levels 0.1 .. 2.4 x MM
inline constexpr int kExponents = 6;        ///< Wohler-curve exponents W(1..6)
inline constexpr int kRoadClasses = 6;

using StageLabels = std::array<std::string, kMaxStages>;
using StageValues = std::array<float, kMaxStages>;

// ============================== what the user asked ======================================

/// The special requirements on the spectra. Their defaults depend on the vehicle
/// (set_special_defaults); the dialogue may change every item within its range.
struct SpecialRequirements {
  float LC = 100.0f;                  ///< trip distance [km]
  std::array<float, 2> LAMD{};        ///< path shares of the two reduction stages [1]; 0 0 = not given
  float ZPAT = 1.0f;                  ///< relative path share of reverse [1]
  float PLIZ = 1.0f;                  ///< relative path share of the creeper [1]
  StageValues NY{};                   ///< engine-speed utilization per stage [1]; 0 = computed
  StageValues TR{};                   ///< shift time per stage [s]
  StageValues ETA{};                  ///< efficiency engine to wheels per stage [1]
  float FI = 0.8f;                    ///< adhesion coefficient [1]
  std::array<float, kExponents> W{};  ///< Wohler-curve exponents
  std::int16_t respect_unloaded = 1;  ///< EPSLC switch: 1 leaves the distance without traction out
};

/// Operating conditions: the condition code per reduction stage (0 free model, 1..6 road
/// class, 11..16 transport-use model) and the free model's figures per road class.
struct Conditions {
  std::array<std::int16_t, 2> S{};          ///< condition code per reduction stage
  std::array<float, kRoadClasses> BETA{};   ///< free model: loaded share of the class distance [1]
  std::array<float, kRoadClasses> GAMA{};   ///< free model: used share of the payload [1]
  std::array<float, kRoadClasses> DELTA{};  ///< free model: share of the whole distance in the class [1]
};

/// The aggregates at whose input results can be given; the first name is the clutch, never
/// offered. The flags of a request follow the other four in this order.
inline constexpr std::array<const char*, 5> kAggregateNames{"SPOJKY", "PREVODOVKY", "PRIDAVNE PREVODOVKY", "ROZVODOVKY",
                                                            "REDUKCE V KOLECH"};
inline constexpr int kAggregateNameWidth = 24;
inline constexpr int kConditionNameWidth = 40;

/// Output wanted at the input of the gearbox, the auxiliary gearbox, the axle drive and the
/// wheel reduction; the dialogue sets exactly one flag to 1.
using AggregateFlags = std::array<std::int16_t, 4>;

struct Request {
  BasicData data;               ///< the basic data record as entered or read from its file
  SpecialRequirements special;  ///< with the path shares LAMD of a road-terrain reduction
  Conditions conditions;        ///< condition code per reduction stage, free-model figures
  AggregateFlags aggregate{};   ///< where the results are referred to
};

// ============================== what was computed ========================================

/// Reduction kinds.
enum : std::int16_t {
  kNoReduction = 1,  ///< no or single-stage auxiliary gearbox
  kHalfStep = 2,     ///< auxiliary gearbox as a half-step splitter
  kRangeGroup = 3,   ///< range group
  kFuller = 4,       ///< Fuller kind: the split halves only the fast range
  kRoadTerrain = 5,  ///< road-terrain reduction, two runs
};

/// The gear-stage list: splitter x gearbox x auxiliary gearbox, fastest forward stage first,
/// then the creeper, then the reverse stages. Its ratios and counts are those of the record
/// the computation returns.
struct StageList {
  StageLabels labels;                                 ///< 4 characters per stage
  std::array<std::int16_t, kMaxStages> IRD{};         ///< auxiliary-gearbox stage in the ratio, 0 none
  std::int16_t KRED = kNoReduction;                   ///< reduction kind
  std::int16_t NRED = 1;                              ///< reduction runs, 1 or 2
  std::array<float, 2> UZ{};                          ///< ratio behind the gearbox per run
  std::array<std::array<float, 2>, kMaxStages> UC{};  ///< overall ratio engine to wheels, per run
};

/// Path shares of a road-terrain reduction that the list builder needs and the request does
/// not hold: a front end asks for them and computes again with the answer.
enum class SharesPrompt {
  None,
  Supplied,  ///< shares given before, but not summing to 1 within 0.000001
  ByRatios,  ///< road-terrain recognised by the ratios, no shares given
};

/// Spectrum rows: row 0 the totals, rows 1..20 the stages of the list; 24 levels each.
using SpectrumTable = std::array<std::array<float, kLevels>, kMaxStages + 1>;

/// The results of one reduction run.
struct RunResults {
  int run = 1;            ///< reduction run r, 1 or 2
  bool computed = false;  ///< false for a road-terrain run with a path share of 0
  /// The default engine-speed utilization of a stage came out at 0 or below: the gear spread
  /// lies outside the model's range and the run was not finished.
  bool spread_out_of_range = false;
  bool reported = false;  ///< computed, and its tables and result-file part are written
  std::int16_t NR = 0;    ///< stages of the run
  StageLabels labels;     ///< stage labels; a road-terrain run marks its range H or D

  StageValues CYKLOVY{};                        ///< engine revolutions per revolution at the aggregate input
  StageValues MOMENTOVY{};                      ///< torque ratio engine to aggregate input, power shares included
  StageValues PSI{};                            ///< specific tractive force
  StageValues TAU{};                            ///< time utilization [1], rounded to three decimals
  StageValues LAM{};                            ///< distance utilization [1], rounded to three decimals
  StageValues NYR{};                            ///< engine-speed utilization at the aggregate input, relative to NL
  StageValues RAZ{};                            ///< shifts per 100 km (real)
  std::array<std::int16_t, kMaxStages> NRAZ{};  ///< shifts per 100 km, rounded
  StageValues DZETA{};                          ///< shock factor at the aggregate input, relative to MM

  SpectrumTable cycles{};   ///< n(I, L): engine revolutions per stage and level, row 0 totals
  SpectrumTable percent{};  ///< p(I, L): percent of each stage's cycles, row 0 totals

  StageValues NCYC{};  ///< cycles of a stage in engine revolutions
  StageValues C{};     ///< cycles at the aggregate input (negative for reverse behind the gearbox)
  std::array<std::array<float, kExponents>, kMaxStages> MI{};  ///< relative equivalent torques per stage
  std::array<float, kExponents> MIS{};                         ///< relative equivalent torques of the whole run
  float CC = 0.0f;                                             ///< cycles of all stages at the aggregate input
  float NT = 0.0f;                                             ///< cycles of all stages in engine revolutions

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
  float distance_km = 0.0f;  ///< UJETA DRAHA
  float time_h = 0.0f;       ///< driving time [h]
  float time_s = 0.0f;       ///< driving time [s]
  float speed_kmh = 0.0f;    ///< PRUMERNA RYCHLOST
};

struct Computation {
  /// 0, or the fault of the gear-stage list (kRatiosNotRising, kTooManyStages,
  /// kUnusableStageList) or of the model (kGearSpreadOutOfRange: an engine-speed utilization
  /// worked out by default came out at 0 or below). No run is given after a fault.
  std::int16_t KOD = kOk;
  /// The list builder's notices for the terminal, each text beginning with one blank.
  std::vector<std::string> notices;
  /// Not None: path shares are needed but missing; nothing is computed. Ask for them, put
  /// them into the request's LAMD and compute again.
  SharesPrompt shares = SharesPrompt::None;
  /// No aggregate was chosen: nothing is computed.
  bool no_output = false;

  /// The record as the gear-stage list leaves it: the ratios and counts of the list, zero
  /// ratios of absent aggregates (UIS(1), UID(1), UIK, UIR, DMD, DND) replaced by 1.
  BasicData data;
  /// NY, TR and ETA per stage of the list (NY with the computed defaults filled in), and the
  /// path shares as the list leaves them (1 and 0 for a single-row reduction).
  SpecialRequirements special;
  StageList stages;
  /// Reduction runs 1 .. NRED in order; see RunResults::computed and ::reported.
  std::vector<RunResults> runs;

  float TSUM = 0.0f;      ///< driving time of all computed runs [h]
  bool combined = false;  ///< the combined trip of a two-run road-terrain reduction is due
};

/// The one entry point of the computation.
Computation compute(const Request& request);

}  // namespace vorta
