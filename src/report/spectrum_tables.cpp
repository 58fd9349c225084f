/*
 * Writes the clutch-shaft load spectrum of one reduction run as two tables: first in percent, then
 * in cycles. Each table has a head of level numbers and relative torques, one row per stage, a
 * rule and a totals row. The engine line above the tables names the reduction stage only when
 * there is more than one reduction, and the run's time, distance and speed close the block. The
 * layouts are local to this file.
 */
#include "report/spectrum_tables.hpp"

#include "report/report_common.hpp"

namespace vorta {

namespace {

constexpr auto kEngine = "X3 'MM =' F8.2 ' [N.m]      NL=' F7.1 ' [ot/min]'"_layout;
// Used only when the computation has more than one reduction, so that each block says which run it
// shows.
constexpr auto kEngineAndRun = "X3 'MM =' F8.2 ' [N.m]      NL=' F7.1 ' [ot/min]' X136 'REDUKCNI STUPEN: ' I1"_layout;
constexpr auto kPercentHead =
    "/ ' MOMENTOVE SPEKTRUM ZATIZENI NA HRIDELI SPOJKY [%]' / X1 199( '-' ) / X1 '!  M:!' 24( I5 X2 ) '!   PREVOD K AGREGATU   !' / X1 '!    !' 24( F6.2 X1 ) '! MOMENTOVY !  CYKLOVY  !' / X1 '!====!' 168( '=' ) '!===========!===========!'"_layout;
constexpr auto kPercentRow = "X1 '!' 4A1 '!' 24( F6.2 X1 ) '!' F8.3 '   !' F8.3 '   !'"_layout;
constexpr auto kPercentRule = "X1 '!====!' 168( '=' ) '!===========!===========!'"_layout;
constexpr auto kPercentTotal = "X1 '!CEL.!' 24( F6.2 X1 ) '!  NEZATIZENO:' F6.2 ' %  !' / X1 199( '-' )"_layout;
constexpr auto kCyclesHead =
    "/ ' MOMENTOVE SPEKTRUM ZATIZENI NA HRIDELI SPOJKY [cykly]' / X1 199( '-' ) / X1 '!  M:!' 24( I6 X2 ) '!' / X1 '!    !' 24( F7.2 X1 ) '!' / X1 '!====!' 192( '=' ) '!'"_layout;
constexpr auto kCyclesRow = "X1 '!' 4A1 '!' 24( F8.0 ) '!'"_layout;
constexpr auto kCyclesRule = "X1 '!====!' 192( '=' ) '!'"_layout;
constexpr auto kCyclesTotal = "X1 '!CEL.!' 24( F8.0 ) '!' / X1 199( '-' )"_layout;
constexpr auto kTrip =
    "/ X3 'CAS JIZDY:' F10.1 ' [s], ' F8.2 ' [min],  ' F6.2 ' [hod]         UJETA DRAHA:' F8.0 ' [km]         ' 'PRUMERNA RYCHLOST:' F6.1 ' [km/h] '"_layout;

// The level numbers and their relative torques, for the head of either table.
Values level_head() {
  // All level numbers come first and then all torques, because both head layouts take 24 integers
  // before 24 reals.
  Values head;
  for (int level = 1; level <= kLevels; ++level) head.emplace_back(level);
  for (float torque : report::level_torques()) head.emplace_back(torque);
  return head;
}

// Row 0 of a spectrum table holds the totals, so stage i reads row i + 1.
Values spectrum_row(const RunResults& run, const SpectrumTable& table, int stage) {
  Values row;
  report::append_fixed(row, run.labels[static_cast<size_t>(stage)], kStageLabelWidth);
  for (float value : table[static_cast<size_t>(stage + 1)]) row.emplace_back(value);
  return row;
}

// Row 0 of the table, the totals over all stages.
Values totals_row(const SpectrumTable& table) {
  Values row;
  for (float value : table[0]) row.emplace_back(value);
  return row;
}

}  // namespace

void write_spectrum_tables(RecordSink& sink, std::int16_t channel, const Computation& computation,
                           const RunResults& run) {
  const BasicData& d = computation.data;
  if (computation.stages.NRED > 1)
    sink.write(channel, kEngineAndRun, {d.MM, d.NL, run.run});
  else
    sink.write(channel, kEngine, {d.MM, d.NL});

  // Built once and shared by the heads of both tables.
  const Values head = level_head();
  const int rows = report::stage_rows(run);

  // Percent of the stage's cycles; the rest to 100 % is driven without traction.
  sink.write(channel, kPercentHead, head);
  for (int i = 0; i < rows; ++i) {
    Values row = spectrum_row(run, run.percent, i);
    row.emplace_back(run.MOMENTOVY[static_cast<size_t>(i)]);
    row.emplace_back(run.CYKLOVY[static_cast<size_t>(i)]);
    sink.write(channel, kPercentRow, row);
  }
  sink.write(channel, kPercentRule);
  Values percent_totals = totals_row(run.percent);
  // EPSLC is a fraction, so 0.125 is printed as 12.50 % driven without load.
  percent_totals.emplace_back(run.EPSLC * 100.0f);
  sink.write(channel, kPercentTotal, percent_totals);

  // Cycles in engine revolutions.
  sink.write(channel, kCyclesHead, head);
  for (int i = 0; i < rows; ++i) sink.write(channel, kCyclesRow, spectrum_row(run, run.cycles, i));
  sink.write(channel, kCyclesRule);
  sink.write(channel, kCyclesTotal, totals_row(run.cycles));

  // Derived the same way as in the result file: 3600 s gives 60 minutes and 1 hour.
  sink.write(channel, kTrip, {run.time_s, run.time_s / 60.0f, run.time_s / 3600.0f, run.distance_km, run.speed_kmh});
}

}  // namespace vorta
