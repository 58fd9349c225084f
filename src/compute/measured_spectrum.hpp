// A recorded time series of torque and speed on one shaft counted the way the load spectrum is
// synthesised: per sample interval the revolutions of the shaft at the level of its torque, on
// the 24 levels of relative torque, referred to the clutch shaft with the stage's torque and
// cycle ratio. Pulling torque goes to the drive distribution, braking torque (engine brake,
// coast) to a coast distribution of its own. The counter keeps only its sums: a recording of
// any length is counted in constant memory. It asks nothing and reads nothing; the front end
// hands it the samples one by one.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "compute/computation.hpp"

namespace vorta {

/// Engine revolutions (or revolutions of the measured shaft) per torque level.
using LevelCounts = std::array<double, kLevels>;

/// A relative torque that lies on a class boundary within rounding (0.5 x MM read back from a
/// file as 0.50000000001) stays in the class below: the boundary belongs to the lower level.
inline constexpr double kLevelBoundarySlack = 1e-9;

/// The level of a relative torque x = torque / MM: level L holds ((L - 1)/10, L/10], so that a
/// cycle at level L is taken at L/10 x MM, as the equivalent torques take it. 0 for x <= 0;
/// torques above 2.4 x MM are held at level 24.
inline int torque_level(double relative) {
  if (!(relative > 0.0)) return 0;
  const double tenths = std::ceil(relative * 10.0 - kLevelBoundarySlack);
  if (tenths >= kLevels) return kLevels;
  return tenths < 1.0 ? 1 : static_cast<int>(tenths);
}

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
  /// previous sample (held until the next one). Inline: a recording hands it millions of samples.
  SampleStep add(const MeasuredSample& sample);

  const MeasuredCounts& counts() const { return counts_; }
  const MeasuredShaft& shaft() const { return shaft_; }

 private:
  SampleStep first(const MeasuredSample& sample);
  SampleStep gap(const MeasuredSample& sample, double dt);

  MeasuredShaft shaft_;
  MeasuredCounts counts_;
  MeasuredSample previous_;
  bool has_previous_ = false;
  static constexpr double kPi = 3.14159265358979323846;
};

inline SampleStep MeasuredCounter::add(const MeasuredSample& sample) {
  if (!has_previous_) return first(sample);
  const double dt = sample.time_s - previous_.time_s;
  if (!(dt > 0.0)) return SampleStep::TimeNotRising;
  const bool odometer = shaft_.distance == DistanceSource::Odometer;
  if (odometer && sample.distance_km < previous_.distance_km) return SampleStep::DistanceFalling;
  ++counts_.samples;
  counts_.last_s = sample.time_s;
  if (dt > shaft_.gap_limit_s) return gap(sample, dt);
  // The interval, at the values of its first sample.
  const MeasuredSample& at = previous_;
  counts_.counted_s += dt;
  const bool known = at.stage >= 0 && static_cast<std::size_t>(at.stage) < shaft_.stages.size();
  const MeasuredStage stage = known ? shaft_.stages[static_cast<std::size_t>(at.stage)] : MeasuredStage{};
  StageCounts& into = known ? counts_.stages[static_cast<std::size_t>(at.stage)] : counts_.unassigned;
  const double revolutions = std::fabs(at.speed_rpm) * dt / 60.0 * stage.cycle_ratio;
  into.time_s += dt;
  const double relative = at.torque_Nm / (stage.torque_ratio * shaft_.MM);
  if (relative > 0.0 || relative < 0.0) {
    const double size = std::fabs(relative);
    const int level = torque_level(size);
    if (size * 10.0 > kLevels + kLevelBoundarySlack) counts_.above_top_revolutions += revolutions;
    (relative > 0.0 ? into.drive : into.coast)[static_cast<std::size_t>(level - 1)] += revolutions;
  } else {
    counts_.zero_torque_revolutions += revolutions;
  }
  switch (shaft_.distance) {
    case DistanceSource::Odometer: counts_.distance_km += sample.distance_km - at.distance_km; break;
    case DistanceSource::VehicleSpeed:
      if (std::isfinite(at.vehicle_speed_kmh)) counts_.distance_km += std::fabs(at.vehicle_speed_kmh) * dt / 3600.0;
      break;
    case DistanceSource::WheelTurns:
      if (known && stage.overall_ratio > 0.0)
        counts_.distance_km += revolutions / stage.overall_ratio * 2.0 * kPi * shaft_.RD / 1000.0;
      break;
  }
  previous_ = sample;
  return SampleStep::Counted;
}

/// A spectrum row of a measured count as the results hold it: engine revolutions x `scale`.
std::array<float, kLevels> scaled_row(const LevelCounts& counts, double scale);

}  // namespace vorta
