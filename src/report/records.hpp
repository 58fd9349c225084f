// The records vorta-graf draws, filled alike by both of its readers: the result file of a
// computation (result_reader) and the JSON document of a study of vorta-calc (study_reader). A
// result file may hold a value as asterisks, so every value may be missing; what only a study
// has (the mix of uses, component lives, what the study set) stays empty for a result file.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "compute/computation.hpp"
#include "format/record_parser.hpp"

namespace vorta::graf {

// The torque levels (0.1 .. 2.4 x MM) and the most gear stages of a run are the computation's.
using vorta::kLevels;
using vorta::kMaxStages;

using records::MissingValue;
using records::Real;
using records::Whole;

/// One set of operating conditions (one per reduction stage when the two differ).
struct ConditionSet {
  char letter = ' ';        // 'S' road class, 'M' transport-use model
  Whole code;               // 0 free model, 1..6 road class, 11..16 transport-use model
  std::string name;         // 40 characters as written, beginning with a blank
  bool free_model = false;  // code 0: the class weights below were written after it
  std::array<Real, 6> BETA{}, GAMA{}, DELTA{};
};

/// Part one: aggregate, conditions, basic data as entered and the special requirements.
struct InputData {
  std::array<Whole, 4> aggregate_flags{};  // gearbox, auxiliary gearbox, axle drive, wheel reduction
  std::string aggregate_name;              // 24 characters
  std::vector<ConditionSet> conditions;    // 1 or 2 sets
  std::string vehicle, engine, gearbox;    // 20 characters each
  Real GP, GN, MM, NM, LW, NL, MS;
  char engine_kind = ' ';  // V (v) compression ignition, Z (z) spark ignition
  Whole NP, NZ, NC, levels, NS;
  std::array<Real, 3> UIS{};
  std::array<Real, 20> UIG{};  // gearbox speeds as entered; places beyond NP + NC + NZ hold 0
  std::array<Real, 2> UID{}, LAMD{};
  Real DMD, UIK, DND, UIR, RD, GK, FI;
  Real LC;
  Whole unloaded_switch;    // 1: the distance without engine traction is respected (EPSLC)
  std::array<Real, 6> W{};  // Wohler-curve exponents of MI1 .. MI6
};

/// One gear stage of a reduction run: its row of the utilization table and its cycle row.
struct StageRow {
  std::string label;  // 4 characters: splitter letter, stage number, auxiliary-gearbox letter
  int line = 0;       // line of the utilization record
  int cycles_line = 0;
  std::array<Real, 6> MI{};
  Real TAU, LAM, NY, DZETA;
  Whole NRAZ;
  Real TR, ETA, PSI, C;
  Real UIG;                            // gearbox ratio of the stage (splitter and auxiliary gearbox included)
  Real UC;                             // overall ratio engine to wheels
  Real MOMENTOVY;                      // torque ratio clutch shaft -> chosen aggregate
  Real CYKLOVY;                        // cycle ratio clutch shaft -> chosen aggregate
  std::array<Real, kLevels> cycles{};  // clutch-shaft cycles per torque level
};

/// The summary row of the utilization table.
struct RunSummary {
  std::array<Real, 6> MIS{};
  Real TAUC, LAMC, NYC, DZETC;
  Whole NRAZC;
  Real PDR, ETAC, EPSLC, CC;
  Real ratio_range;
};

struct Trip {
  Real time_s, time_min, time_h, distance_km, speed_kmh;
};

/// Part two: the results of one reduction run.
struct ReductionRun {
  int reduction_stage = 1;  // 1 or 2: which stage of a road-terrain reduction this run drove
  /// A use of a mix (from vorta-calc's JSON): its condition set and share of the distance.
  std::string conditions;
  std::optional<double> weight;
  int first_line = 0;
  Whole KRED, NRED;
  int stage_count = 0;
  std::vector<StageRow> stages;
  RunSummary summary;
  std::array<Real, kLevels> level_torques{};  // relative torque M/MM of each level
  std::array<Real, kLevels> total_cycles{};   // the total row, all stages together
  Trip trip;
};

/// What a component's life rests on: its stages and its S-N line as the study evaluated them for
/// the computation.
struct ComponentDefinition {
  std::vector<std::string> stages;  // the declared stage labels; empty: every stage ("all")
  std::string class_torque;         // "upper" (level L at L/10 x MM) or "middle" (middle of its interval)
  double exponent = 0;              // slope k of the S-N line
  double torque_Nm = 0, cycles = 0;  // the declared point of the line
  std::optional<double> knee_cycles, knee_torque_Nm;  // the knee N_D and its torque T_D, when the rule has one
  std::vector<std::pair<std::string, std::string>> expressions;  // figure -> expression as written in the job

  bool operator==(const ComponentDefinition&) const = default;
};

/// The life of a component against the life it must reach (one of km or hours of driving).
struct RequiredLife {
  std::optional<double> km, h;
  std::optional<double> damage;   // over the required life
  std::optional<double> reserve;  // life / required life; none when the component takes no damage
  std::optional<bool> met;

