// A recorded time series of torque and speed on one shaft counted the way the load spectrum is
// synthesised: per sample interval the revolutions of the shaft at the level of its torque, on
// the 24 levels of relative torque, referred to the clutch shaft with the stage's torque and
// cycle ratio. Pulling torque goes to the drive distribution, braking torque (engine brake,
// coast) to a coast distribution of its own. The counter keeps only its sums: a recording of
// any length is counted in constant memory. It asks nothing and reads nothing; the front end
// hands it the samples one by one.
#pragma once

#include <algorithm>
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

/// The level of a torque given in tenths of MM: level L holds (L - 1, L] tenths, so that a
/// cycle at level L is taken at L/10 x MM, as the equivalent torques take it; torques above 24
/// tenths are held at level 24, and the least positive torque is level 1. Rounded up without a
/// library call: it runs once per sample of a recording.
inline int level_of_tenths(double tenths) {
  const double above_boundary = std::min(tenths, 1000.0) - kLevelBoundarySlack;
  const auto whole = static_cast<int>(above_boundary);
  return std::clamp(whole + (static_cast<double>(whole) < above_boundary ? 1 : 0), 1, kLevels);
}

/// The level of a relative torque x = torque / MM; 0 for x <= 0.
inline int torque_level(double relative) { return relative > 0.0 ? level_of_tenths(relative * 10.0) : 0; }

/// How a gear stage leads from the engine to the measured shaft.
struct MeasuredStage {
  double torque_ratio = 1.0;   ///< torque at the shaft per engine torque (MOMENTOVY there; 1 at the clutch)
  double cycle_ratio = 1.0;    ///< engine revolutions per revolution of the shaft (CYKLOVY there)
  double overall_ratio = 0.0;  ///< engine revolutions per wheel revolution (UC); 0: unknown
};

/// Where the recorded distance comes from.
enum class DistanceSource : std::uint8_t {
  Odometer,      ///< a distance column: the increments within the counted intervals
  VehicleSpeed,  ///< a vehicle-speed column, integrated over the counted intervals
  WheelTurns,    ///< the revolutions of the stages known, through the overall ratio and RD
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
  double gap_s = 0.0;                    ///< time of the gaps, not counted
  double distance_km = 0.0;              ///< driven in the counted intervals
  double traction_distance_km = 0.0;     ///< of it, driven with a pulling torque
  double zero_torque_revolutions = 0.0;  ///< engine revolutions at a torque of exactly 0 (no level)
  double above_top_revolutions = 0.0;    ///< engine revolutions above 2.4 x MM, counted at level 24
};

/// The least time between two samples: a recording at 1 MHz. A shorter step is no sampling of a
/// vehicle's shaft, and the counts per step would lose their digits.
inline constexpr double kLeastTimeStep_s = 1e-6;

/// What one sample did to the count.
enum class SampleStep : std::uint8_t {
  First,            ///< the first sample: nothing to count yet
  Counted,          ///< the interval from the sample before was counted
  Gap,              ///< the interval was longer than the limit: not counted
  TimeNotRising,    ///< the sample is not later than the one before: refused, nothing changed
  StepTooShort,     ///< the sample is less than kLeastTimeStep_s after the one before: refused alike
  DistanceFalling,  ///< the distance column went back: refused, nothing changed
};

class MeasuredCounter {
 public:
  explicit MeasuredCounter(MeasuredShaft shaft);

  /// Counts the interval from the previous sample, with the torque, speed and stage of the
  /// previous sample (held until the next one). Inline: a recording hands it millions of samples.
  SampleStep add(const MeasuredSample& sample);

  /// Continues this count with the count of the samples that follow it in the recording (a
  /// later stretch of the file counted on its own), whose first sample is `next_first`: the
  /// interval between the two is counted as add() counts it, then the later count is taken in.
  /// TimeNotRising, StepTooShort or DistanceFalling refuse the join and leave this count as it was.
  SampleStep append(const MeasuredCounter& next, const MeasuredSample& next_first);

  /// The counts so far, in engine revolutions on the clutch shaft.
  MeasuredCounts counts() const;
  const MeasuredShaft& shaft() const { return shaft_; }

