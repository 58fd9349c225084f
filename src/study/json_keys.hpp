// The names of vorta-calc's JSON document, objects and members, each written once: the column
// tables and the object writer of vorta-calc write them, vorta-graf's reader looks them up. A
// name used by both programs through these constants cannot differ between the writer and the
// reader; a member added to the document is added here. Each constant is spelt as its name.
//
// Not listed: the names of objects whose keys are data rather than names of the document (the
// items of "set" and "data", the stage labels of "damage_per_stage").
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

namespace vorta::study::json_key {

// The document and a computation's object.
inline constexpr char program[] = "program";
inline constexpr char version[] = "version";
inline constexpr char computations[] = "computations";
inline constexpr char n[] = "n";
inline constexpr char request[] = "request";
inline constexpr char vehicle[] = "vehicle";
inline constexpr char notices[] = "notices";
inline constexpr char warnings[] = "warnings";
inline constexpr char units[] = "units";
inline constexpr char runs[] = "runs";
inline constexpr char combined_trip[] = "combined_trip";
inline constexpr char components[] = "components";
inline constexpr char mix[] = "mix";
inline constexpr char measured[] = "measured";
inline constexpr char comparison[] = "comparison";

// The request: the vehicle's file, the conditions or the uses of a mix, the aggregate, the
// special requirements, the free model's coefficients and what the study set.
inline constexpr char vehicle_file[] = "vehicle_file";
inline constexpr char conditions[] = "conditions";
inline constexpr char condition_codes[] = "condition_codes";
inline constexpr char weight[] = "weight";
inline constexpr char aggregate[] = "aggregate";
inline constexpr char path_shares[] = "path_shares";
inline constexpr char special[] = "special";
inline constexpr char LC[] = "LC";
inline constexpr char ZPAT[] = "ZPAT";
inline constexpr char PLIZ[] = "PLIZ";
inline constexpr char FI[] = "FI";
inline constexpr char W[] = "W";
inline constexpr char EPSLC[] = "EPSLC";
inline constexpr char NY[] = "NY";
inline constexpr char TR[] = "TR";
inline constexpr char ETA[] = "ETA";
inline constexpr char free_model[] = "free_model";
inline constexpr char BETA[] = "BETA";
inline constexpr char GAMA[] = "GAMA";
inline constexpr char DELTA[] = "DELTA";
inline constexpr char set[] = "set";
inline constexpr char data[] = "data";

// The vehicle: the fields of its basic data.
inline constexpr char VOZIDLO[] = "VOZIDLO";
inline constexpr char MOTOR[] = "MOTOR";
inline constexpr char PREVODOVKA[] = "PREVODOVKA";
inline constexpr char DRUH_MOTORU[] = "DRUH_MOTORU";
inline constexpr char MM[] = "MM";
inline constexpr char NM[] = "NM";
inline constexpr char LW[] = "LW";
inline constexpr char NL[] = "NL";
inline constexpr char GP[] = "GP";
inline constexpr char GN[] = "GN";
inline constexpr char MS[] = "MS";
inline constexpr char UIS[] = "UIS";
inline constexpr char NS[] = "NS";
inline constexpr char NP[] = "NP";
inline constexpr char NZ[] = "NZ";
inline constexpr char NC[] = "NC";
inline constexpr char UIG[] = "UIG";
inline constexpr char UID[] = "UID";
inline constexpr char DMD[] = "DMD";
inline constexpr char UIK[] = "UIK";
inline constexpr char DND[] = "DND";
inline constexpr char UIR[] = "UIR";
inline constexpr char RD[] = "RD";
inline constexpr char GK[] = "GK";

// A run, its summary and its trip.
inline constexpr char run[] = "run";
inline constexpr char KRED[] = "KRED";
inline constexpr char NRED[] = "NRED";
inline constexpr char path_share[] = "path_share";
inline constexpr char stages[] = "stages";
inline constexpr char summary[] = "summary";
inline constexpr char TAUC[] = "TAUC";
inline constexpr char LAMC[] = "LAMC";
inline constexpr char NYC[] = "NYC";
inline constexpr char DZETC[] = "DZETC";
inline constexpr char NRAZC[] = "NRAZC";
inline constexpr char PDR[] = "PDR";
inline constexpr char ETAC[] = "ETAC";
inline constexpr char CC[] = "CC";
inline constexpr char MIS[] = "MIS";
inline constexpr char ratio_range[] = "ratio_range";
inline constexpr char levels[] = "levels";
inline constexpr char total_cycles[] = "total_cycles";
inline constexpr char trip[] = "trip";
inline constexpr char time_s[] = "time_s";
inline constexpr char distance_km[] = "distance_km";
inline constexpr char speed_kmh[] = "speed_kmh";

// A stage of a run and its lists per torque level.
inline constexpr char label[] = "label";
inline constexpr char TAU[] = "TAU";
inline constexpr char LAM[] = "LAM";
inline constexpr char DZETA[] = "DZETA";
inline constexpr char NRAZ[] = "NRAZ";
inline constexpr char PSI[] = "PSI";
inline constexpr char C[] = "C";
inline constexpr char MI[] = "MI";
inline constexpr char gearbox_ratio[] = "gearbox_ratio";
inline constexpr char overall_ratio[] = "overall_ratio";
inline constexpr char MOMENTOVY[] = "MOMENTOVY";
inline constexpr char CYKLOVY[] = "CYKLOVY";
inline constexpr char torque_at_aggregate_Nm[] = "torque_at_aggregate_Nm";
inline constexpr char cycles[] = "cycles";
inline constexpr char percent[] = "percent";
inline constexpr char cycles_at_aggregate[] = "cycles_at_aggregate";

// A mix: its uses.
inline constexpr char sets[] = "sets";

// A component's life, what it rests on and how it stands against the required life.
inline constexpr char name[] = "name";
inline constexpr char rule[] = "rule";
inline constexpr char damage[] = "damage";
inline constexpr char damage_per_stage[] = "damage_per_stage";
inline constexpr char life_km[] = "life_km";
inline constexpr char life_h[] = "life_h";
inline constexpr char governing_stage[] = "governing_stage";
inline constexpr char equivalent_torque_Nm[] = "equivalent_torque_Nm";
inline constexpr char class_torque[] = "class_torque";
inline constexpr char exponent[] = "exponent";
inline constexpr char torque_Nm[] = "torque_Nm";
inline constexpr char knee_cycles[] = "knee_cycles";
inline constexpr char knee_torque_Nm[] = "knee_torque_Nm";
inline constexpr char expressions[] = "expressions";
inline constexpr char required_life_km[] = "required_life_km";
inline constexpr char required_life_h[] = "required_life_h";
inline constexpr char damage_at_required_life[] = "damage_at_required_life";
inline constexpr char reserve[] = "reserve";
inline constexpr char met[] = "met";

// A recording beside the computation: its facts, gaps and runs.
inline constexpr char file[] = "file";
inline constexpr char shaft[] = "shaft";
inline constexpr char samples[] = "samples";
inline constexpr char duration_s[] = "duration_s";
inline constexpr char counted_s[] = "counted_s";
inline constexpr char gap_limit_s[] = "gap_limit_s";
inline constexpr char gap_count[] = "gap_count";
inline constexpr char gap_s[] = "gap_s";
inline constexpr char gaps[] = "gaps";
inline constexpr char line[] = "line";
inline constexpr char from_s[] = "from_s";
inline constexpr char to_s[] = "to_s";
inline constexpr char distance_from[] = "distance_from";
inline constexpr char scale[] = "scale";
inline constexpr char no_stage_time_s[] = "no_stage_time_s";
inline constexpr char zero_torque_revolutions[] = "zero_torque_revolutions";
inline constexpr char above_top_revolutions[] = "above_top_revolutions";
inline constexpr char no_stage_cycles[] = "no_stage_cycles";
inline constexpr char no_stage_coast_cycles[] = "no_stage_coast_cycles";
inline constexpr char total_coast_cycles[] = "total_coast_cycles";
inline constexpr char coast_CC[] = "coast_CC";
inline constexpr char coast_MIS[] = "coast_MIS";
inline constexpr char time_share[] = "time_share";
inline constexpr char coast_C[] = "coast_C";
inline constexpr char coast_MI[] = "coast_MI";
inline constexpr char coast_cycles[] = "coast_cycles";

// The recording beside the model: each quantity measured, synthesised and their ratio.
inline constexpr char torques_at[] = "torques_at";
inline constexpr char synthesised[] = "synthesised";
inline constexpr char ratio[] = "ratio";

/// Every name above, once.
// A line per group of names, as above.
// clang-format off
// The recording beside the model: the traction shares, a component's life on the recording, and
// the free model calibrated on it.
inline constexpr char traction_share[] = "traction_share";
inline constexpr char model_traction_share[] = "model_traction_share";
inline constexpr char recorded_damage[] = "recorded_damage";
inline constexpr char recorded_life_km[] = "recorded_life_km";
inline constexpr char recorded_life_h[] = "recorded_life_h";
inline constexpr char recorded_to_model_damage[] = "recorded_to_model_damage";
inline constexpr char recorded_damage_at_required_life[] = "recorded_damage_at_required_life";
inline constexpr char recorded_reserve[] = "recorded_reserve";
inline constexpr char recorded_met[] = "recorded_met";
inline constexpr char calibration[] = "calibration";
inline constexpr char start_conditions[] = "start_conditions";
inline constexpr char start_name[] = "start_name";
inline constexpr char objective_before[] = "objective_before";
inline constexpr char objective_after[] = "objective_after";
inline constexpr char converged[] = "converged";
inline constexpr char model_evaluations[] = "model_evaluations";
inline constexpr char classes[] = "classes";
inline constexpr char undetermined[] = "undetermined";
inline constexpr char recorded_cycles[] = "recorded_cycles";
inline constexpr char MI_ratio_before[] = "MI_ratio_before";
inline constexpr char MI_ratio_after[] = "MI_ratio_after";
inline constexpr char calibrated_total_cycles[] = "calibrated_total_cycles";
inline constexpr char job_fragment[] = "job_fragment";

inline constexpr std::string_view kAll[] = {
    program, version, computations, n, request, vehicle, notices, warnings, units, runs, combined_trip,
    components, mix, measured, comparison,
    vehicle_file, conditions, condition_codes, weight, aggregate, path_shares, special, LC, ZPAT, PLIZ, FI, W,
    EPSLC, NY, TR, ETA, free_model, BETA, GAMA, DELTA, set, data,
    VOZIDLO, MOTOR, PREVODOVKA, DRUH_MOTORU, MM, NM, LW, NL, GP, GN, MS, UIS, NS, NP, NZ, NC, UIG, UID, DMD, UIK,
    DND, UIR, RD, GK,
    run, KRED, NRED, path_share, stages, summary, TAUC, LAMC, NYC, DZETC, NRAZC, PDR, ETAC, CC, MIS, ratio_range,
    levels, total_cycles, trip, time_s, distance_km, speed_kmh,
    label, TAU, LAM, DZETA, NRAZ, PSI, C, MI, gearbox_ratio, overall_ratio, MOMENTOVY, CYKLOVY,
    torque_at_aggregate_Nm, cycles, percent, cycles_at_aggregate,
    sets,
    name, rule, damage, damage_per_stage, life_km, life_h, governing_stage, equivalent_torque_Nm, class_torque,
    exponent, torque_Nm, knee_cycles, knee_torque_Nm, expressions, required_life_km, required_life_h,
    damage_at_required_life, reserve, met,
    file, shaft, samples, duration_s, counted_s, gap_limit_s, gap_count, gap_s, gaps, line, from_s, to_s,
    distance_from, scale, no_stage_time_s, zero_torque_revolutions, above_top_revolutions, no_stage_cycles,
    no_stage_coast_cycles, total_coast_cycles, coast_CC, coast_MIS, time_share, coast_C, coast_MI, coast_cycles,
    torques_at, synthesised, ratio,
    traction_share, model_traction_share, recorded_damage, recorded_life_km, recorded_life_h, recorded_to_model_damage, recorded_damage_at_required_life, recorded_reserve, recorded_met, calibration, start_conditions, start_name, objective_before, objective_after, converged, model_evaluations, classes, undetermined, recorded_cycles, MI_ratio_before, MI_ratio_after, calibrated_total_cycles, job_fragment};
// clang-format on

// A name listed twice would say nothing wrong but hide one left out.
constexpr bool each_once() {
  for (std::size_t a = 0; a < std::size(kAll); ++a)
    for (std::size_t b = a + 1; b < std::size(kAll); ++b)
      if (kAll[a] == kAll[b]) return false;
  return true;
}
static_assert(each_once());

/// Is `key` a name of the document?
constexpr bool known(std::string_view key) {
  for (const std::string_view k : kAll)
    if (k == key) return true;
  return false;
}

}  // namespace vorta::study::json_key
