/*
 * Holds the request rules that every front end shares: the passenger-car and engine-kind tests,
 * the defaults and range predicates of the special requirements, the path-share and splitter logic
 * that decides whether two condition questions are asked, and the admission of codes and road
 * classes. It also covers the condition names, the class weights, the aggregates and the
 * whole-request check. Most decisions rest on the specific mass P = (GP + GN) / LW. Its thresholds
 * of 17.5, 35 and 70 kg/kW recur in admission_for, code_admitted and class_admitted, so they must
 * change together. class_admitted serves both check_request and class_weights, so the check and
 * the computation agree on which free-model figures count.
 */
#include "compute/request_rules.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "compute/model_tables.hpp"

namespace vorta {

namespace {

// The array is indexed by condition_name_index minus 1. Each name begins with a blank, and
// condition_name pads it to kConditionNameWidth.
constexpr std::array<const char*, 16> kConditionNames{
    " Dalnice, rovinata silnice",
    " Kopcovita silnice",
    " Polni a lesni cesty",
    " Lehky teren",
    " Teren",
    " Tezky teren",
    " Mistni komunikace",
    " Mesto",
    " Zvlastni pozadavky na druh provozu",
    " Smiseny a mestsky provoz",
    " Dalkovy provoz",
    " Provoz na kratke a stredni vzdalenosti",
    " Lehky smiseny provoz",
    " Tezky smiseny provoz, specialni provoz",
    " Terenni preprava",
    " Tezka terenni preprava",
};

// The bound is inclusive: passenger_car holds at exactly 3500 kg.
constexpr float kPassengerCarMass = 3500.0f;  // [kg]

std::string padded(const char* text, int width) {
  std::string s(text);
  // resize pads with blanks or cuts a longer text, so the result is always exactly width
  // characters.
  s.resize(static_cast<std::size_t>(width), ' ');
  return s;
}

}  // namespace

float total_mass(const BasicData& d) { return d.GP + d.GN; }

// An LW of 0 gives P = 0, which admits only codes 0..3, 11 and 12 and road classes 1..3.
float specific_mass(const BasicData& d) { return d.LW != 0.0f ? total_mass(d) / d.LW : 0.0f; }

bool passenger_car(const BasicData& d) { return total_mass(d) <= kPassengerCarMass; }

bool spark_ignition(const BasicData& d) { return d.DRUH_MOTORU == 'Z' || d.DRUH_MOTORU == 'z'; }

void set_special_defaults(SpecialRequirements& s, const BasicData& d) {
  const bool car = passenger_car(d);
  s.LC = 100.0f;
  s.LAMD = {0.0f, 0.0f};
  s.ZPAT = car ? 0.2f : 1.0f;
  s.PLIZ = 1.0f;
  // The engine-speed utilization of the forward stages; 0 lets the model compute it. Creeper
  // and reverse stages always take 0.
  const float forward_ny = spark_ignition(d) ? 0.6f : (car ? 0.75f : 0.0f);
  for (std::size_t i = 0; i < kMaxStages; ++i) {
    // Only indices below NP take forward_ny; every later index gets 0.
    s.NY[i] = static_cast<int>(i) < d.NP ? forward_ny : 0.0f;
    s.TR[i] = 1.5f;
    s.ETA[i] = car ? 0.95f : 0.9f;
  }
  s.FI = 0.8f;
  // This copies the default exponents, including 10/3 at its single-precision value.
  s.W = kDefaultWohlerExponents;
  s.respect_unloaded = 1;
}

bool trip_length_valid(float LC) { return LC >= 0.0f; }
bool share_valid(float share) { return share >= 0.0f && share <= 1.0f; }
bool relative_share_valid(float share) { return share >= 0.0f; }
bool engine_speed_valid(float NY) { return NY >= 0.0f; }
bool shift_time_valid(float TR) { return TR >= 0.0f; }
bool efficiency_valid(float ETA) { return ETA > 0.0f; }
bool adhesion_valid(float FI) { return FI >= 0.0f; }
bool payload_use_valid(float GAMA) { return GAMA >= 0.0f; }
bool wohler_exponent_valid(float W) { return W > 0.0f; }

bool shares_sum_to_one(const std::array<float, 2>& LAMD, float tolerance) {
  // The comparison is strict and uses the absolute difference. 0.3 + 0.7 passes, while 0.5 + 0.4
  // misses by 0.1 and fails.
  return std::fabs(LAMD[0] + LAMD[1] - 1.0f) < tolerance;
}

bool path_shares_acceptable(const std::array<float, 2>& LAMD) {
  // 0 0: no road-terrain use at all (a range, half-step or Fuller gearbox whose user only
  // wants another trip length).
  if (LAMD[0] == 0.0f && LAMD[1] == 0.0f) return true;
  // Each share must also lie in 0..1, so a pair such as 1.2 and -0.2 is refused even though it
  // sums to 1.
  return share_valid(LAMD[0]) && share_valid(LAMD[1]) && shares_sum_to_one(LAMD, kSharesTolerance);
}

SplitterSpan splitter_span(const BasicData& d) {
  const auto& u = d.UIS;
  // UIS is read as a leading run of positive ratios. One ratio gives {u0, u0}, two give {u0, u1},
  // three give {u0, u2}. Any other pattern, such as u0 = 0 or a gap before u2, falls to the
  // default {1, 1}.
  if (u[0] > 0.0f && u[1] == 0.0f && u[2] == 0.0f) return {u[0], u[0]};
  if (u[0] > 0.0f && u[1] > 0.0f && u[2] == 0.0f) return {u[0], u[1]};
  if (u[0] > 0.0f && u[1] > 0.0f && u[2] > 0.0f) return {u[0], u[2]};
  return {};
}

bool road_terrain_shares_needed(const BasicData& d, const std::array<float, 2>& LAMD) {
  // Without a second auxiliary ratio, or with shares that already sum to 1, the shares are not
  // asked for again.
  if (d.UID[1] == 0.0f || shares_sum_to_one(LAMD, kSharesTolerance)) return false;
  // This bound keeps uig(d.NP) and uig(i + 1) inside UIG.
  if (d.NP < 1 || d.NP > kMaxRatios) return false;
  const SplitterSpan span = splitter_span(d);
  const double uid1 = d.UID[0], uid2 = d.UID[1];
  auto uig = [&](int i) { return static_cast<double>(d.UIG[static_cast<std::size_t>(i - 1)]); };
  // The slow row lies wholly above the fast one: a range change.
  if (std::fabs(uid2) * uig(1) * span.F1 > uid1 * uig(d.NP) * span.F2) return false;
  for (int i = 1; i <= d.NP - 1; ++i)
    if (uid2 * uig(i) * span.F2 >= uid1 * uig(i + 1) * span.F1) return true;
  return false;  // a half-step split, or the Fuller kind
}

Admission admission_for(float P) {
  // The thresholds are strict: P = 35 exactly falls to {4, 13}, and P = 70 to {5, 15}.
  if (P > 70.0f) return {6, 16};
  if (P > 35.0f) return {5, 15};
  if (P > 17.5f) return {4, 13};
  return {3, 12};
}

std::string admitted_codes_text(float P, int questions) {
  const Admission a = admission_for(P);
  // For P = 40 and one question this gives "0, 1 .. 5, 11 .. 15"; with two questions the leading
  // "0, " is left out.
  return std::string(questions == 1 ? "0, " : "") + "1 .. " + std::to_string(a.highest_class) + ", 11 .. " +
         std::to_string(a.highest_model);
}

// This looks only at the code itself; admission by specific mass is code_admitted's task.
bool known_code(std::int16_t code) { return (code >= 0 && code <= 6) || (code >= 11 && code <= 16); }

bool code_admitted(std::int16_t code, float P) {
  switch (code) {
    // These codes are admitted at any P, so a vehicle without power (P = 0) still has them.
    case 0: case 1: case 2: case 3: case 11: case 12: return true;
    case 4: case 13: return P > 17.5f;
    case 5: case 14: case 15: return P > 35.0f;
    case 6: case 16: return P > 70.0f;
    default: return false;
  }
}

bool class_admitted(int road_class, float P) {
  if (road_class == 4) return P > 17.5f;
  if (road_class == 5) return P > 35.0f;
  if (road_class == 6) return P > 70.0f;
  return road_class >= 1 && road_class <= 3;
}

int condition_questions(const BasicData& d, const std::array<float, 2>& LAMD) {
  // The shares are tested with kSharesTolerance, the same test road_terrain_shares_needed uses, so
  // once shares are accepted both functions agree on asking two questions.
  return d.UID[1] != 0.0f && shares_sum_to_one(LAMD, kSharesTolerance) ? 2 : 1;
}

// Only the two stored codes are compared, so equal codes give one set whatever the path shares
// are.
int condition_sets(const Conditions& c) { return c.S[0] != c.S[1] ? 2 : 1; }

int condition_name_index(std::int16_t code, float P) {
  // Code 0 maps to entry 9 at any P. Below P = 35 codes 3, 4 and 13 map to 7, 8 and 10. Every
  // other code is its own index, so 11..16 take entries 11..16.
  if (code == 0) return 9;
  if (P < 35.0f) {
    if (code == 3) return 7;
    if (code == 4) return 8;
    if (code == 13) return 10;
  }
  return code;
}

std::string condition_name(std::int16_t code, float P) {
  const int index = condition_name_index(code, P);
  // An index outside 1..16, for example from code -1 or 17, yields a blank field of the same
  // width.
  if (index < 1 || index > static_cast<int>(kConditionNames.size())) return std::string(kConditionNameWidth, ' ');
  return padded(kConditionNames[static_cast<std::size_t>(index - 1)], kConditionNameWidth);
}

// Every code outside 1..6 gives 'M', unknown codes included.
char condition_letter(std::int16_t code) { return code >= 1 && code <= 6 ? 'S' : 'M'; }

float free_model_figure(const std::array<float, kRoadClasses>& figures, int road_class, float P) {
  // A class out of range or not admitted at this P counts as 0, so figures left over from an
  // earlier vehicle do not enter the sum.
  if (road_class < 1 || road_class > kRoadClasses || !class_admitted(road_class, P)) return 0.0f;
  return figures[static_cast<std::size_t>(road_class - 1)];
}

bool free_model_complete(const Conditions& c, float P) {
  double sum = 0.0;
  // The sum is taken in double over all classes, and the unadmitted ones add 0.
  for (int i = 1; i <= kRoadClasses; ++i) sum += free_model_figure(c.DELTA, i, P);
  return std::fabs(sum - 1.0) < kDeltaSumTolerance;
}

ClassWeights class_weights(std::int16_t code, int road_class, const Conditions& c, float P) {
  // k is used without a bounds check, so road_class must lie in 1..kRoadClasses for codes 0 and
  // 11..16.
  const auto k = static_cast<std::size_t>(road_class - 1);
  // Under a road-class code only the matching class takes part, with full weights; every other
  // class gets zeros.
  if (code >= 1 && code <= 6) return road_class == code ? ClassWeights{1.0, 1.0, 1.0} : ClassWeights{};
  if (code == 0) {
    // A class the free model did not ask for this vehicle takes no part.
    if (!class_admitted(road_class, P)) return {};
    return {c.BETA[k], c.GAMA[k], c.DELTA[k]};
  }
  if (code >= 11 && code <= 16)
    return {model::kModelBeta[k], model::kModelGama[k], model::kModelDelta[static_cast<std::size_t>(code - 11)][k]};
  return {};
}

AggregateFlags offered_aggregates(const BasicData& d) {
  AggregateFlags offered{1, 1, 1, 1};
  // The ratios are compared exactly. The auxiliary gearbox counts as absent when UID is 0 0 or 1
  // 0; the axle drive and wheel reduction count as absent when their ratio is 0 or 1.
  if ((d.UID[0] == 0.0f && d.UID[1] == 0.0f) || (d.UID[0] == 1.0f && d.UID[1] == 0.0f)) offered[1] = 0;
  if (d.UIK == 1.0f || d.UIK == 0.0f) offered[2] = 0;
  if (d.UIR == 1.0f || d.UIR == 0.0f) offered[3] = 0;
  return offered;
}

std::string chosen_aggregate_name(const AggregateFlags& aggregate) {
  for (std::size_t k = 0; k < aggregate.size(); ++k)
    if (aggregate[k] == 1) return padded(kAggregateNames[k + 1], kAggregateNameWidth);
  return std::string(kAggregateNameWidth, ' ');
}

std::vector<RequestProblem> check_request(const Request& r) {
  std::vector<RequestProblem> problems;
  auto need = [&](bool ok, std::string item, std::string range) {
    if (!ok) problems.push_back({std::move(item), std::move(range)});
  };
  auto indexed = [](const char* name, int index) { return std::string(name) + "(" + std::to_string(index) + ")"; };
  const BasicData& d = r.data;
  const SpecialRequirements& s = r.special;

  auto in_range = [&](const ValueRange& range, float value, std::string item) {
    need(range.admits(value), std::move(item), range.text);
  };
  auto indexed_range = [&](const ValueRange& range, float value, int index) {
    in_range(range, value, indexed(range.item, index));
  };

  in_range(kTripLengthRange, s.LC, kTripLengthRange.item);
  indexed_range(kPathShareRange, s.LAMD[0], 1);
  indexed_range(kPathShareRange, s.LAMD[1], 2);
  need(path_shares_acceptable(s.LAMD), "LAMD", "0 0, nebo LAMD(1) + LAMD(2) = 1");
  in_range(kReverseShareRange, s.ZPAT, kReverseShareRange.item);
  in_range(kCreeperShareRange, s.PLIZ, kCreeperShareRange.item);
  // Clamping keeps the stage loop inside the per-stage arrays whatever NP, NC and NZ the record
  // carries.
  const int stages = std::clamp<int>(d.NP + d.NC + d.NZ, 0, kMaxStages);
  for (int i = 1; i <= stages; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    indexed_range(kEngineSpeedRange, s.NY[k], i);
    indexed_range(kShiftTimeRange, s.TR[k], i);
    indexed_range(kEfficiencyRange, s.ETA[k], i);
  }
  in_range(kAdhesionRange, s.FI, kAdhesionRange.item);
  for (int k = 1; k <= kExponents; ++k) indexed_range(kWohlerRange, s.W[static_cast<std::size_t>(k - 1)], k);
  need(s.respect_unloaded == 0 || s.respect_unloaded == 1, "EPSLC", "0 nebo 1");

  const float P = specific_mass(d);
  const int questions = condition_questions(d, s.LAMD);
  for (int stage = 1; stage <= questions; ++stage) {
    const std::int16_t code = r.conditions.S[static_cast<std::size_t>(stage - 1)];
    // A road-terrain run without a path share is not driven: its code does not matter.
    if (questions == 2 && s.LAMD[static_cast<std::size_t>(stage - 1)] == 0.0f) continue;
    // The free model 0 is refused when two questions are asked, even though code_admitted accepts
    // it.
    need(code_admitted(code, P) && !(code == 0 && questions == 2), indexed("S", stage),
         admitted_codes_text(P, questions));
  }
  // BETA, GAMA and DELTA matter only under the free model with one question; a class not admitted
  // at this P is skipped.
  if (questions == 1 && r.conditions.S[0] == 0) {
    for (int i = 1; i <= kRoadClasses; ++i) {
      if (!class_admitted(i, P)) continue;
      const auto k = static_cast<std::size_t>(i - 1);
      indexed_range(kLoadedShareRange, r.conditions.BETA[k], i);
      indexed_range(kPayloadUseRange, r.conditions.GAMA[k], i);
      indexed_range(kClassShareRange, r.conditions.DELTA[k], i);
    }
    need(free_model_complete(r.conditions, P), "DELTA", "soucet 1");
  }

  const AggregateFlags offered = offered_aggregates(d);
  int chosen = 0;
  bool all_offered = true;
  for (std::size_t k = 0; k < r.aggregate.size(); ++k) {
    if (r.aggregate[k] == 0) continue;
    ++chosen;
    all_offered = all_offered && r.aggregate[k] == 1 && offered[k] == 1;
  }
  // Exactly one nonzero flag is required, with value 1, on an aggregate that offered_aggregates
  // keeps.
  need(chosen == 1 && all_offered, "agregat", "jeden z agregatu vozidla");
  return problems;
}

}  // namespace vorta
