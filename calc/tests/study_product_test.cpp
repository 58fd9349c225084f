// A study is the product of its vehicles, condition sets and swept values; threads and shards
// change nothing but the time and which part of it is written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli_support.hpp"

namespace {

using namespace vorta::calc::cli_test;
using Json = nlohmann::json;

// Several condition sets and sweeps give their product, named by the placeholders; a study in
// which the model refuses one vehicle writes the others and ends with 1.
TEST(CalcStudy, ProductOfSetsAndSweepsAndPartialFailure) {
  const fs::path dir = work_folder("study");
  Outcome c =
      calc(dir, "autobus.dat -c 12 -c 13 --vary LC=50,100 --result 'r-{vehicle}-{conditions}-{n}.txt' --json -");
  ASSERT_EQ(c.exit_code, 0) << c.err;
  const Json doc = Json::parse(c.out);
  ASSERT_EQ(doc["computations"].size(), 4u);
  // The swept values vary slowest, the condition sets in the order given.
  EXPECT_EQ(doc["computations"][1]["request"]["conditions"], "13");
  EXPECT_EQ(doc["computations"][1]["request"]["set"]["LC"], "50");
  EXPECT_EQ(doc["computations"][2]["request"]["conditions"], "12");
  EXPECT_EQ(doc["computations"][2]["request"]["set"]["LC"], "100");
  for (const char* file : {"r-autobus-12-1.txt", "r-autobus-13-2.txt", "r-autobus-12-3.txt", "r-autobus-13-4.txt"})
    EXPECT_TRUE(fs::exists(dir / file)) << file;

  c = calc(dir, "autobus.dat wide-two-speed.dat -c 1 --json partial.json --print 'p-{vehicle}.txt'");
  EXPECT_EQ(c.exit_code, 1);
  EXPECT_EQ(c.err, no_reduction("autobus.dat") + no_reduction("wide-two-speed.dat") +
                       "vorta-calc: wide-two-speed.dat: -c 1: rozsah prevodu mimo oblast modelu (kod 15)\n"
                       "vorta-calc: spocteno 1 z 2 vypoctu\n");
  EXPECT_EQ(Json::parse(read_text(dir / "partial.json"))["computations"].size(), 1u);
  EXPECT_TRUE(fs::exists(dir / "p-autobus.txt"));
  EXPECT_FALSE(fs::exists(dir / "p-wide-two-speed.txt"));

  // -c all: one computation per code the van admits, the others listed.
  c = calc(dir, "dodavka.dat -c all --json -");
  ASSERT_EQ(c.exit_code, 0) << c.err;
  EXPECT_EQ(c.err, "vorta-calc: dodavka.dat: -c all: vynechany kody, ktere vozidlo nepripousti: 5, 6, 14, 15, 16\n" +
                       no_reduction("dodavka.dat"));
  EXPECT_EQ(Json::parse(c.out)["computations"].size(), 7u);
  fs::remove_all(dir);
}

// Per-stage settings take the gearbox speeds of the record in order, fewer values leaving the
// rest at their defaults; one TR value sets every stage.
TEST(CalcStudy, PerStageSettingsFollowTheGearboxSpeeds) {
  const fs::path dir = work_folder("settings");
  const Outcome c = calc(dir, "autobus.dat -c 13 --set NY=0.7,0.65 --set TR=2 --set W=2,4 --json -");
  ASSERT_EQ(c.exit_code, 0) << c.err;
  const Json special = Json::parse(c.out)["computations"][0]["request"]["special"];
  EXPECT_EQ(special["NY"], Json::parse("[0.7,0.65,0.0,0.0,0.0,0.0,0.0]"));
  EXPECT_EQ(special["TR"], Json::parse("[2.0,2.0,2.0,2.0,2.0,2.0,2.0]"));
  EXPECT_EQ(special["W"], Json::parse("[2.0,4.0,3.3333333,6.0,9.0,10.0]"));
  fs::remove_all(dir);
}

std::string csv_body(const std::string& table) { return table.substr(table.find('\n') + 1); }

// Threads change nothing but the time: the outputs are those of one thread, in the order of
// the request.
TEST(CalcParallel, TwoThreadsGiveTheOutputsOfOne) {
  const fs::path dir = work_folder("threads");
  Outcome c = calc(dir, kTractorSweep + " -j 1 --json one.json --csv one --result 'one-{n}.txt'");
  ASSERT_EQ(c.exit_code, 0) << c.err;
  c = calc(dir, kTractorSweep + " -j 2 --json two.json --csv two --result 'two-{n}.txt'");
  ASSERT_EQ(c.exit_code, 0) << c.err;
  EXPECT_EQ(c.err, kTractorNotices);
  EXPECT_EQ(Json::parse(read_text(dir / "one.json"))["computations"].size(), 12u);
  EXPECT_EQ(read_text(dir / "two.json"), read_text(dir / "one.json"));
  for (const char* table : {"runs.csv", "stages.csv", "spectrum.csv"})
    EXPECT_EQ(read_text(dir / "two" / table), read_text(dir / "one" / table)) << table;
  for (int n = 1; n <= 12; ++n)
    EXPECT_EQ(read_text(dir / ("two-" + std::to_string(n) + ".txt")),
              read_text(dir / ("one-" + std::to_string(n) + ".txt")));
  fs::remove_all(dir);
}

// Shards stacked in their order are the whole study: the same computations with the same
// numbers, CSV rows appended under one header, classic files named by the study's numbers.
TEST(CalcParallel, ShardsStackToTheWholeStudy) {
  const fs::path dir = work_folder("shards");
  Outcome c = calc(dir, kTractorSweep + " --json whole.json --csv whole");
  ASSERT_EQ(c.exit_code, 0) << c.err;
  const Json whole = Json::parse(read_text(dir / "whole.json"));
  Json stacked = Json::array();
  std::string spectrum;
  std::vector<std::size_t> sizes;
  for (int k = 1; k <= 5; ++k) {
    const std::string part = std::to_string(k);
    c = calc(dir, kTractorSweep + " --shard " + part + "/5 -j 2 --json part" + part + ".json --csv part" + part +
                      " --result 'r-{n}.txt'");
    ASSERT_EQ(c.exit_code, 0) << c.err;
    const Json doc = Json::parse(read_text(dir / ("part" + part + ".json")));
    sizes.push_back(doc["computations"].size());
    for (const Json& computation : doc["computations"]) stacked.push_back(computation);
    spectrum += csv_body(read_text(dir / ("part" + part) / "spectrum.csv"));
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{2, 2, 3, 2, 3}));
  EXPECT_EQ(stacked, whole["computations"]);
  EXPECT_EQ(spectrum, csv_body(read_text(dir / "whole" / "spectrum.csv")));
  for (int n = 1; n <= 12; ++n) EXPECT_TRUE(fs::exists(dir / ("r-" + std::to_string(n) + ".txt"))) << n;

  // More shards than computations: the idle ones write empty outputs and succeed.
  c = calc(dir, "autobus.dat -c 12 -c 13 --shard 1/3 --json idle.json --csv idle");
  EXPECT_EQ(c.exit_code, 0);
  EXPECT_EQ(c.err,
            "vorta-calc: --shard 1/3: na tuto cast studie (2 vypoctu) nepripada zadny vypocet\n" + no_reduction("autobus.dat"));
  EXPECT_TRUE(Json::parse(read_text(dir / "idle.json"))["computations"].empty());
  EXPECT_EQ(csv_body(read_text(dir / "idle" / "runs.csv")), "");
  fs::remove_all(dir);
}

}  // namespace
