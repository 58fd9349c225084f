#include <gtest/gtest.h>

#include "report/spectrum_tables.hpp"
#include "report/trip_totals.hpp"
#include "report_fixture.hpp"

namespace vorta::report_test {
namespace {

std::vector<std::string> tables(const Truck& s, const RunResults& run) {
  Capture out;
  write_spectrum_tables(out.console, out.channel, s.computation, run);
  return out.lines();
}

const std::string kDashes = " " + std::string(199, '-');

// Line numbers of the two tables for a run of `rows` stages.
struct Shape {
  explicit Shape(int rows) : n(static_cast<size_t>(rows)) {}
  size_t n;
  size_t percent_rows() const { return 7; }
  size_t percent_total() const { return 8 + n; }
  size_t cycles_rows() const { return 16 + n; }
  size_t cycles_total() const { return 17 + 2 * n; }
  size_t trip() const { return 20 + 2 * n; }
  size_t size() const { return 21 + 2 * n; }
};

// Every line of both tables, rules included, is 200 columns wide.
void expect_table_shape(const std::vector<std::string>& lines, int rows) {
  const Shape at(rows);
  ASSERT_EQ(lines.size(), at.size());
  for (size_t k = 3; k <= at.percent_total() + 1; ++k) EXPECT_EQ(lines[k].size(), 200u) << k;
  for (size_t k = at.percent_total() + 4; k <= at.cycles_total() + 1; ++k) EXPECT_EQ(lines[k].size(), 200u) << k;
  EXPECT_EQ(lines[3], kDashes);
  EXPECT_EQ(lines[at.percent_total() + 1], kDashes);
  EXPECT_EQ(lines[at.cycles_total() + 1], kDashes);
  EXPECT_EQ(lines[at.percent_total() + 2], "");
  EXPECT_EQ(lines[at.trip() - 1], "");
}

TEST(ReportSpectrumTables, TruckTables) {
  const auto lines = tables(truck(), computed_run());
  expect_table_shape(lines, 7);
  const Shape at(7);

  EXPECT_EQ(lines[0], "   MM = 1950.00 [N.m]      NL= 2200.0 [ot/min]");
  EXPECT_EQ(lines[2], " MOMENTOVE SPEKTRUM ZATIZENI NA HRIDELI SPOJKY [%]");
  EXPECT_EQ(lines[at.percent_total() + 3], " MOMENTOVE SPEKTRUM ZATIZENI NA HRIDELI SPOJKY [cykly]");

  // Heads: X1 '!  M:!' 24( I5 X2 ) ... / X1 '!    !' 24( F6.2 X1 ) ..., and in the cycles
  // table I6 X2 and F7.2 X1; the relative torques run 0.10 .. 2.40.
  std::string levels5, levels6, torques6, torques7;
  for (int level = 1; level <= 24; ++level) {
    const std::string number = std::to_string(level);
    const std::string torque = std::to_string(level / 10) + "." + std::to_string(level % 10) + "0";
    levels5 += blanks(5 - number.size()) + number + "  ";
    levels6 += blanks(6 - number.size()) + number + "  ";
    torques6 += "  " + torque + " ";
    torques7 += "   " + torque + " ";
  }
  EXPECT_EQ(lines[4], " !  M:!" + levels5 + "!   PREVOD K AGREGATU   !");
  EXPECT_EQ(lines[5], " !    !" + torques6 + "! MOMENTOVY !  CYKLOVY  !");
  EXPECT_EQ(lines[6], " !====!" + std::string(168, '=') + "!===========!===========!");
  EXPECT_EQ(lines[at.percent_total() + 5], " !  M:!" + levels6 + "!");
  EXPECT_EQ(lines[at.percent_total() + 6], " !    !" + torques7 + "!");
  EXPECT_EQ(lines[at.percent_total() + 7], " !====!" + std::string(192, '=') + "!");

  // X1 '!' 4A1 '!' 24( F6.2 X1 ) '!' F8.3 '   !' F8.3 '   !'
  const std::string zero_percent = "  0.00 ";
  EXPECT_EQ(lines[7], " ! 6  ! 60.00 " + repeat(zero_percent, 8) + " 27.50 " + repeat(zero_percent, 14) +
                          "!   1.000   !   1.000   !");
  EXPECT_EQ(lines[8], " ! 5  !" + repeat(zero_percent, 24) + "!   1.000   !   1.000   !");
  EXPECT_EQ(lines[13].substr(0, 7), " ! -1 !");
  EXPECT_EQ(lines[14], " !====!" + std::string(168, '=') + "!===========!===========!");
  // X1 '!CEL.!' 24( F6.2 X1 ) '!  NEZATIZENO:' F6.2 ' %  !' with EPSLC 0.125
  EXPECT_EQ(lines[at.percent_total()], " !CEL.! 60.00 " + repeat(zero_percent, 8) + " 27.50 " +
                                           repeat(zero_percent, 14) + "!  NEZATIZENO: 12.50 %  !");

  // X1 '!' 4A1 '!' 24( F8.0 ) '!'
  const std::string zero_cycles = "      0.";
  EXPECT_EQ(lines[at.cycles_rows()],
            " ! 6  ! 600000." + repeat(zero_cycles, 8) + " 275000." + repeat(zero_cycles, 14) + "!");
  EXPECT_EQ(lines[at.cycles_rows() + 1], " ! 5  ! 125000." + repeat(zero_cycles, 23) + "!");
  EXPECT_EQ(lines[at.cycles_total() - 1], " !====!" + std::string(192, '=') + "!");
  EXPECT_EQ(lines[at.cycles_total()],
            " !CEL.! 725000." + repeat(zero_cycles, 8) + " 275000." + repeat(zero_cycles, 14) + "!");

  // / X3 'CAS JIZDY:' F10.1 ' [s], ' F8.2 ' [min],  ' F6.2 ' [hod]         UJETA DRAHA:' F8.0 ...
  EXPECT_EQ(lines[at.trip()],
            "   CAS JIZDY:    5400.0 [s],    90.00 [min],    1.50 [hod]         UJETA DRAHA:    100. [km]         "
            "PRUMERNA RYCHLOST:  66.7 [km/h] ");
}

TEST(ReportSpectrumTables, SecondReductionRunNamesItself) {
  Truck s = truck();
  s.computation.stages.NRED = 2;
  RunResults run = computed_run();
  run.run = 2;
  // X3 'MM =' F8.2 ' [N.m]      NL=' F7.1 ' [ot/min]' X136 'REDUKCNI STUPEN: ' I1
  EXPECT_EQ(tables(s, run)[0], "   MM = 1950.00 [N.m]      NL= 2200.0 [ot/min]" + blanks(136) + "REDUKCNI STUPEN: 2");
}

TEST(ReportSpectrumTables, TwentyStagesAndTooWideValues) {
  Truck s = truck();
  RunResults run = computed_run();
  run.NR = 20;
  for (size_t k = 0; k < kMaxStages; ++k) run.labels[k] = "L" + std::to_string(10 + k) + " ";
  run.percent[20][0] = 1000.0f;     // F6.2
  run.cycles[20][0] = 10000000.0f;  // eight digits in F8.0
  run.cycles[20][1] = 9999999.0f;   // seven still fit
  run.time_s = 3600000.0f;          // 1000 hours
  const auto lines = tables(s, run);
  expect_table_shape(lines, 20);
  const Shape at(20);
  for (size_t i = 0; i < 20; ++i) {
    EXPECT_EQ(lines[at.percent_rows() + i].substr(3, 2), std::to_string(10 + i));
    EXPECT_EQ(lines[at.cycles_rows() + i].substr(3, 2), std::to_string(10 + i));
  }
  EXPECT_EQ(lines[at.percent_rows() + 19].substr(0, 21), " !L29 !****** " + std::string("  0.00 "));
  EXPECT_EQ(lines[at.cycles_rows() + 19].substr(0, 23), " !L29 !********9999999.");
  EXPECT_EQ(lines[at.trip()].substr(0, 58), "   CAS JIZDY: 3600000.0 [s], 60000.00 [min],  ****** [hod]");
}

std::vector<std::string> combined(float TSUM, float LC) {
  Truck s = truck();
  s.computation.TSUM = TSUM;
  s.computation.special.LC = LC;
  Capture out;
  write_combined_totals(out.console, out.channel, s.computation);
  return out.lines();
}

TEST(ReportTripTotals, CombinedTotalsOfBothRuns) {
  // / / X3 'CELKOVY CAS, DRAHA A RYCHLOST JIZDY' / X3 '====...' / X3 'CAS JIZDY:' F10.1 ...
  // with 3600 x TSUM, 60 x TSUM, TSUM, LC and LC / TSUM.
  const std::vector<std::string> expected = {
      "",
      "",
      "   CELKOVY CAS, DRAHA A RYCHLOST JIZDY",
      "   " + std::string(34, '='),
      "   CAS JIZDY:    7200.0 [s],   120.00 [min],    2.00 [hod]         UJETA DRAHA:    150. [km]         "
      "PRUMERNA RYCHLOST:  75.0 [km/h] ",
  };
  EXPECT_EQ(combined(2.0f, 150.0f), expected);
  // No driving time: the speed is 0, not a division by zero.
  EXPECT_EQ(combined(0.0f, 150.0f)[4],
            "   CAS JIZDY:       0.0 [s],     0.00 [min],    0.00 [hod]         UJETA DRAHA:    150. [km]         "
            "PRUMERNA RYCHLOST:   0.0 [km/h] ");
}

}  // namespace
}  // namespace vorta::report_test
