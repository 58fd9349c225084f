// Trip values: how long the vehicle drives on the path LC, how far, and how fast on average,
// per reduction run and over the whole path of a road-terrain reduction.
#pragma once

#include "compute/computation.hpp"

namespace vorta {

/// Distance, driving time and average speed of a computed run, from its distance shares and
/// engine speeds.
void compute_trip(RunResults& run, const BasicData& data, float LC, float PI);

/// The whole path of a two-run road-terrain reduction: both runs' time TSUM [h], the path LC.
struct CombinedTrip {
  float time_s = 0.0f;
  float time_min = 0.0f;
  float time_h = 0.0f;
  float distance_km = 0.0f;
  float speed_kmh = 0.0f;
};
CombinedTrip combined_trip(float TSUM, float LC);

}  // namespace vorta
