/*
 * Writes the combined block after a road-terrain reduction's runs: combined_trip turns the summed
 * time TSUM and the whole path LC into time in seconds, minutes and hours, distance and speed, and
 * the layout prints them under a title.
 */
#include "report/trip_totals.hpp"

#include "compute/trip_values.hpp"

namespace vorta {

namespace {

constexpr auto kCombinedTotals =
    "/ / X3 'CELKOVY CAS, DRAHA A RYCHLOST JIZDY' / X3 '==================================' / X3 'CAS JIZDY:' F10.1 ' [s], ' F8.2 ' [min],  ' F6.2 ' [hod]         UJETA DRAHA:' F8.0 ' [km]         ' 'PRUMERNA RYCHLOST:' F6.1 ' [km/h] '"_layout;

}  // namespace

void write_combined_totals(RecordSink& sink, std::int16_t channel, const Computation& computation) {
  const CombinedTrip trip = combined_trip(computation.TSUM, computation.special.LC);
  sink.write(channel, kCombinedTotals, {trip.time_s, trip.time_min, trip.time_h, trip.distance_km, trip.speed_kmh});
}

}  // namespace vorta
