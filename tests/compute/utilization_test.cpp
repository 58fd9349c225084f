#include "compute/computation.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "compute/trip_values.hpp"
#include "compute/vehicle_rules.hpp"
#include "support/test_vehicles.hpp"

namespace vorta {
namespace {

using testing::splitter_tractor;
using testing::terrain_truck;
using testing::wide_two_speed_truck;

// The entry point with a request of the vehicle under one condition code, with the results at
// the input of one aggregate (0 gearbox .. 3 wheel reduction).
Computation compute_for(BasicData d, std::int16_t code, int aggregate, std::array<float, 2> lamd = {0, 0},
                        void (*tweak)(SpecialRequirements&) = nullptr) {
  Request request;
  request.data = d;
  set_special_defaults(request.special, request.data);
  request.special.LAMD = lamd;
  if (tweak) tweak(request.special);
  request.conditions.S = {code, code};
  request.aggregate[static_cast<size_t>(aggregate)] = 1;
  Computation c = compute(request);
  EXPECT_EQ(c.KOD, kOk);
  EXPECT_EQ(c.shares, SharesPrompt::None);
  return c;
}

double row_sum(const std::array<float, kLevels>& row) {
  double s = 0;
  for (float v : row) s += v;
  return s;
}

// The sums an engineer checks first, for every computed run.
void expect_invariants(const RunResults& run, float share, const char* what) {
  ASSERT_TRUE(run.computed) << what;
  EXPECT_NEAR(run.TAUC, share, 1e-6) << what;
  EXPECT_NEAR(run.LAMC, share, 1e-6) << what;
  double stage_sum = 0;
  for (int I = 1; I <= run.NR; ++I) {
    double percent = row_sum(run.percent[static_cast<size_t>(I)]);
    if (percent != 0.0) {
      EXPECT_NEAR(std::fabs(percent), 100.0 * (1.0 - run.EPSLC), 1e-3) << what << " row " << I;
    }
    stage_sum += std::fabs(row_sum(run.cycles[static_cast<size_t>(I)]));
    for (int L = 0; L < kLevels; ++L) {
      EXPECT_TRUE(std::isfinite(run.cycles[static_cast<size_t>(I)][static_cast<size_t>(L)])) << what;
      EXPECT_TRUE(std::isfinite(run.percent[static_cast<size_t>(I)][static_cast<size_t>(L)])) << what;
    }
    for (float mi : run.MI[static_cast<size_t>(I - 1)]) EXPECT_TRUE(std::isfinite(mi)) << what;
  }
  EXPECT_NEAR(row_sum(run.percent[0]), 100.0 * (1.0 - run.EPSLC), 1e-3) << what;
  EXPECT_NEAR(row_sum(run.cycles[0]), stage_sum, stage_sum * 1e-5) << what;
  EXPECT_NEAR(run.NT, stage_sum, stage_sum * 1e-5) << what;
  for (float v : {run.NYC, run.ETAC, run.DZETC, run.time_h, run.speed_kmh, run.CC})
    EXPECT_TRUE(std::isfinite(v)) << what;
}

TEST(Utilization, LongDistanceTractorAtTheGearboxInput) {
  Computation x = compute_for(splitter_tractor(), 11, 0);
  ASSERT_EQ(x.runs.size(), 1u);
  const RunResults& run = x.runs[0];
  expect_invariants(run, 1.0f, "tractor");
  EXPECT_EQ(run.NR, 14);
  // Model 11 on the highway: the fast stages carry the time, the slowest forward stages little.
  EXPECT_GT(run.TAU[0], run.TAU[11]);
  EXPECT_GT(run.EPSLC, 0.0f);
  EXPECT_GT(run.NRAZC, 0);
  // Every forward stage got its computed engine-speed utilization, between NM/NL and 0.9.
  for (int i = 0; i < 12; ++i) {
    EXPECT_GT(x.special.NY[static_cast<size_t>(i)], 1100.0f / 1900.0f - 1e-6f);
    EXPECT_LT(x.special.NY[static_cast<size_t>(i)], 0.9f);
  }
  // At the gearbox input the reverse stages keep positive cycles.
  EXPECT_GE(run.C[13], 0.0f);
  EXPECT_FLOAT_EQ(run.CYKLOVY[3], 1.0f);
}

TEST(Utilization, EquivalentTorqueWithExponentOneIsTheMeanTorque) {
  Computation x = compute_for(splitter_tractor(), 2, 0, {0, 0}, [](SpecialRequirements& s) { s.W[0] = 1.0f; });
  const RunResults& run = x.runs[0];
  for (int I = 1; I <= run.NR; ++I) {
    const auto& row = run.cycles[static_cast<size_t>(I)];
    double cycles = 0, weighted = 0;
    for (int L = 1; L <= kLevels; ++L) {
      cycles += row[static_cast<size_t>(L - 1)];
      weighted += row[static_cast<size_t>(L - 1)] * L / 10.0;
    }
    if (cycles == 0) {
      EXPECT_EQ(run.MI[static_cast<size_t>(I - 1)][0], 0.0f);
      continue;
    }
    EXPECT_NEAR(run.MI[static_cast<size_t>(I - 1)][0], weighted / cycles, 1e-5) << I;
  }
}

TEST(Utilization, ReverseStagesBehindTheGearboxTurnTheOtherWay) {
  Computation x = compute_for(splitter_tractor(), 11, 2);  // axle drive
  const RunResults& run = x.runs[0];
  expect_invariants(run, 1.0f, "axle");
  ASSERT_GT(run.NCYC[13], 0.0f);
  EXPECT_LT(run.C[13], 0.0f);
  EXPECT_FLOAT_EQ(run.CYKLOVY[13], x.data.UIG[13] * 1.0f);
  for (int L = 0; L < kLevels; ++L) {
    EXPECT_LE(run.cycles[14][static_cast<size_t>(L)], 0.0f);
    EXPECT_GE(run.cycles[0][static_cast<size_t>(L)], 0.0f);  // the total row stays positive
  }
  // CC counts the reverse cycles as positive.
  double c = 0;
  for (int i = 0; i < run.NR; ++i) c += std::fabs(run.C[static_cast<size_t>(i)]);
  EXPECT_NEAR(run.CC, c, c * 1e-5);
}

TEST(Utilization, RoadTerrainRunsShareThePath) {
  Computation x = compute_for(terrain_truck(), 15, 3, {0.3f, 0.7f});
  ASSERT_EQ(x.runs.size(), 2u);
  expect_invariants(x.runs[0], 0.3f, "run 1");
  expect_invariants(x.runs[1], 0.7f, "run 2");
  EXPECT_NEAR(x.runs[0].distance_km, 30.0f, 1e-4);
  EXPECT_NEAR(x.runs[1].distance_km, 70.0f, 1e-4);
  // The creeper (stage 6) and reverse (stage 7) have their time and spectra.
  EXPECT_GT(x.runs[1].TAU[5], 0.0f);
  EXPECT_GT(x.runs[1].NCYC[6], 0.0f);
  // The NY defaults found in run 1 serve run 2 unchanged.
  Computation only2 = compute_for(terrain_truck(), 15, 3, {0.0f, 1.0f});
  EXPECT_FALSE(only2.runs[0].computed);
  expect_invariants(only2.runs[1], 1.0f, "only run 2");
}

TEST(Utilization, SplitCreeperStagesAllGetTheirShare) {
  // A three-ratio splitter with a creeper gives three creeper stages; each derives from its
  // own slow forward stage.
  BasicData d = terrain_truck();
  d.UIS = {1.0f, 1.1f, 1.21f};
  d.UID = {1.0f, 0.0f};
  d.NZ = 0;
  derive_splitter_count(d);
  derive_ratio_count(d);
  Computation x = compute_for(d, 14, 0);
  const RunResults& run = x.runs[0];
  expect_invariants(run, 1.0f, "split creeper");
  ASSERT_EQ(x.data.NC, 3);
  for (int K = 16; K <= 18; ++K) {
    EXPECT_GT(run.NCYC[static_cast<size_t>(K - 1)], 0.0f) << K;
  }
}

TEST(Utilization, ZeroSharesAndDegenerateTrips) {
  // No reverse use: the reverse stage gets nothing.
  Computation noReverse = compute_for(splitter_tractor(), 11, 0, {0, 0}, [](SpecialRequirements& s) { s.ZPAT = 0; });
  EXPECT_EQ(noReverse.runs[0].TAU[13], 0.0f);
  EXPECT_EQ(noReverse.runs[0].NCYC[13], 0.0f);
  // A trip of no length: every count, percent and trip value is 0, nothing is NaN.
  Computation none = compute_for(splitter_tractor(), 11, 0, {0, 0}, [](SpecialRequirements& s) { s.LC = 0; });
  const RunResults& run = none.runs[0];
  EXPECT_EQ(run.NT, 0.0f);
  EXPECT_EQ(run.time_h, 0.0f);
  EXPECT_EQ(run.speed_kmh, 0.0f);
  for (float v : run.MIS) EXPECT_EQ(v, 0.0f);
  // A clutch without slip torque.
  BasicData d = splitter_tractor();
  d.MS = 0;
  expect_invariants(compute_for(d, 1, 0).runs[0], 1.0f, "MS 0");
  // The switch off: the whole path carries engine traction.
  Computation full =
      compute_for(splitter_tractor(), 11, 0, {0, 0}, [](SpecialRequirements& s) { s.respect_unloaded = 0; });
  EXPECT_EQ(full.runs[0].EPSLC, 0.0f);
  expect_invariants(full.runs[0], 1.0f, "switch off");
}

// Extreme values that the dialogues accept must not turn a figure into NaN or infinity: a
// Wohler exponent of 2200 (the power mean then stays near the highest torque), an exponent
// near 0, an enormous trip length, an absurd efficiency.
TEST(Utilization, ExtremeButAcceptedValuesStayFinite) {
  Computation steep = compute_for(splitter_tractor(), 11, 2, {0, 0}, [](SpecialRequirements& s) {
    s.W[2] = 2200.0f;
    s.W[3] = 1e-30f;
    s.ETA[4] = 2200.0f;
  });
  const RunResults& run = steep.runs[0];
  for (int i = 0; i < run.NR; ++i)
    for (float mi : run.MI[static_cast<size_t>(i)]) EXPECT_TRUE(std::isfinite(mi)) << i;
  for (float mis : run.MIS) EXPECT_TRUE(std::isfinite(mis));
  EXPECT_GT(run.MIS[2], run.MIS[1]);  // a steeper curve weighs the high torques more
  Computation far = compute_for(splitter_tractor(), 11, 0, {0, 0}, [](SpecialRequirements& s) { s.LC = 3e38f; });
  for (const auto& row : far.runs[0].cycles)
    for (float v : row) EXPECT_TRUE(std::isfinite(v));
  for (float v : {far.runs[0].NT, far.runs[0].CC, far.runs[0].time_h, far.runs[0].distance_km})
    EXPECT_TRUE(std::isfinite(v));
}

TEST(Utilization, TripTimeIsTheSameForEveryAggregate) {
  Computation atGearbox = compute_for(splitter_tractor(), 11, 0);
  Computation atAxle = compute_for(splitter_tractor(), 11, 2);
  EXPECT_NEAR(atGearbox.runs[0].time_h, atAxle.runs[0].time_h, 1e-5);
  EXPECT_GT(atGearbox.runs[0].time_h, 0.5f);
  EXPECT_LT(atGearbox.runs[0].speed_kmh, 120.0f);
  EXPECT_NEAR(atGearbox.runs[0].time_s, 3600.0f * atGearbox.runs[0].time_h, 1e-2);
  // The printed NYC refers to the aggregate: at the axle it is far below the engine's.
  EXPECT_LT(atAxle.runs[0].NYC, atGearbox.runs[0].NYC);
}

TEST(TripTotals, TimeConversions) {
  RunResults run;
  run.LAMC = 1.0f;
  run.STIME = 1.0f;
  BasicData d;
  d.NL = 2000;
  d.RD = 0.5f;
  const float PI = 3.14159265f;
  // Choose NYC so that the trip of 100 km takes exactly 2 hours.
  run.NYC_engine = static_cast<float>(100.0 / (2.0 * PI * 0.12 * 2000 * 0.5));
  compute_trip(run, d, 100.0f, PI);
  EXPECT_NEAR(run.time_h, 2.0f, 1e-5);
  EXPECT_NEAR(run.time_s, 7200.0f, 1e-2);
  EXPECT_NEAR(run.speed_kmh, 50.0f, 1e-4);
  EXPECT_NEAR(run.distance_km, 100.0f, 1e-5);
}

TEST(Utilization, AGearSpreadBeyondTheModelIsRefusedNotComputed) {
  Request request;
  request.data = wide_two_speed_truck();
  set_special_defaults(request.special, request.data);
  request.conditions.S = {1, 1};
  request.aggregate = {1, 0, 0, 0};
  const Computation refused = compute(request);
  EXPECT_EQ(refused.KOD, kGearSpreadOutOfRange);
  EXPECT_TRUE(refused.runs.empty());
  // Engine-speed utilizations given for every stage are used as given.
  request.special.NY[0] = 0.7f;
  request.special.NY[1] = 0.6f;
  const Computation given = compute(request);
  ASSERT_EQ(given.KOD, kOk);
  ASSERT_EQ(given.runs.size(), 1u);
  for (float lam : given.runs[0].LAM) EXPECT_GE(lam, 0.0f);
  EXPECT_GT(given.runs[0].CC, 0.0f);
}

}  // namespace
}  // namespace vorta
