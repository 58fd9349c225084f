/*
 * Samples reach the counter through add(), which hands the first sample to first() and an
 * over-long interval to gap(). Each counted interval adds rpm x s to one slot of sums_, chosen by
 * the previous sample's stage, torque sign and level, and held_ carries that sample forward.
 * append() joins stretches of a recording counted apart, and counts() turns the sums into engine
 * revolutions and distance.
 */
#include "compute/measured_spectrum.hpp"

#include <utility>

namespace vorta {

MeasuredCounter::MeasuredCounter(MeasuredShaft shaft) : shaft_(std::move(shaft)) {
  // One Sums slot per stage plus a last slot for unknown stages, with tenths_per_Nm_ indexed the
  // same way: torque_ratio 2 and MM 500 give 0.01, so 250 N.m reads 2.5 tenths, level 3.
  sums_.resize(shaft_.stages.size() + 1);
  for (const MeasuredStage& stage : shaft_.stages) tenths_per_Nm_.push_back(10.0 / (stage.torque_ratio * shaft_.MM));
  // Without a stage the torque stands at the measured shaft, relative to MM itself.
  tenths_per_Nm_.push_back(10.0 / shaft_.MM);
}

SampleStep MeasuredCounter::first(const MeasuredSample& sample) {
  hold(sample);
  has_previous_ = true;
  samples_ = 1;
  first_s_ = last_s_ = sample.time_s;
  return SampleStep::First;
}

// An interval longer than the limit: reported, not counted.
SampleStep MeasuredCounter::gap(const MeasuredSample& sample, double dt) {
  ++gaps_;
  gap_s_ += dt;
  hold(sample);
  return SampleStep::Gap;
}

SampleStep MeasuredCounter::append(const MeasuredCounter& next, const MeasuredSample& next_first) {
  // An empty later count adds nothing.
  if (!next.has_previous_) return SampleStep::Counted;
  if (!has_previous_) {
    *this = next;
    return SampleStep::First;
  }
  // Counts the interval from this count's last sample to next_first; a refusal returns before any
  // state changes.
  const SampleStep step = add(next_first);
  if (step == SampleStep::TimeNotRising || step == SampleStep::StepTooShort || step == SampleStep::DistanceFalling)
    return step;
  // add() has counted the later count's first sample.
  samples_ += next.samples_ - 1;
  last_s_ = next.last_s_;
  counted_s_ += next.counted_s_;
  gaps_ += next.gaps_;
  gap_s_ += next.gap_s_;
  distance_ += next.distance_;
  traction_ += next.traction_;
  for (std::size_t slot = 0; slot < sums_.size(); ++slot) {
    for (std::size_t k = 0; k < sums_[slot].turns.size(); ++k) sums_[slot].turns[k] += next.sums_[slot].turns[k];
    sums_[slot].above_top += next.sums_[slot].above_top;
    sums_[slot].time_s += next.sums_[slot].time_s;
  }
  // The later count's last sample holds for further add() calls.
  held_ = next.held_;
  return step;
}

MeasuredCounts MeasuredCounter::counts() const {
  MeasuredCounts counts;
  counts.samples = samples_;
  counts.first_s = first_s_;
  counts.last_s = last_s_;
  counts.counted_s = counted_s_;
  counts.gaps = gaps_;
  counts.gap_s = gap_s_;
  counts.stages.resize(shaft_.stages.size());
  for (std::size_t slot = 0; slot < sums_.size(); ++slot) {
    const bool known = slot < shaft_.stages.size();
    const Sums& sums = sums_[slot];
    // rpm x s to engine revolutions: a minute, and the stage's turns of the engine per turn of the shaft.
    const double cycle_ratio = known ? shaft_.stages[slot].cycle_ratio : 1.0;
    // Example: 1500 rpm for 2 s sums to 3000, giving 50 shaft turns, which a cycle_ratio of 3
    // makes 150 engine revolutions.
    const auto revolutions = [&](double turns) { return turns / 60.0 * cycle_ratio; };
    StageCounts& into = known ? counts.stages[slot] : counts.unassigned;
    double all = 0.0, pulling = 0.0;
    for (std::size_t L = 0; L < kLevels; ++L) {
      into.drive[L] = revolutions(sums.turns[L]);
      into.coast[L] = revolutions(sums.turns[kLevels + L]);
      all += sums.turns[L] + sums.turns[kLevels + L];
      pulling += sums.turns[L];
    }
    into.time_s = sums.time_s;
    // Turns at zero torque have no level, but they still count toward the wheel-turn distance.
    all += sums.turns[kNoTorque];
    counts.zero_torque_revolutions += revolutions(sums.turns[kNoTorque]);
    counts.above_top_revolutions += revolutions(sums.above_top);
    // The unassigned slot and stages without a ratio add no wheel-turn distance.
    if (shaft_.distance == DistanceSource::WheelTurns && known && shaft_.stages[slot].overall_ratio > 0.0) {
      const double km_per_turn = 2.0 * kPi * shaft_.RD / 1000.0 / shaft_.stages[slot].overall_ratio;
      counts.distance_km += revolutions(all) * km_per_turn;
      counts.traction_distance_km += revolutions(pulling) * km_per_turn;
    }
  }
  switch (shaft_.distance) {
    case DistanceSource::Odometer:
      counts.distance_km = distance_;
      counts.traction_distance_km = traction_;
      break;
    case DistanceSource::VehicleSpeed:
      // distance_ holds km/h x s here.
      counts.distance_km = distance_ / 3600.0;
      counts.traction_distance_km = traction_ / 3600.0;
      break;
    case DistanceSource::WheelTurns: break;
  }
  return counts;
}

std::array<float, kLevels> scaled_row(const LevelCounts& counts, double scale) {
  std::array<float, kLevels> row{};
  for (std::size_t l = 0; l < row.size(); ++l) row[l] = static_cast<float>(counts[l] * scale);
  return row;
}

}  // namespace vorta
