#include "compute/measured_spectrum.hpp"

#include <gtest/gtest.h>

namespace vorta {
namespace {

constexpr double kMM = 2000.0;

TEST(MeasuredSpectrum, LevelBoundariesBelongToTheLowerLevel) {
  struct Case {
    double relative;
    int level;
  } cases[] = {{0.0, 0},   {-0.3, 0},  {1e-6, 1},  {0.1, 1},  {0.1000001, 2}, {0.45, 5},
               {0.5, 5},   {0.5 + 1e-12, 5}, {0.51, 6}, {2.4, 24}, {2.41, 24},    {9.0, 24}};
  for (const Case& c : cases) EXPECT_EQ(torque_level(c.relative), c.level) << c.relative;
}

// A shaft with two stages: the first as the clutch itself, the second behind a ratio of 2 (the
// shaft carries twice the engine torque and turns at half its speed).
MeasuredShaft two_stages(DistanceSource distance = DistanceSource::VehicleSpeed) {
  MeasuredShaft shaft;
  shaft.MM = kMM;
  shaft.stages = {{1.0, 1.0, 10.0}, {2.0, 2.0, 20.0}};
  shaft.distance = distance;
  shaft.RD = 0.5;
  return shaft;
}

// Samples every second at 600 1/min (10 revolutions a second) from `from` to `to` seconds.
void run(MeasuredCounter& counter, double from, double to, double torque, int stage, double speed_kmh = 36.0) {
  for (double t = from; t <= to; t += 1.0) {
    MeasuredSample s;
    s.time_s = t;
    s.torque_Nm = torque;
    s.speed_rpm = 600.0;
    s.stage = stage;
    s.vehicle_speed_kmh = speed_kmh;
    counter.add(s);
  }
}

TEST(MeasuredSpectrum, ConstantTorqueCountsItsRevolutionsOnItsLevelAndStage) {
  MeasuredCounter counter(two_stages());
  // 0.45 x MM for 100 s at 10 revolutions a second: 1000 revolutions at level 5 of stage 0;
  // the interval from the last sample of a stage counts with that stage.
  run(counter, 0.0, 99.0, 0.45 * kMM, 0);
  // A gear change: the next 1000 revolutions at the shaft's 0.9 x MM are stage 1's, referred to
  // the clutch: 0.45 x MM at level 5, and 2000 engine revolutions.
  run(counter, 100.0, 199.0, 0.9 * kMM, 1);
  // Braking torque goes to the coast distribution of its stage, never into the drive one.
  run(counter, 200.0, 250.0, -0.25 * kMM, 1);
  const MeasuredCounts& c = counter.counts();
  EXPECT_DOUBLE_EQ(c.stages[0].drive[4], 1000.0);
  EXPECT_DOUBLE_EQ(c.stages[0].time_s, 100.0);
  EXPECT_DOUBLE_EQ(c.stages[1].drive[4], 2000.0);
  EXPECT_DOUBLE_EQ(c.stages[1].coast[1], 1000.0);  // 0.125 x MM at the clutch: level 2, 50 s x 2 x 10
  double drive = 0.0;
  for (const StageCounts& s : c.stages)
    for (double n : s.drive) drive += n;
  EXPECT_DOUBLE_EQ(drive, 3000.0);
  EXPECT_EQ(c.samples, 251);
  EXPECT_DOUBLE_EQ(c.counted_s, 250.0);
  EXPECT_NEAR(c.distance_km, 2.5, 1e-12);  // 250 s at 36 km/h
}

TEST(MeasuredSpectrum, GapsAreReportedNotBridged) {
  MeasuredCounter counter(two_stages());
  run(counter, 0.0, 10.0, 0.45 * kMM, 0);
  MeasuredSample late;
  late.time_s = 10.0 + 2.5;  // beyond the limit of 2 s
  late.torque_Nm = 0.45 * kMM;
  late.speed_rpm = 600.0;
  late.stage = 0;
  late.vehicle_speed_kmh = 36.0;
  EXPECT_EQ(counter.add(late), SampleStep::Gap);
  late.time_s += 2.0;  // the limit itself is no gap
  EXPECT_EQ(counter.add(late), SampleStep::Counted);
  const MeasuredCounts& c = counter.counts();
  EXPECT_EQ(c.gaps, 1);
  EXPECT_DOUBLE_EQ(c.gap_s, 2.5);
  EXPECT_DOUBLE_EQ(c.counted_s, 12.0);
  EXPECT_DOUBLE_EQ(c.stages[0].drive[4], 120.0);
}

TEST(MeasuredSpectrum, RefusesTimeGoingBackAStepUnderAMicrosecondAndAFallingOdometerWithoutCounting) {
  MeasuredCounter counter(two_stages(DistanceSource::Odometer));
  MeasuredSample s;
  s.speed_rpm = 600.0;
  s.torque_Nm = 0.45 * kMM;
  s.stage = 0;
  s.distance_km = 1.0;
  EXPECT_EQ(counter.add(s), SampleStep::First);
  EXPECT_EQ(counter.add(s), SampleStep::TimeNotRising);
  s.time_s = 1e-320;
  EXPECT_EQ(counter.add(s), SampleStep::StepTooShort);
  s.time_s = 1.0;
  s.distance_km = 0.9;
  EXPECT_EQ(counter.add(s), SampleStep::DistanceFalling);
  s.distance_km = 1.01;
  EXPECT_EQ(counter.add(s), SampleStep::Counted);
  EXPECT_DOUBLE_EQ(counter.counts().stages[0].drive[4], 10.0);
  EXPECT_NEAR(counter.counts().distance_km, 0.01, 1e-12);
}

TEST(MeasuredSpectrum, StagelessRowsZeroTorqueAndOverloadAreKeptApart) {
  MeasuredShaft shaft = two_stages(DistanceSource::WheelTurns);
  MeasuredCounter counter(shaft);
  run(counter, 0.0, 10.0, 0.3 * kMM, -1);  // no stage: at the shaft, no distance
  run(counter, 11.0, 21.0, 0.0, 0);        // no torque: no level
  run(counter, 22.0, 32.0, 3.0 * kMM, 0);  // above 2.4 x MM: held at level 24
  const MeasuredCounts& c = counter.counts();
  EXPECT_DOUBLE_EQ(c.unassigned.drive[2], 110.0);  // up to the sample at 11 s
  EXPECT_DOUBLE_EQ(c.zero_torque_revolutions, 110.0);
  EXPECT_DOUBLE_EQ(c.stages[0].drive[23], 100.0);
  EXPECT_DOUBLE_EQ(c.above_top_revolutions, 100.0);
  // The distance from the wheel turns of the known stage: 210 engine revolutions / 10 x 2 pi 0.5 m.
  EXPECT_NEAR(c.distance_km, 210.0 / 10.0 * 2.0 * 3.14159265358979 * 0.5 / 1000.0, 1e-12);
}

}  // namespace
}  // namespace vorta
