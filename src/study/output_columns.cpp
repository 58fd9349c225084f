/*
 * Describes, for each kind of output row, how to read a value from the row and where it goes: its
 * CSV header, JSON key, enclosing JSON object and unit. Each entry fills the one accessor its kind
 * needs. That is value for a float, values for count floats written into a caller's buffer, text
 * or real for a value that may be empty, or listing; Rows marks a nested list whose members are
 * filled from another table. The public functions hand the static tables out as spans. item_header
 * and item_value let a computation's named inputs join the same output. units() gathers one unit
 * per JSON key, in kUnitOrder first and in table order after that.
 */
#include "study/output_columns.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "input/basic_data_fields.hpp"
#include "report/report_common.hpp"
#include "study/json_keys.hpp"

namespace vorta::study {

namespace {

using enum ColumnKind;

// kLevels as a std::size_t, so it can serve as a column's count and as a loop bound over level
// arrays without a cast at every use.
constexpr auto kLevelCount = static_cast<std::size_t>(kLevels);

// A function-local static, so report::level_torques() runs once, on first use, and every level
// column copies from the same array. Its initialisation is thread-safe by the language rules.
const std::array<float, kLevels>& level_torques() {
  static const std::array<float, kLevels> values = report::level_torques();
  return values;
}

// Wraps a view in an optional, so text accessors that always have a value return the same type as
// those that can be empty, such as met. A view made from a std::string member points into the row,
// so it is valid only while the row lives.
std::optional<std::string_view> some(std::string_view text) { return text; }

using K = KeyRow;
// The tables keep one column a line, as they are read: clang-format would spread them.
// clang-format off
const Column<KeyRow> kKey[] = {
    {.csv = "computation", .kind = Integer, .value = [](const K& k) { return static_cast<float>(k.planned.n); }},
    {.csv = "vehicle_file", .kind = Text, .text = [](const K& k) { return some(k.planned.vehicle_file); }},
    {.csv = "vehicle", .kind = Text, .text = [](const K& k) { return some(k.vehicle); }},
    {.csv = "conditions", .kind = Text, .text = [](const K& k) { return some(k.conditions); }},
    {.csv = "aggregate", .kind = Text, .text = [](const K& k) { return some(k.planned.aggregate); }},
    {.csv = "LC_km", .value = [](const K& k) { return k.computation.special.LC; }},
    {.csv = "settings", .kind = Text, .text = [](const K& k) { return some(k.settings); }},
};

// The run's members stand in its JSON object in this order; "summary" and "trip" are objects
// of their own there.
using R = RunRow;
// Entries without .csv (stages, levels, total_cycles) appear only in the JSON; entries with
// .object are written inside that nested object. Runs are numbered from 1, so path_share reads
// LAMD at run - 1: run 1 takes LAMD[0]. levels repeats the same relative torques for every run.
// total_cycles takes cycles[0], the row the stages do not use, since a stage reads cycles[stage +
// 1].
const Column<RunRow> kRun[] = {
    {.json = json_key::run, .csv = "run", .kind = Integer, .key = true,
     .value = [](const R& r) { return static_cast<float>(r.run.run); }},
    {.json = json_key::KRED, .csv = "KRED", .kind = Integer,
     .value = [](const R& r) { return static_cast<float>(r.computation.stages.KRED); }},
    {.json = json_key::NRED, .csv = "NRED", .kind = Integer,
     .value = [](const R& r) { return static_cast<float>(r.computation.stages.NRED); }},
    {.json = json_key::path_share, .csv = "path_share",
     .value = [](const R& r) { return r.computation.special.LAMD[static_cast<std::size_t>(r.run.run - 1)]; }},
    {.json = json_key::stages, .kind = Rows},
    {.json = json_key::TAUC, .csv = "TAUC", .object = json_key::summary, .value = [](const R& r) { return r.run.TAUC; }},
    {.json = json_key::LAMC, .csv = "LAMC", .object = json_key::summary, .value = [](const R& r) { return r.run.LAMC; }},
    {.json = json_key::NYC, .csv = "NYC", .object = json_key::summary, .value = [](const R& r) { return r.run.NYC; }},
    {.json = json_key::DZETC, .csv = "DZETC", .object = json_key::summary, .value = [](const R& r) { return r.run.DZETC; }},
    {.json = json_key::NRAZC, .csv = "NRAZC_per_100km", .kind = Integer, .object = json_key::summary,
     .value = [](const R& r) { return static_cast<float>(r.run.NRAZC); }},
    {.json = json_key::PDR, .csv = "PDR", .object = json_key::summary, .value = [](const R& r) { return r.run.PDR; }},
    {.json = json_key::ETAC, .csv = "ETAC", .object = json_key::summary, .value = [](const R& r) { return r.run.ETAC; }},
    {.json = json_key::EPSLC, .csv = "EPSLC", .object = json_key::summary, .value = [](const R& r) { return r.run.EPSLC; }},
    {.json = json_key::CC, .csv = "CC", .object = json_key::summary, .value = [](const R& r) { return r.run.CC; }},
    {.json = json_key::MIS, .csv = "MIS", .unit = "1 (x MM)", .count = kExponents, .object = json_key::summary,
     .values = [](const R& r, float* v) { std::ranges::copy(r.run.MIS, v); }},
    {.json = json_key::ratio_range, .csv = "ratio_range", .object = json_key::summary,
     .value = [](const R& r) { return report::ratio_range(r.computation.data); }},
    {.json = json_key::levels, .unit = "1 (x MM)", .count = kLevelCount,
     .values = [](const R&, float* v) { std::ranges::copy(level_torques(), v); }},
    {.json = json_key::total_cycles, .unit = "engine revolutions", .count = kLevelCount,
     .values = [](const R& r, float* v) { std::ranges::copy(r.run.cycles[0], v); }},
    {.json = json_key::time_s, .csv = "time_s", .unit = "s", .object = json_key::trip, .value = [](const R& r) { return r.run.time_s; }},
    {.json = json_key::distance_km, .csv = "distance_km", .unit = "km", .object = json_key::trip,
     .value = [](const R& r) { return r.run.distance_km; }},
    {.json = json_key::speed_kmh, .csv = "speed_kmh", .unit = "km/h", .object = json_key::trip,
     .value = [](const R& r) { return r.run.speed_kmh; }},
};

// The stage's JSON object holds these members, then the lists of the level columns.
using S = StageRow;
// The row holds the stage index from 0, and the stage column writes it from 1: index 0 is written
// as stage 1. The label is trimmed before output. The ratios go through report functions, which
// take the index as int.
const Column<StageRow> kStage[] = {
    {.csv = "stage", .kind = Integer, .key = true, .value = [](const S& s) { return static_cast<float>(s.stage + 1); }},
    {.json = json_key::label, .csv = "label", .kind = Text, .key = true, .stage_label = true,
     .text = [](const S& s) { return some(trimmed_stage_label(s.run.labels[s.stage])); }},
    {.json = json_key::TAU, .csv = "TAU", .unit = "1", .value = [](const S& s) { return s.run.TAU[s.stage]; }},
    {.json = json_key::LAM, .csv = "LAM", .unit = "1", .value = [](const S& s) { return s.run.LAM[s.stage]; }},
    {.json = json_key::NY, .csv = "NY", .unit = "1 (x NL)", .value = [](const S& s) { return s.run.NYR[s.stage]; }},
    {.json = json_key::DZETA, .csv = "DZETA", .unit = "1 (x MM)", .value = [](const S& s) { return s.run.DZETA[s.stage]; }},
    {.json = json_key::NRAZ, .csv = "NRAZ_per_100km", .unit = "1/100 km", .kind = Integer,
     .value = [](const S& s) { return static_cast<float>(s.run.NRAZ[s.stage]); }},
    {.json = json_key::TR, .csv = "TR_s", .unit = "s", .value = [](const S& s) { return s.computation.special.TR[s.stage]; }},
    {.json = json_key::ETA, .csv = "ETA", .unit = "1", .value = [](const S& s) { return s.computation.special.ETA[s.stage]; }},
    {.json = json_key::PSI, .csv = "PSI", .unit = "1", .value = [](const S& s) { return s.run.PSI[s.stage]; }},
    {.json = json_key::C, .csv = "C", .unit = "revolutions at the aggregate input", .value = [](const S& s) { return s.run.C[s.stage]; }},
    {.json = json_key::MI, .csv = "MI", .unit = "1 (x MM)", .count = kExponents,
     .values = [](const S& s, float* v) { std::ranges::copy(s.run.MI[s.stage], v); }},
    {.json = json_key::gearbox_ratio, .csv = "gearbox_ratio",
     .value = [](const S& s) { return report::gearbox_ratio(s.computation, s.run, static_cast<int>(s.stage)); }},
    {.json = json_key::overall_ratio, .csv = "overall_ratio",
     .value = [](const S& s) { return report::overall_ratio(s.computation, s.run, static_cast<int>(s.stage)); }},
    {.json = json_key::MOMENTOVY, .csv = "MOMENTOVY", .value = [](const S& s) { return s.run.MOMENTOVY[s.stage]; }},
    {.json = json_key::CYKLOVY, .csv = "CYKLOVY", .value = [](const S& s) { return s.run.CYKLOVY[s.stage]; }},
};

// spectrum.csv in this order; the stage's JSON object lists them by json_order.
const Column<StageRow> kLevel[] = {
    {.csv = "level", .kind = Integer, .count = kLevelCount,
     .values = [](const S&, float* v) { for (std::size_t l = 0; l < kLevelCount; ++l) v[l] = static_cast<float>(l + 1); }},
    {.csv = "relative_torque", .count = kLevelCount,
     .values = [](const S&, float* v) { std::ranges::copy(level_torques(), v); }},
    {.json = json_key::torque_at_aggregate_Nm, .csv = "torque_Nm", .unit = "N.m", .count = kLevelCount, .json_order = 2,
     .values = [](const S& s, float* v) {
       // The torque of a level is its relative torque times MM times the stage's MOMENTOVY. For
       // example, 0.5 x 300 N.m x 1.2 gives 180 N.m.
       for (std::size_t l = 0; l < kLevelCount; ++l)
         v[l] = level_torques()[l] * s.computation.data.MM * s.run.MOMENTOVY[s.stage];
     }},
    {.json = json_key::cycles, .csv = "cycles", .unit = "engine revolutions", .count = kLevelCount, .json_order = 0,
     .values = [](const S& s, float* v) { std::ranges::copy(s.run.cycles[s.stage + 1], v); }},
    {.json = json_key::percent, .csv = "percent", .unit = "%", .count = kLevelCount, .json_order = 1,
     .values = [](const S& s, float* v) { std::ranges::copy(s.run.percent[s.stage + 1], v); }},
    {.json = json_key::cycles_at_aggregate, .csv = "cycles_at_aggregate", .unit = "revolutions at the aggregate input",
     .count = kLevelCount, .json_order = 3,
     .values = [](const S& s, float* v) {
       // The engine revolutions are divided by CYKLOVY to give revolutions at the aggregate input,
       // e.g. 2000 / 4 gives 500. A zero factor writes 0 for every level instead of an infinite or
       // undefined quotient.
       const float factor = s.run.CYKLOVY[s.stage];
       for (std::size_t l = 0; l < kLevelCount; ++l) v[l] = factor != 0.0f ? s.run.cycles[s.stage + 1][l] / factor : 0.0f;
     }},
};

// The name written under rule. The empty string after the switch is reached only for a value
// outside the three enumerators. The switch has no default, so a compiler can warn when an
// enumerator is added without a case here.
const char* rule_name(DamageRule rule) {
  switch (rule) {
    case DamageRule::Elementary: return "elementary";
    case DamageRule::Haibach: return "haibach";
    case DamageRule::Original: return "original";
  }
  return "";
}

using C = ComponentRow;

// The stages a component counts: "all", or the labels declared.
ListingValue stage_listing(const C& c) {
  ListingValue listing;
  const std::vector<std::string>& stages = c.result.component.stages;
  // With no declared stages, the listing holds the word "all" and no items. Otherwise it holds one
  // unnamed item per label, in the declared order.
  if (stages.empty()) listing.word = "all";
  for (const std::string& label : stages) listing.items.emplace_back(std::string_view(), label);
  return listing;
}

// The figures given as expressions, by the figure's name.
ListingValue expression_listing(const C& c) {
  // Pairs expressions[f] with kFigures[f] by position: slot 0 is reported as exponent, slot 1 as
  // torque_Nm, and so on. expressions needs at least four entries. Empty texts are left out, so a
  // component with no expressions gets a named listing with no items.
  constexpr std::array<const char*, 4> kFigures{json_key::exponent, json_key::torque_Nm, json_key::cycles,
                                                json_key::knee_cycles};
  ListingValue listing;
  listing.named = true;
  for (std::size_t f = 0; f < kFigures.size(); ++f)
    if (const std::string& text = c.result.declared->expressions[f]; !text.empty())
      listing.items.emplace_back(kFigures[f], text);
  return listing;
}

// Returns the value only when a required life is declared in the asked unit, so at most one of
// required_life_km and required_life_h is filled. For example, 5000 declared in hours leaves the
// km column empty and writes 5000 under the hours column.
std::optional<double> required_life(const C& c, bool in_hours) {
  const std::optional<RequiredLife>& required = c.result.declared->required;
  if (!required || required->in_hours != in_hours) return std::nullopt;
  return required->value;
}

// Of a mix's use, the JSON object names the use's condition set; the CSV has it in the key.
const Column<ComponentRow> kComponent[] = {
    {.json = json_key::name, .csv = "component", .kind = Text, .key = true,
     .text = [](const C& c) { return some(c.result.declared->component.name); }},
    {.json = json_key::conditions, .kind = Text, .text = [](const C& c) { return c.conditions; }},
    {.json = json_key::aggregate, .csv = "component_aggregate", .kind = Text, .key = true,
     .text = [](const C& c) { return some(kAggregateOptions[c.result.declared->aggregate]); }},
    {.json = json_key::rule, .csv = "rule", .kind = Text, .key = true,
     .text = [](const C& c) { return some(rule_name(c.result.declared->component.rule)); }},
    {.json = json_key::damage, .csv = "damage", .unit = "1 (over LC)", .kind = Real,
     .real = [](const C& c) { return std::optional(c.result.life.damage); }},
    {.json = json_key::damage_per_stage, .kind = Rows},
    {.json = json_key::life_km, .csv = "life_km", .unit = "km", .kind = Real, .real = [](const C& c) { return c.result.life.life_km; }},
    {.json = json_key::life_h, .csv = "life_h", .unit = "h (driving)", .kind = Real,
     .real = [](const C& c) { return c.result.life.life_h; }},
    {.json = json_key::governing_stage, .csv = "governing_stage", .kind = Text,
     .text = [](const C& c) { return some(c.result.life.governing_stage); }},
    {.json = json_key::equivalent_torque_Nm, .csv = "equivalent_torque_Nm", .unit = "N.m", .kind = Real,
     .real = [](const C& c) { return std::optional(c.result.life.equivalent_torque_Nm); }},
    // What the life rests on: the component's definition, its figures as evaluated for this
    // computation, and the life it is required to reach.
    {.json = json_key::stages, .csv = "stages", .kind = Listing, .listing = [](const C& c) { return stage_listing(c); }},
    {.json = json_key::class_torque, .csv = "class_torque", .kind = Text,
     .text = [](const C& c) { return some(c.result.component.class_torque == ClassTorque::Middle ? "middle" : "upper"); }},
    {.json = json_key::exponent, .csv = "exponent", .kind = Real, .real = [](const C& c) { return std::optional(c.result.component.exponent); }},
    {.json = json_key::torque_Nm, .csv = "torque_Nm", .unit = "N.m", .kind = Real,
     .real = [](const C& c) { return std::optional(c.result.component.torque_Nm); }},
    {.json = json_key::cycles, .csv = "cycles", .kind = Real, .real = [](const C& c) { return std::optional(c.result.component.cycles); }},
    {.json = json_key::knee_cycles, .csv = "knee_cycles", .kind = Real, .real = [](const C& c) { return c.result.component.knee_cycles; }},
    {.json = json_key::knee_torque_Nm, .csv = "knee_torque_Nm", .unit = "N.m", .kind = Real,
     .real = [](const C& c) { return knee_torque(c.result.component); }},
    {.json = json_key::expressions, .csv = "expressions", .kind = Listing, .listing = [](const C& c) { return expression_listing(c); }},
    {.json = json_key::required_life_km, .csv = "required_life_km", .unit = "km", .kind = Real,
     .real = [](const C& c) { return required_life(c, false); }},
    {.json = json_key::required_life_h, .csv = "required_life_h", .unit = "h (driving)", .kind = Real,
     .real = [](const C& c) { return required_life(c, true); }},
    {.json = json_key::damage_at_required_life, .csv = "damage_at_required_life", .unit = "1 (over the required life)", .kind = Real,
     .real = [](const C& c) { return c.result.against ? std::optional(c.result.against->damage) : std::nullopt; }},
    {.json = json_key::reserve, .csv = "reserve", .unit = "1 (life / required life)", .kind = Real,
     .real = [](const C& c) { return c.result.against ? c.result.against->reserve : std::nullopt; }},
    {.json = json_key::met, .csv = "met", .kind = Boolean, .text = [](const C& c) {
       // met and recorded_met are Boolean columns carried as the text "true" or "false". They stay
       // empty when the component has no comparison against a required life.
       return c.result.against ? some(c.result.against->met ? "true" : "false") : std::nullopt; }},
    // The life on the computation's recording with the same line, empty without one.
    {.json = json_key::recorded_damage, .csv = "recorded_damage", .unit = "1 (over LC)", .kind = Real,
     .real = [](const C& c) { return c.result.recorded ? std::optional(c.result.recorded->damage) : std::nullopt; }},
    {.json = json_key::recorded_life_km, .csv = "recorded_life_km", .unit = "km", .kind = Real,
     .real = [](const C& c) { return c.result.recorded ? c.result.recorded->life_km : std::nullopt; }},
    {.json = json_key::recorded_life_h, .csv = "recorded_life_h", .unit = "h (driving, the recording's time scaled to LC)",
     .kind = Real, .real = [](const C& c) { return c.result.recorded ? c.result.recorded->life_h : std::nullopt; }},
    {.json = json_key::recorded_to_model_damage, .csv = "recorded_to_model_damage", .unit = "1 (recorded / model damage)",
     .kind = Real, .real = [](const C& c) {
       // Recorded damage over model damage, e.g. 0.6 / 0.4 gives 1.5. The result is empty without
       // a recording, or when the model damage is zero (see measured_ratio).
       return c.result.recorded ? measured_ratio(c.result.recorded->damage, c.result.life.damage) : std::nullopt; }},
    {.json = json_key::recorded_damage_at_required_life, .csv = "recorded_damage_at_required_life",
     .unit = "1 (over the required life)", .kind = Real, .real = [](const C& c) {
       return c.result.recorded_against ? std::optional(c.result.recorded_against->damage) : std::nullopt; }},
    {.json = json_key::recorded_reserve, .csv = "recorded_reserve", .unit = "1 (life / required life)", .kind = Real,
     .real = [](const C& c) { return c.result.recorded_against ? c.result.recorded_against->reserve : std::nullopt; }},
    {.json = json_key::recorded_met, .csv = "recorded_met", .kind = Boolean, .text = [](const C& c) {
       return c.result.recorded_against ? some(c.result.recorded_against->met ? "true" : "false") : std::nullopt; }},
};

// In the JSON, the damage stands under the stage's label.
const Column<StageDamage> kStageDamage[] = {
    {.csv = "stage", .kind = Text, .key = true, .stage_label = true,
     .text = [](const StageDamage& s) { return some(s.label); }},
    {.csv = "damage", .kind = Real, .real = [](const StageDamage& s) { return std::optional(s.damage); }},
};

// The recording's facts in its JSON object, then its runs.
using M = MeasuredRow;
// The text written under distance_from for each distance source. The empty string is reached only
// for a value outside the three enumerators.
const char* source_name(DistanceSource source) {
  switch (source) {
    case DistanceSource::Odometer: return "distance_km";
    case DistanceSource::VehicleSpeed: return "vehicle_speed_kmh";
    case DistanceSource::WheelTurns: return "gear";
  }
  return "";
}
// Wraps a double in an optional, so figures that are always present fit the real accessor. Counts
// are cast to double first, because this accessor carries doubles.
std::optional<double> real(double value) { return value; }
// JSON only: no entry has a CSV header. duration_s is the span from the first to the last sample,
// e.g. 612.5 - 12.5 gives 600 s. gaps and runs are nested lists.
const Column<MeasuredRow> kMeasured[] = {
    {.json = json_key::file, .kind = Text, .text = [](const M& m) { return some(m.measured.file); }},
    {.json = json_key::shaft, .kind = Text, .text = [](const M& m) { return some(m.measured.shaft); }},
    {.json = json_key::samples, .unit = "1 (rows counted)", .kind = Real, .real = [](const M& m) { return real(static_cast<double>(m.measured.counts.samples)); }},
    {.json = json_key::duration_s, .kind = Real, .real = [](const M& m) { return real(m.measured.counts.last_s - m.measured.counts.first_s); }},
    {.json = json_key::counted_s, .kind = Real, .real = [](const M& m) { return real(m.measured.counts.counted_s); }},
    {.json = json_key::gap_limit_s, .kind = Real, .real = [](const M& m) { return real(m.measured.gap_limit_s); }},
    {.json = json_key::gap_count, .unit = "1", .kind = Real, .real = [](const M& m) { return real(static_cast<double>(m.measured.counts.gaps)); }},
    {.json = json_key::gap_s, .kind = Real, .real = [](const M& m) { return real(m.measured.counts.gap_s); }},
    {.json = json_key::gaps, .kind = Rows},
    {.json = json_key::distance_km, .kind = Real, .real = [](const M& m) { return real(m.measured.counts.distance_km); }},
    {.json = json_key::distance_from, .kind = Text, .text = [](const M& m) { return some(source_name(m.measured.source)); }},
    {.json = json_key::scale, .unit = "1 (LC / recorded distance)", .kind = Real, .real = [](const M& m) { return real(m.measured.scale); }},
    {.json = json_key::traction_share, .unit = "1 (of the recorded distance, driven with a pulling torque)", .kind = Real,
     .real = [](const M& m) { return real(m.measured.traction_share); }},
    {.json = json_key::model_traction_share, .unit = "1 (of the model's distance: 1 - EPSLC)", .kind = Real,
     .real = [](const M& m) { return real(m.measured.model_traction_share); }},
    {.json = json_key::no_stage_time_s, .kind = Real, .real = [](const M& m) { return real(m.measured.counts.unassigned.time_s); }},
    {.json = json_key::zero_torque_revolutions, .unit = "engine revolutions (as recorded)", .kind = Real, .real = [](const M& m) { return real(m.measured.counts.zero_torque_revolutions); }},
    {.json = json_key::above_top_revolutions, .unit = "engine revolutions (as recorded)", .kind = Real, .real = [](const M& m) { return real(m.measured.counts.above_top_revolutions); }},
    {.json = json_key::no_stage_cycles, .unit = "revolutions of the measured shaft", .count = kLevelCount,
     .values = [](const M& m, float* v) { std::ranges::copy(m.measured.unassigned_drive, v); }},
    {.json = json_key::no_stage_coast_cycles, .unit = "revolutions of the measured shaft", .count = kLevelCount,
     .values = [](const M& m, float* v) { std::ranges::copy(m.measured.unassigned_coast, v); }},
    {.json = json_key::runs, .kind = Rows},
};

using MR = MeasuredRunRow;
// JSON only. Each run carries its drive and coast figures side by side, with the totals taken from
// cycles[0] of each.
const Column<MeasuredRunRow> kMeasuredRun[] = {
    {.json = json_key::run, .kind = Integer, .value = [](const MR& r) { return static_cast<float>(r.run.drive.run); }},
    {.json = json_key::stages, .kind = Rows},
    {.json = json_key::total_cycles, .count = kLevelCount, .values = [](const MR& r, float* v) { std::ranges::copy(r.run.drive.cycles[0], v); }},
    {.json = json_key::total_coast_cycles, .unit = "engine revolutions", .count = kLevelCount, .values = [](const MR& r, float* v) { std::ranges::copy(r.run.coast.cycles[0], v); }},
    {.json = json_key::CC, .value = [](const MR& r) { return r.run.drive.CC; }},
    {.json = json_key::MIS, .count = kExponents, .values = [](const MR& r, float* v) { std::ranges::copy(r.run.drive.MIS, v); }},
    {.json = json_key::coast_CC, .value = [](const MR& r) { return r.run.coast.CC; }},
    {.json = json_key::coast_MIS, .unit = "1 (x MM)", .count = kExponents, .values = [](const MR& r, float* v) { std::ranges::copy(r.run.coast.MIS, v); }},
};

// Uses the same row type as the run table, indexed by r.stage. TAU comes from the model run in
// r.model, while every other figure comes from the recording. Per-level cycles skip row 0, the
// total row, by reading cycles[stage + 1].
const Column<MeasuredRunRow> kMeasuredStage[] = {
    {.json = json_key::label, .kind = Text, .text = [](const MR& r) { return some(trimmed_stage_label(r.run.drive.labels[r.stage])); }},
    {.json = json_key::time_s, .value = [](const MR& r) { return r.run.time_s[r.stage]; }},
    {.json = json_key::time_share, .unit = "1 (of the time with a known stage)", .value = [](const MR& r) { return r.run.time_share[r.stage]; }},
    {.json = json_key::TAU, .value = [](const MR& r) { return r.model.TAU[r.stage]; }},
    {.json = json_key::C, .value = [](const MR& r) { return r.run.drive.C[r.stage]; }},
    {.json = json_key::MI, .count = kExponents, .values = [](const MR& r, float* v) { std::ranges::copy(r.run.drive.MI[r.stage], v); }},
    {.json = json_key::coast_C, .unit = "revolutions at the aggregate input", .value = [](const MR& r) { return r.run.coast.C[r.stage]; }},
    {.json = json_key::coast_MI, .unit = "1 (x MM)", .count = kExponents, .values = [](const MR& r, float* v) { std::ranges::copy(r.run.coast.MI[r.stage], v); }},
    {.json = json_key::cycles, .count = kLevelCount, .values = [](const MR& r, float* v) { std::ranges::copy(r.run.drive.cycles[r.stage + 1], v); }},
    {.json = json_key::coast_cycles, .unit = "engine revolutions", .count = kLevelCount, .values = [](const MR& r, float* v) { std::ranges::copy(r.run.coast.cycles[r.stage + 1], v); }},
};

using ML = MeasuredLevelRow;
// CSV only, one row per run, stage and level. The level index counts from 0 in the row and is
// written from 1, while run and stage are written as the row holds them. drive and coast are
// indexed by the same level.
const Column<MeasuredLevelRow> kMeasuredLevel[] = {
    {.csv = "run", .kind = Integer, .key = true, .value = [](const ML& l) { return static_cast<float>(l.run); }},
    {.csv = "stage", .kind = Integer, .key = true, .value = [](const ML& l) { return static_cast<float>(l.stage); }},
    {.csv = "label", .kind = Text, .key = true, .stage_label = true, .text = [](const ML& l) { return some(l.label); }},
    {.csv = "level", .kind = Integer, .value = [](const ML& l) { return static_cast<float>(l.level + 1); }},
    {.csv = "relative_torque", .value = [](const ML& l) { return level_torques()[l.level]; }},
    {.csv = "cycles", .value = [](const ML& l) { return l.drive[l.level]; }},
    {.csv = "coast_cycles", .value = [](const ML& l) { return l.coast[l.level]; }},
};

using CR = ComparisonRow;
// CSV only. run, stage, quantity, index and component together form the key of a row. ratio is
// measured over synthesised, e.g. 1.2 / 1.0 gives 1.2, and it is empty when either side is missing
// or synthesised is zero.
const Column<ComparisonRow> kComparison[] = {
    {.csv = "run", .kind = Integer, .key = true, .value = [](const CR& c) { return static_cast<float>(c.run); }},
    {.csv = "stage", .kind = Text, .key = true, .stage_label = true, .text = [](const CR& c) { return some(c.stage); }},
    {.csv = "quantity", .kind = Text, .key = true, .text = [](const CR& c) { return some(c.quantity); }},
    {.csv = "index", .kind = Real, .key = true, .real = [](const CR& c) { return c.index; }},
    {.csv = "component", .kind = Text, .key = true, .text = [](const CR& c) { return c.component; }},
    {.csv = "measured", .kind = Real, .real = [](const CR& c) { return c.measured; }},
    {.csv = "synthesised", .kind = Real, .real = [](const CR& c) { return c.synthesised; }},
    {.csv = "ratio", .kind = Real, .real = [](const CR& c) { return measured_ratio(c.measured, c.synthesised); }},
};

// Units of the fields of the vehicle, the request and a mix's use.
constexpr std::pair<const char*, const char*> kFieldUnits[] = {
    {json_key::MM, "N.m"}, {json_key::NM, "1/min"}, {json_key::LW, "kW"}, {json_key::NL, "1/min"},
    {json_key::GP, "kg"},  {json_key::GN, "kg"},    {json_key::MS, "N.m"}, {json_key::RD, "m"},
    {json_key::GK, "kg"},  {json_key::LC, "km"},    {json_key::weight, "1 (share of the distance)"},
};

// The order of the document's units, as it has always been; units of columns added later follow.
constexpr const char* kUnitOrder[] = {
    json_key::MM, json_key::NM, json_key::LW, json_key::NL, json_key::GP, json_key::GN, json_key::MS, json_key::RD,
    json_key::GK, json_key::LC, json_key::TR, json_key::TAU, json_key::LAM, json_key::NY, json_key::DZETA,
    json_key::NRAZ, json_key::ETA, json_key::PSI, json_key::C, json_key::MI, json_key::MIS, json_key::levels,
    json_key::cycles, json_key::percent, json_key::torque_at_aggregate_Nm, json_key::cycles_at_aggregate,
    json_key::total_cycles, json_key::time_s, json_key::distance_km, json_key::speed_kmh, json_key::weight,
    json_key::damage, json_key::life_km, json_key::life_h, json_key::equivalent_torque_Nm, json_key::knee_torque_Nm,
    json_key::torque_Nm, json_key::required_life_km, json_key::required_life_h, json_key::reserve,
    json_key::damage_at_required_life};
// clang-format on

}  // namespace

// Each accessor returns a view over a static array, so the spans stay valid for the whole program.
std::span<const Column<KeyRow>> key_columns() { return kKey; }
std::span<const Column<RunRow>> run_columns() { return kRun; }
std::span<const Column<StageRow>> stage_columns() { return kStage; }
std::span<const Column<StageRow>> level_columns() { return kLevel; }
std::span<const Column<ComponentRow>> component_columns() { return kComponent; }
std::span<const Column<StageDamage>> stage_damage_columns() { return kStageDamage; }
std::span<const Column<MeasuredRow>> measured_columns() { return kMeasured; }
std::span<const Column<MeasuredRunRow>> measured_run_columns() { return kMeasuredRun; }
std::span<const Column<MeasuredRunRow>> measured_stage_columns() { return kMeasuredStage; }
std::span<const Column<MeasuredLevelRow>> measured_level_columns() { return kMeasuredLevel; }
std::span<const Column<ComparisonRow>> comparison_columns() { return kComparison; }

// Empty when either side is missing or the divisor is exactly zero, so no division by zero is
// done. For example, 3.0 / 2.0 gives 1.5.
std::optional<double> measured_ratio(std::optional<double> measured, std::optional<double> synthesised) {
  if (!measured || !synthesised || *synthesised == 0.0) return std::nullopt;
  return *measured / *synthesised;
}

namespace {

// The name with its unit as the other headers carry it: N.m as Nm, 1/min as per_min.
std::string with_unit(std::string_view name) {
  // Only the fields of kFieldUnits get a suffix. N.m becomes _Nm (MM to MM_Nm), 1/min becomes
  // _per_min, and a unit with no space is appended as it stands (GP to GP_kg, LC to LC_km). A unit
  // with a space, as weight has, adds nothing. TR is not in the table, so it gets its seconds
  // here.
  for (const auto& [field, unit] : kFieldUnits) {
    if (name != field) continue;
    const std::string_view u = unit;
    if (u == "N.m") return std::string(name) + "_Nm";
    if (u == "1/min") return std::string(name) + "_per_min";
    if (u.find(' ') == std::string_view::npos) return std::string(name) + "_" + std::string(u);
  }
  if (name == "TR") return "TR_s";
  return std::string(name);
}

template <typename Row>
bool names_a_column(std::span<const Column<Row>> columns, std::string_view header) {
  // Entries with no CSV header are skipped, so JSON-only columns never count as a clash.
  return std::ranges::any_of(columns, [&](const Column<Row>& c) { return c.csv != nullptr && header == c.csv; });
}

}  // namespace

std::string item_header(std::string_view name) {
  std::string header = with_unit(name);
  // An item whose name a table has for a result of its own (TR_s and ETA of a stage, EPSLC of
  // a run) is told apart as the value set: "TR_set_s".
  const std::span<const Column<KeyRow>> key = kKey;
  // The arrays are turned into spans first, because names_a_column cannot deduce Row from a plain
  // array.
  const std::span<const Column<RunRow>> run = kRun;
  const std::span<const Column<StageRow>> stage = kStage, level = kLevel;
  // Only the key, run, stage and level tables are searched. A header equal to a component or
  // recording column keeps its plain form.
  if (names_a_column(key, header) || names_a_column(run, header) || names_a_column(stage, header) ||
      names_a_column(level, header)) {
    // _set goes in at the first underscore, before the unit. LC_km clashes with the key table's
    // LC_km and becomes LC_set_km, and TR_s becomes TR_set_s. A header with no underscore, such as
    // ETA, gets _set at its end.
    const std::size_t unit = header.find('_');
    header = unit == std::string::npos ? header + "_set" : header.substr(0, unit) + "_set" + header.substr(unit);
  }
  return header;
}

// Looks the name up in a fixed order: the special scalars, then the data record's numbers, then
// the planned data texts, then the planned settings texts. The first match wins. A number comes
// back with the text empty and the flag true. A text comes back as a view into planned, with 0 and
// the flag false. An unknown name gives a default ItemValue.
ItemValue item_value(std::string_view name, const Planned& planned, const Computation& computation) {
  const SpecialRequirements& special = computation.special;
  // EPSLC is read from respect_unloaded, converted to float.
  const std::pair<std::string_view, float> scalars[] = {{"ZPAT", special.ZPAT},
                                                        {"PLIZ", special.PLIZ},
                                                        {"FI", special.FI},
                                                        {"EPSLC", static_cast<float>(special.respect_unloaded)},
                                                        {"LC", special.LC}};
  for (const auto& [item, value] : scalars)
    if (name == item) return {value, std::nullopt, true};
  for (const RecordReal& real : record_reals(computation.data))
    if (name == real.item) return {real.value, std::nullopt, true};
  // planned.data is searched before planned.settings, so a name in both gives the data's text.
  for (const auto* list : {&planned.data, &planned.settings})
    for (const auto& [item, values] : *list)
      if (name == item) return {0.0f, std::string_view(values), false};
  return {};
}

// Starts from the field units, then adds every column that has both a JSON key and a unit, from
// the run, stage, level, component and recording tables in that order. A key can appear in several
// of them, and only its first occurrence is kept.
std::vector<std::pair<std::string_view, std::string_view>> units() {
  std::vector<std::pair<std::string_view, std::string_view>> all;
  for (const auto& [name, unit] : kFieldUnits) all.emplace_back(name, unit);
  // Columns without a JSON key or a unit are left out, so CSV-only entries never reach the list.
  auto add = [&](const auto& columns) {
    for (const auto& column : columns)
      if (column.json != nullptr && column.unit != nullptr) all.emplace_back(column.json, column.unit);
  };
  add(kRun);
  add(kStage);
  add(kLevel);
  add(kComponent);
  add(kMeasured);
  add(kMeasuredRun);
  add(kMeasuredStage);
  std::vector<std::pair<std::string_view, std::string_view>> ordered;
  // Takes first the names of kUnitOrder that have a unit, each at its first occurrence in all. A
  // name in kUnitOrder with no unit anywhere is skipped.
  for (std::string_view name : kUnitOrder)
    if (auto it = std::ranges::find(all, name, &std::pair<std::string_view, std::string_view>::first); it != all.end())
      ordered.push_back(*it);
  // Appends the remaining names in the order they were gathered. A name is added only if ordered
  // does not hold it yet, so each name appears once, with its first unit.
  for (const auto& unit : all)
    if (std::ranges::find(ordered, unit.first, &std::pair<std::string_view, std::string_view>::first) == ordered.end())
      ordered.push_back(unit);
  return ordered;
}

}  // namespace vorta::study
