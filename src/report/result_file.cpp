/*
 * Writes the result file for follow-up programs in two parts, each record going to the given
 * channel of a RecordSink through a fixed-column layout from result_file_layouts.hpp.
 * write_result_part_one writes the request's input once, and write_result_part_two then writes the
 * results of one reduction run for each run. The graf reader in result_reader.cpp reads these
 * records back in exactly this order with the same layouts. Any record added, dropped or moved
 * here therefore has to be mirrored there.
 */
#include "report/result_file.hpp"

#include <algorithm>

#include "compute/condition_catalogue.hpp"
#include "compute/vehicle_rules.hpp"
#include "format/free_form.hpp"
#include "report/report_common.hpp"
#include "report/result_file_layouts.hpp"

namespace vorta {

namespace {

using namespace result_file;

// report::append_fixed lays the name out at kDesignationWidth for the single-character fields of
// kDesignation; the reader takes them back as one text of 20 characters.
void write_designation(RecordSink& sink, std::int16_t channel, std::string_view name) {
  Values values;
  report::append_fixed(values, name, kDesignationWidth);
  sink.write(channel, kDesignation, values);
}

}  // namespace

void write_result_part_one(RecordSink& sink, std::int16_t channel, const Request& request) {
  const BasicData& d = request.data;
  const SpecialRequirements& s = request.special;
  // P is used only by condition_name, to build the name written with each condition set.
  const float P = specific_mass(d);

  Values flags;
  // One value per flag of request.aggregate, in order; the kAggregateFlags layout and the reader
  // both expect four.
  for (std::int16_t flag : request.aggregate) flags.emplace_back(flag);
  sink.write(channel, kAggregateFlags, flags);
  sink.write(channel, kAggregateName, {chosen_aggregate_name(request.aggregate)});

  // The count goes first because the reader loops over this many kConditionSet records.
  const int sets = condition_sets(request.conditions);
  sink.write(channel, kConditionSetCount, {sets});
  for (int k = 0; k < sets; ++k) {
    const std::int16_t code = request.conditions.S[static_cast<size_t>(k)];
    sink.write(channel, kConditionSet, {std::string(1, condition_letter(code)), code, condition_name(code, P)});
    // Code 0 marks the free model: its kFreeModel record must follow its own condition set at
    // once, because that is the only place the reader looks for it.
    if (code == 0) sink.write(channel, kFreeModel, report::free_model_values(request));
  }

  // Vehicle, engine and gearbox, in the order the reader assigns them.
  write_designation(sink, channel, d.VOZIDLO);
  write_designation(sink, channel, d.MOTOR);
  write_designation(sink, channel, d.PREVODOVKA);
  sink.write(channel, kEngineAndMasses, {d.GP, d.GN, d.MM, d.NM, d.LW, d.NL, d.MS, std::string(1, d.DRUH_MOTORU)});
  // kLevels is written in the fourth place instead of a value from d; the reader stores it as the
  // number of torque levels.
  sink.write(channel, kCounts, {d.NP, d.NZ, d.NC, kLevels, d.NS});

  // One record of UIS, UIG, UID and LAMD in that order, matching the "3 / 20 / 2 2" groups of
  // kRatios.
  Values ratios;
  for (float uis : d.UIS) ratios.emplace_back(uis);
  // All twenty places; those beyond the entered speeds hold zero, whatever an earlier
  // computation's gear-stage list left in the record.
  const auto entered = static_cast<size_t>(std::clamp(d.NP + d.NC + d.NZ, 0, kMaxRatios));
  // Example: NP 4, NC 0, NZ 1 give entered 5, so places 0 to 4 carry UIG and places 5 to 19 carry
  // zero; a negative sum is clamped to 0, so every place is zero.
  for (size_t i = 0; i < d.UIG.size(); ++i) ratios.emplace_back(i < entered ? d.UIG[i] : 0.0f);
  for (float uid : d.UID) ratios.emplace_back(uid);
  for (float lamd : s.LAMD) ratios.emplace_back(lamd);
  sink.write(channel, kRatios, ratios);
  // FI comes from the special requirements but shares this record with the drivetrain values.
  sink.write(channel, kDrivetrain, {d.DMD, d.UIK, d.DND, d.UIR, d.RD, d.GK, s.FI});
  // The reader takes respect_unloaded back as a whole number, the EPSLC switch.
  sink.write(channel, kTripLength, {s.LC, s.respect_unloaded});
  sink.write(channel, kWohlerExponents, {s.W[0], s.W[1], s.W[2], s.W[3], s.W[4], s.W[5]});
}

// Writes the records of one reduction run; the stage rows show d.UIG as it stands after the
// gear-stage list, unlike part one.
void write_result_part_two(RecordSink& sink, std::int16_t channel, const Computation& computation,
                           const RunResults& run) {
  const BasicData& d = computation.data;
  const SpecialRequirements& s = computation.special;
  // The reader takes the kStageCount value (run.NR) as the number of kStage and kStageCycles
  // records that follow, so rows and run.NR have to agree.
  const int rows = report::stage_rows(run);

  sink.write(channel, kReduction, {computation.stages.KRED, computation.stages.NRED});
  sink.write(channel, kStageCount, {run.NR});

  // The gearbox ratio as the gear-stage list holds it, reduction included.
  for (int i = 0; i < rows; ++i) {
    const auto k = static_cast<size_t>(i);
    Values stage;
    report::append_fixed(stage, run.labels[k], kStageLabelWidth);
    for (float mi : run.MI[k]) stage.emplace_back(mi);
    for (float v : {run.TAU[k], run.LAM[k], run.NYR[k], run.DZETA[k]}) stage.emplace_back(v);
    stage.emplace_back(run.NRAZ[k]);
    // The order TR, ETA, PSI, C, gearbox ratio, overall ratio, MOMENTOVY, CYKLOVY is the order in
    // which the reader fills each StageRow.
    for (float v : {s.TR[k], s.ETA[k], run.PSI[k], run.C[k], d.UIG[k], report::overall_ratio(computation, run, i),
                    run.MOMENTOVY[k], run.CYKLOVY[k]})
      stage.emplace_back(v);
    sink.write(channel, kStage, stage);
  }

  Values summary;
  for (float mis : run.MIS) summary.emplace_back(mis);
  for (float v : {run.TAUC, run.LAMC, run.NYC, run.DZETC}) summary.emplace_back(v);
  summary.emplace_back(run.NRAZC);
  // ratio_range comes from the basic data, not from the run, and closes the summary.
  for (float v : {run.PDR, run.ETAC, run.EPSLC, run.CC, report::ratio_range(d)}) summary.emplace_back(v);
  sink.write(channel, kSummary, summary);

  Values torques;
  for (float torque : report::level_torques()) torques.emplace_back(torque);
  sink.write(channel, kLevelTorques, torques);
  for (int i = 0; i < rows; ++i) {
    const auto k = static_cast<size_t>(i);
    Values cycles;
    report::append_fixed(cycles, run.labels[k], kStageLabelWidth);
    // Row 0 of run.cycles holds the totals, so stage k reads row k + 1; for example, stage 0 uses
    // row 1.
    for (float n : run.cycles[k + 1]) cycles.emplace_back(n);
    sink.write(channel, kStageCycles, cycles);
  }
  Values totals;
  for (float n : run.cycles[0]) totals.emplace_back(n);
  sink.write(channel, kTotalCycles, totals);

  // Time is given three ways: 5400 s gives 90 minutes and 1.5 hours.
  sink.write(channel, kTrip, {run.time_s, run.time_s / 60.0f, run.time_s / 3600.0f, run.distance_km, run.speed_kmh});
}

}  // namespace vorta
