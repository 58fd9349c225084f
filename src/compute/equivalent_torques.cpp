#include "compute/equivalent_torques.hpp"

#include <cmath>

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

// Sum over the levels of ((L/10) x MOMENTOVY)^W x n / CYKLOVY.
double power_sum(const std::array<float, kLevels>& row, const std::array<double, kLevels>& powers, double momentovy,
                 double cyklovy, double w) {
  double sum = 0.0;
  for (size_t L = 0; L < kLevels; ++L) sum += powers[L] * row[L];
  return sum * std::pow(momentovy, w) / cyklovy;
}

}  // namespace

void stage_equivalent_torques(RunResults& run, const std::array<float, kExponents>& W) {
  const LevelPowers powers = level_powers(W);
  for (int I = 1; I <= run.NR; ++I) {
    auto i = static_cast<size_t>(I - 1);
    const auto& row = run.cycles[static_cast<size_t>(I)];
    const double cyk = run.CYKLOVY[i];
    double ncyc = 0.0, c = 0.0;
    for (float v : row) {
      ncyc += v;
      c += v / cyk;
    }
    run.NCYC[i] = static_cast<float>(ncyc);
    run.C[i] = static_cast<float>(c);
    for (size_t k = 0; k < kExponents; ++k) {
      if (run.NCYC[i] == 0.0f) {
        run.MI[i][k] = 0.0f;
        continue;
      }
      const double s = power_sum(row, powers[k], run.MOMENTOVY[i], cyk, W[k]);
      run.MI[i][k] = static_cast<float>(std::pow(s / (run.NCYC[i] / cyk), 1.0 / W[k]));
    }
  }
}

void run_equivalent_torques(RunResults& run, const std::array<float, kExponents>& W) {
  const LevelPowers powers = level_powers(W);
  auto& total = run.cycles[0];
  total.fill(0.0f);
  double nt = 0.0, cc = 0.0, d = 0.0;
  std::array<double, kExponents> a{};
  for (int I = 1; I <= run.NR; ++I) {
    auto i = static_cast<size_t>(I - 1);
    const auto& row = run.cycles[static_cast<size_t>(I)];
    const double cyk = run.CYKLOVY[i];
    for (size_t L = 0; L < kLevels; ++L) {
      total[L] = static_cast<float>(total[L] + row[L]);
      nt += row[L];
      cc += row[L] / cyk;
    }
    d += run.NCYC[i] / cyk;
    if (run.NCYC[i] != 0.0f)
      for (size_t k = 0; k < kExponents; ++k) a[k] += power_sum(row, powers[k], run.MOMENTOVY[i], cyk, W[k]);
  }
  run.NT = static_cast<float>(nt);
  run.CC = static_cast<float>(cc);
  for (size_t k = 0; k < kExponents; ++k)
    run.MIS[k] = run.NT == 0.0f || d == 0.0 ? 0.0f : static_cast<float>(std::pow(a[k] / d, 1.0 / W[k]));
}

}  // namespace vorta
