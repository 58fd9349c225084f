// Use mixes and component life: a mix must follow from the spectra of its uses as any run does,
// and the damage of a component must agree with the equivalent torques and the S-N line.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "compute/component_life.hpp"
#include "compute/computation.hpp"
#include "compute/use_mix.hpp"
#include "compute/vehicle_rules.hpp"
#include "input/basic_data_file.hpp"
#include "support/paths.hpp"
#include "support/session_driver.hpp"

namespace vorta {
namespace {

namespace fs = std::filesystem;

// The long-haul tractor of the examples in one condition code, results at `aggregate`
// (0 gearbox .. 2 axle), the special requirements at their defaults.
Request tractor(std::int16_t code, std::size_t aggregate, float LC = 100.0f) {
  const std::string text = testing::read_file(test::examples() / "tahac-16s.dat");
  std::istringstream file(text);
  Request request;
  EXPECT_EQ(
      parse_basic_data([&](std::string& line) { return static_cast<bool>(std::getline(file, line)); }, request.data),
      kOk);
  set_special_defaults(request.special, request.data);
  request.special.LC = LC;
  request.conditions.S = {code, code};
  request.aggregate[aggregate] = 1;
  return request;
}

void expect_near_relative(double actual, double expected, double relative, const std::string& what) {
  EXPECT_NEAR(actual, expected, relative * std::max(std::fabs(expected), 1e-30)) << what;
}

TEST(UseMix, OneUseWithWeightOneIsThatUse) {
  // At the axle drive, so that the reverse stages carry their minus sign through the mix.
  const Computation c = compute(tractor(12, 2));
  ASSERT_EQ(c.KOD, kOk);
  const MixedUse use{&c, 1.0};
  const MixedRuns mixed = mix_uses({&use, 1}, false);
  ASSERT_EQ(mixed.fault, MixFault::None);
  ASSERT_EQ(mixed.runs.size(), 1u);
  const RunResults& m = mixed.runs[0];
  const RunResults& r = c.runs[0];
  EXPECT_EQ(m.labels, r.labels);
  EXPECT_EQ(m.cycles, r.cycles);
  EXPECT_EQ(m.percent, r.percent);
  EXPECT_EQ(m.C, r.C);
  EXPECT_EQ(m.MI, r.MI);
  EXPECT_EQ(m.MIS, r.MIS);
  EXPECT_EQ(m.CC, r.CC);
  EXPECT_EQ(m.NT, r.NT);
  EXPECT_EQ(m.TAU, r.TAU);
  EXPECT_EQ(m.DZETA, r.DZETA);
  EXPECT_EQ(m.NRAZ, r.NRAZ);
  for (int i = 0; i < r.NR; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (r.TAU[k] > 0.0f) expect_near_relative(m.NYR[k], r.NYR[k], 1e-6, "NY " + r.labels[k]);
  }
  expect_near_relative(m.NYC, r.NYC, 1e-6, "NYC");
  EXPECT_EQ(m.time_s, r.time_s);
  EXPECT_EQ(m.distance_km, r.distance_km);
}

TEST(UseMix, SpectraAndTripsAreLinearInTheWeights) {
  const Computation a = compute(tractor(11, 0)), b = compute(tractor(14, 0));
  for (double w : {0.0, 0.25, 0.5, 0.9}) {
    SCOPED_TRACE(w);
    const MixedUse uses[] = {{&a, w}, {&b, 1.0 - w}};
    const MixedRuns mixed = mix_uses(uses, true);
    ASSERT_EQ(mixed.fault, MixFault::None);
    const RunResults& m = mixed.runs[0];
    const RunResults &ra = a.runs[0], &rb = b.runs[0];
    for (int I = 0; I <= m.NR; ++I)
      for (std::size_t L = 0; L < kLevels; ++L) {
        const double expected =
            w * ra.cycles[static_cast<std::size_t>(I)][L] + (1.0 - w) * rb.cycles[static_cast<std::size_t>(I)][L];
        EXPECT_NEAR(m.cycles[static_cast<std::size_t>(I)][L], expected, 1e-5 * std::fabs(expected) + 1e-3);
      }
    expect_near_relative(m.CC, w * ra.CC + (1.0 - w) * rb.CC, 1e-6, "CC");
    expect_near_relative(m.time_s, w * ra.time_s + (1.0 - w) * rb.time_s, 1e-6, "time");
    expect_near_relative(m.TAUC, w * ra.TAUC + (1.0 - w) * rb.TAUC, 1e-6, "TAUC");
    EXPECT_EQ(m.DZETC, std::max(ra.DZETC, rb.DZETC));
  }
}

// A use of one stage "X" with `cycles` engine revolutions at level L only.
Computation one_level_use(int L, float cycles, float momentovy, float cyklovy) {
  Computation c;
  c.special.W = {1.0f, 3.0f, 6.0f, 9.0f, 3.0f, 3.0f};
  RunResults run;
  run.computed = run.reported = true;
  run.NR = 1;
  run.labels[0] = "X";
  run.MOMENTOVY[0] = momentovy;
  run.CYKLOVY[0] = cyklovy;
  run.TAU[0] = run.LAM[0] = 1.0f;
  run.time_h = 1.0f;
  run.cycles[1][static_cast<std::size_t>(L - 1)] = cycles;
  c.runs.push_back(run);
  return c;
}

TEST(UseMix, EquivalentTorquesComeFromTheMixedSpectrum) {
  // Half the distance with 1000 revolutions at torque 1.0 x MM, half with 1000 at 2.0 x MM: the
  // mix has 500 of each, so MI for W = 3 is ((500 x 1 + 500 x 8) / 1000)^(1/3) = 4.5^(1/3).
  // Averaging the uses' MI (1 and 2) would give 1.5 instead.
  for (const auto& [momentovy, cyklovy] : {std::pair{1.0f, 1.0f}, {0.5f, 2.0f}}) {
    const Computation a = one_level_use(10, 1000.0f, momentovy, cyklovy),
                      b = one_level_use(20, 1000.0f, momentovy, cyklovy);
    const MixedUse uses[] = {{&a, 0.5}, {&b, 0.5}};
    const MixedRuns mixed = mix_uses(uses, true);
    ASSERT_EQ(mixed.fault, MixFault::None);
    const RunResults& m = mixed.runs[0];
    EXPECT_FLOAT_EQ(m.NCYC[0], 1000.0f);
    EXPECT_FLOAT_EQ(m.C[0], 1000.0f / cyklovy);
    EXPECT_FLOAT_EQ(m.CC, 1000.0f / cyklovy);
    EXPECT_FLOAT_EQ(m.MI[0][0], 1.5f * momentovy);                                         // W = 1
    EXPECT_FLOAT_EQ(m.MI[0][1], static_cast<float>(std::cbrt(4.5) * momentovy));           // W = 3
    EXPECT_FLOAT_EQ(m.MI[0][2], static_cast<float>(std::pow(32.5, 1.0 / 6) * momentovy));  // W = 6
    EXPECT_FLOAT_EQ(m.MIS[1], m.MI[0][1]);
    EXPECT_FLOAT_EQ(m.percent[1][9], 50.0f);
  }
}

TEST(UseMix, UsesWithOtherStagesAreRefused) {
  Computation a = one_level_use(10, 1000.0f, 1.0f, 1.0f), b = one_level_use(10, 1000.0f, 1.0f, 1.0f);
  b.runs[0].labels[0] = "Y";
  const MixedUse uses[] = {{&a, 0.5}, {&b, 0.5}};
  EXPECT_EQ(mix_uses(uses, true).fault, MixFault::DifferentStages);
  b.runs[0].run = 2;
  EXPECT_EQ(mix_uses(uses, true).fault, MixFault::DifferentRuns);
}

std::vector<RunResults> reported(const Computation& c) {
  std::vector<RunResults> runs;
  for (const RunResults& run : c.runs)
    if (run.reported) runs.push_back(run);
  return runs;
}

TEST(ComponentLife, ElementaryRuleFollowsFromTheEquivalentTorques) {
  // With the elementary rule and no knee, the damage of a stage is
  // (MM x MI)^W x C / (torque^W x cycles): the life follows from MI alone.
  const Request request = tractor(11, 2);
  const Computation c = compute(request);
  const std::vector<RunResults> runs = reported(c);
  const RunResults& run = runs[0];
  const double MM = request.data.MM;
  for (std::size_t k = 0; k < kExponents; ++k) {
    const double W = c.special.W[k];
    Component component{"pinion", {}, W, 20000.0, 2.0e6, std::nullopt, DamageRule::Elementary};
    for (int i = 0; i < run.NR; ++i) {
      const auto s = static_cast<std::size_t>(i);
      if (run.C[s] == 0.0f) continue;
      component.stages = {stage_name(run.labels[s])};
      const ComponentLife life = component_life(component, runs, runs, request.data.MM, request.special.LC, run.time_h);
      const double expected = std::pow(MM * run.MI[s][k] / 20000.0, W) * std::fabs(run.C[s]) / 2.0e6;
      expect_near_relative(life.damage, expected, 2e-5, run.labels[s] + " W " + std::to_string(W));
      expect_near_relative(life.equivalent_torque_Nm, MM * run.MI[s][k], 1e-5, "equivalent torque");
    }
    // The whole vehicle: MIS and CC.
    component.stages.clear();
    const ComponentLife life = component_life(component, runs, runs, request.data.MM, request.special.LC, run.time_h);
    expect_near_relative(life.damage, std::pow(MM * run.MIS[k] / 20000.0, W) * run.CC / 2.0e6, 2e-5, "all stages");
    expect_near_relative(*life.life_km, request.special.LC / life.damage, 1e-12, "life");
  }
}

// One stage: MM = 1000 N.m, torque ratio and revolutions ratio 2 to the component's input.
RunResults two_level_stage(double cycles_L5, double cycles_L10) {
  RunResults run;
  run.NR = 1;
  run.labels[0] = "S 1H";
  run.MOMENTOVY[0] = 2.0f;
  run.CYKLOVY[0] = 2.0f;
  run.cycles[1][4] = static_cast<float>(cycles_L5);
  run.cycles[1][9] = static_cast<float>(cycles_L10);
  return run;
}

TEST(ComponentLife, KneeRulesOnASpectrumStraddlingTheKnee) {
  // The worked example of the method: 10^6 cycles at 1000 N.m and 10^5 at 2000 N.m at the
  // component (2 x 10^6 and 2 x 10^5 engine revolutions), S-N line 4000 N.m at 10^6 cycles, k = 5,
  // knee at 10^8 cycles (1592.4 N.m), a trip of 100 km in 2 hours.
  const std::vector<RunResults> runs{two_level_stage(2.0e6, 2.0e5)};
  Component component{"shaft", {}, 5.0, 4000.0, 1.0e6, 1.0e8, DamageRule::Elementary};
  struct Case {
    DamageRule rule;
    double damage, life_km;
  } cases[] = {
      {DamageRule::Elementary, 0.0041015625, 24380.952},  // 1/1024 + 1/320
      {DamageRule::Haibach, 0.00327686583, 30516.965},    // N(1000) = 10^8 x (1592.43 / 1000)^9
      {DamageRule::Original, 0.003125, 32000.0},          // nothing below the knee
  };
  for (const Case& c : cases) {
    component.rule = c.rule;
    const ComponentLife life = component_life(component, runs, runs, 1000.0f, 100.0f, 2.0);
    expect_near_relative(life.damage, c.damage, 1e-8, "damage");
    expect_near_relative(*life.life_km, c.life_km, 1e-7, "life km");
    expect_near_relative(*life.life_h, 2.0 / c.damage, 1e-7, "life h");
    EXPECT_EQ(life.governing_stage, "S 1H");
    expect_near_relative(life.equivalent_torque_Nm, 1307.2881, 1e-7, "equivalent torque");
  }
  // Without a knee every rule is the straight line.
  component.knee_cycles.reset();
  component.rule = DamageRule::Original;
  expect_near_relative(component_life(component, runs, runs, 1000.0f, 100.0f, 2.0).damage, 0.0041015625, 1e-8,
                       "no knee");
}

TEST(ComponentLife, ClassTorqueTakesTheTopOrTheMiddleOfTheLevel) {
  // The worked example's spectrum, elementary rule: level 5 holds the cycles between 0.4 and
  // 0.5 x MM, level 10 those between 0.9 and 1.0 x MM. "middle" takes them at 900 and 1900 N.m
  // at the component: D = (900 / 4000)^5 + 0.1 x (1900 / 4000)^5.
  const std::vector<RunResults> runs{two_level_stage(2.0e6, 2.0e5)};
  Component component{"shaft", {}, 5.0, 4000.0, 1.0e6, std::nullopt, DamageRule::Elementary};
  struct Case {
    ClassTorque class_torque;
    double damage, equivalent_torque;
  } cases[] = {
      {ClassTorque::Upper, 0.0041015625, 1307.28813959},
      {ClassTorque::Middle, 0.0029947158203125, 1227.5878395},
  };
  for (const Case& c : cases) {
    component.class_torque = c.class_torque;
    const ComponentLife life = component_life(component, runs, runs, 1000.0f, 100.0f, 2.0);
    expect_near_relative(life.damage, c.damage, 1e-9, "damage");
    expect_near_relative(*life.life_km, 100.0 / c.damage, 1e-9, "life km");
    expect_near_relative(life.equivalent_torque_Nm, c.equivalent_torque, 1e-8, "equivalent torque");
  }
  EXPECT_DOUBLE_EQ(level_torque(24, ClassTorque::Upper), 2.4);
  EXPECT_DOUBLE_EQ(level_torque(1, ClassTorque::Middle), 0.05);
}

TEST(ComponentLife, LifeAgainstARequiredLife) {
  // D = 0.0041015625 over 100 km driven in 2 hours: a life of 24381 km or 487.6 hours.
  const std::vector<RunResults> runs{two_level_stage(2.0e6, 2.0e5)};
  const Component component{"shaft", {}, 5.0, 4000.0, 1.0e6, std::nullopt, DamageRule::Elementary};
  const ComponentLife life = component_life(component, runs, runs, 1000.0f, 100.0f, 2.0);
  struct Case {
    RequiredLife required;
    double damage, reserve;
    bool met;
  } cases[] = {
      {{1.0e6, false}, 41.015625, 0.02438095238095238, false},  // 1,000,000 km: 41 times the damage allowed
      {{20000.0, false}, 0.8203125, 1.219047619047619, true},
      {{400.0, true}, 0.8203125, 1.219047619047619, true},      // 400 hours of driving
      {{24000.0, false}, 0.984375, 1.0158730158730158, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.required.value);
    const LifeAgainstRequired result = against_required(life, c.required, 100.0f, 2.0);
    expect_near_relative(result.damage, c.damage, 1e-12, "damage at the required life");
    ASSERT_TRUE(result.reserve.has_value());
    expect_near_relative(*result.reserve, c.reserve, 1e-12, "reserve");
    EXPECT_EQ(result.met, c.met);
  }
  // Without damage any requirement is met, with no reserve to state.
  const std::vector<RunResults> idle{two_level_stage(0.0, 0.0)};
  const LifeAgainstRequired none =
      against_required(component_life(component, idle, idle, 1000.0f, 100.0f, 2.0), {1.0e6, false}, 100.0f, 2.0);
  EXPECT_EQ(none.damage, 0.0);
  EXPECT_FALSE(none.reserve.has_value());
  EXPECT_TRUE(none.met);
}

TEST(ComponentLife, LifeInKilometresDoesNotDependOnTheTrip) {
  const Component component{"pinion", {}, 6.0, 18000.0, 3.0e6, 3.0e6, DamageRule::Haibach};
  double life_km = 0.0, damage = 0.0;
  for (float LC : {100.0f, 1000.0f, 1.0e6f}) {
    SCOPED_TRACE(LC);
    const Computation c = compute(tractor(13, 2, LC));
    const std::vector<RunResults> runs = reported(c);
    const ComponentLife life = component_life(component, runs, runs, c.data.MM, LC, runs[0].time_h);
    if (damage == 0.0) {
      damage = life.damage / LC;
      life_km = *life.life_km;
    }
    expect_near_relative(life.damage / LC, damage, 1e-5, "damage per km");
    expect_near_relative(*life.life_km, life_km, 1e-5, "life");
  }
}

TEST(ComponentLife, NoCyclesNoDamage) {
  const std::vector<RunResults> runs{two_level_stage(0.0, 0.0)};
  const ComponentLife life = component_life({"idle", {}, 5.0, 4000.0, 1.0e6, std::nullopt, DamageRule::Elementary},
                                            runs, runs, 1000.0f, 100.0f, 2.0);
  EXPECT_EQ(life.damage, 0.0);
  EXPECT_FALSE(life.life_km.has_value());
  EXPECT_EQ(life.governing_stage, "");
  EXPECT_EQ(life.equivalent_torque_Nm, 0.0);
}

}  // namespace
}  // namespace vorta
