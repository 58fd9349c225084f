// A recorded time series of torque and speed on one shaft counted the way the load spectrum is
// synthesised: per sample interval the revolutions of the shaft at the level of its torque, on
// the 24 levels of relative torque, referred to the clutch shaft with the stage's torque and
// cycle ratio. Pulling torque goes to the drive distribution, braking torque (engine brake,
// coast) to a coast distribution of its own. The counter keeps only its sums: a recording of
// any length is counted in constant memory. It asks nothing and reads nothing; the front end
// hands it the samples one by one.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "compute/computation.hpp"

namespace vorta {

/// Engine revolutions (or revolutions of the measured shaft) per torque level.
using LevelCounts = std::array<double, kLevels>;

/// The level of a relative torque x = torque / MM: level L holds ((L - 1)/10, L/10], so that a
/// cycle at level L is taken at L/10 x MM, as the equivalent torques take it. 0 for x <= 0;
/// torques above 2.4 x MM are held at level 24.
int torque_level(double relative);

/// How a gear stage leads from the engine to the measured shaft.
struct MeasuredStage {
  double torque_ratio = 1.0;   ///< torque at the shaft per engine torque (MOMENTOVY there; 1 at the clutch)
  double cycle_ratio = 1.0;    ///< engine revolutions per revolution of the shaft (CYKLOVY there)
  double overall_ratio = 0.0;  ///< engine revolutions per wheel revolution (UC); 0: unknown
};

/// Where the recorded distance comes from.
enum class DistanceSource : std::uint8_t {
  Odometer,       ///< a distance column: the increments within the counted intervals
  VehicleSpeed,   ///< a vehicle-speed column, integrated over the counted intervals
  WheelTurns,     ///< the revolutions of the stages known, through the overall ratio and RD
};

struct MeasuredShaft {
  double MM = 0.0;                    ///< engine maximum torque [N.m], the unit of the levels
  std::vector<MeasuredStage> stages;  ///< the stages a sample may name, by index
  double gap_limit_s = 2.0;           ///< a longer interval is a gap: reported, not counted
  DistanceSource distance = DistanceSource::VehicleSpeed;
  double RD = 0.0;  ///< dynamic wheel radius [m], for DistanceSource::WheelTurns
};

inline constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

struct MeasuredSample {
  double time_s = 0.0;
  double torque_Nm = 0.0;  ///< at the measured shaft; negative: braking
  double speed_rpm = 0.0;  ///< of the measured shaft; its sign is not used
  int stage = -1;          ///< index into MeasuredShaft::stages; -1: not known (or neutral)
  double vehicle_speed_kmh = kNoValue;
  double distance_km = kNoValue;
};

/// The counts of one stage: engine revolutions on the clutch shaft.
struct StageCounts {
  LevelCounts drive{};
  LevelCounts coast{};
  double time_s = 0.0;  ///< counted time in the stage
};

struct MeasuredCounts {
  std::vector<StageCounts> stages;  ///< by the stage index of the samples
  /// Intervals without a known stage: at the measured shaft, in its own revolutions, on levels of
  /// the shaft torque relative to MM (at the clutch these are engine revolutions too).
  StageCounts unassigned;
  std::int64_t samples = 0;
  double first_s = 0.0, last_s = 0.0;  ///< time of the first and the last sample
  double counted_s = 0.0;              ///< time of the intervals counted
  std::int64_t gaps = 0;
  double gap_s = 0.0;                   ///< time of the gaps, not counted
  double distance_km = 0.0;             ///< driven in the counted intervals
  double zero_torque_revolutions = 0.0; ///< engine revolutions at a torque of exactly 0 (no level)
  double above_top_revolutions = 0.0;   ///< engine revolutions above 2.4 x MM, counted at level 24
};

/// What one sample did to the count.
enum class SampleStep : std::uint8_t {
  First,        ///< the first sample: nothing to count yet
  Counted,      ///< the interval from the sample before was counted
  Gap,          ///< the interval was longer than the limit: not counted
  TimeNotRising,///< the sample is not later than the one before: refused, nothing changed
  DistanceFalling,///< the distance column went back: refused, nothing changed
};

class MeasuredCounter {
 public:
  explicit MeasuredCounter(MeasuredShaft shaft);

  /// Counts the interval from the previous sample, with the torque, speed and stage of the
  /// previous sample (held until the next one).
  SampleStep add(const MeasuredSample& sample);

  const MeasuredCounts& counts() const { return counts_; }
  const MeasuredShaft& shaft() const { return shaft_; }

 private:
  MeasuredShaft shaft_;
  MeasuredCounts counts_;
  MeasuredSample previous_;
  bool has_previous_ = false;
};

/// A spectrum row of a measured count as the results hold it: engine revolutions x `scale`.
std::array<float, kLevels> scaled_row(const LevelCounts& counts, double scale);

}  // namespace vorta
