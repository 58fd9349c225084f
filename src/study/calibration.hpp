// The operating conditions calibrated on a vehicle's own recording: the free transport-use model
// whose synthesised spectrum matches the recorded one at the recording's shaft, found by NLopt
// from the best admitted condition code, with the fit before and after per stage and exponent,
// the figures the recording leaves undetermined, and the job fragment a study of variants
// takes as it is.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "compute/calibration_fit.hpp"
#include "compute/computation.hpp"

namespace vorta::study {

/// The fit of one stage: the equivalent torques on the clutch shaft, model / recording, for the
/// six exponents, with the best admitted condition code and with the calibrated model.
struct StageFit {
  std::string label;
  double recorded_cycles = 0.0;  ///< engine revolutions over LC
  std::array<std::optional<double>, kExponents> before{}, after{};  ///< none where the recording has none
};

struct Calibration {
  std::int16_t start_code = 0;  ///< the best admitted condition code
  std::string start_name;       ///< its name, as the reports give it
  double objective_before = 0.0, objective_after = 0.0;
  FreeTriples fitted;
  std::vector<int> classes;  ///< the road classes the vehicle admits, 1 .. 6
  bool converged = false;
  int evaluations = 0;  ///< computations of the model made by the fit
  std::vector<StageFit> stages;
  /// The figures the recording cannot determine: "BETA(3)", "GAMA(3)", "DELTA(6)".
  std::vector<std::string> undetermined;
  RunResults calibrated;  ///< the run under the calibrated conditions
  /// Per stage (of the fit's target): the equivalent torques before and after as the reports
  /// state them, and the job fragment of the calibrated conditions.
  std::string job_fragment;
};

/// How the fit searches and when it stops.
struct CalibrationSettings {
  double step = 0.1;            ///< the first step of every figure
  double xtol = 1e-4;           ///< stop when no figure moves by more than this
  double ftol = 1e-10;          ///< ... or the objective falls by less than this
  int max_evaluations = 6000;   ///< a fit that needs more has not converged
};

/// A spectrum that changes by less than this (largest log cycle count) when a figure moves by
/// kProbeStep leaves that figure undetermined.
inline constexpr double kFlatChange = 1e-3;
inline constexpr double kProbeStep = 0.1;

/// Fits the free model of `request`'s vehicle to `target` (run 1 of its stage list). The message
/// of input the fit cannot take (two reduction stages, a target without stages or cycles), or
/// empty; a fit that stops without converging fills `result` with the best point found and
/// `converged` false.
std::string calibrate(const Request& request, const FitTarget& target, const std::array<float, kExponents>& W,
                      Calibration& result, const CalibrationSettings& settings = {});

/// The job fragment of fitted triples: conditions = 0 and free_model = { BETA, GAMA, DELTA }.
std::string calibrated_job_fragment(const FreeTriples& triples);

}  // namespace vorta::study
