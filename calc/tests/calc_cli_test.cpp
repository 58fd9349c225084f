// vorta-calc as an engineer runs it: the sample vehicles computed without the dialogue must give
// the dialogue's own print and result files, the JSON must agree with the result file, a long
// trip must come out in full, and every bad request must be refused with its message and code.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "number_text.hpp"
#include "result_reader.hpp"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

const fs::path kExamples = VORTA_EXAMPLES;
const fs::path kTestData = fs::path(__FILE__).parent_path() / "data";

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A fresh folder holding copies of the sample vehicles and the test fixtures.
fs::path work_folder(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("vorta-calc-test-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const auto& folder : {kExamples, kTestData})
    for (const auto& entry : fs::directory_iterator(folder)) fs::copy_file(entry.path(), dir / entry.path().filename());
  return dir;
}

struct Outcome {
  int exit_code = -1;
  std::string out, err;
};

// Runs a shell command in a folder, collecting its standard output and error.
Outcome run_in(const fs::path& dir, const std::string& command) {
  const std::string full = "cd '" + dir.string() + "' && " + command + " > stdout.txt 2> stderr.txt";
  const int status = std::system(full.c_str());
  Outcome o;
  o.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  o.out = read_text(dir / "stdout.txt");
  o.err = read_text(dir / "stderr.txt");
  fs::remove(dir / "stdout.txt");
  fs::remove(dir / "stderr.txt");
  return o;
}

Outcome calc(const fs::path& dir, const std::string& arguments) {
  return run_in(dir, std::string("'") + VORTA_CALC_BINARY + "' " + arguments);
}

void write_text(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The date of the page headers is the only thing two runs on different days may differ in.
std::string without_date(const std::string& text) {
  static const std::regex date(R"(\d{1,2}-\d{1,2}-\d{4})");
  return std::regex_replace(text, date, "DATE");
}

struct Example {
  std::string name;
  std::string options;  // vorta-calc's options for the request of the answers file
};

// The answers files' requests: no special requirements, the condition codes, the aggregate
// (N to each one offered before it), and the road-terrain path shares asked before the codes.
const std::vector<Example> kExamplesAnswered = {
    {"tahac-16s", "-c 11"},
    {"tahac-fuller", "-c 11"},
    {"nakladni-pulici", "-c 12"},
    {"autobus", "-c 13"},
    {"dodavka", "-c 13"},
    {"sklapec-8x4", "-c 14 -a axle"},
    {"terenni-6x6", "--path-shares 0.7,0.3 -c 12/16 -a wheel"},
};

// Is the JSON value the number the result file printed with `decimals` decimals?
void expect_printed(const vorta::graf::Real& printed, const Json& value, int decimals, const std::string& what) {
  ASSERT_TRUE(printed.has_value()) << what;
  const double half_unit = 0.5 * std::pow(10.0, -decimals);
  EXPECT_NEAR(value.get<double>(), *printed, half_unit * 1.0001) << what;
}

TEST(CalcExamples, ClassicFilesAreTheDialoguesAndTheJsonAgreesWithTheResultFile) {
  const fs::path dir = work_folder("examples");
  for (const Example& example : kExamplesAnswered) {
    SCOPED_TRACE(example.name);
    fs::remove(dir / "VORTA.TXT");
    const Outcome dialogue =
        run_in(dir, std::string("'") + VORTA_BINARY + "' < " + example.name + ".answers");
    ASSERT_EQ(dialogue.exit_code, 0) << dialogue.out;
    const Outcome c = calc(dir, example.name + ".dat " + example.options + " --print calc-print.txt --result calc.txt --json calc.json");
    ASSERT_EQ(c.exit_code, 0) << c.err;
    EXPECT_EQ(without_date(read_text(dir / "calc-print.txt")),
              without_date(read_text(dir / (example.name + "-tisk.txt"))));
    EXPECT_EQ(read_text(dir / "calc.txt"), read_text(dir / "VORTA.TXT"));

    const vorta::graf::ReadOutcome result = vorta::graf::read_result_file(dir / "calc.txt");
    ASSERT_TRUE(result.ok) << result.error.message;
    const Json doc = Json::parse(read_text(dir / "calc.json"));
    ASSERT_EQ(doc["computations"].size(), 1u);
    const Json& computation = doc["computations"][0];
    const Json& runs = computation["runs"];
    ASSERT_EQ(runs.size(), result.file.runs.size());
    for (std::size_t r = 0; r < runs.size(); ++r) {
      const vorta::graf::ReductionRun& printed = result.file.runs[r];
      const Json& run = runs[r];
      EXPECT_EQ(run["KRED"].get<int>(), printed.KRED.value_or(-1));
      ASSERT_EQ(run["stages"].size(), printed.stages.size());
      for (std::size_t i = 0; i < printed.stages.size(); ++i) {
        const vorta::graf::StageRow& row = printed.stages[i];
        const Json& stage = run["stages"][i];
        const std::string at = "run " + std::to_string(r + 1) + " stage " + row.label;
        EXPECT_EQ(stage["label"].get<std::string>(), row.label) << at;
        expect_printed(row.TAU, stage["TAU"], 3, at + " TAU");
        expect_printed(row.LAM, stage["LAM"], 3, at + " LAM");
        expect_printed(row.NY, stage["NY"], 3, at + " NY");
        expect_printed(row.DZETA, stage["DZETA"], 3, at + " DZETA");
        expect_printed(row.C, stage["C"], 0, at + " C");
        expect_printed(row.UC, stage["overall_ratio"], 3, at + " UC");
        expect_printed(row.MOMENTOVY, stage["MOMENTOVY"], 3, at + " MOMENTOVY");
        expect_printed(row.CYKLOVY, stage["CYKLOVY"], 3, at + " CYKLOVY");
        for (std::size_t k = 0; k < 6; ++k) expect_printed(row.MI[k], stage["MI"][k], 3, at + " MI");
        for (std::size_t l = 0; l < 24; ++l) expect_printed(row.cycles[l], stage["cycles"][l], 0, at + " cycles");
      }
      expect_printed(printed.summary.CC, run["summary"]["CC"], 0, "CC");
      expect_printed(printed.summary.ratio_range, run["summary"]["ratio_range"], 3, "ratio range");
      expect_printed(printed.trip.time_s, run["trip"]["time_s"], 1, "time");
      expect_printed(printed.trip.speed_kmh, run["trip"]["speed_kmh"], 1, "speed");
    }
    EXPECT_EQ(computation.contains("combined_trip"), runs.size() == 2);
  }
  fs::remove_all(dir);
}

// The free model of a job file: the dialogue's session with a free model and vorta-calc's job
// with the same weights write the same print and result files.
TEST(CalcExamples, FreeModelJobWritesTheDialoguesFiles) {
  const fs::path dir = work_folder("free-model");
  const fs::path session = fs::path(VORTA_SESSIONS) / "free_model";
  fs::copy_file(session / "range.dat", dir / "range.dat");
  const Outcome dialogue = run_in(dir, std::string("'") + VORTA_BINARY + "' < '" + (session / "answers").string() + "'");
  ASSERT_EQ(dialogue.exit_code, 0) << dialogue.out;
  write_text(dir / "free.toml", R"toml([[computation]]
vehicle = "range.dat"
conditions = 0
aggregate = "auxiliary"
free_model = { BETA = [1, 1, 0.5, 0.5, 0.5, 0], GAMA = [0.7, 0.7, 1, 1, 1, 0], DELTA = [0.3, 0.3, 0.2, 0.1, 0.1, 0] }
print = "calc-print.txt"
result = "calc.txt"
)toml");
  const Outcome c = calc(dir, "--job free.toml");
  ASSERT_EQ(c.exit_code, 0) << c.err;
  EXPECT_EQ(without_date(read_text(dir / "calc-print.txt")), without_date(read_text(dir / "print.txt")));
  EXPECT_EQ(read_text(dir / "calc.txt"), read_text(dir / "VORTA.TXT"));
  EXPECT_EQ(read_text(dir / "calc.txt"), read_text(session / "expected" / "VORTA.TXT"));
  fs::remove_all(dir);
}

// At a trip of a million kilometres the classic columns overflow; JSON and CSV carry the full
// values, and every cycle count is 10^4 times that of 100 km.
TEST(CalcLongTrip, MillionKilometresComeOutInFullAndScaleWithTheTrip) {
  const fs::path dir = work_folder("long");
  const Outcome c = calc(dir, "tahac-16s.dat -c 11 --vary LC=100,1000000 --json study.json --csv tables");
  ASSERT_EQ(c.exit_code, 0) << c.err;
  for (const char* file : {"study.json", "tables/runs.csv", "tables/stages.csv", "tables/spectrum.csv"})
    EXPECT_EQ(read_text(dir / file).find('*'), std::string::npos) << file;
  const Json doc = Json::parse(read_text(dir / "study.json"));
  ASSERT_EQ(doc["computations"].size(), 2u);
  const Json& short_run = doc["computations"][0]["runs"][0];
  const Json& long_run = doc["computations"][1]["runs"][0];
  EXPECT_EQ(doc["computations"][1]["request"]["special"]["LC"].get<double>(), 1e6);
  int compared = 0;
  for (std::size_t i = 0; i < short_run["stages"].size(); ++i)
    for (std::size_t l = 0; l < 24; ++l) {
      const double a = short_run["stages"][i]["cycles"][l].get<double>();
      const double b = long_run["stages"][i]["cycles"][l].get<double>();
      if (a == 0.0) {
        EXPECT_EQ(b, 0.0);
        continue;
      }
      EXPECT_NEAR(b / a, 1e4, 1e4 * 1e-5) << "stage " << i + 1 << " level " << l + 1;
      ++compared;
    }
  EXPECT_GT(compared, 0);
  // The CSV spectrum holds the same cycles as the JSON.
  const std::string spectrum = read_text(dir / "tables/spectrum.csv");
  std::istringstream lines(spectrum);
  std::string header;
  std::getline(lines, header);
  EXPECT_EQ(header,
            "computation,vehicle_file,vehicle,conditions,aggregate,LC_km,settings,run,stage,label,level,relative_torque,"
            "torque_Nm,cycles,percent,cycles_at_aggregate");
  EXPECT_NE(spectrum.find("\n2,tahac-16s.dat,TAHAC 4X2 16S,11,gearbox,1000000,LC=1000000,1,1,S 4H,1,0.1,250,"), std::string::npos);
  fs::remove_all(dir);
}

// Several condition sets and sweeps give their product, named by the placeholders; a study in
// which the model refuses one vehicle writes the others and ends with 1.
TEST(CalcStudy, ProductOfSetsAndSweepsAndPartialFailure) {
  const fs::path dir = work_folder("study");
  Outcome c = calc(dir, "autobus.dat -c 12 -c 13 --vary LC=50,100 --result 'r-{vehicle}-{conditions}-{n}.txt' --json -");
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
  EXPECT_EQ(c.err,
            "vorta-calc: wide-two-speed.dat: -c 1: rozsah prevodu mimo oblast modelu (kod 15)\n"
            "vorta-calc: spocteno 1 z 2 vypoctu\n");
  EXPECT_EQ(Json::parse(read_text(dir / "partial.json"))["computations"].size(), 1u);
  EXPECT_TRUE(fs::exists(dir / "p-autobus.txt"));
  EXPECT_FALSE(fs::exists(dir / "p-wide-two-speed.txt"));

  // -c all: one computation per code the van admits, the others listed.
  c = calc(dir, "dodavka.dat -c all --json -");
  ASSERT_EQ(c.exit_code, 0) << c.err;
  EXPECT_EQ(c.err, "vorta-calc: dodavka.dat: -c all: vynechany kody, ktere vozidlo nepripousti: 5, 6, 14, 15, 16\n");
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

// The sweep of the README: the long-haul tractor for codes 11 to 14 and three axle ratios.
const std::string kTractorSweep = "tahac-16s.dat -c 11 -c 12 -c 13 -c 14 --vary UIK=3.7,4.11,4.56";

std::string csv_body(const std::string& table) { return table.substr(table.find('\n') + 1); }

// Threads change nothing but the time: the outputs are those of one thread, in the order of
// the request.
TEST(CalcParallel, TwoThreadsGiveTheOutputsOfOne) {
  const fs::path dir = work_folder("threads");
  Outcome c = calc(dir, kTractorSweep + " -j 1 --json one.json --csv one --result 'one-{n}.txt'");
  ASSERT_EQ(c.exit_code, 0) << c.err;
  c = calc(dir, kTractorSweep + " -j 2 --json two.json --csv two --result 'two-{n}.txt'");
  ASSERT_EQ(c.exit_code, 0) << c.err;
  EXPECT_EQ(c.err, "");
  EXPECT_EQ(Json::parse(read_text(dir / "one.json"))["computations"].size(), 12u);
  EXPECT_EQ(read_text(dir / "two.json"), read_text(dir / "one.json"));
  for (const char* table : {"runs.csv", "stages.csv", "spectrum.csv"})
    EXPECT_EQ(read_text(dir / "two" / table), read_text(dir / "one" / table)) << table;
  for (int n = 1; n <= 12; ++n)
    EXPECT_EQ(read_text(dir / ("two-" + std::to_string(n) + ".txt")), read_text(dir / ("one-" + std::to_string(n) + ".txt")));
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
  EXPECT_EQ(c.err, "vorta-calc: --shard 1/3: na tuto cast studie (2 vypoctu) nepripada zadny vypocet\n");
  EXPECT_TRUE(Json::parse(read_text(dir / "idle.json"))["computations"].empty());
  EXPECT_EQ(csv_body(read_text(dir / "idle" / "runs.csv")), "");
  fs::remove_all(dir);
}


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
  Outcome line = calc(dir, "terenni-6x6.dat -c 12/16 -a wheel --path-shares 0.7,0.3 --set LC=500 --set TR=2,3 "
                           "--data 'UIG(3)=2.1' --data DRUH_MOTORU=Z --vary UIK=2.15,2.4 --vary FI=0.8,0.7 --json -");
  ASSERT_EQ(line.exit_code, 0) << line.err;
  EXPECT_EQ(read_text(dir / "all.json"), line.out);
  line = calc(dir, "autobus.dat -c 0 -c 13 --set LC=500 --set TR=3 --set BETA=1,1,1,1,1,1 --set GAMA=1,1,1,1,1,1 "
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
       "special, data, vary, free_model, print, result, json, csv, csv_sep, decimal_comma)\n"},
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
      {table + ok + "path_shares = [0.7]\n", "vorta-calc: bad.toml: [[computation]] 1: path_shares: ocekavano [L1, L2]\n"},
      {table + "vehicle = \"autobus.dat\"\njson = \"out.json\"\nconditions = 13.5\n",
       "vorta-calc: bad.toml: [[computation]] 1: conditions: ocekavan kod (11), sada (\"12/16\"), \"all\" nebo jejich seznam\n"},
      {"[defaults]\naggregate = 1\n" + table + ok,
       "vorta-calc: bad.toml: [defaults]: aggregate: ocekavano gearbox, auxiliary, axle nebo wheel\n"},
      {table + "vehicle = \"autobus.dat\"\nconditions = 13\n",
       "vorta-calc: bad.toml: [[computation]] 1: print, result, json, csv: neni pozadovan zadny vystup\n"},
      {table + "conditions = 13\njson = \"out.json\"\n",
       "vorta-calc: bad.toml: [[computation]] 1: vehicle: chybi soubor zakladnich dat\n"},
      {table + "vehicle = \"missing.dat\"\nconditions = 13\njson = \"out.json\"\n",
       "vorta-calc: bad.toml: [[computation]] 1: missing.dat: soubor nelze cist\n"},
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
  EXPECT_EQ(c.err, "vorta-calc: missing.toml: soubor nelze cist\n");
  c = calc(dir, "--job bad.toml -c 13");
  EXPECT_EQ(c.exit_code, 2);
  EXPECT_EQ(c.err,
            "vorta-calc: --job: vozidla, podminky, pozadavky a vystupy jsou v souboru ulohy; s --job lze pouzit jen -j a "
            "--shard\n" + help);
  fs::remove_all(dir);
}

struct BadRequest {
  std::string arguments;
  std::string message;  // the whole of standard error
  int exit_code;
};

TEST(CalcBadRequests, EachIsRefusedWithItsMessageAndNothingIsWritten) {
  const std::string help = "vorta-calc: napoveda: vorta-calc --help\n";
  const std::vector<BadRequest> cases = {
      {"autobus.dat --json out.json", "vorta-calc: chybi provozni podminky: -c KOD (0, 1 .. 6, 11 .. 16), -c KOD/KOD nebo -c all\n", 2},
      {"autobus.dat -c 7 --json out.json", "vorta-calc: -c 7: povoleno 0, 1 .. 6, 11 .. 16, jeden kod na beh (12/16) nebo all\n", 2},
      {"autobus.dat -c 13 --bogus --json out.json", "vorta-calc: neznama volba nebo parametr: --bogus\n" + help, 2},
      {"autobus.dat -c 13", "vorta-calc: neni pozadovan zadny vystup (--print, --result, --json, --csv)\n" + help, 2},
      {"missing.dat -c 13 --json out.json", "vorta-calc: missing.dat: soubor nelze cist\n", 2},
      {"autobus.dat -c 13 -a wheel --json out.json",
       "vorta-calc: autobus.dat: --aggregate wheel: vozidlo tento agregat nema (ma gearbox, axle)\n", 2},
      {"autobus.dat -c 13 -a clutch --json out.json",
       "vorta-calc: --aggregate clutch: povoleno gearbox, auxiliary, axle, wheel\n", 2},
      {"autobus.dat -c 13 --set LC=-5 --json out.json", "vorta-calc: autobus.dat: LC mimo povoleny rozsah (>= 0)\n", 2},
      {"autobus.dat -c 13 --set ETA=0 --json out.json", "vorta-calc: autobus.dat: ETA(1 .. 7) mimo povoleny rozsah (> 0)\n", 2},
      {"autobus.dat -c 13 --set W=1,2,0 --json out.json", "vorta-calc: autobus.dat: W(3) mimo povoleny rozsah (> 0)\n", 2},
      {"autobus.dat -c 13 --set EPSLC=2 --json out.json", "vorta-calc: autobus.dat: EPSLC mimo povoleny rozsah (0 nebo 1)\n", 2},
      {"autobus.dat -c 13 --set XX=1 --json out.json",
       "vorta-calc: --set neznama polozka zvlastnich pozadavku XX (LC, ZPAT, PLIZ, NY, TR, ETA, FI, W, EPSLC, BETA, GAMA, DELTA)\n", 2},
      {"autobus.dat -c 13 --set LC=abc --json out.json", "vorta-calc: --set LC: hodnota 'abc' neni cislo\n", 2},
      {"autobus.dat -c 13 --data MM=-1 --json out.json", "vorta-calc: autobus.dat: --data MM mimo povoleny rozsah (> 0)\n", 2},
      {"autobus.dat -c 13 --data NC=2 --json out.json", "vorta-calc: autobus.dat: --data NC mimo povoleny rozsah (0 .. 1)\n", 2},
      {"dodavka.dat -c 14 --json out.json",
       "vorta-calc: dodavka.dat: S(1) mimo povoleny rozsah (0, 1 .. 4, 11 .. 13) [-c 14]\n", 2},
      {"autobus.dat -c 12/13 --json out.json",
       "vorta-calc: autobus.dat: -c 12/13: vozidlo ma jen jeden beh, povolen jeden kod (0, 1 .. 6, 11 .. 16)\n", 2},
      {"terenni-6x6.dat -c 12 --json out.json",
       "vorta-calc: terenni-6x6.dat: redukce silnice-teren: chybi podily drahy --path-shares L1,L2 (0 .. 1, soucet 1)\n", 2},
      {"terenni-6x6.dat -c 12 --path-shares 0.7,0.2 --json out.json",
       "vorta-calc: terenni-6x6.dat: --path-shares LAMD mimo povoleny rozsah (0 .. 1, LAMD(1) + LAMD(2) = 1)\n", 2},
      {"autobus.dat -c 12 -c 13 --print out.json",
       "vorta-calc: --print out.json: 2 vypoctu do stejnych souboru; pouzijte {n}, {vehicle}, {conditions} nebo {aggregate}\n" + help, 2},
      {"wide-two-speed.dat -c 1 --json out.json", "vorta-calc: wide-two-speed.dat: -c 1: rozsah prevodu mimo oblast modelu (kod 15)\n", 2},
      // Counts beyond the largest single-precision number would be written as that number.
      {"autobus.dat -c 13 --set LC=1e36 --json out.json",
       "vorta-calc: autobus.dat: -c 13: LC 1e+36 km: pocty cyklu presahuji rozsah cisel jednoduche presnosti, zkratte drahu\n", 2},
      {"autobus.dat -c 13 --shard 0/2 --json out.json", "vorta-calc: --shard 0/2: ocekavano K/N, cela cisla 1 <= K <= N\n" + help, 2},
      {"autobus.dat -c 13 --shard 3/2 --json out.json", "vorta-calc: --shard 3/2: ocekavano K/N, cela cisla 1 <= K <= N\n" + help, 2},
      {"autobus.dat -c 13 --shard 2 --json out.json", "vorta-calc: --shard 2: ocekavano K/N, cela cisla 1 <= K <= N\n" + help, 2},
      {"autobus.dat -c 13 -j -1 --json out.json", "vorta-calc: -j -1: pocet vlaken musi byt 0 nebo vic\n" + help, 2},
      {"autobus.dat -c 13 --data 'UIG(9)=0.5' --json out.json",
       "vorta-calc: autobus.dat: --data UIG(9)=0.5: vozidlo ma 7 prevodu prevodovky (UIG(1) .. UIG(7))\n", 2},
      {"autobus.dat -c 13 --print out.json --result out.json",
       "vorta-calc: --print a --result: tiskovy soubor a soubor vysledku maji stejne jmeno out.json\n" + help, 2},
      // An output never replaces an input (the later cases read autobus.dat again).
      {"autobus.dat -c 13 --json ./autobus.dat",
       "vorta-calc: --json ./autobus.dat: vystup by prepsal vstupni soubor autobus.dat\n" + help, 2},
      {"autobus.dat tahac-16s.dat -c 13 --result '{vehicle}.dat'",
       "vorta-calc: --result autobus.dat: vystup by prepsal vstupni soubor autobus.dat\n" + help, 2},
      {"autobus.dat -c 13 --print -", "vorta-calc: --print -: na standardni vystup jde jen --json -\n" + help, 2},
      {"autobus.dat -c 13 --csv out.json --csv-sep x", "vorta-calc: --csv-sep x: povoleno , ; | nebo tab\n" + help, 2},
      {"autobus.dat -c 13 --csv out.json --csv-sep , --decimal-comma",
       "vorta-calc: --csv-sep ,: s desetinnou carkou je oddelovac ; | nebo tab\n" + help, 2},
      // A shard refuses what the whole study would, though the bad request is in another shard.
      {"dodavka.dat -c 13 -c 14 --shard 1/2 --json out.json",
       "vorta-calc: dodavka.dat: S(1) mimo povoleny rozsah (0, 1 .. 4, 11 .. 13) [-c 14]\n", 2},
  };
  const fs::path dir = work_folder("bad");
  for (const BadRequest& bad : cases) {
    SCOPED_TRACE(bad.arguments);
    const Outcome c = calc(dir, bad.arguments);
    EXPECT_EQ(c.exit_code, bad.exit_code);
    EXPECT_EQ(c.err, bad.message);
    EXPECT_TRUE(c.out.empty());
    EXPECT_FALSE(fs::exists(dir / "out.json"));
  }
  fs::remove_all(dir);
}

// Spreadsheets in Czech settings: decimal commas and semicolons; a vehicle named in code page
// 1250 comes out in UTF-8 in both outputs.
TEST(CalcOutputs, DecimalCommaAndCzechNames) {
  const fs::path dir = work_folder("czech");
  std::string record = read_text(dir / "autobus.dat");
  record.replace(0, 7, "\x8a""KODA \xc8");  // "ŠKODA Č" in code page 1250
  write_text(dir / "skoda.dat", record);
  const Outcome c = calc(dir, "skoda.dat -c 13 --json out.json --csv tables --decimal-comma");
  ASSERT_EQ(c.exit_code, 0) << c.err;
  const Json doc = Json::parse(read_text(dir / "out.json"));
  EXPECT_EQ(doc["computations"][0]["vehicle"]["VOZIDLO"].get<std::string>().substr(0, 9), "\u0160KODA \u010c");
  const std::string runs = read_text(dir / "tables/runs.csv");
  EXPECT_EQ(runs.substr(0, 29), "computation;vehicle_file;vehi");
  const std::string row = runs.substr(runs.find('\n') + 1);
  EXPECT_EQ(row.substr(0, 21), "1;skoda.dat;\u0160KODA \u010c");
  // LC 100 and the path share 1 are whole; the first real number of the row has a comma.
  const double TAUC = doc["computations"][0]["runs"][0]["summary"]["TAUC"].get<double>();
  std::string expected = vorta::calc::shortest(static_cast<float>(TAUC));
  std::replace(expected.begin(), expected.end(), '.', ',');
  EXPECT_NE(row.find(";" + expected + ";"), std::string::npos) << row;
  EXPECT_EQ(row.substr(row.find(";13;gearbox;")).find('.'), std::string::npos) << row;
  fs::remove_all(dir);
}

// Names of the temporary files a study left in a folder.
std::vector<std::string> temporaries_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.path().filename().string().find(".tmp") != std::string::npos) names.push_back(entry.path().string());
  return names;
}

