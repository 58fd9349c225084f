/*
 * Reads one computation of a study document (JSON) into the ResultFile model that the result-file
 * pages are drawn from. Every value is read through a JsonPlace, which carries the path of the
 * value in the document, so a missing member or one of the wrong kind throws a Fault whose message
 * names that path. computation_file reads in this order: the request, the vehicle, the special
 * requirements, the aggregate and the conditions; then the warnings, recording, comparison and
 * calibration when present; then the runs, the component lives and the mix. read_computation turns
 * a Fault or WrongKind into the outcome's fault text instead of a file. Study texts arrive as
 * UTF-8 and most are converted to cp1250 on the way in.
 */
#include "study_computation.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "compute/computation.hpp"
#include "compute/condition_catalogue.hpp"
#include "compute/vehicle_rules.hpp"
#include "format/charset.hpp"
#include "record/basic_data.hpp"
#include "study/json_keys.hpp"

namespace vorta::graf {

namespace {

namespace json_key = study::json_key;

// A fault of the document, with the place of the value: "computations[0].runs[1].TAUC: chybi".
struct Fault {
  // The full text shown to the user: the place, the key and a short Czech word for what is wrong,
  // joined as "place.key: word".
  std::string message;
};

// A place in the document ("computations[0].runs[1]") and the members of an object read there,
// each checked for its kind; a member missing or of another kind is a fault named by its place.
// A value that is not an object has no members.
class JsonPlace {
 public:
  // place_ is the path prefix of every fault this place raises, for example
  // "computations[0].runs[1]".
  explicit JsonPlace(std::string place) : place_(std::move(place)) {}

  // Absent and null are different: a missing member faults here with "chybi", while a present null
  // is returned for the caller to judge.
  JsonValue at(const JsonValue& object, std::string_view key) const {
    std::optional<JsonValue> value = object.member(key);
    if (!value) throw fault(key, "chybi");
    return *value;
  }
  // Only the kind is checked; any finite or infinite JSON number is accepted and read as double.
  double number(const JsonValue& object, std::string_view key) const {
    const JsonValue v = at(object, key);
    if (!v.is_number()) throw fault(key, "neni cislo");
    return v.get<double>();
  }
  int whole(const JsonValue& object, std::string_view key) const {
    const double v = number(object, key);
    // The fraction test and the 1e9 bound keep the cast to int within range: 3.0 gives 3, while
    // 2.5 and 2e9 both fault with "neni cele cislo".
    if (v != std::trunc(v) || std::fabs(v) > 1e9) throw fault(key, "neni cele cislo");
    return static_cast<int>(v);
  }
  // A number, or null for a value the computation has not got.
  std::optional<double> number_or_null(const JsonValue& object, std::string_view key) const {
    // A missing member still faults through at; only an explicit null gives nullopt, so the
    // document must always name the value.
    const JsonValue v = at(object, key);
    if (v.is_null()) return std::nullopt;
    if (!v.is_number()) throw fault(key, "neni cislo");
    return v.get<double>();
  }
  std::string text(const JsonValue& object, std::string_view key) const {
    const JsonValue v = at(object, key);
    if (!v.is_string()) throw fault(key, "neni text");
    return v.get<std::string>();
  }
  // A list of at least `at_least` numbers into `target`, the places after it 0.
  template <std::size_t N>
  void numbers(const JsonValue& object, std::string_view key, std::array<Real, N>& target, std::size_t at_least) const {
    const JsonValue v = at(object, key);
    // The length is checked before filling, so k can never pass N in the loop: with N = 6 and
    // at_least = 3, lists of 3 to 6 numbers pass, and 2 or 7 fault.
    if (!v.is_array() || v.size() < at_least || v.size() > N) throw fault(key, "chybny seznam cisel");
    std::size_t k = 0;
    v.for_each([&](const JsonValue& e) {
      // The element's index joins the key in the message, for example
      // "computations[0].vehicle.UIS[2]: neni cislo".
      if (!e.is_number()) throw fault(indexed(key, k), "neni cislo");
      target[k++] = e.get<double>();
    });
    // Places the list did not fill are zeroed, so a list of 3 into an array of 6 leaves the last 3
    // as 0 rather than whatever the target held before.
    for (; k < N; ++k) target[k] = 0.0;
  }
  // inside("trip") on "computations[0].runs[1]" gives "computations[0].runs[1].trip";
  // item("stages", 2) on the same place gives "computations[0].runs[1].stages[2]".
  JsonPlace inside(std::string_view key) const { return JsonPlace(place_ + "." + std::string(key)); }
  JsonPlace item(std::string_view key, std::size_t k) const { return JsonPlace(place_ + "." + indexed(key, k)); }
  // The Fault is returned rather than thrown, so each caller writes throw place.fault(...) and the
  // control flow stays visible.
  Fault fault(std::string_view key, std::string_view what) const {
    return Fault{place_ + "." + std::string(key) + ": " + std::string(what)};
  }

