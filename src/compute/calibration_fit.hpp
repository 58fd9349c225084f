// The free transport-use model fitted to a vehicle's recording: the figures a fit moves, the
// spectrum it aims at and how a synthesised run is scored against it. Nothing here searches:
// the optimiser that moves the figures is the study's (study/calibration.hpp).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "compute/computation.hpp"

namespace vorta {

/// BETA, GAMA and DELTA of the six road classes, entry i - 1 for class i.
struct FreeTriples {
  std::array<double, kRoadClasses> BETA{}, GAMA{}, DELTA{};
};

/// The triples a condition code stands for on a vehicle of specific mass P (a road class alone,
/// a transport-use model's tables, or the free model's figures of `conditions`).
FreeTriples code_triples(std::int16_t code, const Conditions& conditions, float P);

/// The free model (code 0 on both reduction stages) with the given triples.
Conditions free_conditions(const FreeTriples& triples);

/// The spectrum a fit aims at, on the stage list of the run it is compared with.
struct FitTarget {
  /// Per stage (index 0 .. NR - 1): drive cycles in engine revolutions on the clutch shaft over
  /// LC, per level.
  std::vector<std::array<double, kLevels>> cycles;
  /// Per stage: its share of the time with a known stage [1].
  std::vector<double> time_share;
};

/// A run's own spectrum and time shares as a target: what a recording of exactly that use gives.
FitTarget target_of(const RunResults& run);

/// The free model's figures of the classes the vehicle admits as a point of the unit cube, so
/// that every point is a valid free model: BETA and GAMA of each admitted class as they are,
/// then the DELTA as the breaks of a stick, s_k the share of what the classes before k left
/// to class k (the last admitted class takes the rest). The DELTA sum to 1 at every point.
class FreeModelPoint {
 public:
  explicit FreeModelPoint(float P);
  /// The admitted road classes, 1 .. 6.
  const std::vector<int>& classes() const { return classes_; }
  std::size_t size() const { return 3 * classes_.size() - 1; }
  FreeTriples triples(std::span<const double> x) const;
  std::vector<double> point(const FreeTriples& triples) const;

 private:
  std::vector<int> classes_;
};

/// How far a synthesised run lies from the target (0: it is the target). The mean over stages
/// and levels of the squared difference of the log cycle counts, plus the mean over stages of
/// the squared difference of the log time shares. A small floor (kFitCycleFloor of the
/// target's total, 0.001 of the time) keeps empty cells finite and makes counts far below it
/// count little.
double fit_objective(const RunResults& model, const FitTarget& target);
inline constexpr double kFitCycleFloor = 1e-4;
inline constexpr double kFitTimeFloor = 1e-3;

/// The largest change of a log cycle count (floored as in fit_objective) between two runs, over
/// the stages and levels: how much a change of the figures moves the spectrum.
double spectrum_change(const RunResults& a, const RunResults& b, const FitTarget& target);

/// Relative equivalent torques on the clutch shaft of one stage's level counts, for the exponents
/// W: (sum n (L/10)^W / sum n)^(1/W), 0 without cycles.
std::array<double, kExponents> clutch_equivalent_torques(const std::array<double, kLevels>& counts,
                                                         const std::array<float, kExponents>& W);

/// A run's drive cycles of stage index i (0-based) as level counts, their sign dropped.
std::array<double, kLevels> stage_counts(const RunResults& run, int i);

}  // namespace vorta
