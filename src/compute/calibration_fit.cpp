/*
 * Turns condition codes and free-model figures into per-class BETA, GAMA and DELTA triples, and
 * builds a free Conditions from such triples. It reads a run's per-stage cycle counts and time
 * shares as a fit target, and scores a synthesised run against that target with floored log
 * differences. FreeModelPoint maps an optimiser's unit-cube point to triples whose DELTA sum to 1,
 * and maps triples back to a point. A fit takes the target from a recorded run with target_of.
 * Each trial point goes through triples and free_conditions, and the run it gives is scored by
 * fit_objective.
 */
#include "compute/calibration_fit.hpp"

#include <algorithm>
#include <cmath>

#include "compute/condition_catalogue.hpp"

namespace vorta {

FreeTriples code_triples(std::int16_t code, const Conditions& conditions, float P) {
  FreeTriples t;
  // Road class i (1 .. kRoadClasses) is stored at index i - 1.
  for (int i = 1; i <= kRoadClasses; ++i) {
    const ClassWeights w = class_weights(code, i, conditions, P);
    const auto k = static_cast<std::size_t>(i - 1);
    t.BETA[k] = w.beta;
    t.GAMA[k] = w.gama;
    t.DELTA[k] = w.delta;
  }
  return t;
}

Conditions free_conditions(const FreeTriples& triples) {
  Conditions c;
  c.S = {0, 0};
  for (std::size_t k = 0; k < kRoadClasses; ++k) {
    c.BETA[k] = static_cast<float>(triples.BETA[k]);
    c.GAMA[k] = static_cast<float>(triples.GAMA[k]);
    c.DELTA[k] = static_cast<float>(triples.DELTA[k]);
  }
  return c;
}

std::array<double, kLevels> stage_counts(const RunResults& run, int i) {
  std::array<double, kLevels> counts{};
  // An index outside 0 .. kMaxStages - 1 gives all-zero counts. Stage i is read from cycles row i
  // + 1.
  if (i < 0 || i >= kMaxStages) return counts;
  for (std::size_t L = 0; L < kLevels; ++L) counts[L] = std::fabs(run.cycles[static_cast<std::size_t>(i) + 1][L]);
  return counts;
}

namespace {

// The run's time shares per stage, over its stages' time.
std::vector<double> time_shares(const RunResults& run, std::size_t stages) {
  std::vector<double> shares(stages, 0.0);
  double total = 0.0;
  for (std::size_t i = 0; i < stages && i < kMaxStages; ++i) total += run.TAU[i];
  // If the stages have no time, every share stays 0 rather than dividing by zero.
  if (total > 0.0)
    for (std::size_t i = 0; i < stages && i < kMaxStages; ++i) shares[i] = run.TAU[i] / total;
  return shares;
}

double cycle_floor(const FitTarget& target) {
  double total = 0.0;
  for (const auto& row : target.cycles)
    for (double n : row) total += n;
  // With a target total of 1e6 cycles the floor is 100. The 1e-30 minimum keeps the logs finite
  // when the target has no cycles at all.
  return std::max(kFitCycleFloor * total, 1e-30);
}

}  // namespace

FitTarget target_of(const RunResults& run) {
  FitTarget target;
  // NR is clamped so that a negative or oversized stage count cannot index past the arrays.
  const int stages = std::clamp<int>(run.NR, 0, kMaxStages);
  for (int i = 0; i < stages; ++i) target.cycles.push_back(stage_counts(run, i));
  target.time_share = time_shares(run, static_cast<std::size_t>(stages));
  return target;
}

FreeModelPoint::FreeModelPoint(float P) {
  for (int i = 1; i <= kRoadClasses; ++i)
    if (class_admitted(i, P)) classes_.push_back(i);
}

FreeTriples FreeModelPoint::triples(std::span<const double> x) const {
  FreeTriples t;
  const std::size_t n = classes_.size();
  double left = 1.0;
  for (std::size_t c = 0; c < n; ++c) {
    const auto k = static_cast<std::size_t>(classes_[c] - 1);
    t.BETA[k] = std::clamp(x[2 * c], 0.0, 1.0);
    t.GAMA[k] = std::clamp(x[2 * c + 1], 0.0, 1.0);
    // Stick-breaking: with two admitted classes and x[4] = 0.3, the first class gets DELTA 0.3 and
    // the last gets the 0.7 left over. So the DELTA always sum to 1.
    const double share = c + 1 < n ? std::clamp(x[2 * n + c], 0.0, 1.0) : 1.0;
    t.DELTA[k] = left * share;
    left -= t.DELTA[k];
  }
  return t;
}

std::vector<double> FreeModelPoint::point(const FreeTriples& t) const {
  const std::size_t n = classes_.size();
  std::vector<double> x(size(), 0.0);
  double left = 1.0;
  for (std::size_t c = 0; c < n; ++c) {
    const auto k = static_cast<std::size_t>(classes_[c] - 1);
    x[2 * c] = std::clamp(t.BETA[k], 0.0, 1.0);
    x[2 * c + 1] = std::clamp(t.GAMA[k], 0.0, 1.0);
    // This inverts triples. Once nothing is left, the share is set to 0 rather than dividing by a
    // near-zero remainder.
    if (c + 1 < n) x[2 * n + c] = left > 1e-12 ? std::clamp(t.DELTA[k] / left, 0.0, 1.0) : 0.0;
    left -= t.DELTA[k];
  }
  return x;
}

double fit_objective(const RunResults& model, const FitTarget& target) {
  const std::size_t stages = target.cycles.size();
  if (stages == 0) return 0.0;
  const double floor = cycle_floor(target);
  double cycles = 0.0;
  for (std::size_t i = 0; i < stages; ++i) {
    const std::array<double, kLevels> m = stage_counts(model, static_cast<int>(i));
    for (std::size_t L = 0; L < kLevels; ++L) {
      // Log differences weigh relative error, so 200 against 100 counts as much as 2000 against
      // 1000.
      const double d = std::log(m[L] + floor) - std::log(target.cycles[i][L] + floor);
      cycles += d * d;
    }
  }
  const std::vector<double> shares = time_shares(model, stages);
  double time = 0.0;
  for (std::size_t i = 0; i < stages && i < target.time_share.size(); ++i) {
    const double d = std::log(shares[i] + kFitTimeFloor) - std::log(target.time_share[i] + kFitTimeFloor);
    time += d * d;
  }
  // Each sum is divided by its number of terms, so that stage lists of different lengths score on
  // one scale.
  return cycles / static_cast<double>(stages * kLevels) + time / static_cast<double>(stages);
}

double spectrum_change(const RunResults& a, const RunResults& b, const FitTarget& target) {
  const double floor = cycle_floor(target);
  double largest = 0.0;
  for (std::size_t i = 0; i < target.cycles.size(); ++i) {
    const std::array<double, kLevels> ca = stage_counts(a, static_cast<int>(i));
    const std::array<double, kLevels> cb = stage_counts(b, static_cast<int>(i));
    for (std::size_t L = 0; L < kLevels; ++L)
      largest = std::max(largest, std::fabs(std::log(ca[L] + floor) - std::log(cb[L] + floor)));
  }
  return largest;
}

std::array<double, kExponents> clutch_equivalent_torques(const std::array<double, kLevels>& counts,
                                                         const std::array<float, kExponents>& W) {
  std::array<double, kExponents> mi{};
  for (std::size_t k = 0; k < kExponents; ++k) {
    double a = 0.0, d = 0.0;
    for (std::size_t L = 0; L < kLevels; ++L) {
      a += counts[L] * std::pow((static_cast<double>(L) + 1.0) / 10.0, static_cast<double>(W[k]));
      d += counts[L];
    }
    // Without cycles, or with an exponent of 0 or less, the result is 0. If every count lies at
    // the top level (index kLevels - 1 = 9, so (9 + 1) / 10 = 1), the ratio is 1 and the torque is
    // 1.
    mi[k] = d > 0.0 && W[k] > 0.0f ? std::pow(a / d, 1.0 / W[k]) : 0.0;
  }
  return mi;
}

}  // namespace vorta