 private:
  static std::string indexed(std::string_view key, std::size_t k) {
    return std::string(key) + "[" + std::to_string(k) + "]";
  }
  std::string place_;
};

// Texts of the study are UTF-8; the page and the model hold the program's code page.
std::string own_text(const std::string& utf8, std::size_t width) {
  // Padding is counted in bytes after conversion and only lengthens the text: a text longer than
  // width is kept whole, not cut.
  std::string text = utf8_to_cp1250(utf8);
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// A value of the study as the single-precision value the computation held; beyond the range of
// single precision it is infinite.
float single(double v) {
  constexpr float infinity = std::numeric_limits<float>::infinity();
  // Magnitudes above float's largest value become an infinity of the same sign, so the cast below
  // only ever sees values within float's range; a NaN passes the test and is cast as it is.
  if (std::fabs(v) > std::numeric_limits<float>::max()) return v > 0 ? infinity : -infinity;
  return static_cast<float>(v);
}

// ---- The runs ---------------------------------------------------------------------------------

StageRow stage_row(const JsonPlace& place, const JsonValue& stage) {
  // Every member of a stage is required. MI needs at least 6 numbers and cycles at least kLevels;
  // NRAZ must be whole, and the label is padded to kStageLabelWidth.
  StageRow row;
  row.label = own_text(place.text(stage, json_key::label), kStageLabelWidth);
  place.numbers(stage, json_key::MI, row.MI, 6);
  row.TAU = place.number(stage, json_key::TAU);
  row.LAM = place.number(stage, json_key::LAM);
  row.NY = place.number(stage, json_key::NY);
  row.DZETA = place.number(stage, json_key::DZETA);
  row.NRAZ = place.whole(stage, json_key::NRAZ);
  row.TR = place.number(stage, json_key::TR);
  row.ETA = place.number(stage, json_key::ETA);
  row.PSI = place.number(stage, json_key::PSI);
  row.C = place.number(stage, json_key::C);
  row.UIG = place.number(stage, json_key::gearbox_ratio);
  row.UC = place.number(stage, json_key::overall_ratio);
  row.MOMENTOVY = place.number(stage, json_key::MOMENTOVY);
  row.CYKLOVY = place.number(stage, json_key::CYKLOVY);
  place.numbers(stage, json_key::cycles, row.cycles, kLevels);
  return row;
}

// The run totals, all required. NRAZC must be whole, and MIS needs at least 6 numbers.
RunSummary run_summary(const JsonPlace& place, const JsonValue& summary) {
  RunSummary sums;
  place.numbers(summary, json_key::MIS, sums.MIS, 6);
  sums.TAUC = place.number(summary, json_key::TAUC);
  sums.LAMC = place.number(summary, json_key::LAMC);
  sums.NYC = place.number(summary, json_key::NYC);
  sums.DZETC = place.number(summary, json_key::DZETC);
  sums.NRAZC = place.whole(summary, json_key::NRAZC);
  sums.PDR = place.number(summary, json_key::PDR);
  sums.ETAC = place.number(summary, json_key::ETAC);
  sums.EPSLC = place.number(summary, json_key::EPSLC);
  sums.CC = place.number(summary, json_key::CC);
  sums.ratio_range = place.number(summary, json_key::ratio_range);
  return sums;
}

// Reads one run of a computation. Only conditions and weight are optional: either one is taken
// only when it has the expected kind and is otherwise left as the run's default, without a fault.
ReductionRun reduction_run(const JsonPlace& place, const JsonValue& run_value) {
  ReductionRun run;
  run.reduction_stage = place.whole(run_value, json_key::run);
  run.KRED = place.whole(run_value, json_key::KRED);
  run.NRED = place.whole(run_value, json_key::NRED);
  if (const auto conditions = run_value.member(json_key::conditions); conditions && conditions->is_string())
    run.conditions = conditions->get<std::string>();
  if (const auto weight = run_value.member(json_key::weight); weight && weight->is_number())
    run.weight = weight->get<double>();
  const JsonValue stages = place.at(run_value, json_key::stages);
  // The stage list must be an array of at most kMaxStages entries; the message of this fault names
  // the key alone.
  if (!stages.is_array() || stages.size() > static_cast<std::size_t>(kMaxStages))
    throw Fault{"stages: chybny seznam stupnu"};
  // A study keeps every computation's stages: no room beyond them.
  run.stages.reserve(stages.size());
  stages.for_each([&](const JsonValue& stage) {
    // The stage's index in its place is the count already pushed, so the k-th stage reads at
    // "stages[k]".
    run.stages.push_back(stage_row(place.item(json_key::stages, run.stages.size()), stage));
  });
  // stage_count is kept equal to the number of stages read, for code that uses the count rather
  // than the vector.
  run.stage_count = static_cast<int>(run.stages.size());
  run.summary = run_summary(place.inside(json_key::summary), place.at(run_value, json_key::summary));
  place.numbers(run_value, json_key::levels, run.level_torques, kLevels);
  place.numbers(run_value, json_key::total_cycles, run.total_cycles, kLevels);
  const JsonValue trip = place.at(run_value, json_key::trip);
  const JsonPlace trip_place = place.inside(json_key::trip);
  run.trip.time_s = trip_place.number(trip, json_key::time_s);
  // The minutes and hours are derived from the seconds rather than read: 5400 s gives 90 min and
  // 1.5 h.
  run.trip.time_min = *run.trip.time_s / 60.0;
  run.trip.time_h = *run.trip.time_s / 3600.0;
  run.trip.distance_km = trip_place.number(trip, json_key::distance_km);
  run.trip.speed_kmh = trip_place.number(trip, json_key::speed_kmh);
  return run;
}

// The runs of a list `runs`, each read at its place.
void append_runs(std::vector<ReductionRun>& runs, const JsonPlace& place, const JsonValue& list) {
  // place is the place of the list's owner, and item adds "runs[k]" to it. The caller must have
  // checked that list is an array.
  for (std::size_t k = 0; k < list.size(); ++k) runs.push_back(reduction_run(place.item(json_key::runs, k), list[k]));
}

// ---- The lives of components --------------------------------------------------------------

// A list of texts: ["L 4H", "S 4H"].
std::vector<std::string> texts(const JsonPlace& place, const JsonValue& object, std::string_view key) {
  // The member must be an array whose entries are all strings. Each entry is converted to cp1250,
  // and an empty array gives an empty vector.
  const JsonValue list = place.at(object, key);
  if (!list.is_array()) throw place.fault(key, "neni seznam");
  std::vector<std::string> out;
  for (std::size_t k = 0; k < list.size(); ++k) {
    if (!list[k].is_string()) throw place.fault(std::string(key) + "[" + std::to_string(k) + "]", "neni text");
    out.push_back(utf8_to_cp1250(list[k].get<std::string>()));
  }
  return out;
}

// The stages and the S-N line of a component, as the study evaluated them for the computation.
ComponentDefinition definition(const JsonPlace& place, const JsonValue& component) {
  ComponentDefinition d;
  const JsonValue stages = place.at(component, json_key::stages);
  // The string "all" stands for every stage and leaves d.stages empty; anything else must be a
  // list of texts, so a stray string such as "ALL" faults as "neni seznam".
  if (!(stages.is_string() && stages.get<std::string>() == "all")) d.stages = texts(place, component, json_key::stages);
  d.class_torque = place.text(component, json_key::class_torque);
  d.exponent = place.number(component, json_key::exponent);
  d.torque_Nm = place.number(component, json_key::torque_Nm);
  d.cycles = place.number(component, json_key::cycles);
  // A null knee means the S-N line has no knee; both knee values are read independently, so one
  // may be null while the other is not.
  d.knee_cycles = place.number_or_null(component, json_key::knee_cycles);
  d.knee_torque_Nm = place.number_or_null(component, json_key::knee_torque_Nm);
  const JsonValue expressions = place.at(component, json_key::expressions);
  if (!expressions.is_object()) throw place.fault(json_key::expressions, "neni objekt");
  // Each member of the expressions object is a figure name mapped to its expression text, kept in
  // the order items() gives. A non-string expression faults with its place "expressions.<figure>".
  for (const auto& [figure, expression] : expressions.items()) {
    if (!expression.is_string()) throw place.fault("expressions." + figure, "neni text");
    d.expressions.emplace_back(utf8_to_cp1250(figure), utf8_to_cp1250(expression.get<std::string>()));
  }
  return d;
}

// The required life of a component, when it has one (km or hours of driving), and how its life
// stands against it.
std::optional<RequiredLife> required_life(const JsonPlace& place, const JsonValue& component) {
  // km and h are each optional, and an absent member counts the same as a null one. With neither,
  // the whole requirement is nullopt, and damage, reserve and met are not read at all, even when
  // they are malformed.
  RequiredLife r;
  if (component.contains(json_key::required_life_km))
    r.km = place.number_or_null(component, json_key::required_life_km);
  if (component.contains(json_key::required_life_h)) r.h = place.number_or_null(component, json_key::required_life_h);
  if (!r.km && !r.h) return std::nullopt;
  if (component.contains(json_key::damage_at_required_life))
    r.damage = place.number_or_null(component, json_key::damage_at_required_life);
  if (component.contains(json_key::reserve)) r.reserve = place.number_or_null(component, json_key::reserve);
  // met may be absent or null, which leaves it unset; any other non-boolean value faults.
  if (component.contains(json_key::met) && !component[json_key::met].is_null()) {
    if (!component[json_key::met].is_boolean()) throw place.fault(json_key::met, "neni true ani false");
    r.met = component[json_key::met].get<bool>();
  }
  return r;
}

ComponentLifeRow component_life(const JsonPlace& place, const JsonValue& component, const std::string& conditions) {
  // name, aggregate, rule, damage, governing_stage and equivalent_torque_Nm are required. The
  // component's own conditions override the caller's, which are the computation's conditions or
  // "mix".
  ComponentLifeRow life;
  life.name = utf8_to_cp1250(place.text(component, json_key::name));
  life.aggregate = place.text(component, json_key::aggregate);
  life.rule = place.text(component, json_key::rule);
  life.conditions = component.contains(json_key::conditions) ? place.text(component, json_key::conditions) : conditions;
  life.damage = place.number(component, json_key::damage);
  const JsonValue stages = place.at(component, json_key::damage_per_stage);
  if (!stages.is_object()) throw Fault{"damage_per_stage: neni objekt"};
  // Stages come in the order of the JSON object, with their names converted. A non-numeric damage
  // is recorded as 0.0 rather than faulting, so the stage still appears.
  for (const auto& [label, damage] : stages.items())
    life.damage_per_stage.emplace_back(utf8_to_cp1250(label), damage.is_number() ? damage.get<double>() : 0.0);
  // Lives are optional: each one is taken only when it is a number, so a null or a text leaves the
  // member at its default.
  for (auto [key, target] : {std::pair{json_key::life_km, &life.life_km}, {json_key::life_h, &life.life_h}})
    if (component.contains(key) && component[key].is_number()) *target = component[key].get<double>();
  life.governing_stage = utf8_to_cp1250(place.text(component, json_key::governing_stage));
  life.equivalent_torque_Nm = place.number(component, json_key::equivalent_torque_Nm);
  // The definition is echoed as a whole by the versions of vorta-calc that echo it.
  if (component.contains(json_key::exponent)) life.definition = definition(place, component);
  life.required = required_life(place, component);
  // Values from the recording are taken only when numeric; any other kind is ignored, not faulted.
  for (auto [key, target] : {std::pair{json_key::recorded_damage, &life.recorded_damage},
                             {json_key::recorded_life_km, &life.recorded_life_km},
                             {json_key::recorded_life_h, &life.recorded_life_h},
                             {json_key::recorded_reserve, &life.recorded_reserve}})
    if (component.contains(key) && component[key].is_number()) *target = component[key].get<double>();
  if (component.contains(json_key::recorded_met) && component[json_key::recorded_met].is_boolean())
    life.recorded_met = component[json_key::recorded_met].get<bool>();
  return life;
}

void append_component_lives(std::vector<ComponentLifeRow>& lives, const JsonPlace& place, const JsonValue& list,
                            const std::string& conditions) {
  // A non-array list faults with a message that names the key alone; each entry then reads at
  // "components[k]" under place.
  if (!list.is_array()) throw Fault{"components: neni seznam"};
  for (std::size_t k = 0; k < list.size(); ++k)
    lives.push_back(component_life(place.item(json_key::components, k), list[k], conditions));
}

// ---- The recording beside the computation -------------------------------------------------

// A list of numbers or nulls (values the recording could not give) of a fixed length.
template <std::size_t N>
void optional_numbers(const JsonPlace& place, const JsonValue& object, std::string_view key,
                      std::array<Real, N>& target) {
  // Unlike numbers(), the length must be exactly N and a null is kept as an empty value. For N =
  // 3, [1, null, 2] gives 1, empty, 2, while a list of 2 or a string entry faults.
  const JsonValue list = place.at(object, key);
  if (!list.is_array() || list.size() != N) throw place.fault(key, "chybny seznam cisel");
  for (std::size_t k = 0; k < N; ++k) {
    const JsonValue v = list[k];
    if (v.is_null())
      target[k].reset();
    else if (v.is_number())
      target[k] = v.get<double>();
    else
      throw place.fault(std::string(key) + "[" + std::to_string(k) + "]", "neni cislo");
  }
}

// The member `calibration`: the free model fitted to the recording.
Calibration calibration(const JsonPlace& place, const JsonValue& value) {
  // start_name and the four lists are required; the start code and both objectives may be null.
  Calibration k;
  k.start_name = utf8_to_cp1250(place.text(value, json_key::start_name));
  k.start_code = place.number_or_null(value, json_key::start_conditions);
  k.objective_before = place.number_or_null(value, json_key::objective_before);
  k.objective_after = place.number_or_null(value, json_key::objective_after);
  // converged is taken only when it is a boolean, so an absent or malformed value leaves the
  // model's default.
  if (const auto converged = value.member(json_key::converged); converged && converged->is_boolean())
    k.converged = converged->get<bool>();
  optional_numbers(place, value, json_key::BETA, k.BETA);
  optional_numbers(place, value, json_key::GAMA, k.GAMA);
  optional_numbers(place, value, json_key::DELTA, k.DELTA);
  optional_numbers(place, value, json_key::calibrated_total_cycles, k.total_cycles);
  const JsonValue flat = place.at(value, json_key::undetermined);
  if (!flat.is_array()) throw place.fault(json_key::undetermined, "neni seznam");
  // Entries that are not strings are skipped without a fault, and the names are kept as given,
  // without conversion to cp1250.
  for (std::size_t n = 0; n < flat.size(); ++n)
    if (flat[n].is_string()) k.undetermined.push_back(flat[n].get<std::string>());
  const JsonValue stages = place.at(value, json_key::stages);
  if (!stages.is_array()) throw place.fault(json_key::stages, "neni seznam");
  // Each calibration stage reads at "stages[n]" and gives its label plus the MI ratios before and
  // after fitting, each as a fixed-length list with gaps.
  for (std::size_t n = 0; n < stages.size(); ++n) {
    const JsonPlace at = place.item(json_key::stages, n);
    CalibrationStage& s = k.stages.emplace_back();
    s.label = utf8_to_cp1250(at.text(stages[n], json_key::label));
    optional_numbers(at, stages[n], json_key::MI_ratio_before, s.before);
    optional_numbers(at, stages[n], json_key::MI_ratio_after, s.after);
  }
  return k;
}

RecordingStage recording_stage(const JsonPlace& place, const JsonValue& stage_value) {
  // Every member must be present, but each number may be null where the recording could not give
  // it; the lists are of fixed length.
  RecordingStage stage;
  stage.label = utf8_to_cp1250(place.text(stage_value, json_key::label));
  stage.time_s = place.number_or_null(stage_value, json_key::time_s);
  stage.time_share = place.number_or_null(stage_value, json_key::time_share);
  stage.TAU = place.number_or_null(stage_value, json_key::TAU);
  stage.C = place.number_or_null(stage_value, json_key::C);
  stage.coast_C = place.number_or_null(stage_value, json_key::coast_C);
  optional_numbers(place, stage_value, json_key::MI, stage.MI);
  optional_numbers(place, stage_value, json_key::coast_MI, stage.coast_MI);
  optional_numbers(place, stage_value, json_key::cycles, stage.cycles);
  optional_numbers(place, stage_value, json_key::coast_cycles, stage.coast_cycles);
  return stage;
}

RecordingRun recording_run(const JsonPlace& place, const JsonValue& run_value) {
  // The run number must be whole, and the stages array is capped at kMaxStages like the computed
  // runs; each stage reads at "stages[k]".
  RecordingRun run;
  run.run = place.whole(run_value, json_key::run);
  const JsonValue stages = place.at(run_value, json_key::stages);
  if (!stages.is_array() || stages.size() > static_cast<std::size_t>(kMaxStages))
    throw place.fault(json_key::stages, "chybny seznam stupnu");
  for (std::size_t k = 0; k < stages.size(); ++k)
    run.stages.push_back(recording_stage(place.item(json_key::stages, k), stages[k]));
  optional_numbers(place, run_value, json_key::total_cycles, run.total_cycles);
  optional_numbers(place, run_value, json_key::total_coast_cycles, run.total_coast_cycles);
  run.CC = place.number_or_null(run_value, json_key::CC);
  run.coast_CC = place.number_or_null(run_value, json_key::coast_CC);
  optional_numbers(place, run_value, json_key::MIS, run.MIS);
  optional_numbers(place, run_value, json_key::coast_MIS, run.coast_MIS);
  return run;
}

// The member `measured`: the recording's facts and its counts per run.
Recording recording(const JsonPlace& place, const JsonValue& measured) {
  // file and shaft are required texts, and distance_from is taken only when it is a string. The
  // members of the first group below must all be present, though each may be null.
  Recording m;
  m.file = utf8_to_cp1250(place.text(measured, json_key::file));
  m.shaft = utf8_to_cp1250(place.text(measured, json_key::shaft));
  if (const auto from = measured.member(json_key::distance_from); from && from->is_string())
    m.distance_from = utf8_to_cp1250(from->get<std::string>());
  for (auto [key, target] : {std::pair{json_key::samples, &m.samples},
                             {json_key::duration_s, &m.duration_s},
                             {json_key::counted_s, &m.counted_s},
                             {json_key::gap_limit_s, &m.gap_limit_s},
                             {json_key::gap_count, &m.gap_count},
                             {json_key::gap_s, &m.gap_s},
                             {json_key::distance_km, &m.distance_km},
                             {json_key::scale, &m.scale},
                             {json_key::no_stage_time_s, &m.no_stage_time_s},
                             {json_key::zero_torque_revolutions, &m.zero_torque_revolutions},
                             {json_key::above_top_revolutions, &m.above_top_revolutions}})
    *target = place.number_or_null(measured, key);
  // The two traction shares may be absent altogether; when present they must be a number or null.
  for (auto [key, target] : {std::pair{json_key::traction_share, &m.traction_share},
                             {json_key::model_traction_share, &m.model_traction_share}})
    if (measured.contains(key)) *target = place.number_or_null(measured, key);
  const JsonValue gaps = place.at(measured, json_key::gaps);
  if (!gaps.is_array()) throw place.fault(json_key::gaps, "neni seznam");
  for (std::size_t k = 0; k < gaps.size(); ++k) {
    const JsonPlace gap_place = place.item(json_key::gaps, k);
    const JsonValue gap = gaps[k];
    // Each gap must give a whole line number and its start and end times in seconds.
    m.gaps.push_back({gap_place.whole(gap, json_key::line), gap_place.number(gap, json_key::from_s),
                      gap_place.number(gap, json_key::to_s)});
  }
  optional_numbers(place, measured, json_key::no_stage_cycles, m.no_stage_cycles);
  optional_numbers(place, measured, json_key::no_stage_coast_cycles, m.no_stage_coast_cycles);
  const JsonValue runs = place.at(measured, json_key::runs);
  if (!runs.is_array()) throw place.fault(json_key::runs, "neni seznam");
  // Each run of the recording reads at "runs[k]" under the recording's place.
  for (std::size_t k = 0; k < runs.size(); ++k) m.runs.push_back(recording_run(place.item(json_key::runs, k), runs[k]));
  return m;
}

// The member `key` of `object`: {"measured": x, "synthesised": y, "ratio": x / y}, numbers or
// null, or lists of them.
Measured side_by_side(const JsonPlace& place, const JsonValue& object, std::string_view key) {
  // The ratio is read as the study gives it, not computed here: {"measured": 120, "synthesised":
  // 100, "ratio": 1.2} is kept as those three values, and any of them may be null.
  const JsonValue pair = place.at(object, key);
  if (!pair.is_object()) throw place.fault(key, "neni objekt");
  const JsonPlace inside = place.inside(key);
  return {inside.number_or_null(pair, json_key::measured), inside.number_or_null(pair, json_key::synthesised),
          inside.number_or_null(pair, json_key::ratio)};
}
// The list form of side_by_side: each of measured, synthesised and ratio must be a list of exactly
// N numbers or nulls.
template <std::size_t N>
MeasuredList<N> side_by_side_list(const JsonPlace& place, const JsonValue& object, std::string_view key) {
  const JsonValue pair = place.at(object, key);
  if (!pair.is_object()) throw place.fault(key, "neni objekt");
  const JsonPlace inside = place.inside(key);
  MeasuredList<N> list;
  optional_numbers(inside, pair, json_key::measured, list.measured);
  optional_numbers(inside, pair, json_key::synthesised, list.synthesised);
  optional_numbers(inside, pair, json_key::ratio, list.ratio);
  return list;
}

StageComparison stage_comparison(const JsonPlace& place, const JsonValue& stage_value) {
  // A stage of the comparison is named by its run and label, with MI as 6 values and the cycles as
  // kLevels values, each set given measured beside synthesised.
  StageComparison stage;
  stage.run = place.whole(stage_value, json_key::run);
  stage.label = utf8_to_cp1250(place.text(stage_value, json_key::label));
  stage.time_share = side_by_side(place, stage_value, json_key::time_share);
  stage.C = side_by_side(place, stage_value, json_key::C);
  stage.MI = side_by_side_list<6>(place, stage_value, json_key::MI);
  stage.cycles = side_by_side_list<kLevels>(place, stage_value, json_key::cycles);
  return stage;
}

// The member `comparison`: the recording beside the model per level, exponent, stage and component.
Comparison comparison(const JsonPlace& place, const JsonValue& compared) {
  // The per-level and MI comparisons are optional, while the stage and component lists are
  // required; torques_at is a required text.
  Comparison c;
  c.torques_at = utf8_to_cp1250(place.text(compared, json_key::torques_at));
  if (compared.contains(json_key::levels)) c.levels = side_by_side_list<kLevels>(place, compared, json_key::levels);
  if (compared.contains(json_key::MI)) c.MI = side_by_side_list<6>(place, compared, json_key::MI);
  const JsonValue stages = place.at(compared, json_key::stages);
  if (!stages.is_array()) throw place.fault(json_key::stages, "neni seznam");
  for (std::size_t k = 0; k < stages.size(); ++k)
    c.stages.push_back(stage_comparison(place.item(json_key::stages, k), stages[k]));
  const JsonValue components = place.at(compared, json_key::components);
  if (!components.is_array()) throw place.fault(json_key::components, "neni seznam");
  for (std::size_t k = 0; k < components.size(); ++k) {
    const JsonPlace component_place = place.item(json_key::components, k);
    const JsonValue component = components[k];
    // Each component's damage is kept beside its converted name, in the order of the list.
    c.damage.emplace_back(utf8_to_cp1250(component_place.text(component, json_key::name)),
                          side_by_side(component_place, component, json_key::damage));
  }
  return c;
}

// ---- The request and the vehicle ----------------------------------------------------------

// What the study set for the computation, "UIK=3.73, LC=1000".
std::string settings_text(const JsonValue& request) {
  // The members of "data" come first, then those of "set"; strings are taken as they are and other
  // values as JSON text. For example, data {"UIK": 3.73} and set {"LC": 1000} give "UIK=3.73,
  // LC=1000". A group that is absent or not an object is skipped.
  std::string text;
  for (const char* group : {json_key::data, json_key::set})
    if (request.contains(group) && request[group].is_object())
      for (const auto& [name, value] : request[group].items())
        text +=
            (text.empty() ? "" : ", ") + name + "=" + (value.is_string() ? value.get<std::string>() : json_text(value));
  return text;
}

// The member `vehicle`: the basic data of the computation.
void read_vehicle(const JsonPlace& place, const JsonValue& vehicle, InputData& in) {
  // The three designations are padded to kDesignationWidth. The engine kind keeps only the first
  // byte of its converted text, and a space stands in when the text is empty.
  in.vehicle = own_text(place.text(vehicle, json_key::VOZIDLO), kDesignationWidth);
  in.engine = own_text(place.text(vehicle, json_key::MOTOR), kDesignationWidth);
  in.gearbox = own_text(place.text(vehicle, json_key::PREVODOVKA), kDesignationWidth);
  const std::string kind = utf8_to_cp1250(place.text(vehicle, json_key::DRUH_MOTORU));
  in.engine_kind = kind.empty() ? ' ' : kind[0];
  // All of these numbers are required and none may be null; they are read into the members named
  // beside each key.
  for (auto [key, target] : {std::pair{json_key::MM, &in.MM},
                             {json_key::NM, &in.NM},
                             {json_key::LW, &in.LW},
                             {json_key::NL, &in.NL},
                             {json_key::GP, &in.GP},
                             {json_key::GN, &in.GN},
                             {json_key::MS, &in.MS},
                             {json_key::DMD, &in.DMD},
                             {json_key::UIK, &in.UIK},
                             {json_key::DND, &in.DND},
                             {json_key::UIR, &in.UIR},
                             {json_key::RD, &in.RD},
                             {json_key::GK, &in.GK}})
    *target = place.number(vehicle, key);
  in.NS = place.whole(vehicle, json_key::NS);
  in.NP = place.whole(vehicle, json_key::NP);
  in.NZ = place.whole(vehicle, json_key::NZ);
  in.NC = place.whole(vehicle, json_key::NC);
  // The level count is not read from the document; it is always the program's kLevels.
  in.levels = kLevels;
  // The minimum lengths differ: UIS needs at least 3 ratios, UIG at least 1 and UID at least 2,
  // with the unused places zeroed.
  place.numbers(vehicle, json_key::UIS, in.UIS, 3);
  place.numbers(vehicle, json_key::UIG, in.UIG, 1);
  place.numbers(vehicle, json_key::UID, in.UID, 2);
}

// The member `special` of the request: the special requirements.
void read_special(const JsonPlace& place, const JsonValue& special, InputData& in) {
  in.FI = place.number(special, json_key::FI);
  in.LC = place.number(special, json_key::LC);
  // The study's EPSLC member must be a whole number and becomes the unloaded switch.
  in.unloaded_switch = place.whole(special, json_key::EPSLC);
  place.numbers(special, json_key::W, in.W, 6);
}

// The aggregate, by the name the study gives it, as the result file names it.
void read_aggregate(const JsonPlace& place, const JsonValue& request, InputData& in) {
  // The flag of each keyword is 1 when the aggregate's name matches it exactly and 0 otherwise. A
  // name that matches no keyword leaves every flag 0, and chosen_aggregate_name is given those
  // flags as they are.
  const std::string aggregate = place.text(request, json_key::aggregate);
  AggregateFlags flags{};
  for (std::size_t k = 0; k < kAggregateKeywords.size(); ++k) {
    flags[k] = aggregate == kAggregateKeywords[k] ? 1 : 0;
    in.aggregate_flags[k] = flags[k];
  }
  in.aggregate_name = chosen_aggregate_name(flags);
}

// A condition code of the request, one that the computation knows.
std::int16_t condition_code(const JsonValue& code) {
  // The caller has checked that the value is an integer. The range test comes before the narrowing
  // cast, so 70000 faults instead of wrapping into a different 16-bit code, and a code that
  // known_code rejects faults too.
  const auto c = code.get<std::int64_t>();
  if (c < std::numeric_limits<std::int16_t>::min() || c > std::numeric_limits<std::int16_t>::max() ||
      !known_code(static_cast<std::int16_t>(c)))
    throw Fault{"request.condition_codes: neznamy kod " + json_text(code)};
  return static_cast<std::int16_t>(c);
}

std::string percent_text(double weight) {
  const double p = 100.0 * weight;
  char buffer[32];
  // A whole percentage prints without decimals and any other with one: 0.25 gives "25" and 0.125
  // gives "12.5".
  std::snprintf(buffer, sizeof buffer, p == std::round(p) ? "%.0f" : "%.1f", p);
  return buffer;
}

// The conditions: one set per distinct code, named as the computation names them for the
// vehicle's specific mass; or the uses of a mix, as a text.
void read_conditions(const JsonPlace& place, const JsonValue& request, ResultFile& file) {
  // The specific mass comes from GP, GN and LW in single precision, as the computation held them.
  // These values are dereferenced, so read_vehicle must have filled them before this runs.
  InputData& in = file.input;
  BasicData masses;
  masses.GP = single(*in.GP);
  masses.GN = single(*in.GN);
  masses.LW = single(*in.LW);
  const float P = specific_mass(masses);
  auto condition_set = [&](std::int16_t code) {
    ConditionSet set;
    set.code = code;
    set.letter = condition_letter(code);
    set.name = condition_name(code, P);
    // Only code 0 can carry a free model, and only when the request gives one; its BETA, GAMA and
    // DELTA then each need at least 6 numbers.
    if (code == 0 && request.contains(json_key::free_model)) {
      const JsonPlace free_model = place.inside(json_key::free_model);
      set.free_model = true;
      free_model.numbers(request[json_key::free_model], json_key::BETA, set.BETA, 6);
      free_model.numbers(request[json_key::free_model], json_key::GAMA, set.GAMA, 6);
      free_model.numbers(request[json_key::free_model], json_key::DELTA, set.DELTA, 6);
    }
    return set;
  };
  // A request with a mix builds no condition sets, only a text of its uses. Uses {"A", 0.6} and
  // {"B", 0.4} give "A: 60 %, B: 40 %".
  if (request.contains(json_key::mix)) {
    const JsonValue mix = request[json_key::mix];
    if (!mix.is_array()) throw Fault{"request.mix: neni seznam"};
    for (std::size_t k = 0; k < mix.size(); ++k) {
      const JsonPlace use_place = place.item(json_key::mix, k);
      const JsonValue use = mix[k];
      file.mix_text += (file.mix_text.empty() ? "" : ", ") + use_place.text(use, json_key::conditions) + ": " +
                       percent_text(use_place.number(use, json_key::weight)) + " %";
    }
  } else {
    const JsonValue codes = place.at(request, json_key::condition_codes);
    // Exactly two integer codes are required; anything else faults before either code is checked.
    if (!codes.is_array() || codes.size() != 2 || !codes[0].is_number_integer() || !codes[1].is_number_integer())
      throw Fault{"request.condition_codes: ocekavany dva kody"};
    const std::int16_t first = condition_code(codes[0]), second = condition_code(codes[1]);
    in.conditions.push_back(condition_set(first));
    // Equal codes give a single set, so a request repeating one code yields one condition set, not
    // two.
    if (second != first) in.conditions.push_back(condition_set(second));
  }
}

// The member `mix` of a computation: the weighted sum of its uses, a run or a list of them, and
// the component lives under the mix.
void read_mix(const JsonPlace& place, const JsonValue& mix, ResultFile& file) {
  // A mix either lists its runs under "runs" or is itself a single run read at the mix's own
  // place.
  if (mix.contains(json_key::runs))
    append_runs(file.mix_runs, place, mix[json_key::runs]);
  else
    file.mix_runs.push_back(reduction_run(place, mix));
  // Every mix run is labelled "mix", which overrides any conditions the run itself gave.
  for (ReductionRun& run : file.mix_runs) run.conditions = "mix";
  // The mix's component lives join the same list as the computation's, with "mix" as the
  // conditions for entries that name none.
  if (mix.contains(json_key::components))
    append_component_lives(file.components, place, mix[json_key::components], "mix");
}

// The computation as the model of a result file.
ResultFile computation_file(const JsonPlace& place, const JsonValue& computation) {
  // Builds the whole model of one computation. The order of the reads below matters:
  // read_conditions uses vehicle masses that read_vehicle sets.
  ResultFile file;
  file.from_study = true;
  // The computation number is optional; when it is missing or not an integer, it is 0.
  file.computation = computation.contains(json_key::n) && computation[json_key::n].is_number_integer()
                         ? computation[json_key::n].get<int>()
                         : 0;
  const JsonValue request = place.at(computation, json_key::request);
  const JsonPlace request_place = place.inside(json_key::request);
  file.source = request_place.text(request, json_key::vehicle_file);
  file.conditions = request_place.text(request, json_key::conditions);
  file.settings = settings_text(request);
  // The vehicle is a member of the computation, not of the request, so it reads at
  // "<computation>.vehicle".
  read_vehicle(place.inside(json_key::vehicle), place.at(computation, json_key::vehicle), file.input);
  // The path shares need at least 2 numbers and are stored in LAMD.
  request_place.numbers(request, json_key::path_shares, file.input.LAMD, 2);
  read_special(request_place.inside(json_key::special), request_place.at(request, json_key::special), file.input);
  read_aggregate(request_place, request, file.input);
  read_conditions(request_place, request, file);

  if (computation.contains(json_key::warnings)) file.warnings = texts(place, computation, json_key::warnings);
  // A recording counted beside the computation; documents without one have neither member.
  for (const char* key : {json_key::measured, json_key::comparison})
    if (computation.contains(key) && !computation[key].is_object()) throw place.fault(key, "neni objekt");
  if (computation.contains(json_key::measured))
    file.recording = recording(place.inside(json_key::measured), computation[json_key::measured]);
  if (computation.contains(json_key::comparison))
    file.comparison = comparison(place.inside(json_key::comparison), computation[json_key::comparison]);
  // A calibration is optional, but when it is present it must be an object.
  if (computation.contains(json_key::calibration)) {
    if (!computation[json_key::calibration].is_object()) throw place.fault(json_key::calibration, "neni objekt");
    file.calibration = calibration(place.inside(json_key::calibration), computation[json_key::calibration]);
  }

  // The runs are required and must be an array; the component lives after them default to the
  // request's conditions text.
  const JsonValue runs = place.at(computation, json_key::runs);
  if (!runs.is_array()) throw Fault{"runs: neni seznam"};
  append_runs(file.runs, place, runs);
  if (computation.contains(json_key::components))
    append_component_lives(file.components, place, computation[json_key::components], file.conditions);
  // The mix is read last, so its runs and component lives follow those of the computation itself.
  if (computation.contains(json_key::mix)) read_mix(place.inside(json_key::mix), computation[json_key::mix], file);
  return file;
}

}  // namespace

// index forms the root place "computations[index]" that every fault message begins with.
ComputationOutcome read_computation(const JsonValue& value, std::size_t index) {
  ComputationOutcome outcome;
  try {
    outcome.file =
        computation_file(JsonPlace(std::string(json_key::computations) + "[" + std::to_string(index) + "]"), value);
  } catch (const Fault& fault) {
    // On a fault, outcome.file is never assigned and only the message is kept; the caller sees
    // either a file or a fault for each computation.
    outcome.fault = fault.message;
  } catch (const WrongKind&) {
    // A member of the wrong kind where the reader looked inside it.
    outcome.fault = "chybna stavba dokumentu";
  }
  return outcome;
}

}  // namespace vorta::graf
