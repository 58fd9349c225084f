// The operating conditions calibrated on a recording, proved by round trips on the long-haul
// tractor: the free model with a transport-use model's triples is that model, and a spectrum
// made by a known free model is fitted back to it.
#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "cli_support.hpp"
#include "compute/calibration_fit.hpp"
#include "compute/condition_catalogue.hpp"
#include "compute/vehicle_rules.hpp"
#include "study/calibration.hpp"
#include "study/vehicle_file.hpp"

namespace vorta::calc::cli_test {
namespace {

Request tractor_request() {
  Request request;
  EXPECT_EQ(study::read_vehicle_file((kExamples / "tahac-16s.dat").string(), request.data), "");
  set_special_defaults(request.special, request.data);
  request.aggregate = {1, 0, 0, 0};
  return request;
}

RunResults first_run(const Request& request) {
  const Computation c = compute(request);
  EXPECT_EQ(c.KOD, kOk);
  EXPECT_FALSE(c.runs.empty());
  return c.runs.empty() ? RunResults{} : c.runs.front();
}

TEST(Calibration, FreeModelWithAModelsTriplesIsThatModel) {
  Request request = tractor_request();
  const float P = specific_mass(request.data);
  for (std::int16_t code : {11, 12, 13, 14, 15, 16}) {
    if (!code_admitted(code, P)) continue;
    SCOPED_TRACE("code " + std::to_string(code));
    request.conditions = Conditions{};
    request.conditions.S = {code, code};
    const RunResults model = first_run(request);
    request.conditions = free_conditions(code_triples(code, Conditions{}, P));
    const RunResults free = first_run(request);
    // The shares, as rounded, and the shift counts are the same; the counts and equivalent
    // torques to the last digit of single precision (the model's tables are held in double
    // precision, the free model's figures in single, 0.7 against 0.7f).
    EXPECT_EQ(free.TAU, model.TAU);
    EXPECT_EQ(free.LAM, model.LAM);
    EXPECT_EQ(free.NRAZ, model.NRAZ);
    for (std::size_t I = 0; I <= kMaxStages; ++I)
      for (std::size_t L = 0; L < kLevels; ++L)
        EXPECT_NEAR(free.cycles[I][L], model.cycles[I][L], 2e-6f * std::fabs(model.cycles[I][L])) << I << " " << L;
    for (std::size_t k = 0; k < kExponents; ++k) EXPECT_NEAR(free.MIS[k], model.MIS[k], 2e-6f * model.MIS[k]);
  }
}

TEST(Calibration, StickBreakingKeepsEveryPointAValidFreeModel) {
  const FreeModelPoint space(80.0f);  // all six classes admitted
  ASSERT_EQ(space.classes().size(), 6u);
  FreeTriples t;
  t.BETA = {1, 0.8, 0.5, 0.5, 0.2, 0};
  t.GAMA = {0.7, 0.6, 1, 0.9, 0.3, 0.1};
  t.DELTA = {0.4, 0.3, 0, 0.2, 0.1, 0};
  const FreeTriples back = space.triples(space.point(t));
  for (std::size_t k = 0; k < kRoadClasses; ++k) {
    EXPECT_NEAR(back.BETA[k], t.BETA[k], 1e-12);
    EXPECT_NEAR(back.GAMA[k], t.GAMA[k], 1e-12);
    EXPECT_NEAR(back.DELTA[k], t.DELTA[k], 1e-12);
  }
  const std::vector<double> corner(space.size(), 1.0);
  const FreeTriples all_first = space.triples(corner);
  EXPECT_DOUBLE_EQ(all_first.DELTA[0], 1.0);
  // A light vehicle is asked for classes 1 to 3 only: the others never take a share.
  const FreeModelPoint light(10.0f);
  EXPECT_EQ(light.classes(), (std::vector<int>{1, 2, 3}));
  const FreeTriples half = light.triples(std::vector<double>(light.size(), 0.5));
  EXPECT_DOUBLE_EQ(half.DELTA[0] + half.DELTA[1] + half.DELTA[2], 1.0);
  EXPECT_EQ(half.DELTA[3], 0.0);
}

TEST(Calibration, SpectrumOfAKnownFreeModelIsFittedBack) {
  Request request = tractor_request();
  FreeTriples known;
  known.BETA = {1.0, 0.8, 0.6, 0, 0, 0};
  known.GAMA = {0.7, 0.9, 1.0, 0, 0, 0};
  known.DELTA = {0.5, 0.3, 0.2, 0, 0, 0};
  request.conditions = free_conditions(known);
  const RunResults made = first_run(request);
  const FitTarget target = target_of(made);

  study::Calibration fit;
  ASSERT_EQ(study::calibrate(request, target, request.special.W, fit), "");

  EXPECT_TRUE(fit.converged);
  EXPECT_LT(fit.objective_after, fit.objective_before);
  // Every stage's spectrum within 2 % of the one it was made from (its equivalent torques and
  // its cycles).
  for (std::size_t i = 0; i < target.cycles.size(); ++i) {
    SCOPED_TRACE("stage " + fit.stages[i].label);
    double made_total = 0.0, fitted_total = 0.0;
    for (std::size_t L = 0; L < kLevels; ++L) {
      made_total += target.cycles[i][L];
      fitted_total += std::fabs(fit.calibrated.cycles[i + 1][L]);
    }
    if (made_total == 0.0) continue;
    EXPECT_NEAR(fitted_total / made_total, 1.0, 0.02);
    for (const auto& ratio : fit.stages[i].after)
      if (ratio) {
        EXPECT_NEAR(*ratio, 1.0, 0.02);
      }
  }
  // The known triples where the recording determines them.
  auto determined = [&](const std::string& name) {
    return std::ranges::find(fit.undetermined, name) == fit.undetermined.end();
  };
  for (int i : fit.classes) {
    const auto k = static_cast<std::size_t>(i - 1);
    const std::string index = "(" + std::to_string(i) + ")";
    if (determined("DELTA" + index)) {
      EXPECT_NEAR(fit.fitted.DELTA[k], known.DELTA[k], 0.05) << "DELTA" << index;
    }
    if (known.DELTA[k] == 0.0) continue;
    if (determined("BETA" + index)) {
      EXPECT_NEAR(fit.fitted.BETA[k], known.BETA[k], 0.05) << "BETA" << index;
    }
    if (determined("GAMA" + index)) {
      EXPECT_NEAR(fit.fitted.GAMA[k], known.GAMA[k], 0.05) << "GAMA" << index;
    }
  }
}

// A search cut short says it has not converged and still gives the best point it found, a valid
// free model no worse than where it started.
TEST(Calibration, ASearchCutShortIsMarkedNotConvergedWithItsBestPoint) {
  Request request = tractor_request();
  request.conditions = Conditions{};
  request.conditions.S = {13, 13};
  const FitTarget target = target_of(first_run(request));
  study::Calibration fit;
  study::CalibrationSettings settings;
  settings.max_evaluations = 5;
  ASSERT_EQ(study::calibrate(request, target, request.special.W, fit, settings), "");
  EXPECT_FALSE(fit.converged);
  EXPECT_LE(fit.objective_after, fit.objective_before + 1e-9);
  double delta = 0.0;
  for (double d : fit.fitted.DELTA) delta += d;
  EXPECT_NEAR(delta, 1.0, 1e-9);
  EXPECT_NE(fit.job_fragment.find("conditions = 0"), std::string::npos);
}

TEST(Calibration, ARecordingThatCannotDetermineAnythingIsRefusedSayingWhatIsMissing) {
  const Request request = tractor_request();
  study::Calibration fit;
  EXPECT_NE(study::calibrate(request, FitTarget{}, request.special.W, fit).find("chybi sloupec gear"),
            std::string::npos);
  FitTarget one_stage;
  one_stage.cycles.assign(3, {});
  one_stage.time_share = {0, 1, 0};
  one_stage.cycles[1][4] = 1e6;
  EXPECT_NE(study::calibrate(request, one_stage, request.special.W, fit).find("jen v jednom"), std::string::npos);
}

// --calibrate on the synthetic recording of the tractor: the fit and its fragment in the JSON,
// the fragment a study takes as it is, the recorded life of a component beside the model's; and
// a calibration without a recording, or on a recording without stages, is refused.
TEST(Calibration, CommandLineFitsTheRecordingAndTheFragmentIsAStudysConditions) {
  const fs::path dir = work_folder("calibrate");
  fs::copy_file(kExamples / "tahac-16s-zaznam-synteticky.csv", dir / "rec.csv");
  const Outcome o = calc(dir, "tahac-16s.dat -c 11 --measured rec.csv --calibrate --json out.json");
  ASSERT_EQ(o.exit_code, 0) << o.err;
  const auto doc = nlohmann::json::parse(read_text(dir / "out.json"));
  const auto& k = doc["computations"][0]["calibration"];
  EXPECT_TRUE(k["converged"].get<bool>());
  EXPECT_LT(k["objective_after"].get<double>(), k["objective_before"].get<double>());
  EXPECT_EQ(k["classes"], nlohmann::json::parse("[1, 2, 3, 4, 5, 6]"));
  double delta = 0.0;
  for (const auto& d : k["DELTA"]) delta += d.get<double>();
  EXPECT_NEAR(delta, 1.0, 1e-9);
  EXPECT_EQ(k["stages"].size(), doc["computations"][0]["runs"][0]["stages"].size());

  write_text(dir / "variants.toml", "[[computation]]\nvehicle = \"tahac-16s.dat\"\njson = \"variants.json\"\n" +
                                        k["job_fragment"].get<std::string>());
  const Outcome variants = calc(dir, "--job variants.toml");
  ASSERT_EQ(variants.exit_code, 0) << variants.err;
  const auto study = nlohmann::json::parse(read_text(dir / "variants.json"));
  const auto& total = study["computations"][0]["runs"][0]["stages"];
  ASSERT_FALSE(total.empty());
  EXPECT_EQ(study["computations"][0]["request"]["conditions"], "0");

  const Outcome bare = calc(dir, "tahac-16s.dat -c 11 --calibrate --json bare.json");
  EXPECT_EQ(bare.exit_code, 2);
  EXPECT_NE(bare.err.find("--calibrate: kalibrace provoznich podminek potrebuje zaznam"), std::string::npos) << bare.err;
  EXPECT_FALSE(fs::exists(dir / "bare.json"));
  write_text(dir / "nogear.csv", "time_s,torque_Nm,speed_rpm,vehicle_speed_kmh\n0,1000,1200,50\n1,1000,1200,50\n2,1000,1200,50\n");
  const Outcome nogear = calc(dir, "tahac-16s.dat -c 11 --measured nogear.csv --calibrate --json nogear.json");
  EXPECT_NE(nogear.exit_code, 0);
  EXPECT_NE(nogear.err.find("chybi sloupec gear"), std::string::npos) << nogear.err;
  EXPECT_FALSE(fs::exists(dir / "nogear.json") && read_text(dir / "nogear.json").find("calibration") != std::string::npos);
  fs::remove_all(dir);
}

// A component's life on the recording beside the model's: the damage of the recording's drive
// counts with the same S-N line, its life over LC, against the required life, and the ratio.
TEST(Calibration, ComponentLifeOnTheRecordingStandsBesideTheModels) {
  const fs::path dir = work_folder("recorded-life");
  fs::copy_file(kExamples / "tahac-16s-zaznam-synteticky.csv", dir / "rec.csv");
  write_text(dir / "life.toml",
             "[defaults]\nrequired_life_km = 1000000\n[[computation]]\nvehicle = \"tahac-16s.dat\"\nconditions = 11\n"
             "special = { LC = 100 }\nmeasured = \"rec.csv\"\njson = \"life.json\"\ncsv = \"life\"\n[[component]]\nname = \"pair\"\n"
             "aggregate = \"gearbox\"\nstages = [\"S 4H\"]\nexponent = 6.0\ntorque_Nm = 3300.0\ncycles = 3.0e6\n");
  const Outcome o = calc(dir, "--job life.toml");
  ASSERT_EQ(o.exit_code, 0) << o.err;
  const auto doc = nlohmann::json::parse(read_text(dir / "life.json"));
  const auto& c = doc["computations"][0]["components"][0];
  const double damage = c["recorded_damage"].get<double>(), life = c["recorded_life_km"].get<double>();
  ASSERT_GT(damage, 0.0);
  EXPECT_NEAR(life, 100.0 / damage, 1e-9 * life);  // LC = 100 km
  EXPECT_NEAR(c["recorded_to_model_damage"].get<double>(), damage / c["damage"].get<double>(), 1e-12);
  EXPECT_NEAR(c["recorded_reserve"].get<double>(), life / 1e6, 1e-9 * life);
  EXPECT_EQ(c["recorded_met"].get<bool>(), life >= 1e6);
  // The comparison's damage of the component is the same figure.
  const std::string csv = read_text(dir / "life" / "components.csv");
  EXPECT_NE(csv.find(",recorded_damage,recorded_life_km,"), std::string::npos);
  fs::remove_all(dir);
}

TEST(Calibration, JobFragmentIsTheFreeModel) {
  FreeTriples t;
  t.BETA = {1, 0.8, 0.6, 0, 0, 0};
  t.GAMA = {0.7, 0.9, 1, 0, 0, 0};
  t.DELTA = {0.5, 0.3, 0.2, 0, 0, 0};
  EXPECT_EQ(study::calibrated_job_fragment(t),
            "conditions = 0\nfree_model = { BETA = [1.0, 0.8, 0.6, 0.0, 0.0, 0.0], GAMA = [0.7, 0.9, 1.0, 0.0, 0.0, "
            "0.0], DELTA = [0.5, 0.3, 0.2, 0.0, 0.0, 0.0] }\n");
}

}  // namespace
}  // namespace vorta::calc::cli_test
