// A computation's recording: the vehicle's own recording counted on the computation's stage list
// and levels, scaled to its trip LC, and set beside the synthesised spectrum per level, in the
// equivalent torques and in the damage of the job's components.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "compute/computation.hpp"
#include "compute/measured_spectrum.hpp"
#include "study/recording.hpp"

namespace vorta::study {

struct DeclaredComponent;
struct Planned;
struct Done;

/// The shafts a recording may be taken at: the clutch, then the aggregates of the computations.
inline constexpr std::array<const char*, 5> kMeasuredShafts{"clutch", "gearbox", "auxiliary", "axle", "wheel"};

/// The counts of a recording on one reduction run's stage list, scaled to LC.
struct MeasuredRun {
  /// Drive and coast counts as spectrum rows (engine revolutions on the clutch shaft), with the
  /// computation's own CYKLOVY and MOMENTOVY: NCYC, C, MI, the total row, CC and MIS as the
  /// synthesised run has them.
  RunResults drive, coast;
  StageValues time_s{};      ///< recorded time in each stage
  StageValues time_share{};  ///< of the time with a known stage
};

struct MeasuredComponent {
  const DeclaredComponent* declared = nullptr;
  std::optional<double> measured;  ///< damage over LC from the recording; none without stages
  double synthesised = 0.0;        ///< damage over LC from the model
};

struct MeasuredResult {
  std::string file;   ///< as given
  std::string shaft;  ///< one of kMeasuredShafts
  MeasuredCounts counts;  ///< as recorded, not scaled
  DistanceSource source = DistanceSource::VehicleSpeed;
  double gap_limit_s = 0.0;
  double scale = 0.0;  ///< LC / recorded distance
  /// The share of the distance driven with a pulling torque: the recording's, and the model's
  /// 1 - EPSLC (of its first run).
  double traction_share = 0.0, model_traction_share = 0.0;
  std::vector<RecordingGap> gaps;  ///< the first of them
  std::vector<MeasuredRun> runs;   ///< one per reported run of the computation
  /// Rows without a known stage, scaled: at the measured shaft, in its revolutions.
  std::array<float, kLevels> unassigned_drive{}, unassigned_coast{};
  bool stages_known = false;  ///< some counted time had a known stage

  // Side by side with the synthesised spectrum.
  /// Totals per level on the clutch shaft (engine revolutions over LC); `levels_compared`
  /// false where the recording cannot be referred to it (no stage, shaft not the clutch).
  std::array<float, kLevels> measured_total{}, synthesised_total{};
  bool levels_compared = false;
  /// Where the equivalent torques are compared: the computation's aggregate (stages known), the
  /// clutch (a recording at the clutch without stages), or nowhere ("").
  std::string torques_at;
  std::array<float, kExponents> MI_measured{}, MI_synthesised{};
  std::vector<MeasuredComponent> components;
};

/// The gap limit: a longer interval between two samples is reported, not counted. 2 s by
/// default, four missed samples of a recording at 2 Hz or more; settable within the bounds.
inline constexpr double kGapLimit_s = 2.0;
inline constexpr double kGapLimitLeast_s = 0.001, kGapLimitMost_s = 3600.0;

/// Counts the planned computation's recording into `done.measured` and sets it beside the
/// computed runs (and components); the message of a fault of the recording, or empty.
std::string measure(const Planned& planned, Done& done);

/// The message that refuses a computation whose recording gives a figure that is no finite
/// number (its counts scaled to LC over too short a distance), or empty.
std::string non_finite_measured(const Planned& planned, const Done& done);

}  // namespace vorta::study