// A reader that closes the pipe of the JSON early is a write fault, reported, and the other
// outputs are still written; a study stopped by a signal removes its temporary files.
TEST(CalcOutputs, ClosedPipeAndInterruptionLeaveNoTemporaryFiles) {
  const fs::path dir = work_folder("cut-off");
  const std::string study = "'" + std::string(VORTA_CALC_BINARY) +
                            "' tahac-16s.dat autobus.dat -c all --vary UIK=3.5,4,4.5,5";
  Outcome c = run_in(dir, "{ " + study + " --json - --csv tables 2> calc-err.txt; echo $? > rc.txt; } | head -c 10");
  EXPECT_EQ(read_text(dir / "rc.txt"), "2\n");
  EXPECT_EQ(read_text(dir / "calc-err.txt"), "vorta-calc: standardni vystup nelze zapsat (Broken pipe)\n");
  EXPECT_TRUE(fs::exists(dir / "tables/spectrum.csv"));
  EXPECT_EQ(temporaries_in(dir), std::vector<std::string>{});

  // A long study, stopped once its temporary files exist.
  c = run_in(dir, "{ " + study + " --vary LC=100,200,300,400,500,600,700,800,900,1000 --vary FI=0.5,0.6,0.7,0.8 " +
                      "--vary ZPAT=1,2,3 --json big.json --csv big 2> calc-err.txt & pid=$!; " +
                      "for i in $(seq 1 3000); do ls big/*.tmp* > /dev/null 2>&1 && break; sleep 0.01; done; " +
                      "kill -TERM $pid; wait $pid; echo $? > rc.txt; }");
  EXPECT_EQ(read_text(dir / "rc.txt"), "143\n");
  EXPECT_EQ(read_text(dir / "calc-err.txt"), "vorta-calc: preruseno, nic nezapsano\n");
  EXPECT_FALSE(fs::exists(dir / "big.json"));
  EXPECT_FALSE(fs::exists(dir / "big"));
  EXPECT_EQ(temporaries_in(dir), std::vector<std::string>{});
  fs::remove_all(dir);
}