 private:
  /// Sums of one stage (the last one: no stage known) in shaft turns x 60, i.e. rpm x s: the
  /// ratio to the clutch and the minute are applied once, when the counts are taken, not per
  /// sample. Slots 0..23 drive levels, 24..47 coast levels, 48 no torque.
  struct Sums {
    std::array<double, 2 * kLevels + 1> turns{};
    double above_top = 0.0;
    double time_s = 0.0;
  };
  /// What a sample leaves for the interval after it.
  struct Held {
    double time_s = 0.0, torque_Nm = 0.0, speed_rpm = 0.0, vehicle_speed_kmh = 0.0, distance_km = 0.0;
    std::size_t slot = 0;
  };
  static constexpr std::size_t kNoTorque = 2 * kLevels;

  SampleStep first(const MeasuredSample& sample);
  SampleStep gap(const MeasuredSample& sample, double dt);
  void hold(const MeasuredSample& sample);

  MeasuredShaft shaft_;
  std::vector<Sums> sums_;             ///< per stage, and one more for samples without a stage
  std::vector<double> tenths_per_Nm_;  ///< per slot: 10 / (torque ratio x MM)
  Held held_;
  bool has_previous_ = false;
  std::int64_t samples_ = 0;
  double first_s_ = 0.0, last_s_ = 0.0, counted_s_ = 0.0, gap_s_ = 0.0;
  std::int64_t gaps_ = 0;
  double distance_ = 0.0;  ///< km from the odometer, or km/h x s from the vehicle speed
  double traction_ = 0.0;  ///< the part of distance_ driven with a pulling torque
  static constexpr double kPi = 3.14159265358979323846;
};

inline SampleStep MeasuredCounter::add(const MeasuredSample& sample) {
  if (!has_previous_) return first(sample);
  const double dt = sample.time_s - held_.time_s;
  if (!(dt > 0.0)) return SampleStep::TimeNotRising;
  if (dt < kLeastTimeStep_s) return SampleStep::StepTooShort;
  const bool odometer = shaft_.distance == DistanceSource::Odometer;
  if (odometer && sample.distance_km < held_.distance_km) return SampleStep::DistanceFalling;
  ++samples_;
  last_s_ = sample.time_s;
  if (dt > shaft_.gap_limit_s) return gap(sample, dt);
  // The interval, at the values of its first sample.
  counted_s_ += dt;
  Sums& into = sums_[held_.slot];
  into.time_s += dt;
  const double turns = held_.speed_rpm * dt;
  // The level: tenths of MM at the clutch.
  const double torque = held_.torque_Nm;
  const double tenths = std::fabs(torque) * tenths_per_Nm_[held_.slot];
  const int level = level_of_tenths(tenths);
  if (tenths > kLevels + kLevelBoundarySlack) into.above_top += turns;
  const std::size_t slot = torque > 0.0   ? static_cast<std::size_t>(level - 1)
                           : torque < 0.0 ? static_cast<std::size_t>(kLevels + level - 1)
                                          : kNoTorque;
  into.turns[slot] += turns;
  double driven = 0.0;
  if (odometer)
    driven = sample.distance_km - held_.distance_km;
  else if (shaft_.distance == DistanceSource::VehicleSpeed && !std::isnan(held_.vehicle_speed_kmh))
    driven = held_.vehicle_speed_kmh * dt;
  distance_ += driven;
  if (torque > 0.0) traction_ += driven;
  hold(sample);
  return SampleStep::Counted;
}

inline void MeasuredCounter::hold(const MeasuredSample& sample) {
  held_.time_s = sample.time_s;
  held_.torque_Nm = sample.torque_Nm;
  held_.speed_rpm = std::fabs(sample.speed_rpm);
  held_.vehicle_speed_kmh = std::fabs(sample.vehicle_speed_kmh);
  held_.distance_km = sample.distance_km;
  held_.slot = sample.stage >= 0 && static_cast<std::size_t>(sample.stage) < shaft_.stages.size()
                   ? static_cast<std::size_t>(sample.stage)
                   : shaft_.stages.size();
}

/// A spectrum row of a measured count as the results hold it: engine revolutions x `scale`.
std::array<float, kLevels> scaled_row(const LevelCounts& counts, double scale);

}  // namespace vorta
