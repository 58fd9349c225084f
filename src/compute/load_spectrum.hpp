// The load spectrum on the clutch shaft: engine revolutions per gear stage on 24 torque levels
// (level L stands for L/10 x MM). Its steps run inside the utilization model, at the places
// where the pass values they use are current.
#pragma once

#include <array>

#include "compute/computation.hpp"

namespace vorta {

/// The steady-traction exceedance of a stage for one tractive reserve and top level. The passes
/// of a run meet each stage with few distinct masses (loaded, loaded with part of the payload,
/// empty), so the curves of a stage repeat: they are kept, not worked out again.
struct SteadyCurve {
  double q = 0.0;
  int KDZ = 0;
  std::array<double, 11> H;
};
inline constexpr int kCurvesPerStage = 4;

/// Per forward stage: the steady-traction and the shift-shock cycles of all passes, and the
/// steady-traction curves met so far.
struct SpectrumSums {
  std::array<double, kMaxStages + 1> steady{};
  std::array<double, kMaxStages + 1> shock{};
  std::array<std::array<SteadyCurve, kCurvesPerStage>, kMaxStages + 1> curves;
  std::array<int, kMaxStages + 1> curve_count{};
};

/// H(0..10): percent of the steady cycles above each level, for a tractive reserve q (limited
/// to 0.5) and the top level KDZ reached by shocks.
std::array<double, 11> steady_exceedance(double q, int KDZ);

/// G(9..24) at index L - 9: percent of the shock cycles above each level, for the shock factor
/// z >= 1 and the top level KDZ.
std::array<double, 16> shock_exceedance(double z, int KDZ);

/// Steady-traction cycles n of stage I in one pass, spread over levels 1 to 10.
void add_steady_cycles(SpectrumTable& n, SpectrumSums& sums, int I, double cycles, double q, int KDZ);

/// Shift-shock cycles h of stage I in one pass with shock factor z, spread over levels 10 to 24
/// (z >= 1) or put on the level of z (z < 1).
void add_shift_shocks(SpectrumTable& n, SpectrumSums& sums, int I, double h, double z, int KDZ);

/// A forward row when the run's classes are done: the shocks take the place of steady cycles.
void finish_forward_row(SpectrumTable& n, const SpectrumSums& sums, int I, bool has_time);

/// Derives the row of a reverse or creeper stage R from forward stage F with level halving;
/// returns L*, the highest level of R holding cycles (1 when none).
int derive_row(SpectrumTable& n, int R, int F, double factor, double g);

/// Scales rows 1..NR so that the grand total equals the forward total.
void normalise_spectrum(SpectrumTable& n, int NP, int NR);

/// The percent spectrum of a finished run: each stage row in percent of its own cycles NCYC,
/// the total row in percent of all cycles NT, both scaled to the loaded share 1 - EPSLC.
void percent_spectrum(RunResults& run);

/// Behind the gearbox the torque of a reverse stage turns the other way: its cycle and percent
/// rows and its C change sign (the total row and CC keep counting them positive). The last NZ
/// stages of the run are the reverse stages.
void reverse_signs(RunResults& run, int NZ);

}  // namespace vorta
