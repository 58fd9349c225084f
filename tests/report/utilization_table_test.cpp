#include <gtest/gtest.h>

#include "report/utilization_table.hpp"
#include "report_fixture.hpp"

namespace vorta::report_test {
namespace {

std::vector<std::string> table(const Truck& s, const RunResults& run) {
  Capture out;
  write_utilization_table(out.console, out.channel, s.computation, run);
  return out.lines();
}

const std::string kRule = " " + std::string(134, '-');
const std::string kDoubleRule = " !====!" + std::string(37, '=') + "!" + std::string(19, '=') +
                                "!=======!=======!======!======!=======!=============!========!========!";

// From the first rule to the closing rule, every line is 135 columns wide; the stage rows
// stand between the two double rules.
void expect_table_shape(const std::vector<std::string>& lines, int rows) {
  ASSERT_EQ(lines.size(), static_cast<size_t>(13 + rows));
  for (size_t k = 3; k < lines.size(); ++k) EXPECT_EQ(lines[k].size(), 135u) << k << ": " << lines[k];
  EXPECT_EQ(lines[3], kRule);
  EXPECT_EQ(lines[8], kDoubleRule);
  EXPECT_EQ(lines[9 + static_cast<size_t>(rows)], kDoubleRule);
  EXPECT_EQ(lines.back(), kRule);
}

TEST(ReportUtilizationTable, TruckTable) {
  const auto lines = table(truck(), computed_run());
  expect_table_shape(lines, 7);
  // / X3 'VYUZITI PREVODOVYCH STUPNU' X81 '       POCET STUPNU: ' I2
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "   VYUZITI PREVODOVYCH STUPNU" + blanks(81) + "       POCET STUPNU:  7");
  // One reduction run: X3 'MM =' F8.2 ' [N.m]      NL=' F7.1 ' [ot/min]'
  EXPECT_EQ(lines[2], "   MM = 1950.00 [N.m]      NL= 2200.0 [ot/min]");
  // ' ! ST.!' 6F6.3 ...: an exponent of 10 fills its field and touches the one before
  EXPECT_EQ(lines[6],
            " ! ST.! 3.000 5.000 6.000 8.000 9.00010.000 !  CAS. DRAH. OTAC. !-------!-------!------!------!"
            "-------!-------------! PREVO- !        !");
  // The stage row ' !' 4A1 '!' 6F6.3 ' !' 3F6.3 ' !' F6.3 ' ! ' I4 '  !' 2( F5.2 ' !' ) F6.3 ' !' F12.0 ' !' F7.3 ' !'
  // F7.3 ' !'
  EXPECT_EQ(lines[9],
            " ! 6  ! 0.512 0.600 0.700 0.750 0.800 0.900 ! 0.250 0.300 0.650 ! 1.200 !   12  ! 1.00 ! 0.90 !"
            " 0.123 !    1234567. !  1.000 !  4.500 !");
  EXPECT_EQ(lines[10],
            " ! 5  ! 0.000 0.000 0.000 0.000 0.000 0.000 ! 0.000 0.000 0.000 ! 0.000 !    0  ! 1.00 ! 0.90 !"
            " 0.000 !          0. !  1.400 !  6.300 !");
  EXPECT_EQ(lines[15].substr(0, 7), " ! -1 !");
  // The summary row ' !    !' 6F6.3 ' !' 3F6.3 ' !' F6.3 ' ! ' I4 '  !' F5.2 ' !' F5.2 ' !' F6.3 ' !' F12.0 ' !' X5
  // F7.3 X5 '!' with the ratio range UIG(6) / UIG(1) = 8.5.
  EXPECT_EQ(lines[18],
            " !    ! 0.500 0.550 0.600 0.650 0.700 0.800 ! 1.000 1.000 0.620 ! 1.200 !   40  ! 0.30 ! 0.90 !"
            " 0.125 !    2345678. !       8.500     !");
}

TEST(ReportUtilizationTable, GearboxAndOverallRatioColumns) {
  struct Case {
    std::int16_t KRED, NRED;
    std::array<float, 2> UID;
    int run;
    const char* row_end;  // gearbox ratio and overall ratio of the first stage
    const char* engine_line_end;
  } cases[] = {
      {kNoReduction, 1, {1.0f, 0.0f}, 1, "  1.000 !  4.500 !", "[ot/min]"},
      // The reduction folded into the list's ratios is taken out of the gearbox column.
      {kHalfStep, 1, {1.25f, 1.0f}, 1, "  0.800 !  4.500 !", "[ot/min]"},
      {kRangeGroup, 1, {2.5f, 1.0f}, 1, "  0.400 !  4.500 !", "[ot/min]"},
      {kFuller, 1, {-2.0f, 1.0f}, 1, "  0.500 !  4.500 !", "[ot/min]"},
      // A road-terrain reduction shows the overall ratio of the run's own reduction stage.
      {kRoadTerrain, 2, {1.0f, 3.0f}, 1, "  1.000 !  4.500 !", "REDUKCNI STUPEN:  1"},
      {kRoadTerrain, 2, {1.0f, 3.0f}, 2, "  1.000 !  9.900 !", "REDUKCNI STUPEN:  2"},
  };
  for (const Case& c : cases) {
    Truck s = truck();
    s.computation.stages.KRED = c.KRED;
    s.computation.stages.NRED = c.NRED;
    s.computation.data.UID = c.UID;
    RunResults run = computed_run();
    run.run = c.run;
    const auto lines = table(s, run);
    const std::string row_end = c.row_end;
    EXPECT_EQ(lines[9].substr(135 - row_end.size()), row_end) << c.KRED << " run " << c.run;
    // The ratio range stays that of the undivided ratios.
    EXPECT_EQ(lines[18].substr(117), "       8.500     !") << c.KRED;
    const std::string engine_end = c.engine_line_end;
    ASSERT_GE(lines[2].size(), engine_end.size());
    EXPECT_EQ(lines[2].substr(lines[2].size() - engine_end.size()), engine_end) << c.KRED;
  }
  // X3 'MM =' F8.2 ' [N.m]      NL=' F7.1 ' [ot/min]' X68 'REDUKCNI STUPEN: ' I2
  Truck s = truck();
  s.computation.stages.NRED = 2;
  EXPECT_EQ(table(s, computed_run())[2],
            "   MM = 1950.00 [N.m]      NL= 2200.0 [ot/min]" + blanks(68) + "REDUKCNI STUPEN:  1");
}

TEST(ReportUtilizationTable, TwentyStagesAndTooWideValues) {
  Truck s = truck();
  s.computation.data.NP = 19;
  s.computation.data.NR = 20;
  for (size_t k = 0; k < kMaxStages; ++k) {
    s.computation.data.UIG[k] = 1.0f + static_cast<float>(k);
  }
  RunResults run = computed_run();
  run.NR = 20;
  for (size_t k = 0; k < kMaxStages; ++k) run.labels[k] = std::string("L").append(std::to_string(10 + k)).append(" ");
  run.C[19] = 1.0e12f;                       // thirteen digits in F12.0
  run.NRAZ[19] = 12345;                      // I4
  s.computation.stages.UC[19][0] = 1000.0f;  // F7.3
  const auto lines = table(s, run);
  expect_table_shape(lines, 20);
  EXPECT_EQ(lines[1].substr(lines[1].size() - 2), "20");
  for (int i = 0; i < 20; ++i) EXPECT_EQ(lines[9 + static_cast<size_t>(i)].substr(3, 2), std::to_string(10 + i));
  EXPECT_EQ(lines[28],
            " !L29 ! 0.000 0.000 0.000 0.000 0.000 0.000 ! 0.000 0.000 0.000 ! 0.000 ! ****  ! 1.00 ! 0.90 !"
            " 0.000 !************ ! 20.000 !******* !");
  // Ratio range UIG(19) / UIG(1)
  EXPECT_EQ(lines[31].substr(117), "      19.000     !");
}

}  // namespace
}  // namespace vorta::report_test
