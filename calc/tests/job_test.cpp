// A job file is the command line in TOML: its fields mean what the options mean, its outputs
// gather their tables, and its faults name the file, the table and the field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli_support.hpp"

namespace {

using namespace vorta::calc::cli_test;
using Json = nlohmann::json;

// The sample job is the README's sweep: the same JSON as the command line. File names are the
// job folder's, wherever the job is started from.
TEST(CalcJob, SampleJobIsTheCommandLinesSweep) {
  const fs::path dir = work_folder("job");
  Outcome c = calc(dir, kTractorSweep + " --json line.json --csv line");
  ASSERT_EQ(c.exit_code, 0) << c.err;
  c = calc(dir, "--job tahac-16s-studie.toml -j 2");
  ASSERT_EQ(c.exit_code, 0) << c.err;
  EXPECT_EQ(read_text(dir / "tahac-16s-studie.json"), read_text(dir / "line.json"));
  EXPECT_EQ(read_text(dir / "tahac-16s-studie" / "stages.csv"), read_text(dir / "line" / "stages.csv"));

  fs::remove(dir / "tahac-16s-studie.json");
  fs::create_directories(dir / "elsewhere");
  c = calc(dir / "elsewhere", "--job ../tahac-16s-studie.toml");
  ASSERT_EQ(c.exit_code, 0) << c.err;
  EXPECT_EQ(Json::parse(read_text(dir / "tahac-16s-studie.json"))["computations"].size(), 12u);
  fs::remove_all(dir);
}

// Every field of a table means what its option means; a table replaces the defaults it names,
// and each output holds the computations of the tables that name it, numbered in the job.
TEST(CalcJob, FieldsAreTheOptionsAndOutputsGatherTheirTables) {
  const fs::path dir = work_folder("job-fields");
  write_text(dir / "fields.toml", R"toml([defaults]
json = "all.json"
special = { LC = 500, TR = 3 }

[[computation]]
vehicle = ["terenni-6x6.dat"]
conditions = "12/16"
aggregate = "wheel"
path_shares = [0.7, 0.3]
special = { TR = [2, 3] }
data = { "UIG(3)" = 2.1, DRUH_MOTORU = "Z" }
vary = { UIK = [2.15, 2.4], FI = [0.8, 0.7] }

[[computation]]
vehicle = "autobus.dat"
conditions = [0, "13"]
free_model = { BETA = [1, 1, 1, 1, 1, 1], GAMA = [1, 1, 1, 1, 1, 1], DELTA = [0.5, 0.5, 0, 0, 0, 0] }
json = "bus.json"
result = "bus-{n}.txt"
)toml");
  Outcome c = calc(dir, "--job fields.toml");
  ASSERT_EQ(c.exit_code, 0) << c.err;
  Outcome line = calc(dir,
                      "terenni-6x6.dat -c 12/16 -a wheel --path-shares 0.7,0.3 --set LC=500 --set TR=2,3 "
                      "--data 'UIG(3)=2.1' --data DRUH_MOTORU=Z --vary UIK=2.15,2.4 --vary FI=0.8,0.7 --json -");
  ASSERT_EQ(line.exit_code, 0) << line.err;
  EXPECT_EQ(read_text(dir / "all.json"), line.out);
  line = calc(dir,
              "autobus.dat -c 0 -c 13 --set LC=500 --set TR=3 --set BETA=1,1,1,1,1,1 --set GAMA=1,1,1,1,1,1 "
              "--set DELTA=0.5,0.5,0,0,0,0 --json -");
  ASSERT_EQ(line.exit_code, 0) << line.err;
  Json bus = Json::parse(read_text(dir / "bus.json")), expected = Json::parse(line.out);
  ASSERT_EQ(bus["computations"].size(), 2u);
  EXPECT_EQ(bus["computations"][0]["n"], 5);
  EXPECT_EQ(bus["computations"][1]["n"], 6);
  for (Json& computation : expected["computations"]) computation["n"] = computation["n"].get<int>() + 4;
  EXPECT_EQ(bus, expected);
  EXPECT_TRUE(fs::exists(dir / "bus-5.txt"));
  EXPECT_TRUE(fs::exists(dir / "bus-6.txt"));
  fs::remove_all(dir);
}

struct BadJob {
  std::string text;
  std::string message;  // the whole of standard error
};

TEST(CalcJob, BadJobsNameTheFileTheTableAndTheField) {
  const std::string ok = "vehicle = \"autobus.dat\"\nconditions = 13\njson = \"out.json\"\n";
  const std::string table = "[[computation]]\n";
  const std::vector<BadJob> cases = {
      {table + ok + "colour = 1\n",
       "vorta-calc: bad.toml: [[computation]] 1: colour: neznama polozka (vehicle, conditions, mix, aggregate, path_shares, "
       "special, data, vary, free_model, measured, measured_at, measured_gap_s, print, result, json, csv, csv_sep, decimal_comma)\n"},
      {table + ok + table + ok + "special = { LC = -5 }\n",
       "vorta-calc: bad.toml: [[computation]] 2: autobus.dat: LC mimo povoleny rozsah (>= 0)\n"},
      {table + ok + "special = { XX = 1 }\n",
       "vorta-calc: bad.toml: [[computation]] 1: --set neznama polozka zvlastnich pozadavku XX (LC, ZPAT, PLIZ, NY, TR, "
       "ETA, FI, W, EPSLC, BETA, GAMA, DELTA)\n"},
      {table + ok + "special = { LC = true }\n",
       "vorta-calc: bad.toml: [[computation]] 1: special.LC: ocekavano cislo nebo seznam cisel\n"},
      {table + ok + "free_model = { BETA = [1, 1, 1, 1, 1] }\n",
       "vorta-calc: bad.toml: [[computation]] 1: free_model.BETA: ocekavano 6 cisel, jedno na tridu\n"},
      {table + ok + "vary = { UIK = 4.1 }\n",
       "vorta-calc: bad.toml: [[computation]] 1: vary.UIK: ocekavan seznam hodnot [H1, H2, ...]\n"},
      {table + ok + "path_shares = [0.7]\n",
       "vorta-calc: bad.toml: [[computation]] 1: path_shares: ocekavano [L1, L2]\n"},
      {table + "vehicle = \"autobus.dat\"\njson = \"out.json\"\nconditions = 13.5\n",
       "vorta-calc: bad.toml: [[computation]] 1: conditions: ocekavan kod (11), sada (\"12/16\"), \"all\" nebo jejich seznam\n"},
      {"[defaults]\naggregate = 1\n" + table + ok,
       "vorta-calc: bad.toml: [defaults]: aggregate: ocekavano gearbox, auxiliary, axle nebo wheel\n"},
      {table + "vehicle = \"autobus.dat\"\nconditions = 13\n",
       "vorta-calc: bad.toml: [[computation]] 1: print, result, json, csv: neni pozadovan zadny vystup\n"},
      {table + "conditions = 13\njson = \"out.json\"\n",
       "vorta-calc: bad.toml: [[computation]] 1: vehicle: chybi soubor zakladnich dat\n"},
      {table + "vehicle = \"missing.dat\"\nconditions = 13\njson = \"out.json\"\n",
       "vorta-calc: bad.toml: [[computation]] 1: missing.dat: soubor zakladnich dat nelze cist (No such file or "
       "directory)\n"},
      {"[defaults]\n" + ok, "vorta-calc: bad.toml: zadna tabulka [[computation]]\n"},
      {"[computations]\n" + ok + table + ok,
       "vorta-calc: bad.toml: neznama tabulka nebo polozka computations ([defaults], [[computation]])\n"},
      {table + ok + "special = { LC = 1\n", "vorta-calc: bad.toml:5:"},
  };
  const fs::path dir = work_folder("bad-job");
  for (const BadJob& bad : cases) {
    SCOPED_TRACE(bad.text);
    write_text(dir / "bad.toml", bad.text);
    const Outcome c = calc(dir, "--job bad.toml");
    EXPECT_EQ(c.exit_code, 2);
    EXPECT_EQ(c.err.substr(0, bad.message.size()), bad.message);
    if (bad.message.back() == '\n') {
      EXPECT_EQ(c.err, bad.message);
    }
    EXPECT_FALSE(fs::exists(dir / "out.json"));
  }
  const std::string help = "vorta-calc: napoveda: vorta-calc --help\n";
  Outcome c = calc(dir, "--job missing.toml");
  EXPECT_EQ(c.exit_code, 2);
  EXPECT_EQ(c.err, "vorta-calc: missing.toml: soubor ulohy nelze cist (No such file or directory)\n");
  c = calc(dir, "--job bad.toml -c 13");
  EXPECT_EQ(c.exit_code, 2);
  EXPECT_EQ(
      c.err,
      "vorta-calc: --job: vozidla, podminky, pozadavky a vystupy jsou v souboru ulohy; s --job lze pouzit jen -j a "
      "--shard\n" +
          help);
  fs::remove_all(dir);
}

}  // namespace
