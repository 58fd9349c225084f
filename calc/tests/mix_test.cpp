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
  // The job mixes three uses, and each use becomes its own run, so the mix must list as many sets
  // as there are runs.
  ASSERT_EQ(mix["sets"].size(), 3u);
  ASSERT_EQ(computation["runs"].size(), 3u);
  EXPECT_EQ(mix["stages"].size(), computation["runs"][0]["stages"].size());
  EXPECT_EQ(computation["units"]["life_km"], "km");
  // These sums are built from each run's weight times its CC and its trip time, giving the figures
  // the mix must reproduce; the weights themselves must add to 1.
  double weights = 0.0, cc = 0.0, time = 0.0;
  for (const Json& run : computation["runs"]) {
    const double w = run["weight"].get<double>();
    weights += w;
    cc += w * run["summary"]["CC"].get<double>();
    time += w * run["trip"]["time_s"].get<double>();
  }
  EXPECT_DOUBLE_EQ(weights, 1.0);
  // The tolerance is relative, one part in a million of the expected sum, so it scales with the
  // size of CC and of the trip time.
  EXPECT_NEAR(mix["summary"]["CC"].get<double>(), cc, 1e-6 * cc);
  EXPECT_NEAR(mix["trip"]["time_s"].get<double>(), time, 1e-6 * time);

  // Damage accumulates linearly: the mix's damage is the weighted sum of the uses' damages.
  ASSERT_EQ(mix["components"].size(), 4u);
  // Four components under three uses give 4 x 3 = 12 per-use entries, beside the 4 entries of the
  // mix.
  ASSERT_EQ(computation["components"].size(), 12u);
  for (const Json& component : mix["components"]) {
    SCOPED_TRACE(component["name"].get<std::string>());
    double damage = 0.0;
    // For each per-use entry with this component's name, the weight of the mix set with the same
    // conditions is applied. An entry whose conditions match no set adds nothing.
    for (const Json& use : computation["components"])
      if (use["name"] == component["name"])
        for (const Json& set : mix["sets"])
          if (set["conditions"] == use["conditions"])
            damage += set["weight"].get<double>() * use["damage"].get<double>();
    EXPECT_NEAR(component["damage"].get<double>(), damage, 1e-6 * damage);
    // The expected life is 100 km divided by the mix damage, so damage counts per 100 km of trip.
    // For example, a damage of 1e-4 gives 1,000,000 km. The tolerance is 1e-5 relative.
    EXPECT_NEAR(component["life_km"].get<double>(), 100.0 / damage, 1e-5 * 100.0 / damage);
    double per_stage = 0.0, most = 0.0;
    std::string governing;
    // Because the comparison is strict, a tie keeps the first label met. nlohmann::json keeps
    // object keys sorted, so that is the alphabetically first label.
    for (const auto& [label, d] : component["damage_per_stage"].items()) {
      per_stage += d.get<double>();
      if (d.get<double>() > most) {
        most = d.get<double>();
        governing = label;
      }
    }
    // The per-stage damages must add back to the component's damage, within one part in a billion.
    EXPECT_NEAR(per_stage, component["damage"].get<double>(), 1e-9 * damage);
    EXPECT_EQ(component["governing_stage"], governing);
    EXPECT_GT(component["equivalent_torque_Nm"].get<double>(), 0.0);
  }
  EXPECT_EQ(mix["components"][0]["damage_per_stage"].size(), 1u);  // the gear pair of one stage

  // CSV: the uses' rows and the mix's, and the component tables.
  const std::string runs = read_text(dir / "tahac-16s-zivotnost" / "runs.csv");
  // The mix row's settings field holds commas, so it is written in quotes. Its weights 0.5 + 0.3 +
  // 0.2 add to 1.
  EXPECT_NE(runs.find(",mix,axle,100,\"mix=11:0.5,12:0.3,14:0.2\",1,"), std::string::npos) << runs;
  const std::string components = read_text(dir / "tahac-16s-zivotnost" / "components.csv");
  // 17 line ends: one header, the 12 per-use rows and the 4 rows of the mix.
  EXPECT_EQ(std::count(components.begin(), components.end(), '\n'), 17);
  EXPECT_NE(components.find("damage,life_km,life_h,governing_stage,equivalent_torque_Nm,stages,"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "tahac-16s-zivotnost" / "component_stages.csv"));
  // The folder is removed only when every ASSERT above has passed, because a failing ASSERT
  // returns from the test first.
  fs::remove_all(dir);
}

