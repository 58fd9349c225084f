// The worked example of docs/method.md through the computation's entry point: the city bus of
// examples/autobus.dat in class 2 (hilly road) alone, results at the gearbox input, all the
// special requirements at their defaults. Each expected figure is the one the method derives
// by hand, to the digits it is quoted with there.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

#include "compute/computation.hpp"
#include "compute/vehicle_rules.hpp"
#include "input/basic_data_file.hpp"
#include "support/paths.hpp"
#include "support/session_driver.hpp"

namespace vorta {
namespace {

namespace fs = std::filesystem;

Request city_bus_on_hilly_road() {
  const std::string text = testing::read_file(test::examples() / "autobus.dat");
  std::istringstream file(text);
  Request request;
  EXPECT_EQ(
      parse_basic_data([&](std::string& line) { return static_cast<bool>(std::getline(file, line)); }, request.data),
      kOk);
  EXPECT_EQ(check_basic_data(request.data), kOk);
  set_special_defaults(request.special, request.data);
  request.conditions.S = {2, 2};
  request.aggregate = {1, 0, 0, 0};
  return request;
}

TEST(WorkedExample, CityBusOnAHillyRoadAtTheGearboxInput) {
  const Computation c = compute(city_bus_on_hilly_road());
  ASSERT_EQ(c.KOD, kOk);
  ASSERT_EQ(c.shares, SharesPrompt::None);
  ASSERT_EQ(c.runs.size(), 1u);
  const RunResults& run = c.runs[0];
  ASSERT_TRUE(run.computed);
  ASSERT_TRUE(run.reported);
  EXPECT_EQ(c.stages.KRED, kNoReduction);
  EXPECT_EQ(c.notices, std::vector<std::string>{" VORTA: bez redukce"});
  EXPECT_FALSE(c.combined);

  // I is the stage of the list (1 the fastest, label 6; 7 the reverse), as in the method.
  struct Figure {
    const char* what;
    double value;      // as the entry point gives it
    double expected;   // as the method derives it
    double tolerance;  // half a unit of the last digit quoted
  } figures[] = {
      {"PSI(1)", run.PSI[0], 0.061542, 5e-7},
      {"PSI(3)", run.PSI[2], 0.115195, 5e-7},
      {"PSI(6)", run.PSI[5], 0.532579, 5e-7},
      {"NY(1), computed default", c.special.NY[0], 0.752419, 5e-7},
      {"NY(2)", c.special.NY[1], 0.736751, 5e-7},
      {"NY(5)", c.special.NY[4], 0.650000, 5e-7},
      {"NY(6)", c.special.NY[5], 0.634369, 5e-7},
      {"EPSLC", run.EPSLC, 0.303094, 5e-7},
      {"STIME", run.STIME, 5.343154, 5e-6},
      {"TAU(1), rounded", run.TAU[0], 0.869, 5e-7},
      {"TAU(7), reverse", run.TAU[6], 0.001, 5e-7},
      {"LAM(1), takes the rounding loss", run.LAM[0], 0.918, 5e-7},
      {"LAM(3)", run.LAM[2], 0.025, 5e-7},
      {"TAUC", run.TAUC, 1.000, 5e-7},
      {"LAMC", run.LAMC, 1.000, 5e-7},
      {"DZETA(1), limited to MS/MM", run.DZETA[0], 1.3125, 5e-7},
      {"DZETA(3)", run.DZETA[2], 1.20277, 5e-6},
      {"DZETA(7), from its top level 5", run.DZETA[6], 0.55, 5e-7},
      {"NRAZ(1)", static_cast<double>(run.NRAZ[0]), 26, 0},
      {"NRAZ(3)", static_cast<double>(run.NRAZ[2]), 1, 0},
      {"NRAZC", static_cast<double>(run.NRAZC), 28, 0},
      {"n(3, 10), normalised", run.cycles[3][9], 295.66, 5e-3},
      {"NCYC(3)", run.NCYC[2], 4076.59, 5e-3},
      {"C(3)", run.C[2], 4076.59, 5e-3},
      {"MI1(3)", run.MI[2][0], 0.704, 5e-4},
      {"percent(3, 1)", run.percent[3][0], 8.55, 5e-3},
      {"CC", run.CC, 92710.0, 0.5},
      {"mean engine speed for the trip", run.NYC_engine, 0.747472, 5e-7},
      {"trip time [h]", run.time_h, 2.0878, 5e-5},
      {"trip time [s]", run.time_s, 7516.1, 0.05},
      {"distance [km]", run.distance_km, 100.0, 5e-5},
      {"average speed [km/h]", run.speed_kmh, 47.9, 0.05},
      {"TSUM", c.TSUM, 2.0878, 5e-5},
  };
  for (const Figure& f : figures) EXPECT_NEAR(f.value, f.expected, f.tolerance) << f.what;

  // The printed rows of the print file, as the method quotes them.
  EXPECT_EQ(run.labels[0], "  6 ");
  EXPECT_EQ(run.labels[6], " -1 ");
}

// The entry point reports path shares that the list needs and the request lacks, computes
// nothing then, and computes with the answer.
TEST(WorkedExample, RoadTerrainSharesAreAnInputOfTheEntryPoint) {
  Request request = city_bus_on_hilly_road();
  request.data.UID = {1.0f, 2.0f};  // the slow row overlaps the fast one: road-terrain
  Computation asked = compute(request);
  EXPECT_EQ(asked.shares, SharesPrompt::ByRatios);
  EXPECT_TRUE(asked.runs.empty());
  request.special.LAMD = {0.33333f, 0.66666f};  // good enough for the dialogue, not for the list
  EXPECT_EQ(compute(request).shares, SharesPrompt::Supplied);
  request.special.LAMD = {0.25f, 0.75f};
  request.conditions.S = {2, 5};
  const Computation c = compute(request);
  ASSERT_EQ(c.shares, SharesPrompt::None);
  ASSERT_EQ(c.runs.size(), 2u);
  EXPECT_NEAR(c.runs[0].distance_km, 25.0, 1e-4);
  EXPECT_NEAR(c.runs[1].distance_km, 75.0, 1e-4);
  EXPECT_EQ(c.runs[1].labels[0], "  6D");
  EXPECT_TRUE(c.combined);
  EXPECT_NEAR(c.TSUM, c.runs[0].time_h + c.runs[1].time_h, 1e-5);
  // No aggregate chosen: nothing is computed.
  request.aggregate = {0, 0, 0, 0};
  const Computation none = compute(request);
  EXPECT_TRUE(none.no_output);
  EXPECT_TRUE(none.runs.empty());
}

}  // namespace
}  // namespace vorta
