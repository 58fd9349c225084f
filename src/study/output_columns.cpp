#include "study/output_columns.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "input/basic_data_fields.hpp"
#include "report/report_common.hpp"

namespace vorta::study {

namespace {

using enum ColumnKind;

constexpr auto kLevelCount = static_cast<std::size_t>(kLevels);

const std::array<float, kLevels>& level_torques() {
  static const std::array<float, kLevels> values = report::level_torques();
  return values;
}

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
const Column<RunRow> kRun[] = {
    {.json = "run", .csv = "run", .kind = Integer, .key = true,
     .value = [](const R& r) { return static_cast<float>(r.run.run); }},
    {.json = "KRED", .csv = "KRED", .kind = Integer,
     .value = [](const R& r) { return static_cast<float>(r.computation.stages.KRED); }},
    {.json = "NRED", .csv = "NRED", .kind = Integer,
     .value = [](const R& r) { return static_cast<float>(r.computation.stages.NRED); }},
    {.json = "path_share", .csv = "path_share",
     .value = [](const R& r) { return r.computation.special.LAMD[static_cast<std::size_t>(r.run.run - 1)]; }},
    {.json = "stages", .kind = Rows},
    {.json = "TAUC", .csv = "TAUC", .object = "summary", .value = [](const R& r) { return r.run.TAUC; }},
    {.json = "LAMC", .csv = "LAMC", .object = "summary", .value = [](const R& r) { return r.run.LAMC; }},
    {.json = "NYC", .csv = "NYC", .object = "summary", .value = [](const R& r) { return r.run.NYC; }},
    {.json = "DZETC", .csv = "DZETC", .object = "summary", .value = [](const R& r) { return r.run.DZETC; }},
    {.json = "NRAZC", .csv = "NRAZC_per_100km", .kind = Integer, .object = "summary",
     .value = [](const R& r) { return static_cast<float>(r.run.NRAZC); }},
    {.json = "PDR", .csv = "PDR", .object = "summary", .value = [](const R& r) { return r.run.PDR; }},
    {.json = "ETAC", .csv = "ETAC", .object = "summary", .value = [](const R& r) { return r.run.ETAC; }},
    {.json = "EPSLC", .csv = "EPSLC", .object = "summary", .value = [](const R& r) { return r.run.EPSLC; }},
    {.json = "CC", .csv = "CC", .object = "summary", .value = [](const R& r) { return r.run.CC; }},
    {.json = "MIS", .csv = "MIS", .unit = "1 (x MM)", .count = kExponents, .object = "summary",
     .values = [](const R& r, float* v) { std::ranges::copy(r.run.MIS, v); }},
    {.json = "ratio_range", .csv = "ratio_range", .object = "summary",
     .value = [](const R& r) { return report::ratio_range(r.computation.data); }},
    {.json = "levels", .unit = "1 (x MM)", .count = kLevelCount,
     .values = [](const R&, float* v) { std::ranges::copy(level_torques(), v); }},
    {.json = "total_cycles", .unit = "engine revolutions", .count = kLevelCount,
     .values = [](const R& r, float* v) { std::ranges::copy(r.run.cycles[0], v); }},
    {.json = "time_s", .csv = "time_s", .unit = "s", .object = "trip", .value = [](const R& r) { return r.run.time_s; }},
    {.json = "distance_km", .csv = "distance_km", .unit = "km", .object = "trip",
     .value = [](const R& r) { return r.run.distance_km; }},
    {.json = "speed_kmh", .csv = "speed_kmh", .unit = "km/h", .object = "trip",
     .value = [](const R& r) { return r.run.speed_kmh; }},
};

// The stage's JSON object holds these members, then the lists of the level columns.
using S = StageRow;
const Column<StageRow> kStage[] = {
    {.csv = "stage", .kind = Integer, .key = true, .value = [](const S& s) { return static_cast<float>(s.stage + 1); }},
    {.json = "label", .csv = "label", .kind = Text, .key = true, .stage_label = true,
     .text = [](const S& s) { return some(trimmed_stage_label(s.run.labels[s.stage])); }},
    {.json = "TAU", .csv = "TAU", .unit = "1", .value = [](const S& s) { return s.run.TAU[s.stage]; }},
    {.json = "LAM", .csv = "LAM", .unit = "1", .value = [](const S& s) { return s.run.LAM[s.stage]; }},
    {.json = "NY", .csv = "NY", .unit = "1 (x NL)", .value = [](const S& s) { return s.run.NYR[s.stage]; }},
    {.json = "DZETA", .csv = "DZETA", .unit = "1 (x MM)", .value = [](const S& s) { return s.run.DZETA[s.stage]; }},
    {.json = "NRAZ", .csv = "NRAZ_per_100km", .unit = "1/100 km", .kind = Integer,
     .value = [](const S& s) { return static_cast<float>(s.run.NRAZ[s.stage]); }},
    {.json = "TR", .csv = "TR_s", .unit = "s", .value = [](const S& s) { return s.computation.special.TR[s.stage]; }},
    {.json = "ETA", .csv = "ETA", .unit = "1", .value = [](const S& s) { return s.computation.special.ETA[s.stage]; }},
    {.json = "PSI", .csv = "PSI", .unit = "1", .value = [](const S& s) { return s.run.PSI[s.stage]; }},
    {.json = "C", .csv = "C", .unit = "revolutions at the aggregate input", .value = [](const S& s) { return s.run.C[s.stage]; }},
    {.json = "MI", .csv = "MI", .unit = "1 (x MM)", .count = kExponents,
     .values = [](const S& s, float* v) { std::ranges::copy(s.run.MI[s.stage], v); }},
    {.json = "gearbox_ratio", .csv = "gearbox_ratio",
     .value = [](const S& s) { return report::gearbox_ratio(s.computation, s.run, static_cast<int>(s.stage)); }},
    {.json = "overall_ratio", .csv = "overall_ratio",
     .value = [](const S& s) { return report::overall_ratio(s.computation, s.run, static_cast<int>(s.stage)); }},
    {.json = "MOMENTOVY", .csv = "MOMENTOVY", .value = [](const S& s) { return s.run.MOMENTOVY[s.stage]; }},
    {.json = "CYKLOVY", .csv = "CYKLOVY", .value = [](const S& s) { return s.run.CYKLOVY[s.stage]; }},
};

// spectrum.csv in this order; the stage's JSON object lists them by json_order.
const Column<StageRow> kLevel[] = {
    {.csv = "level", .kind = Integer, .count = kLevelCount,
     .values = [](const S&, float* v) { for (std::size_t l = 0; l < kLevelCount; ++l) v[l] = static_cast<float>(l + 1); }},
    {.csv = "relative_torque", .count = kLevelCount,
     .values = [](const S&, float* v) { std::ranges::copy(level_torques(), v); }},
    {.json = "torque_at_aggregate_Nm", .csv = "torque_Nm", .unit = "N.m", .count = kLevelCount, .json_order = 2,
     .values = [](const S& s, float* v) {
       for (std::size_t l = 0; l < kLevelCount; ++l)
         v[l] = level_torques()[l] * s.computation.data.MM * s.run.MOMENTOVY[s.stage];
     }},
    {.json = "cycles", .csv = "cycles", .unit = "engine revolutions", .count = kLevelCount, .json_order = 0,
     .values = [](const S& s, float* v) { std::ranges::copy(s.run.cycles[s.stage + 1], v); }},
    {.json = "percent", .csv = "percent", .unit = "%", .count = kLevelCount, .json_order = 1,
     .values = [](const S& s, float* v) { std::ranges::copy(s.run.percent[s.stage + 1], v); }},
    {.json = "cycles_at_aggregate", .csv = "cycles_at_aggregate", .unit = "revolutions at the aggregate input",
     .count = kLevelCount, .json_order = 3,
     .values = [](const S& s, float* v) {
       const float factor = s.run.CYKLOVY[s.stage];
       for (std::size_t l = 0; l < kLevelCount; ++l) v[l] = factor != 0.0f ? s.run.cycles[s.stage + 1][l] / factor : 0.0f;
     }},
};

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
  if (stages.empty()) listing.word = "all";
  for (const std::string& label : stages) listing.items.emplace_back(std::string_view(), label);
  return listing;
}

// The figures given as expressions, by the figure's name.
ListingValue expression_listing(const C& c) {
  constexpr std::array<const char*, 4> kFigures{"exponent", "torque_Nm", "cycles", "knee_cycles"};
  ListingValue listing;
  listing.named = true;
  for (std::size_t f = 0; f < kFigures.size(); ++f)
    if (const std::string& text = c.result.declared->expressions[f]; !text.empty())
      listing.items.emplace_back(kFigures[f], text);
  return listing;
}

std::optional<double> required_life(const C& c, bool in_hours) {
  const std::optional<RequiredLife>& required = c.result.declared->required;
  if (!required || required->in_hours != in_hours) return std::nullopt;
  return required->value;
}

// Of a mix's use, the JSON object names the use's condition set; the CSV has it in the key.
const Column<ComponentRow> kComponent[] = {
    {.json = "name", .csv = "component", .kind = Text, .key = true,
     .text = [](const C& c) { return some(c.result.declared->component.name); }},
    {.json = "conditions", .kind = Text, .text = [](const C& c) { return c.conditions; }},
    {.json = "aggregate", .csv = "component_aggregate", .kind = Text, .key = true,
     .text = [](const C& c) { return some(kAggregateOptions[c.result.declared->aggregate]); }},
    {.json = "rule", .csv = "rule", .kind = Text, .key = true,
     .text = [](const C& c) { return some(rule_name(c.result.declared->component.rule)); }},
    {.json = "damage", .csv = "damage", .unit = "1 (over LC)", .kind = Real,
     .real = [](const C& c) { return std::optional(c.result.life.damage); }},
    {.json = "damage_per_stage", .kind = Rows},
    {.json = "life_km", .csv = "life_km", .unit = "km", .kind = Real, .real = [](const C& c) { return c.result.life.life_km; }},
    {.json = "life_h", .csv = "life_h", .unit = "h (driving)", .kind = Real,
     .real = [](const C& c) { return c.result.life.life_h; }},
    {.json = "governing_stage", .csv = "governing_stage", .kind = Text,
     .text = [](const C& c) { return some(c.result.life.governing_stage); }},
    {.json = "equivalent_torque_Nm", .csv = "equivalent_torque_Nm", .unit = "N.m", .kind = Real,
     .real = [](const C& c) { return std::optional(c.result.life.equivalent_torque_Nm); }},
    // What the life rests on: the component's definition, its figures as evaluated for this
    // computation, and the life it is required to reach.
    {.json = "stages", .csv = "stages", .kind = Listing, .listing = [](const C& c) { return stage_listing(c); }},
    {.json = "class_torque", .csv = "class_torque", .kind = Text,
     .text = [](const C& c) { return some(c.result.component.class_torque == ClassTorque::Middle ? "middle" : "upper"); }},
    {.json = "exponent", .csv = "exponent", .kind = Real, .real = [](const C& c) { return std::optional(c.result.component.exponent); }},
    {.json = "torque_Nm", .csv = "torque_Nm", .unit = "N.m", .kind = Real,
     .real = [](const C& c) { return std::optional(c.result.component.torque_Nm); }},
    {.json = "cycles", .csv = "cycles", .kind = Real, .real = [](const C& c) { return std::optional(c.result.component.cycles); }},
    {.json = "knee_cycles", .csv = "knee_cycles", .kind = Real, .real = [](const C& c) { return c.result.component.knee_cycles; }},
    {.json = "knee_torque_Nm", .csv = "knee_torque_Nm", .unit = "N.m", .kind = Real,
     .real = [](const C& c) { return knee_torque(c.result.component); }},
    {.json = "expressions", .csv = "expressions", .kind = Listing, .listing = [](const C& c) { return expression_listing(c); }},
    {.json = "required_life_km", .csv = "required_life_km", .unit = "km", .kind = Real,
     .real = [](const C& c) { return required_life(c, false); }},
    {.json = "required_life_h", .csv = "required_life_h", .unit = "h (driving)", .kind = Real,
     .real = [](const C& c) { return required_life(c, true); }},
    {.json = "damage_at_required_life", .csv = "damage_at_required_life", .unit = "1 (over the required life)", .kind = Real,
     .real = [](const C& c) { return c.result.against ? std::optional(c.result.against->damage) : std::nullopt; }},
    {.json = "reserve", .csv = "reserve", .unit = "1 (life / required life)", .kind = Real,
     .real = [](const C& c) { return c.result.against ? c.result.against->reserve : std::nullopt; }},
    {.json = "met", .csv = "met", .kind = Boolean, .text = [](const C& c) {
       return c.result.against ? some(c.result.against->met ? "true" : "false") : std::nullopt; }},
    // The life on the computation's recording with the same line, empty without one.
    {.json = "recorded_damage", .csv = "recorded_damage", .unit = "1 (over LC)", .kind = Real,
     .real = [](const C& c) { return c.result.recorded ? std::optional(c.result.recorded->damage) : std::nullopt; }},
    {.json = "recorded_life_km", .csv = "recorded_life_km", .unit = "km", .kind = Real,
     .real = [](const C& c) { return c.result.recorded ? c.result.recorded->life_km : std::nullopt; }},
    {.json = "recorded_life_h", .csv = "recorded_life_h", .unit = "h (driving, the recording's time scaled to LC)",
     .kind = Real, .real = [](const C& c) { return c.result.recorded ? c.result.recorded->life_h : std::nullopt; }},
    {.json = "recorded_to_model_damage", .csv = "recorded_to_model_damage", .unit = "1 (recorded / model damage)",
     .kind = Real, .real = [](const C& c) {
       return c.result.recorded ? measured_ratio(c.result.recorded->damage, c.result.life.damage) : std::nullopt; }},
    {.json = "recorded_damage_at_required_life", .csv = "recorded_damage_at_required_life",
     .unit = "1 (over the required life)", .kind = Real, .real = [](const C& c) {
       return c.result.recorded_against ? std::optional(c.result.recorded_against->damage) : std::nullopt; }},
    {.json = "recorded_reserve", .csv = "recorded_reserve", .unit = "1 (life / required life)", .kind = Real,
     .real = [](const C& c) { return c.result.recorded_against ? c.result.recorded_against->reserve : std::nullopt; }},
    {.json = "recorded_met", .csv = "recorded_met", .kind = Boolean, .text = [](const C& c) {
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
const char* source_name(DistanceSource source) {
  switch (source) {
    case DistanceSource::Odometer: return "distance_km";
    case DistanceSource::VehicleSpeed: return "vehicle_speed_kmh";
    case DistanceSource::WheelTurns: return "gear";
  }
  return "";
}
std::optional<double> real(double value) { return value; }
const Column<MeasuredRow> kMeasured[] = {
    {.json = "file", .kind = Text, .text = [](const M& m) { return some(m.measured.file); }},
    {.json = "shaft", .kind = Text, .text = [](const M& m) { return some(m.measured.shaft); }},
    {.json = "samples", .unit = "1 (rows counted)", .kind = Real, .real = [](const M& m) { return real(static_cast<double>(m.measured.counts.samples)); }},
    {.json = "duration_s", .kind = Real, .real = [](const M& m) { return real(m.measured.counts.last_s - m.measured.counts.first_s); }},
    {.json = "counted_s", .kind = Real, .real = [](const M& m) { return real(m.measured.counts.counted_s); }},
    {.json = "gap_limit_s", .kind = Real, .real = [](const M& m) { return real(m.measured.gap_limit_s); }},
    {.json = "gap_count", .unit = "1", .kind = Real, .real = [](const M& m) { return real(static_cast<double>(m.measured.counts.gaps)); }},
    {.json = "gap_s", .kind = Real, .real = [](const M& m) { return real(m.measured.counts.gap_s); }},
    {.json = "gaps", .kind = Rows},
    {.json = "distance_km", .kind = Real, .real = [](const M& m) { return real(m.measured.counts.distance_km); }},
    {.json = "distance_from", .kind = Text, .text = [](const M& m) { return some(source_name(m.measured.source)); }},
    {.json = "scale", .unit = "1 (LC / recorded distance)", .kind = Real, .real = [](const M& m) { return real(m.measured.scale); }},
    {.json = "traction_share", .unit = "1 (of the recorded distance, driven with a pulling torque)", .kind = Real,
     .real = [](const M& m) { return real(m.measured.traction_share); }},
    {.json = "model_traction_share", .unit = "1 (of the model's distance: 1 - EPSLC)", .kind = Real,
     .real = [](const M& m) { return real(m.measured.model_traction_share); }},
    {.json = "no_stage_time_s", .kind = Real, .real = [](const M& m) { return real(m.measured.counts.unassigned.time_s); }},
    {.json = "zero_torque_revolutions", .unit = "engine revolutions (as recorded)", .kind = Real, .real = [](const M& m) { return real(m.measured.counts.zero_torque_revolutions); }},
    {.json = "above_top_revolutions", .unit = "engine revolutions (as recorded)", .kind = Real, .real = [](const M& m) { return real(m.measured.counts.above_top_revolutions); }},
    {.json = "no_stage_cycles", .unit = "revolutions of the measured shaft", .count = kLevelCount,
     .values = [](const M& m, float* v) { std::ranges::copy(m.measured.unassigned_drive, v); }},
    {.json = "no_stage_coast_cycles", .unit = "revolutions of the measured shaft", .count = kLevelCount,
     .values = [](const M& m, float* v) { std::ranges::copy(m.measured.unassigned_coast, v); }},
    {.json = "runs", .kind = Rows},
};

using MR = MeasuredRunRow;
const Column<MeasuredRunRow> kMeasuredRun[] = {
    {.json = "run", .kind = Integer, .value = [](const MR& r) { return static_cast<float>(r.run.drive.run); }},
    {.json = "stages", .kind = Rows},
    {.json = "total_cycles", .count = kLevelCount, .values = [](const MR& r, float* v) { std::ranges::copy(r.run.drive.cycles[0], v); }},
    {.json = "total_coast_cycles", .unit = "engine revolutions", .count = kLevelCount, .values = [](const MR& r, float* v) { std::ranges::copy(r.run.coast.cycles[0], v); }},
    {.json = "CC", .value = [](const MR& r) { return r.run.drive.CC; }},
    {.json = "MIS", .count = kExponents, .values = [](const MR& r, float* v) { std::ranges::copy(r.run.drive.MIS, v); }},
    {.json = "coast_CC", .value = [](const MR& r) { return r.run.coast.CC; }},
    {.json = "coast_MIS", .unit = "1 (x MM)", .count = kExponents, .values = [](const MR& r, float* v) { std::ranges::copy(r.run.coast.MIS, v); }},
};

const Column<MeasuredRunRow> kMeasuredStage[] = {
    {.json = "label", .kind = Text, .text = [](const MR& r) { return some(trimmed_stage_label(r.run.drive.labels[r.stage])); }},
    {.json = "time_s", .value = [](const MR& r) { return r.run.time_s[r.stage]; }},
    {.json = "time_share", .unit = "1 (of the time with a known stage)", .value = [](const MR& r) { return r.run.time_share[r.stage]; }},
    {.json = "TAU", .value = [](const MR& r) { return r.model.TAU[r.stage]; }},
    {.json = "C", .value = [](const MR& r) { return r.run.drive.C[r.stage]; }},
    {.json = "MI", .count = kExponents, .values = [](const MR& r, float* v) { std::ranges::copy(r.run.drive.MI[r.stage], v); }},
    {.json = "coast_C", .unit = "revolutions at the aggregate input", .value = [](const MR& r) { return r.run.coast.C[r.stage]; }},
    {.json = "coast_MI", .unit = "1 (x MM)", .count = kExponents, .values = [](const MR& r, float* v) { std::ranges::copy(r.run.coast.MI[r.stage], v); }},
    {.json = "cycles", .count = kLevelCount, .values = [](const MR& r, float* v) { std::ranges::copy(r.run.drive.cycles[r.stage + 1], v); }},
    {.json = "coast_cycles", .unit = "engine revolutions", .count = kLevelCount, .values = [](const MR& r, float* v) { std::ranges::copy(r.run.coast.cycles[r.stage + 1], v); }},
};

using ML = MeasuredLevelRow;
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
    {"MM", "N.m"}, {"NM", "1/min"}, {"LW", "kW"}, {"NL", "1/min"}, {"GP", "kg"}, {"GN", "kg"},
    {"MS", "N.m"}, {"RD", "m"},     {"GK", "kg"}, {"LC", "km"},    {"weight", "1 (share of the distance)"},
};

// The order of the document's units, as it has always been; units of columns added later follow.
constexpr const char* kUnitOrder[] = {
    "MM",     "NM",      "LW",     "NL",     "GP",          "GN",         "MS",     "RD",     "GK",
    "LC",     "TR",      "TAU",    "LAM",    "NY",          "DZETA",      "NRAZ",   "ETA",    "PSI",
    "C",      "MI",      "MIS",    "levels", "cycles",      "percent",    "torque_at_aggregate_Nm",
    "cycles_at_aggregate", "total_cycles",    "time_s",     "distance_km", "speed_kmh", "weight",
    "damage", "life_km", "life_h", "equivalent_torque_Nm", "knee_torque_Nm", "torque_Nm", "required_life_km",
    "required_life_h", "reserve", "damage_at_required_life"};
// clang-format on

}  // namespace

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

std::optional<double> measured_ratio(std::optional<double> measured, std::optional<double> synthesised) {
  if (!measured || !synthesised || *synthesised == 0.0) return std::nullopt;
  return *measured / *synthesised;
}

namespace {

// The name with its unit as the other headers carry it: N.m as Nm, 1/min as per_min.
std::string with_unit(std::string_view name) {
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
  return std::ranges::any_of(columns, [&](const Column<Row>& c) { return c.csv != nullptr && header == c.csv; });
}

}  // namespace

std::string item_header(std::string_view name) {
  std::string header = with_unit(name);
  // An item whose name a table has for a result of its own (TR_s and ETA of a stage, EPSLC of
  // a run) is told apart as the value set: "TR_set_s".
  const std::span<const Column<KeyRow>> key = kKey;
  const std::span<const Column<RunRow>> run = kRun;
  const std::span<const Column<StageRow>> stage = kStage, level = kLevel;
  if (names_a_column(key, header) || names_a_column(run, header) || names_a_column(stage, header) ||
      names_a_column(level, header)) {
    const std::size_t unit = header.find('_');
    header = unit == std::string::npos ? header + "_set" : header.substr(0, unit) + "_set" + header.substr(unit);
  }
  return header;
}

ItemValue item_value(std::string_view name, const Planned& planned, const Computation& computation) {
  const SpecialRequirements& special = computation.special;
  const std::pair<std::string_view, float> scalars[] = {{"ZPAT", special.ZPAT},
                                                        {"PLIZ", special.PLIZ},
                                                        {"FI", special.FI},
                                                        {"EPSLC", static_cast<float>(special.respect_unloaded)},
                                                        {"LC", special.LC}};
  for (const auto& [item, value] : scalars)
    if (name == item) return {value, std::nullopt, true};
  for (const RecordReal& real : record_reals(computation.data))
    if (name == real.item) return {real.value, std::nullopt, true};
  for (const auto* list : {&planned.data, &planned.settings})
    for (const auto& [item, values] : *list)
      if (name == item) return {0.0f, std::string_view(values), false};
  return {};
}

std::vector<std::pair<std::string_view, std::string_view>> units() {
  std::vector<std::pair<std::string_view, std::string_view>> all;
  for (const auto& [name, unit] : kFieldUnits) all.emplace_back(name, unit);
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
  for (std::string_view name : kUnitOrder)
    if (auto it = std::ranges::find(all, name, &std::pair<std::string_view, std::string_view>::first); it != all.end())
      ordered.push_back(*it);
  for (const auto& unit : all)
    if (std::ranges::find(ordered, unit.first, &std::pair<std::string_view, std::string_view>::first) == ordered.end())
      ordered.push_back(unit);
  return ordered;
}

}  // namespace vorta::study