// The three axle ratios of the example job: each variant's pinion follows its ratio, each
// figure and the required life stand beside the life, in JSON and in components.csv.
TEST(CalcComponents, AxleRatioJobEchoesTheDefinitionAndTheRequiredLife) {
  const fs::path dir = work_folder("naprava");
  const Outcome c = calc(dir, "--job tahac-16s-naprava.toml");
  ASSERT_EQ(c.exit_code, 0) << c.err;
  const Json doc = Json::parse(read_text(dir / "tahac-16s-naprava.json"));
  // One computation for each of the three axle ratios the job sweeps.
  ASSERT_EQ(doc["computations"].size(), 3u);
  const Json& units = doc["computations"][0]["units"];
  EXPECT_EQ(units["knee_torque_Nm"], "N.m");
  EXPECT_EQ(units["reserve"], "1 (life / required life)");
  std::vector<double> torques;
  for (const Json& computation : doc["computations"]) {
    const double uik = computation["vehicle"]["UIK"].get<double>();
    // Each computation carries the per-use entries of its two components and, under the mix, one
    // entry per component.
    ASSERT_EQ(computation["components"].size(), 6u);  // two components under three uses
    ASSERT_EQ(computation["mix"]["components"].size(), 2u);
    for (const Json* list : {&computation["components"], &computation["mix"]["components"]})
      for (const Json& component : *list) {
        SCOPED_TRACE(component["name"].get<std::string>() + " UIK " + std::to_string(uik));
        const bool pinion = component["name"] == "axle drive pinion";
        // The variant's own S-N line: the expression evaluated with the swept ratio.
        const double torque = pinion ? 9500.0 * 4.11 / uik : 3300.0;
        EXPECT_NEAR(component["torque_Nm"].get<double>(), torque, 1e-6 * torque);
        // Only a figure given as an expression is echoed under "expressions", so the component
        // with plain numbers expects an empty object.
        const Json expressions = pinion ? Json{{"torque_Nm", "9500 * 4.11 / UIK"}} : Json::object();
        EXPECT_EQ(component["expressions"], expressions);
        // A component without a stage list reports the string "all", not an array.
        const Json stages = pinion ? Json("all") : Json::array({"L 4H"});
        EXPECT_EQ(component["stages"], stages);
        EXPECT_EQ(component["class_torque"], "upper");
        EXPECT_EQ(component["exponent"], pinion ? 6.0 : 6.6);
        EXPECT_EQ(component["cycles"], 3e6);
        // With the knee at the given point of 3e6 cycles, the knee torque must equal the point's
        // torque.
        EXPECT_EQ(component["knee_cycles"], 3e6);
        EXPECT_NEAR(component["knee_torque_Nm"].get<double>(), torque, 1e-6 * torque);  // knee at the point
        // The required life of [defaults]: damage over 10^6 km, reserve, met.
        EXPECT_EQ(component["required_life_km"], 1e6);
        // The requirement is given in km only, so the hour form stays null.
        EXPECT_TRUE(component["required_life_h"].is_null());
        const double damage = component["damage"].get<double>(), life = component["life_km"].get<double>();
        // The damage is per 100 km, so at the required 1e6 km it is multiplied by 1e6 / 100 = 1e4.
        // For example, 1e-4 per 100 km becomes 1.0. The tolerance is 1e-12 of that product.
        EXPECT_NEAR(component["damage_at_required_life"].get<double>(), damage * 1e6 / 100.0, 1e-12 * damage * 1e4);
        // The reserve is the life divided by the required life: 2,000,000 km against 1,000,000 km
        // gives 2.
        EXPECT_NEAR(component["reserve"].get<double>(), life / 1e6, 1e-12 * life);
        EXPECT_EQ(component["met"], life >= 1e6);
      }
    torques.push_back(computation["mix"]["components"][0]["torque_Nm"].get<double>());
  }
  // The mix pinion torque must fall strictly from the first computation to the third, following
  // 9500 x 4.11 / UIK.
  EXPECT_GT(torques[0], torques[1]);
  EXPECT_GT(torques[1], torques[2]);
  // Under the mix the pinion of the fastest ratio alone reaches 1,000,000 km.
  std::vector<Json> met;
  for (const Json& computation : doc["computations"]) met.push_back(computation["mix"]["components"][0]["met"]);
  EXPECT_EQ(met, (std::vector<Json>{true, false, false}));
  const std::string components = read_text(dir / "tahac-16s-naprava" / "components.csv");
  EXPECT_NE(components.find(",equivalent_torque_Nm,stages,class_torque,exponent,torque_Nm,cycles,knee_cycles,"
                            "knee_torque_Nm,expressions,required_life_km,required_life_h,damage_at_required_life,"
                            "reserve,met,recorded_damage,recorded_life_km,recorded_life_h,recorded_to_model_damage,"
                            "recorded_damage_at_required_life,recorded_reserve,recorded_met\n"),
            std::string::npos);
  // In components.csv an expression is written as "name = text", and the empty required_life_h
  // leaves two commas in a row.
  EXPECT_NE(components.find(",all,upper,6,9500,3000000,3000000,9500,torque_Nm = 9500 * 4.11 / UIK,1000000,,"),
            std::string::npos)
      << components;
  EXPECT_NE(components.find(",L 4H,upper,6.6,3300,3000000,3000000,3300,,1000000,,"), std::string::npos);
  fs::remove_all(dir);
}