  bool operator==(const RequiredLife&) const = default;
};

/// The life of a component from a study of vorta-calc.
struct ComponentLifeRow {
  std::string name, aggregate, rule;
  std::string conditions;  // the use's condition set; "mix" for the mix
  double damage = 0;       // over LC
  std::vector<std::pair<std::string, double>> damage_per_stage;
  std::optional<double> life_km, life_h;
  std::string governing_stage;
  double equivalent_torque_Nm = 0;
  // Documents of older versions of vorta-calc give neither of these.
  std::optional<ComponentDefinition> definition;
  std::optional<RequiredLife> required;  // only when the component has a required life
  // On the computation's recording, with the same line: none without one.
  std::optional<double> recorded_damage, recorded_life_km, recorded_life_h, recorded_reserve;
  std::optional<bool> recorded_met;
};

/// A gap of a recording: two samples further apart than the limit, not counted.
struct RecordingGap {
  int line = 0;  // of the sample after the gap
  double from_s = 0, to_s = 0;
};

/// A gear stage of a recording, counted on the computation's stage list: engine revolutions on
/// the clutch shaft over LC, drive and coast apart.
struct RecordingStage {
  std::string label;  // as the stage list names it, without blanks ("8H")
  Real time_s, time_share, TAU, C, coast_C;
  std::array<Real, 6> MI{}, coast_MI{};
  std::array<Real, kLevels> cycles{}, coast_cycles{};
};

/// A recording's counts on one reduction run's stage list.
struct RecordingRun {
  int run = 1;
  std::vector<RecordingStage> stages;
  std::array<Real, kLevels> total_cycles{}, total_coast_cycles{};
  Real CC, coast_CC;
  std::array<Real, 6> MIS{}, coast_MIS{};
};

/// The vehicle's own recording, counted into the computation's levels and scaled to its LC.
struct Recording {
  std::string file, shaft;  // the shaft the recording was taken at: clutch, gearbox, ...
  std::string distance_from;  // the column the distance came from
  Real samples, duration_s, counted_s, gap_limit_s, gap_count, gap_s, distance_km, scale;
  Real traction_share, model_traction_share;  // of the distance, with a pulling torque (model: 1 - EPSLC)
  Real no_stage_time_s, zero_torque_revolutions, above_top_revolutions;
  std::vector<RecordingGap> gaps;  // the first of them
  std::array<Real, kLevels> no_stage_cycles{}, no_stage_coast_cycles{};  // at the measured shaft
  std::vector<RecordingRun> runs;
};

/// A quantity from the recording and from the model, and their ratio; per level or exponent
/// for a list.
struct Measured {
  Real measured, synthesised, ratio;
};
template <std::size_t N>
struct MeasuredList {
  std::array<Real, N> measured{}, synthesised{}, ratio{};
};

struct StageComparison {
  int run = 1;
  std::string label;
  Measured time_share, C;
  MeasuredList<6> MI;
  MeasuredList<kLevels> cycles;
};

/// The recording beside the synthesised spectrum.
struct Comparison {
  std::string torques_at;  // where the equivalent torques compare: an aggregate, "clutch" or ""
  std::optional<MeasuredList<kLevels>> levels;  // clutch-shaft cycles per level over LC
  std::optional<MeasuredList<6>> MI;
  std::vector<StageComparison> stages;
  std::vector<std::pair<std::string, Measured>> damage;  // per component
};

/// The free model fitted to the recording: its triples, the fit before (the nearest admitted
/// condition code) and after, per stage the equivalent torques model / recording.
struct CalibrationStage {
  std::string label;
  std::array<Real, 6> before{}, after{};
};
struct Calibration {
  std::string start_name;
  Real start_code, objective_before, objective_after;
  bool converged = true;
  std::array<Real, 6> BETA{}, GAMA{}, DELTA{};
  std::vector<std::string> undetermined;
  std::vector<CalibrationStage> stages;
  std::array<Real, kLevels> total_cycles{};  // the calibrated model's totals per level
};

struct ResultFile {
  InputData input;
  std::vector<ReductionRun> runs;
  std::vector<MissingValue> missing;
  /// The condition codes as a study names them: "11", "12/16" (one per reduction stage when
  /// they differ) or "mix".
  std::string conditions;

  // What a computation of vorta-calc's JSON adds; a result file leaves these empty.
  bool from_study = false;
  int computation = 0;   // its number in the study
  std::string source;    // the vehicle file of the study
  std::string settings;  // what the study set or varied: "UIK=3.73"
  std::string mix_text;  // "11: 50 %, 12: 30 %, 14: 20 %"
  std::vector<ReductionRun> mix_runs;
  std::vector<ComponentLifeRow> components;  // per use, and for the mix (conditions "mix")
  /// Plausibility warnings of the computation: a figure of the vehicle outside the bounds of a
  /// real one, computed all the same.
  std::vector<std::string> warnings;
  /// A recording of the vehicle counted beside the computation (documents with one only).
  std::optional<Recording> recording;
  std::optional<Comparison> comparison;
  std::optional<Calibration> calibration;  ///< the conditions calibrated on the recording
};

/// Why an input could not be read: the line of the fault, or 0 for the file as a whole.
struct ReadError {
  int line = 0;
  std::string message;
};

/// A reverse stage: its label carries '-' before the stage number.
bool is_reverse(const StageRow& stage);

/// A fixed-width text without the blanks that pad it.
std::string unpadded(std::string_view padded);

/// The label without its outer blanks ("  8H" -> "8H", "S 6 " -> "S 6").
std::string stage_name(const StageRow& stage);

}  // namespace vorta::graf