TEST(CalcNumbers, SinglePrecisionValuesInTheirShortestExactForm) {
  EXPECT_EQ(vorta::calc::shortest(0.1f), "0.1");
  EXPECT_EQ(vorta::calc::shortest(10.0f / 3.0f), "3.3333333");
  EXPECT_EQ(vorta::calc::shortest(4.5363e11f), "453630000000");
  EXPECT_EQ(vorta::calc::shortest(-12.933f), "-12.933");
  EXPECT_EQ(vorta::calc::shortest(-1.5e-7f), "-0.00000015");
  EXPECT_EQ(vorta::calc::shortest(1.25e7f), "12500000");
  EXPECT_EQ(vorta::calc::shortest(-0.0f), "0");
  EXPECT_EQ(vorta::calc::shortest(1.0e-45f), "0.000000000000000000000000000000000000000000001");
  EXPECT_EQ(vorta::calc::shortest(3.4028235e38f), "340282350000000000000000000000000000000");
  // Every value reads back as itself.
  std::uint32_t bits = 0x3f800000u;
  for (int k = 0; k < 20000; ++k) {
    bits = bits * 1664525u + 1013904223u;
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) continue;
    EXPECT_EQ(std::strtof(vorta::calc::shortest(value).c_str(), nullptr), value == 0.0f ? 0.0f : value);
  }
}

}  // namespace

namespace {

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
          if (set["conditions"] == use["conditions"]) damage += set["weight"].get<double>() * use["damage"].get<double>();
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
  const std::string pinion = "[[component]]\nname = \"pinion\"\naggregate = \"axle\"\nexponent = 6\ntorque_Nm = 18000\n"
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
      {computation + "[[component]]\nname = \"hub\"\naggregate = \"wheel\"\nexponent = 6\ntorque_Nm = 100\ncycles = 1e6\n",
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
