#include "compute/measured_spectrum.hpp"

#include <utility>

namespace vorta {

MeasuredCounter::MeasuredCounter(MeasuredShaft shaft) : shaft_(std::move(shaft)) {
  counts_.stages.resize(shaft_.stages.size());
}

SampleStep MeasuredCounter::first(const MeasuredSample& sample) {
  previous_ = sample;
  has_previous_ = true;
  counts_.samples = 1;
  counts_.first_s = counts_.last_s = sample.time_s;
  return SampleStep::First;
}

// An interval longer than the limit: reported, not counted.
SampleStep MeasuredCounter::gap(const MeasuredSample& sample, double dt) {
  ++counts_.gaps;
  counts_.gap_s += dt;
  previous_ = sample;
  return SampleStep::Gap;
}

std::array<float, kLevels> scaled_row(const LevelCounts& counts, double scale) {
  std::array<float, kLevels> row{};
  for (std::size_t l = 0; l < row.size(); ++l) row[l] = static_cast<float>(counts[l] * scale);
  return row;
}

}  // namespace vorta
