// A mix of uses and the lives of a job's components: the weighted sum of the uses, in JSON and
// CSV, and bad mixes and components refused with their place.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli_support.hpp"

namespace {

using namespace vorta::calc::cli_test;
using Json = nlohmann::json;

// The long-haul tractor under three uses with four components: the mix must be the weighted
// sum of its uses (damage, cycles, trip) and every result must reach JSON and CSV.
TEST(CalcMix, SampleJobGivesTheMixAndTheComponentLives) {
  const fs::path dir = work_folder("mix");
  const Outcome c = calc(dir, "--job tahac-16s-zivotnost.toml");
  ASSERT_EQ(c.exit_code, 0) << c.err;
  const Json doc = Json::parse(read_text(dir / "tahac-16s-zivotnost.json"));
  ASSERT_EQ(doc["computations"].size(), 1u);
  const Json& computation = doc["computations"][0];
  const Json& mix = computation["mix"];
  ASSERT_EQ(mix["sets"].size(), 3u);
  ASSERT_EQ(computation["runs"].size(), 3u);
  EXPECT_EQ(mix["stages"].size(), computation["runs"][0]["stages"].size());
  EXPECT_EQ(computation["units"]["life_km"], "km");
  double weights = 0.0, cc = 0.0, time = 0.0;
  for (const Json& run : computation["runs"]) {
    const double w = run["weight"].get<double>();
    weights += w;
    cc += w * run["summary"]["CC"].get<double>();
    time += w * run["trip"]["time_s"].get<double>();
  }
  EXPECT_DOUBLE_EQ(weights, 1.0);
  EXPECT_NEAR(mix["summary"]["CC"].get<double>(), cc, 1e-6 * cc);
  EXPECT_NEAR(mix["trip"]["time_s"].get<double>(), time, 1e-6 * time);

  // Damage accumulates linearly: the mix's damage is the weighted sum of the uses' damages.
  ASSERT_EQ(mix["components"].size(), 4u);
  ASSERT_EQ(computation["components"].size(), 12u);
  for (const Json& component : mix["components"]) {
    SCOPED_TRACE(component["name"].get<std::string>());
    double damage = 0.0;
    for (const Json& use : computation["components"])
      if (use["name"] == component["name"])
        for (const Json& set : mix["sets"])
          if (set["conditions"] == use["conditions"])
            damage += set["weight"].get<double>() * use["damage"].get<double>();
    EXPECT_NEAR(component["damage"].get<double>(), damage, 1e-6 * damage);
    EXPECT_NEAR(component["life_km"].get<double>(), 100.0 / damage, 1e-5 * 100.0 / damage);
    double per_stage = 0.0, most = 0.0;
    std::string governing;
    for (const auto& [label, d] : component["damage_per_stage"].items()) {
      per_stage += d.get<double>();
      if (d.get<double>() > most) {
        most = d.get<double>();
        governing = label;
      }
    }
    EXPECT_NEAR(per_stage, component["damage"].get<double>(), 1e-9 * damage);
    EXPECT_EQ(component["governing_stage"], governing);
    EXPECT_GT(component["equivalent_torque_Nm"].get<double>(), 0.0);
  }
  EXPECT_EQ(mix["components"][0]["damage_per_stage"].size(), 1u);  // the gear pair of one stage

  // CSV: the uses' rows and the mix's, and the component tables.
  const std::string runs = read_text(dir / "tahac-16s-zivotnost" / "runs.csv");
  EXPECT_NE(runs.find(",mix,axle,100,\"mix=11:0.5,12:0.3,14:0.2\",1,"), std::string::npos) << runs;
  const std::string components = read_text(dir / "tahac-16s-zivotnost" / "components.csv");
  EXPECT_EQ(std::count(components.begin(), components.end(), '\n'), 17);
  EXPECT_NE(components.find("damage,life_km,life_h,governing_stage,equivalent_torque_Nm\n"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "tahac-16s-zivotnost" / "component_stages.csv"));
  fs::remove_all(dir);
}

struct BadMix {
  std::string text;     // the job file, or command line arguments after "args:"
  std::string message;  // the whole of standard error
};

TEST(CalcMix, BadMixesAndComponentsAreRefusedWithTheirPlace) {
  const std::string help = "vorta-calc: napoveda: vorta-calc --help\n";
  const std::string computation =
      "[[computation]]\nvehicle = \"tahac-16s.dat\"\njson = \"out.json\"\n"
      "mix = [{ conditions = \"11\", weight = 0.5 }, { conditions = \"12\", weight = 0.5 }]\n";
  const std::string pinion =
      "[[component]]\nname = \"pinion\"\naggregate = \"axle\"\nexponent = 6\ntorque_Nm = 18000\n"
      "cycles = 3e6\n";
  const std::vector<BadMix> cases = {
      {"args:tahac-16s.dat --mix 11:0.5,12:0.4 --json out.json",
       "vorta-calc: --mix 11:0.5,12:0.4: soucet podilu je 0.9, ma byt 1\n"},
      {"args:tahac-16s.dat --mix 11:0.5,12 --json out.json",
       "vorta-calc: --mix 11:0.5,12: ocekavano SADA:PODIL,SADA:PODIL,... (napr. 11:0.5,12:0.3,14:0.2; sada 0, 1 .. 6, "
       "11 .. 16 nebo 12/16)\n"},
      {"args:tahac-16s.dat --mix 11:0.5,12:0.5 --result r.txt",
       "vorta-calc: --mix: smes se zapisuje jen do --json a --csv, ne do --print a --result\n" + help},
      {"args:dodavka.dat --mix 11:0.5,14:0.5 --json out.json",
       "vorta-calc: dodavka.dat: S(1) mimo povoleny rozsah (0, 1 .. 4, 11 .. 13) [--mix 11:0.5,14:0.5]\n"},
      {computation + "[[component]]\nname = \"pinion\"\naggregate = \"axle\"\nexponent = -1\ntorque_Nm = 18000\n"
                     "rule = \"palmgren\"\ncolour = 2\n",
       "vorta-calc: job.toml: [[component]] 1 (pinion): exponent: ocekavano cislo > 0\n"
       "vorta-calc: job.toml: [[component]] 1 (pinion): cycles: chybi (cislo > 0)\n"
       "vorta-calc: job.toml: [[component]] 1 (pinion): rule: povoleno elementary, haibach, original\n"
       "vorta-calc: job.toml: [[component]] 1 (pinion): colour: neznama polozka (name, aggregate, stages, exponent, "
       "torque_Nm, cycles, knee_cycles, rule)\n"},
      {computation + pinion + pinion, "vorta-calc: job.toml: [[component]] 2 (pinion): name: nazev je uz pouzit\n"},
      // A rule below the knee without a knee, and a knee before the declared point of the line.
      {computation + pinion + "rule = \"haibach\"\n",
       "vorta-calc: job.toml: [[component]] 1 (pinion): rule: haibach potrebuje koleno krivky: zadejte knee_cycles "
       "(>= cycles)\n"},
      {computation + pinion + "knee_cycles = 1e6\nrule = \"original\"\n",
       "vorta-calc: job.toml: [[component]] 1 (pinion): knee_cycles: koleno 1e+06 cyklu lezi pred zadanym bodem krivky "
       "(cycles 3e+06): knee_cycles musi byt >= cycles\n"},
      {computation +
           "[[component]]\nname = \"hub\"\naggregate = \"wheel\"\nexponent = 6\ntorque_Nm = 100\ncycles = 1e6\n",
       "vorta-calc: job.toml: [[component]] 1 (hub): aggregate: vozidlo tahac-16s.dat tento agregat nema (ma gearbox, "
       "auxiliary, axle)\n"},
      {computation + pinion + "stages = [\"L 4H\", \"S 9H\"]\n",
       "vorta-calc: job.toml: [[component]] 1 (pinion): stages: vozidlo tahac-16s.dat nema stupen \"S 9H\" (ma \"S 4H\", "
       "\"L 4H\", \"S 3H\", \"L 3H\", \"S 2H\", \"L 2H\", \"S 1H\", \"L 1H\", \"S 4D\", \"L 4D\", \"S 3D\", \"L 3D\", "
       "\"S 2D\", \"L 2D\", \"S 1D\", \"L 1D\", \"S-1D\", \"L-1D\")\n"},
  };
  const fs::path dir = work_folder("badmix");
  for (const BadMix& bad : cases) {
    SCOPED_TRACE(bad.text);
    Outcome c;
    if (bad.text.starts_with("args:")) {
      c = calc(dir, bad.text.substr(5));
    } else {
      write_text(dir / "job.toml", bad.text);
      c = calc(dir, "--job job.toml");
    }
    EXPECT_EQ(c.exit_code, 2);
    EXPECT_EQ(c.err.substr(0, bad.message.size()), bad.message);
    if (bad.message.back() == '\n') {
      EXPECT_EQ(c.err, bad.message);
    }
    EXPECT_FALSE(fs::exists(dir / "out.json"));
  }
  fs::remove_all(dir);
}

}  // namespace
