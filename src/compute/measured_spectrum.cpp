#include "compute/measured_spectrum.hpp"

#include <cmath>
#include <utility>

namespace vorta {

namespace {

// A relative torque that lies on a class boundary within rounding (0.5 x MM read back from a
// file as 0.50000000001) stays in the class below: the boundary belongs to the lower level.
constexpr double kBoundarySlack = 1e-9;

constexpr double kPi = 3.14159265358979323846;

}  // namespace

int torque_level(double relative) {
  if (!(relative > 0.0)) return 0;
  const double tenths = std::ceil(relative * 10.0 - kBoundarySlack);
  if (tenths >= kLevels) return kLevels;
  return tenths < 1.0 ? 1 : static_cast<int>(tenths);
}

MeasuredCounter::MeasuredCounter(MeasuredShaft shaft) : shaft_(std::move(shaft)) {
  counts_.stages.resize(shaft_.stages.size());
}

SampleStep MeasuredCounter::add(const MeasuredSample& sample) {
  if (!has_previous_) {
    previous_ = sample;
    has_previous_ = true;
    counts_.samples = 1;
    counts_.first_s = counts_.last_s = sample.time_s;
    return SampleStep::First;
  }
  const double dt = sample.time_s - previous_.time_s;
  if (!(dt > 0.0)) return SampleStep::TimeNotRising;
  const bool odometer = shaft_.distance == DistanceSource::Odometer;
  if (odometer && sample.distance_km < previous_.distance_km) return SampleStep::DistanceFalling;
  ++counts_.samples;
  counts_.last_s = sample.time_s;
  if (dt > shaft_.gap_limit_s) {
    ++counts_.gaps;
    counts_.gap_s += dt;
    previous_ = sample;
    return SampleStep::Gap;
  }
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
    if (size * 10.0 > kLevels + kBoundarySlack) counts_.above_top_revolutions += revolutions;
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

std::array<float, kLevels> scaled_row(const LevelCounts& counts, double scale) {
  std::array<float, kLevels> row{};
  for (std::size_t l = 0; l < row.size(); ++l) row[l] = static_cast<float>(counts[l] * scale);
  return row;
}

}  // namespace vorta
