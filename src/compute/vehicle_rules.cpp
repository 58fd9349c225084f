/*
 * Derives vehicle facts from the basic data (total and specific mass, passenger car or not, spark
 * ignition), fills the special requirements with vehicle-dependent defaults, and holds the
 * one-value range predicates that entry applies. It also judges road-terrain path shares, finds
 * the splitter span from UIS, decides from the two ratio rows whether the shares must be asked,
 * and maps aggregate keywords and flags to indices and padded names. The functions share no state;
 * each reads only its arguments and the included tables.
 */
#include "compute/vehicle_rules.hpp"

#include <cmath>
#include <cstddef>

#include "compute/model_tables.hpp"

namespace vorta {

namespace {

// Total masses up to and including this bound take the passenger-car rules.
constexpr float kPassengerCarMass = 3500.0f;  // [kg]

// Pads with blanks to exactly width characters; a longer text is cut to width, since resize
// truncates.
std::string padded(const char* text, int width) {
  std::string s(text);
  s.resize(static_cast<std::size_t>(width), ' ');
  return s;
}

}  // namespace

float total_mass(const BasicData& d) { return d.GP + d.GN; }

// A zero power LW yields 0 instead of dividing by zero.
float specific_mass(const BasicData& d) { return d.LW != 0.0f ? total_mass(d) / d.LW : 0.0f; }

bool passenger_car(const BasicData& d) { return total_mass(d) <= kPassengerCarMass; }

// Only 'Z' in either case counts; any other engine code is taken as not spark ignition.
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
    // Indices below NP are the forward stages; every later index stays 0.
    s.NY[i] = static_cast<int>(i) < d.NP ? forward_ny : 0.0f;
    s.TR[i] = 1.5f;
    s.ETA[i] = car ? 0.95f : 0.9f;
  }
  s.FI = 0.8f;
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
  return std::fabs(LAMD[0] + LAMD[1] - 1.0f) < tolerance;
}

bool path_shares_acceptable(const std::array<float, 2>& LAMD) {
  // 0 0: no road-terrain use at all (a range, half-step or Fuller gearbox whose user only
  // wants another trip length).
  if (LAMD[0] == 0.0f && LAMD[1] == 0.0f) return true;
  // Each share must lie in 0..1 as well as summing to 1, so 1.2 and -0.2 are refused although
  // their sum is 1.
  return share_valid(LAMD[0]) && share_valid(LAMD[1]) && shares_sum_to_one(LAMD, kSharesTolerance);
}

SplitterSpan splitter_span(const BasicData& d) {
  const auto& u = d.UIS;
  // UIS is read as filled from the front: one ratio gives {u0, u0}, two give {u0, u1}, three {u0,
  // u2}; any other pattern, such as u0 = 0 or a gap, returns 1 and 1.
  if (u[0] > 0.0f && u[1] == 0.0f && u[2] == 0.0f) return {u[0], u[0]};
  if (u[0] > 0.0f && u[1] > 0.0f && u[2] == 0.0f) return {u[0], u[1]};
  if (u[0] > 0.0f && u[1] > 0.0f && u[2] > 0.0f) return {u[0], u[2]};
  return {};
}

bool road_terrain_shares_needed(const BasicData& d, const std::array<float, 2>& LAMD) {
  // Without a second auxiliary stage, or with shares already summing to 1, nothing is asked.
  if (d.UID[1] == 0.0f || shares_sum_to_one(LAMD, kSharesTolerance)) return false;
  // This guard keeps every uig(i) inside the ratio list.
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

std::optional<std::size_t> aggregate_index(std::string_view keyword) {
  // A linear, exact and case-sensitive match.
  for (std::size_t k = 0; k < kAggregateKeywords.size(); ++k)
    if (keyword == kAggregateKeywords[k]) return k;
  return std::nullopt;
}

AggregateFlags offered_aggregates(const BasicData& d) {
  AggregateFlags offered{1, 1, 1, 1};
  // No auxiliary gearbox when both ratios are 0, or the first is exactly 1 and the second 0.
  if ((d.UID[0] == 0.0f && d.UID[1] == 0.0f) || (d.UID[0] == 1.0f && d.UID[1] == 0.0f)) offered[1] = 0;
  // An axle or wheel-reduction ratio of exactly 0 or 1 means that aggregate is absent.
  if (d.UIK == 1.0f || d.UIK == 0.0f) offered[2] = 0;
  if (d.UIR == 1.0f || d.UIR == 0.0f) offered[3] = 0;
  return offered;
}

std::string chosen_aggregate_name(const AggregateFlags& aggregate) {
  for (std::size_t k = 0; k < aggregate.size(); ++k)
    if (aggregate[k] == 1) return padded(kAggregateNames[k + 1], kAggregateNameWidth);
  return std::string(kAggregateNameWidth, ' ');
}

}  // namespace vorta
