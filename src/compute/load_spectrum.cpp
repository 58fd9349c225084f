#include "compute/load_spectrum.hpp"

#include <algorithm>
#include <cmath>

#include "compute/stored_real.hpp"

#include "compute/model_tables.hpp"

namespace vorta {

namespace {

float& cell(SpectrumTable& n, int I, int L) { return n[static_cast<size_t>(I)][static_cast<size_t>(L - 1)]; }

// x^n for the small whole exponents of the steady-traction curves.
double whole_power(double x, double n) {
  double result = 1.0;
  for (int k = static_cast<int>(n); k > 0; --k) result *= x;
  return result;
}

double row_sum(const SpectrumTable& n, int I) {
  double sum = 0.0;
  for (float v : n[static_cast<size_t>(I)]) sum += v;
  return sum;
}

}  // namespace

std::array<double, 11> steady_exceedance(double q, int KDZ) {
  q = std::min(q, 0.5);
  std::array<double, 11> H{};
  H[0] = 100.0;
  // Neighbouring levels share the shape of their curve ((1 - q)^k2 + k3 q e^(-k4 q^k5)) and
  // differ only in scale and offset: the shape is worked out once for each run of equal rows.
  const model::SteadyCurveRow* shaped = nullptr;
  double shape = 0.0;
  for (int L = 1; L <= 10 && L < KDZ; ++L) {
    const auto& k = model::kSteadyCurves[static_cast<size_t>(L - 1)];
    if (shaped == nullptr || k.k2 != shaped->k2 || k.k3 != shaped->k3 || k.k4 != shaped->k4 || k.k5 != shaped->k5) {
      shape = whole_power(1.0 - q, k.k2) + k.k3 * q * std::exp(-k.k4 * whole_power(q, k.k5));
      shaped = &k;
    }
    H[static_cast<size_t>(L)] = k.k1 * shape + k.k6;
  }
  return H;
}

std::array<double, 16> shock_exceedance(double z, int KDZ) {
  std::array<double, 16> G{};
  G[0] = 100.0;  // level 9
  // z = 1 exactly has no spread: every shock cycle stays on level 10, the limit from both
  // sides. Above level KDZ - 1 nothing is left.
  if (z == 1.0) return G;
  for (int L = 10; L <= 24 && L < KDZ; ++L) {
    const double v = std::min((L + 0.5) / 10.0, z);
    double y = (v - 1.0) / (z - 1.0);
    if (y <= 0.0) {
      G[static_cast<size_t>(L - 9)] = 100.0;
      continue;
    }
    y = std::min(y, 1.0);
    // Once the level reaches the shock torque, this and every higher level lie above all shocks.
    if (y == 1.0) break;
    G[static_cast<size_t>(L - 9)] = 100.0 * (1.0 - model::kShockLinear * y + model::kShockSquare * y * y);
  }
  return G;
}

namespace {

// The steady-traction curve of stage I for (q, KDZ): one met before, or a new one kept.
const std::array<double, 11>& steady_curve(SpectrumSums& sums, int I, double q, int KDZ) {
  const auto i = static_cast<size_t>(I);
  auto& curves = sums.curves[i];
  int& count = sums.curve_count[i];
  for (int k = 0; k < count; ++k) {
    const SteadyCurve& c = curves[static_cast<size_t>(k)];
    if (c.q == q && c.KDZ == KDZ) return c.H;
  }
  // Beyond the kept curves the last place is reused.
  SteadyCurve& c = curves[static_cast<size_t>(count < kCurvesPerStage ? count++ : kCurvesPerStage - 1)];
  c.q = q;
  c.KDZ = KDZ;
  c.H = steady_exceedance(q, KDZ);
  return c.H;
}

}  // namespace

void add_steady_cycles(SpectrumTable& n, SpectrumSums& sums, int I, double cycles, double q, int KDZ) {
  sums.steady[static_cast<size_t>(I)] += cycles;
  const auto& H = steady_curve(sums, I, q, KDZ);
  for (int L = 1; L <= 10; ++L) {
    float& c = cell(n, I, L);
    c = stored(c + (H[static_cast<size_t>(L - 1)] - H[static_cast<size_t>(L)]) * cycles / 100.0);
  }
}

void add_shift_shocks(SpectrumTable& n, SpectrumSums& sums, int I, double h, double z, int KDZ) {
  sums.shock[static_cast<size_t>(I)] += h;
  if (z >= 1.0) {
    const auto G = shock_exceedance(z, KDZ);
    for (int L = 10; L <= 24; ++L) {
      float& c = cell(n, I, L);
      c = stored(c + (G[static_cast<size_t>(L - 10)] - G[static_cast<size_t>(L - 9)]) * h / 100.0);
    }
    return;
  }
  // Below the engine's maximum torque all shock cycles sit on the level of z; a shock factor
  // below 0.05 (a clutch slip torque of 0) still counts on the lowest level.
  int j = std::clamp(static_cast<int>(10.0 * z + 0.5), 1, kLevels);
  float& c = cell(n, I, j);
  c = stored(c + h);
}

void finish_forward_row(SpectrumTable& n, const SpectrumSums& sums, int I, bool has_time) {
  const double steady = sums.steady[static_cast<size_t>(I)];
  const double total = steady + sums.shock[static_cast<size_t>(I)];
  const double factor = has_time && total != 0.0 ? steady / total : 0.0;
  for (float& c : n[static_cast<size_t>(I)]) c = stored(c * factor);
}

int derive_row(SpectrumTable& n, int R, int F, double factor, double g) {
  for (int L = 1; L <= kLevels; ++L) {
    int target = static_cast<int>(L / 2.0 + 0.5);
    float& c = cell(n, R, target);
    c = stored(c + factor * cell(n, F, L) * g);
  }
  int top = 1;
  for (int L = 1; L <= kLevels; ++L)
    if (cell(n, R, L) > 0.0f) top = L;
  return top;
}

void normalise_spectrum(SpectrumTable& n, int NP, int NR) {
  double forward = 0.0, all = 0.0;
  for (int I = 1; I <= NR; ++I) {
    double s = row_sum(n, I);
    all += s;
    if (I <= NP) forward += s;
  }
  const double factor = all != 0.0 ? forward / all : 0.0;
  for (int I = 1; I <= NR; ++I)
    for (float& c : n[static_cast<size_t>(I)]) c = stored(c * factor);
}

void percent_spectrum(RunResults& run) {
  const double loaded = 100.0 * (1.0 - run.EPSLC);
  const int rows = std::clamp<int>(run.NR, 0, kMaxStages);
  for (int I = 0; I <= rows; ++I) {
    const double base = I == 0 ? run.NT : run.NCYC[static_cast<size_t>(I - 1)];
    const auto& cycles = run.cycles[static_cast<size_t>(I)];
    auto& percent = run.percent[static_cast<size_t>(I)];
    for (size_t L = 0; L < kLevels; ++L) percent[L] = base != 0.0 ? stored(loaded * cycles[L] / base) : 0.0f;
  }
}

void reverse_signs(RunResults& run, int NZ) {
  const int rows = std::clamp<int>(run.NR, 0, kMaxStages);
  for (int j = 1; j <= NZ && j <= rows; ++j) {
    const auto R = static_cast<size_t>(rows - j + 1);
    for (size_t L = 0; L < kLevels; ++L) {
      float& c = run.cycles[R][L];
      float& p = run.percent[R][L];
      if (c != 0.0f) c = -c;
      if (p != 0.0f) p = -p;
    }
    run.C[R - 1] = -run.C[R - 1];
  }
}

}  // namespace vorta
