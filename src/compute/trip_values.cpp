#include "compute/trip_values.hpp"

#include "compute/stored_real.hpp"

namespace vorta {

void compute_trip(RunResults& run, const BasicData& d, float LC, float PI) {
  run.distance_km = stored(static_cast<double>(run.LAMC) * LC);
  // The driving time follows from the engine speed at the engine, whatever aggregate the
  // results are referred to: 0.12 x pi x NL x RD is the speed in km/h of a wheel of radius RD
  // turning at NL revolutions per minute.
  const double speed_factor = static_cast<double>(PI) * 0.12 * run.NYC_engine * d.NL * d.RD;
  run.time_h = speed_factor != 0.0 ? stored(static_cast<double>(LC) * run.STIME / speed_factor) : 0.0f;
  run.time_s = stored(3600.0 * run.time_h);
  run.speed_kmh = run.time_h != 0.0f ? stored(static_cast<double>(run.LAMC) * LC / run.time_h) : 0.0f;
}

CombinedTrip combined_trip(float TSUM, float LC) {
  // The combined distance is the whole path, not the sum of the runs' distances.
  const float speed = TSUM != 0.0f ? LC / TSUM : 0.0f;
  return {3600.0f * TSUM, 60.0f * TSUM, TSUM, LC, speed};
}

}  // namespace vorta
