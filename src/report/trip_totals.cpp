#include "report/trip_totals.hpp"

namespace vorta {

namespace {

constexpr auto kCombinedTotals = "/ / X3 'CELKOVY CAS, DRAHA A RYCHLOST JIZDY' / X3 '==================================' / X3 'CAS JIZDY:' F10.1 ' [s], ' F8.2 ' [min],  ' F6.2 ' [hod]         UJETA DRAHA:' F8.0 ' [km]         ' 'PRUMERNA RYCHLOST:' F6.1 ' [km/h] '"_layout;

}  // namespace

void write_combined_totals(Console& console, std::int16_t channel, const State& state) {
  const float hours = state.TSUM;
  const float distance = state.special.LC;
  const float speed = hours != 0.0f ? distance / hours : 0.0f;
  console.write(channel, kCombinedTotals, {3600.0f * hours, 60.0f * hours, hours, distance, speed});
}

}  // namespace vorta
