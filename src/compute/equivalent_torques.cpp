#include "compute/equivalent_torques.hpp"

#include <algorithm>
#include <cmath>

#include <limits>
#include <vector>

#include "compute/stored_real.hpp"
#include "compute/vehicle_rules.hpp"

namespace vorta {

namespace {

// (L/10)^W for every level and exponent, so that the sums below need no power per level.
using LevelPowers = std::array<std::array<double, kLevels>, kExponents>;

LevelPowers level_powers(const std::array<float, kExponents>& W) {
  LevelPowers powers{};
  for (size_t k = 0; k < kExponents; ++k)
    for (int L = 1; L <= kLevels; ++L) powers[k][static_cast<size_t>(L - 1)] = std::pow(L / 10.0, W[k]);
  return powers;
}

// The level powers of a computation's exponents. Almost every computation keeps the default
// exponents, whose powers are worked out once in the life of the program.
const LevelPowers& level_powers_of(const std::array<float, kExponents>& W, LevelPowers& other) {
  static const LevelPowers kDefault = level_powers(kDefaultWohlerExponents);
  if (W == kDefaultWohlerExponents) return kDefault;
  other = level_powers(W);
  return other;
}

// For every exponent the sum over the levels of ((L/10) x MOMENTOVY)^W x n / CYKLOVY. The
// exponents are summed side by side, each over the levels in order.
std::array<double, kExponents> power_sums(const std::array<float, kLevels>& row, const LevelPowers& powers,
                                          double momentovy, double cyklovy, const std::array<float, kExponents>& W) {
  std::array<double, kExponents> sums{};
  for (size_t L = 0; L < kLevels; ++L) {
    const double n = row[L];
    for (size_t k = 0; k < kExponents; ++k) sums[k] += powers[k][L] * n;
  }
  // At the gearbox input the torque ratio is 1, whose power needs no working out.
  for (size_t k = 0; k < kExponents; ++k)
    sums[k] = sums[k] * (momentovy == 1.0 ? 1.0 : std::pow(momentovy, static_cast<double>(W[k]))) / cyklovy;
  return sums;
}

// One torque of a spectrum with the cycles that see it.
struct WeightedTorque {
  double torque;
  double cycles;
};

// The root-mean-power (sum of cycles x torque^W / sum of cycles)^(1/W) through logarithms,
// for exponents so large or small that the powers themselves leave the range of doubles.
double power_mean_by_logarithms(const std::vector<WeightedTorque>& terms, double w) {
  double top = -std::numeric_limits<double>::infinity(), cycles = 0.0;
  for (const auto& t : terms) {
    if (t.cycles <= 0.0 || t.torque <= 0.0) continue;
    top = std::max(top, w * std::log(t.torque));
    cycles += t.cycles;
  }
  if (cycles <= 0.0) return 0.0;
  double scaled = 0.0;
  for (const auto& t : terms)
    if (t.cycles > 0.0 && t.torque > 0.0) scaled += t.cycles * std::exp(w * std::log(t.torque) - top);
  return std::exp((top + std::log(scaled) - std::log(cycles)) / w);
}

void add_terms(std::vector<WeightedTorque>& terms, const std::array<float, kLevels>& row, double momentovy,
               double cyklovy) {
  for (int L = 1; L <= kLevels; ++L) terms.push_back({L / 10.0 * momentovy, row[static_cast<size_t>(L - 1)] / cyklovy});
}

bool usable(double sum) { return std::isfinite(sum) && sum > 0.0; }

}  // namespace

void equivalent_torques(RunResults& run, const std::array<float, kExponents>& W) {
  // The level powers (L/10)^W, and per stage the power sums of the equivalent torques, serve
  // both the stages and the whole run.
  LevelPowers other;
  const LevelPowers& powers = level_powers_of(W, other);
  std::array<std::array<double, kExponents>, kMaxStages> sums{};
  const int rows = std::clamp<int>(run.NR, 0, kMaxStages);

  for (int I = 1; I <= rows; ++I) {
    auto i = static_cast<size_t>(I - 1);
    const auto& row = run.cycles[static_cast<size_t>(I)];
    const double cyk = run.CYKLOVY[i];
    double ncyc = 0.0, c = 0.0;
    for (float v : row) {
      ncyc += v;
      c += v / cyk;
    }
    run.NCYC[i] = stored(ncyc);
    run.C[i] = stored(c);
    if (run.NCYC[i] == 0.0f) {
      run.MI[i].fill(0.0f);
      continue;
    }
    sums[i] = power_sums(row, powers, run.MOMENTOVY[i], cyk, W);
    for (size_t k = 0; k < kExponents; ++k) {
      const double s = sums[i][k];
      double mi = std::pow(s / (run.NCYC[i] / cyk), 1.0 / W[k]);
      if (!usable(s) || !std::isfinite(mi)) {
        std::vector<WeightedTorque> terms;
        add_terms(terms, row, run.MOMENTOVY[i], cyk);
        mi = power_mean_by_logarithms(terms, W[k]);
      }
      run.MI[i][k] = stored(mi);
    }
  }

  auto& total = run.cycles[0];
  total.fill(0.0f);
  double nt = 0.0, cc = 0.0, d = 0.0;
  std::array<double, kExponents> a{};
  for (int I = 1; I <= rows; ++I) {
    auto i = static_cast<size_t>(I - 1);
    const auto& row = run.cycles[static_cast<size_t>(I)];
    const double cyk = run.CYKLOVY[i];
    for (size_t L = 0; L < kLevels; ++L) {
      total[L] = stored(total[L] + row[L]);
      nt += row[L];
      cc += row[L] / cyk;
    }
    d += run.NCYC[i] / cyk;
    if (run.NCYC[i] != 0.0f)
      for (size_t k = 0; k < kExponents; ++k) a[k] += sums[i][k];
  }
  run.NT = stored(nt);
  run.CC = stored(cc);
  for (size_t k = 0; k < kExponents; ++k) {
    if (run.NT == 0.0f || d == 0.0) {
      run.MIS[k] = 0.0f;
      continue;
    }
    double mis = std::pow(a[k] / d, 1.0 / W[k]);
    if (!usable(a[k]) || !std::isfinite(mis)) {
      std::vector<WeightedTorque> terms;
      for (int I = 1; I <= rows; ++I) {
        auto i = static_cast<size_t>(I - 1);
        if (run.NCYC[i] != 0.0f) add_terms(terms, run.cycles[static_cast<size_t>(I)], run.MOMENTOVY[i], run.CYKLOVY[i]);
      }
      mis = power_mean_by_logarithms(terms, W[k]);
    }
    run.MIS[k] = stored(mis);
  }
}

}  // namespace vorta
