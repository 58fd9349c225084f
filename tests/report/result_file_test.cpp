#include <gtest/gtest.h>

#include "report/result_file.hpp"
#include "report_fixture.hpp"

namespace vorta::report_test {
namespace {

std::vector<std::string> part_one(const Truck& s) {
  Capture out(kResultFile);
  write_result_part_one(out.console, out.channel, s.request);
  return out.lines();
}

std::vector<std::string> part_two(const Truck& s, const RunResults& run) {
  Capture out(kResultFile);
  write_result_part_two(out.console, out.channel, s.computation, run);
  return out.lines();
}

TEST(ReportResultFile, PartOneWithOneConditionSet) {
  // Thirteen records over sixteen lines; each record starts in column 1.
  const std::vector<std::string> expected = {
      "    1    0    0    0",                                                 // 4I5
      "   na vstupu do : PREVODOVKY" + blanks(14) + blanks(3),                // X3 'na vstupu do : ' A24 X3
      " 1",                                                                   // I2
      "M11 Dalkovy provoz" + blanks(25),                                      // A1 I2 A40
      "TAHAC 6X6 A" + blanks(9),                                              // 20A1
      "V8 DIESEL" + blanks(11),                                               // 20A1
      "10+1 SPL" + blanks(12),                                                // 20A1
      "  8500.00 31500.00  1950.00  1300.00   300.00  2200.00  2500.00   V",  // 7F9.2 X3 A1
      "    6    1    0    24    1",                                           // 3I5 I6 I5
      // 3F8.3 / 20F8.3 / 2F8.3 2F6.3: all twenty gearbox places
      "   1.000   0.000   0.000", "   1.000   1.400   2.100   3.300   5.200   8.500   8.000" + repeat("   0.000", 13),
      "   1.000   0.000 0.000 0.000",
      // F8.3 F8.3 F8.3 F8.3 F8.3 / F9.2 F8.3
      "   1.000   4.500   0.500   1.000   0.520", " 12000.00   0.800",
      "     100.  1",                                      // F9.0 I3
      "  3.0000  5.0000  6.0000  8.0000  9.0000 10.0000",  // 6F8.4
  };
  EXPECT_EQ(part_one(truck()), expected);
}

TEST(ReportResultFile, PartOneFreeModelFollowsItsConditionSet) {
  Truck s = truck();
  s.request.conditions.S = {0, 2};
  // P = 30 kg/kW: classes 5 and 6 were never asked.
  s.request.data.LW = 1000.0f;
  s.request.data.GN = 21500.0f;
  s.request.conditions.BETA = {1.0f, 0.5f, 0.8f, 1.0f, 0.7f, 0.6f};
  s.request.conditions.GAMA = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  s.request.conditions.DELTA = {0.4f, 0.3f, 0.2f, 0.1f, 0.5f, 0.5f};
  const auto lines = part_one(s);
  ASSERT_EQ(lines.size(), 20u);
  // X3 'BETA   ' 6F7.3 / X3 'GAMA   ' 6F7.3 / X3 'DELTA  ' 6F7.3 right after the set of code 0
  const std::vector<std::string> sets(lines.begin() + 2, lines.begin() + 8);
  const std::vector<std::string> expected = {
      " 2",
      "M 0 Zvlastni pozadavky na druh provozu" + blanks(5),
      "   BETA     1.000  0.500  0.800  1.000  0.000  0.000",
      "   GAMA     1.000  1.000  1.000  1.000  0.000  0.000",
      "   DELTA    0.400  0.300  0.200  0.100  0.000  0.000",
      "S 2 Kopcovita silnice" + blanks(22),
  };
  EXPECT_EQ(sets, expected);
  EXPECT_EQ(lines[8], "TAHAC 6X6 A" + blanks(9));
}

TEST(ReportResultFile, PartTwoRecords) {
  const auto lines = part_two(truck(), computed_run());
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[0], "  1  1");  // 2I3
  EXPECT_EQ(lines[1], " 7");      // I2
  // 4A1 6F6.3 3F6.3 F6.3 I4 2F5.2 F6.3 F12.0 2F7.3 2F8.3
  EXPECT_EQ(lines[2],
            " 6   0.512 0.600 0.700 0.750 0.800 0.900 0.250 0.300 0.650 1.200  12 1.00 0.90 0.123    1234567."
            "  1.000  4.500   1.000   1.000");
  for (size_t k = 2; k < 9; ++k) EXPECT_EQ(lines[k].size(), 126u) << k;
  EXPECT_EQ(lines[8].substr(0, 4), " -1 ");
  // X4 6F6.3 3F6.3 F6.3 I4 F5.2 F5.2 F6.3 F12.0 F7.3
  EXPECT_EQ(lines[9],
            "     0.500 0.550 0.600 0.650 0.700 0.800 1.000 1.000 0.620 1.200  40 0.30 0.90 0.125    2345678.  8.500");
  // X4 24F8.2
  std::string torques = blanks(4);
  for (int level = 1; level <= 24; ++level)
    torques += "    " + std::to_string(level / 10) + "." + std::to_string(level % 10) + "0";
  EXPECT_EQ(lines[10], torques);
  // 4A1 24F8.0, then X4 24F8.0
  const std::string zero = "      0.";
  EXPECT_EQ(lines[11], " 6   600000." + repeat(zero, 8) + " 275000." + repeat(zero, 14));
  for (size_t k = 10; k < 19; ++k) EXPECT_EQ(lines[k].size(), 196u) << k;
  EXPECT_EQ(lines[18], "     725000." + repeat(zero, 8) + " 275000." + repeat(zero, 14));
  // F10.1 F8.2 F6.2 F8.0 F6.1
  EXPECT_EQ(lines[19], "    5400.0   90.00  1.50    100.  66.7");
}

TEST(ReportResultFile, PartTwoRatiosAsTheListHoldsThem) {
  struct Case {
    std::int16_t KRED, NRED;
    int run;
    const char* reduction;
    const char* ratios;  // gearbox ratio and overall ratio of the first stage
  } cases[] = {
      // The file keeps the reduction in the gearbox ratio, unlike the printed table.
      {kRangeGroup, 1, 1, "  3  1", "  1.000  4.500"},
      {kRoadTerrain, 2, 1, "  5  2", "  1.000  4.500"},
      {kRoadTerrain, 2, 2, "  5  2", "  1.000  9.900"},
  };
  for (const Case& c : cases) {
    Truck s = truck();
    s.computation.stages.KRED = c.KRED;
    s.computation.stages.NRED = c.NRED;
    s.computation.data.UID = {2.5f, 1.0f};
    RunResults run = computed_run();
    run.run = c.run;
    const auto lines = part_two(s, run);
    EXPECT_EQ(lines[0], c.reduction);
    EXPECT_EQ(lines[2].substr(96, 14), c.ratios) << c.KRED << " run " << c.run;
  }
}

}  // namespace
}  // namespace vorta::report_test