// [defaults] gives every component its class torque and required life unless the component says
// its own; "middle" takes each level half a level lower, so the damage falls.
TEST(CalcComponents, DefaultsAndTheClassTorqueReachTheComponents) {
  const fs::path dir = work_folder("classtorque");
  // The first component takes class_torque and required_life_h from [defaults]. The second sets
  // its own class torque and a km requirement, and that replaces the default hours.
  write_text(dir / "job.toml",
             "[defaults]\nclass_torque = \"middle\"\nrequired_life_h = 20000\n"
             "[[computation]]\nvehicle = \"tahac-16s.dat\"\nconditions = 14\njson = \"out.json\"\n"
             "data = { UIK = 3.73 }\n"
             "[[component]]\nname = \"middle\"\naggregate = \"gearbox\"\nexponent = \"W(1) + 4\"\n"
             "torque_Nm = \"MM * UIG(1) * 2\"\ncycles = 2e6\n"
             "[[component]]\nname = \"upper\"\naggregate = \"gearbox\"\nexponent = 6\ntorque_Nm = 5000\n"
             "cycles = 2e6\nclass_torque = \"upper\"\nrequired_life_km = 5e5\n");
  const Outcome c = calc(dir, "--job job.toml");
  ASSERT_EQ(c.exit_code, 0) << c.err;
  const Json doc = Json::parse(read_text(dir / "out.json"));
  const Json& computation = doc["computations"][0];
  const Json& middle = computation["components"][0];
  const Json& upper = computation["components"][1];
  // W(1) is 2 and MM 2500 N.m, UIG(1) 1.00: the same line as the second component.
  EXPECT_EQ(middle["exponent"], 6.0);
  EXPECT_EQ(middle["torque_Nm"], 5000.0);
  EXPECT_EQ(middle["class_torque"], "middle");
  EXPECT_EQ(upper["class_torque"], "upper");
  EXPECT_LT(middle["damage"].get<double>(), upper["damage"].get<double>());
  // The middle class counts each level half a level lower, so the equivalent torque falls along
  // with the damage.
  EXPECT_LT(middle["equivalent_torque_Nm"].get<double>(), upper["equivalent_torque_Nm"].get<double>());
  EXPECT_EQ(middle["required_life_h"], 20000.0);
  // The hour requirement from [defaults] leaves the km form null for the component that does not
  // set its own.
  EXPECT_TRUE(middle["required_life_km"].is_null());
  // The reserve here compares hours with hours: life_h divided by the required 20000 h.
  EXPECT_NEAR(middle["reserve"].get<double>(), middle["life_h"].get<double>() / 20000.0, 1e-9);
  EXPECT_EQ(upper["required_life_km"], 5e5);
  EXPECT_TRUE(upper["required_life_h"].is_null());
  // met must agree with the life compared to the component's own 5e5 km.
  EXPECT_EQ(upper["met"], upper["life_km"].get<double>() >= 5e5);
  fs::remove_all(dir);
}

// An expression that gives a figure out of its range for one variant refuses that variant alone
// (exit 1), naming the variant, the component, the figure and the value; the others are written.
TEST(CalcComponents, AFigureOutOfRangeRefusesItsComputation) {
  const fs::path dir = work_folder("figurerange");
  // Each case adds one figure to this head, which sweeps UIK over 3.73 and 4.11, so each case
  // yields two variants of one computation.
  const std::string head =
      "[[computation]]\nvehicle = \"tahac-16s.dat\"\nconditions = 11\njson = \"out.json\"\n"
      "vary = { UIK = [3.73, 4.11] }\n"
      "[[component]]\nname = \"pinion\"\naggregate = \"axle\"\nexponent = 6\ncycles = 3e6\n";
  struct Case {
    std::string figure, message;
  } cases[] = {
      {"torque_Nm = \"1e5 * (UIK - 3.73)\"\n",
       "vorta-calc: tahac-16s.dat: -c 11 [UIK=3.73]: job.toml: [[component]] 1 (pinion): torque_Nm: vyraz \"1e5 * (UIK "
       "- 3.73)\" dava 0, mimo povoleny rozsah (1 .. 1e7)\n"},
      {"torque_Nm = 18000\nknee_cycles = \"(UIK > 4) ? 1e7 : 1e6\"\n",
       "vorta-calc: tahac-16s.dat: -c 11 [UIK=3.73]: job.toml: [[component]] 1 (pinion): knee_cycles: koleno 1000000 cyklu "
       "lezi pred zadanym bodem krivky (cycles 3000000): knee_cycles musi byt >= cycles\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.figure);
    write_text(dir / "job.toml", head + k.figure);
    const Outcome c = calc(dir, "--job job.toml");
    EXPECT_EQ(c.exit_code, 1);
    // The whole of standard error must match: the tractor notices, then the refusal, then the
    // count of computations made.
    EXPECT_EQ(c.err, kTractorNotices + k.message + "vorta-calc: spocteno 1 z 2 vypoctu\n");
    const Json doc = Json::parse(read_text(dir / "out.json"));
    ASSERT_EQ(doc["computations"].size(), 1u);
    // The computation left in the JSON is the variant at UIK 4.11.
    EXPECT_NEAR(doc["computations"][0]["vehicle"]["UIK"].get<double>(), 4.11, 1e-6);
  }
  // An index beyond the vehicle's gearbox ratios: no computation can be made.
  write_text(dir / "job.toml", head + "torque_Nm = \"1000 * UIG(9)\"\n");
  const Outcome c = calc(dir, "--job job.toml");
  // UIG(9) fails for both variants, since the vehicle's gearbox positions end at 5, so nothing is
  // computed and the exit code is 2 rather than 1. The job-reading check below allows positions up
  // to 20.
  EXPECT_EQ(c.exit_code, 2);
  EXPECT_NE(c.err.find("torque_Nm: vyraz \"1000 * UIG(9)\": UIG(9): pozice mimo 1 .. 5\n"), std::string::npos) << c.err;
  fs::remove_all(dir);
}

// A message that ends in a line end must equal the whole of the error text; without one, only its
// start is compared.
struct BadMix {
  std::string text;     // the job file, or command line arguments after "args:"
  std::string message;  // the whole of standard error
};

// The bad mixes and components, each with the whole of its standard error.
std::vector<BadMix> bad_mixes() {
  // The help hint follows only the refusal of --mix with --result; the other messages end without
  // it.
  const std::string help = "vorta-calc: napoveda: vorta-calc --help\n";
  // A valid two-set mix: weights 0.5 + 0.5 add to 1, so every refusal below comes from the
  // component tables or the keys that follow.
  const std::string computation =
      "[[computation]]\nvehicle = \"tahac-16s.dat\"\njson = \"out.json\"\n"
      "mix = [{ conditions = \"11\", weight = 0.5 }, { conditions = \"12\", weight = 0.5 }]\n";
  // A complete component with no rule, knee or stage list. Appending it twice gives the
  // duplicate-name case.
  const std::string pinion =
      "[[component]]\nname = \"pinion\"\naggregate = \"axle\"\nexponent = 6\ntorque_Nm = 18000\n"
      "cycles = 3e6\n";
  // A file with several faults expects one line per fault, in the order shown: table by table, key
  // by key.
  return {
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
       "torque_Nm, cycles, knee_cycles, rule, class_torque, required_life_km, required_life_h)\n"},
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
      // Every label a component lacks at once, for each component that lacks any.
      {computation + pinion + "stages = [\"S 9H\", \"L 4H\", \"X\"]\n" +
           "[[component]]\nname = \"gear\"\naggregate = \"gearbox\"\nstages = [\"4H\"]\nexponent = 6\ntorque_Nm = 3000\n"
           "cycles = 3e6\n",
       "vorta-calc: job.toml: [[component]] 1 (pinion): stages: vozidlo tahac-16s.dat nema stupne \"S 9H\", \"X\" (ma \"S 4H\", \"L 4H\", \"S 3H\", \"L 3H\", \"S 2H\", \"L 2H\", \"S 1H\", \"L 1H\", \"S 4D\", \"L 4D\", "
       "\"S 3D\", \"L 3D\", \"S 2D\", \"L 2D\", \"S 1D\", \"L 1D\", \"S-1D\", \"L-1D\")\n"
       "vorta-calc: job.toml: [[component]] 2 (gear): stages: vozidlo tahac-16s.dat nema stupen \"4H\" (ma \"S 4H\", \"L 4H\", \"S 3H\", \"L 3H\", \"S 2H\", \"L 2H\", \"S 1H\", \"L 1H\", \"S 4D\", \"L 4D\", "
       "\"S 3D\", \"L 3D\", \"S 2D\", \"L 2D\", \"S 1D\", \"L 1D\", \"S-1D\", \"L-1D\")\n"},
      // Expressions: a name not allowed, a malformed one, a decimal comma, an index beyond its list.
      {computation + "[[component]]\nname = \"pinion\"\naggregate = \"axle\"\nexponent = 6\n"
                     "torque_Nm = \"18000 * 4.11 / UIKK\"\ncycles = \"3e6 * (1 + LC\"\nknee_cycles = \"uik * 1e6\"\n",
       "vorta-calc: job.toml: [[component]] 1 (pinion): torque_Nm: vyraz \"18000 * 4.11 / UIKK\": neznamy nazev nebo "
       "zapis 'UIKK' na znaku 16; povoleno MM, NM, LW, NL, GP, GN, MS, NS, NP, NZ, NC, DMD, UIK, DND, UIR, RD, GK, "
       "UIS(i), UIG(i), UID(i), LC, ZPAT, PLIZ, FI, EPSLC, W(k), NY(i), TR(i), ETA(i)\n"
       "vorta-calc: job.toml: [[component]] 1 (pinion): cycles: vyraz \"3e6 * (1 + LC\": chybi zaviraci zavorka na konci "
       "vyrazu\n"
       "vorta-calc: job.toml: [[component]] 1 (pinion): knee_cycles: vyraz \"uik * 1e6\": neznamy nazev nebo zapis 'uik' "
       "na znaku 1 (myslite UIK?); povoleno MM, NM, LW, NL, GP, GN, MS, NS, NP, NZ, NC, DMD, UIK, DND, UIR, RD, GK, "
       "UIS(i), UIG(i), UID(i), LC, ZPAT, PLIZ, FI, EPSLC, W(k), NY(i), TR(i), ETA(i)\n"},
      {computation + "[[component]]\nname = \"pinion\"\naggregate = \"axle\"\nexponent = \"UIG(25)\"\n"
                     "torque_Nm = \"18000 * 4,11 / UIK\"\ncycles = \"\"\n",
       "vorta-calc: job.toml: [[component]] 1 (pinion): exponent: vyraz \"UIG(25)\": UIG(25): pozice mimo 1 .. 20\n"
       "vorta-calc: job.toml: [[component]] 1 (pinion): torque_Nm: vyraz \"18000 * 4,11 / UIK\": neocekavana carka "
       "(desetinna mista oddeluje tecka: 4.11)\n"
       "vorta-calc: job.toml: [[component]] 1 (pinion): cycles: vyraz \"\": prazdny vyraz\n"},
      // Required lives and the class torque: one requirement per table, positive and finite, in
      // [defaults] or [[component]] only.
      {computation + pinion + "required_life_km = 1e6\nrequired_life_h = 20000\nclass_torque = \"top\"\n",
       "vorta-calc: job.toml: [[component]] 1 (pinion): class_torque: povoleno \"upper\" (horni mez tridy L/10 x MM) "
       "nebo \"middle\" (stred tridy)\n"
       "vorta-calc: job.toml: [[component]] 1 (pinion): required_life_km, required_life_h: zadejte jen jednu "
       "pozadovanou zivotnost: v km (required_life_km) nebo v hodinach jizdy (required_life_h)\n"},
      {"[defaults]\nrequired_life_h = -5\n" + computation + pinion + "required_life_km = inf\n",
       "vorta-calc: job.toml: [defaults]: required_life_h: ocekavano kladne konecne cislo, napr. required_life_h = 20000\n"
       "vorta-calc: job.toml: [[component]] 1 (pinion): required_life_km: ocekavano kladne konecne cislo, napr. "
       "required_life_km = 1000000\n"},
      {"[defaults]\nrequired_life_km = \"1e6\"\n" + computation + "required_life_h = 100\n" + pinion,
       "vorta-calc: job.toml: [defaults]: required_life_km: ocekavano kladne konecne cislo, napr. required_life_km = "
       "1000000\n"
       "vorta-calc: job.toml: [[computation]] 1: required_life_h: patri do [defaults] nebo do [[component]]\n"},
  };
}

TEST(CalcMix, BadMixesAndComponentsAreRefusedWithTheirPlace) {
  const std::vector<BadMix> cases = bad_mixes();
  const fs::path dir = work_folder("badmix");
  for (const BadMix& bad : cases) {
    SCOPED_TRACE(bad.text);
    Outcome c;
    if (bad.text.starts_with("args:")) {
      // The first five characters are the "args:" marker; the rest is passed as the command line.
      c = calc(dir, bad.text.substr(5));
    } else {
      // The same job.toml is overwritten for each case, so no case reads an earlier one's file.
      write_text(dir / "job.toml", bad.text);
      c = calc(dir, "--job job.toml");
    }
    EXPECT_EQ(c.exit_code, 2);
    const std::string err = after_notices(c.err);
    // The prefix comparison also covers messages that end mid-line, where later text is not pinned
    // down.
    EXPECT_EQ(err.substr(0, bad.message.size()), bad.message);
    if (bad.message.back() == '\n') {
      EXPECT_EQ(err, bad.message);
    }
    // No case may leave out.json behind. The file is never deleted between cases, so this also
    // checks that the earlier cases wrote nothing.
    EXPECT_FALSE(fs::exists(dir / "out.json"));
  }
  fs::remove_all(dir);
}

}  // namespace
