// A job file is the command line in TOML: its fields mean what the options mean, its outputs
// gather their tables, and its faults name the file, the table and the field.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli_support.hpp"
#include "job.hpp"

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
       "special, data, vary, free_model, measured, measured_at, measured_gap_s, calibrate, print, result, json, csv, csv_sep, decimal_comma)\n"},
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

// --- every key of the reader's tables on its successful path -----------------------------------

enum class Table { Defaults, Computation, Component };

// A key given in a small job, and what shows that it took effect: a member of a JSON document
// (its JSON pointer and value), or a piece of the text of another output ("" where the file
// only has to exist).
struct KeyCase {
  std::string key;
  Table table;
  std::string lines;  // a line of the same key replaces the job's own
  std::string file;
  std::string pointer;
  std::string expected;
};

const std::vector<KeyCase>& key_cases() {
  using enum Table;
  const std::string first = "/computations/0/", component = first + "components/0/";
  static const std::vector<KeyCase> cases = {
      {"vehicle", Computation, "vehicle = \"autobus.dat\"", "job.json", first + "request/vehicle_file",
       R"("autobus.dat")"},
      {"conditions", Computation, "conditions = [13, \"12\"]", "job.json", "/computations/1/request/conditions",
       R"("12")"},
      {"mix", Computation, "mix = [{conditions = \"11\", weight = 0.5}, {conditions = 13, weight = 0.5}]", "job.json",
       "/computations/1/request/mix/1", R"({"conditions": "13", "weight": 0.5})"},
      {"aggregate", Computation, "aggregate = \"axle\"", "job.json", first + "request/aggregate", R"("axle")"},
      {"path_shares", Computation, "vehicle = \"terenni-6x6.dat\"\npath_shares = [0.7, 0.3]", "job.json",
       first + "request/path_shares", "[0.7, 0.3]"},
      {"special", Computation, "special = { LC = 500 }", "job.json", first + "request/special/LC", "500"},
      {"data", Computation, "data = { MM = 2000 }", "job.json", first + "request/data/MM", R"("2000")"},
      {"vary", Computation, "vary = { LC = [50, 60] }", "job.json", "/computations/1/request/special/LC", "60"},
      {"free_model", Computation,
       "conditions = 0\nfree_model = { BETA = [1, 1, 1, 1, 1, 1], GAMA = [1, 1, 1, 1, 1, 1], "
       "DELTA = [0.5, 0.5, 0, 0, 0, 0] }",
       "job.json", first + "request/free_model/DELTA", "[0.5, 0.5, 0, 0, 0, 0]"},
      {"measured", Computation, "measured = \"rec.csv\"", "job.json", first + "measured/file", R"("rec.csv")"},
      {"measured_at", Computation, "measured = \"rec.csv\"\nmeasured_at = \"gearbox\"", "job.json",
       first + "measured/shaft", R"("gearbox")"},
      {"measured_gap_s", Computation, "measured = \"rec.csv\"\nmeasured_gap_s = 15", "job.json",
       first + "measured/gap_limit_s", "15"},
      {"calibrate", Computation, "measured = \"rec.csv\"\ncalibrate = true", "job.json",
       first + "calibration/converged", "true"},
      {"print", Computation, "print = \"print-{n}.txt\"", "print-1.txt", "", "SMLUVNI VYPOCET VYUZITI"},
      {"result", Computation, "result = \"result-{n}.txt\"", "result-1.txt", "", "TAHAC 4X2 16S"},
      {"json", Computation, "json = \"own.json\"", "own.json", first + "n", "1"},
      {"csv", Computation, "csv = \"tables\"", "tables/runs.csv", "", "computation,vehicle_file,"},
      {"csv_sep", Computation, "csv = \"tables\"\ncsv_sep = \";\"", "tables/runs.csv", "", "computation;vehicle_file;"},
      {"decimal_comma", Computation, "csv = \"tables\"\ndecimal_comma = true", "tables/runs.csv", "", ";0,7797923;"},
      {"required_life_km", Defaults, "required_life_km = 1000000", "job.json", component + "required_life_km",
       "1000000"},
      {"required_life_h", Defaults, "required_life_h = 20000", "job.json", component + "required_life_h", "20000"},
      {"class_torque", Defaults, "class_torque = \"middle\"", "job.json", component + "class_torque", R"("middle")"},
      {"name", Component, "name = \"axle drive pinion\"", "job.json", component + "name", R"("axle drive pinion")"},
      {"aggregate", Component, "aggregate = \"gearbox\"", "job.json", component + "aggregate", R"("gearbox")"},
      {"stages", Component, "stages = [\"S 4H\"]", "job.json", component + "stages", R"(["S 4H"])"},
      {"exponent", Component, "exponent = 8.0", "job.json", component + "exponent", "8"},
      {"torque_Nm", Component, "torque_Nm = 20000.0", "job.json", component + "torque_Nm", "20000"},
      {"cycles", Component, "cycles = 2.0e6", "job.json", component + "cycles", "2000000"},
      {"knee_cycles", Component, "knee_cycles = 4.0e6", "job.json", component + "knee_cycles", "4000000"},
      {"rule", Component, "knee_cycles = 4.0e6\nrule = \"haibach\"", "job.json", component + "rule", R"("haibach")"},
      {"class_torque", Component, "class_torque = \"middle\"", "job.json", component + "class_torque", R"("middle")"},
      {"required_life_km", Component, "required_life_km = 500000", "job.json", component + "required_life_km",
       "500000"},
      {"required_life_h", Component, "required_life_h = 10000", "job.json", component + "required_life_h", "10000"},
  };
  return cases;
}

// The lines of a table with those of a case: a line of the case replaces the line of its key.
std::string table_lines(std::vector<std::string> lines, const std::string& given) {
  std::istringstream added(given);
  for (std::string line; std::getline(added, line);) {
    const std::string key = line.substr(0, line.find(" = ") + 3);
    auto same = std::ranges::find_if(lines, [&](const std::string& l) { return l.starts_with(key); });
    if (same == lines.end())
      lines.push_back(line);
    else
      *same = line;
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The long-haul tractor for code 11 into job.json, with the axle drive pinion.
std::string key_case_job(const KeyCase& k) {
  auto own = [&](Table table) { return k.table == table ? k.lines : ""; };
  return "[defaults]\n" +
         table_lines({"vehicle = \"tahac-16s.dat\"", "conditions = 11", "json = \"job.json\""}, own(Table::Defaults)) +
         "[[computation]]\n" + table_lines({}, own(Table::Computation)) + "[[component]]\n" +
         table_lines(
             {"name = \"pinion\"", "aggregate = \"axle\"", "exponent = 6.0", "torque_Nm = 18000.0", "cycles = 3.0e6"},
             own(Table::Component));
}

TEST(CalcJob, EveryKeyTakesEffect) {
  const fs::path dir = work_folder("job-keys");
  fs::copy_file(kExamples / "tahac-16s-zaznam-synteticky.csv", dir / "rec.csv");
  for (const KeyCase& k : key_cases()) {
    const std::string job = key_case_job(k);
    SCOPED_TRACE(job);
    write_text(dir / "keys.toml", job);
    const Outcome c = calc(dir, "--job keys.toml");
    ASSERT_EQ(c.exit_code, 0) << c.err;
    const std::string text = read_text(dir / k.file);
    if (k.pointer.empty()) {
      EXPECT_TRUE(fs::exists(dir / k.file));
      EXPECT_NE(text.find(k.expected), std::string::npos);
    } else {
      const Json doc = Json::parse(text);
      const Json::json_pointer at(k.pointer);
      ASSERT_TRUE(doc.contains(at));
      EXPECT_EQ(doc.at(at), Json::parse(k.expected));
    }
    for (const char* output : {"job.json", "own.json", "print-1.txt", "result-1.txt", "tables"})
      fs::remove_all(dir / output);
  }
  fs::remove_all(dir);
}

// A key added to the reader without a case above fails here.
TEST(CalcJob, EveryKeyHasItsCase) {
  std::set<std::string_view> job, component;
  for (const KeyCase& k : key_cases()) (k.table == Table::Component ? component : job).insert(k.key);
  for (std::string_view key : vorta::calc::job_keys()) EXPECT_TRUE(job.contains(key)) << key;
  for (std::string_view key : vorta::calc::component_keys()) EXPECT_TRUE(component.contains(key)) << key;
  EXPECT_EQ(job.size(), vorta::calc::job_keys().size());
  EXPECT_EQ(component.size(), vorta::calc::component_keys().size());
}

// A recording, its shaft and its gap limit mean in a job what --measured, --measured-at and
// --measured-gap mean, given in [defaults] or in the computation's own table.
TEST(CalcJob, RecordingKeysAreTheCommandLines) {
  const fs::path dir = work_folder("job-measured");
  fs::copy_file(kExamples / "tahac-16s-zaznam-synteticky.csv", dir / "rec.csv");
  const Outcome line = calc(dir,
                            "tahac-16s.dat -c 11 --measured rec.csv --measured-at gearbox --measured-gap 15 "
                            "--json -");
  ASSERT_EQ(line.exit_code, 0) << line.err;
  const std::string keys = "measured = \"rec.csv\"\nmeasured_at = \"gearbox\"\nmeasured_gap_s = 15\n";
  const std::string head = "vehicle = \"tahac-16s.dat\"\nconditions = 11\njson = \"job.json\"\n";
  for (const std::string& job :
       {"[[computation]]\n" + head + keys, "[defaults]\n" + keys + "[[computation]]\n" + head}) {
    SCOPED_TRACE(job);
    write_text(dir / "rec.toml", job);
    const Outcome c = calc(dir, "--job rec.toml");
    ASSERT_EQ(c.exit_code, 0) << c.err;
    EXPECT_EQ(c.err, line.err);
    EXPECT_EQ(read_text(dir / "job.json"), line.out);
    fs::remove(dir / "job.json");
  }
  fs::remove_all(dir);
}

// --- what a job file may not be ---------------------------------------------------------------

// Nesting the parser would follow until the stack runs out is refused before it parses, with the
// line and column where it passes 64 levels; the program is run as a process, as it crashed.
TEST(CalcJob, DeepNestingIsRefusedBeforeParsing) {
  const std::string refused =
      ": chybny zapis TOML: vnoreni hlubsi nez 64 urovni (tecky v nazvu polozky, zahlavi "
      "tabulky, pole [ ] a tabulky { })\n";
  std::string dots;
  for (int k = 0; k < 500000; ++k) dots += ".a";
  const struct {
    std::string what, text, where;
  } cases[] = {
      {"a key of half a million levels", "[[computation]]\na" + dots + " = 1\n", "deep.toml:2:128"},
      {"a table header of half a million levels", "# header\n[a" + dots + "]\n", "deep.toml:2:129"},
      {"arrays in arrays", "x = " + std::string(100000, '[') + std::string(100000, ']') + "\n", "deep.toml:1:69"},
      {"inline tables with dotted keys",
       [] {
         std::string text = "x = ";
         for (int k = 0; k < 200; ++k) {
           text += "{ a";
           for (int d = 0; d < 2000; ++d) text += ".a";
           text += " = ";
         }
         return text + "1" + std::string(200, '}') + "\n";
       }(),
       "deep.toml:1:134"},
  };
  const fs::path dir = work_folder("job-deep");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_text(dir / "deep.toml", c.text);
    const Outcome o = calc(dir, "--job deep.toml");
    EXPECT_EQ(o.exit_code, 2);
    EXPECT_EQ(o.err, "vorta-calc: " + c.where + refused);
  }
  fs::remove_all(dir);
}

// A NUL character would cut a file name short: every text and key that holds one is refused,
// named by its table and field, before anything is read.
TEST(CalcJob, TextsHoldingNulAreRefused) {
  const fs::path dir = work_folder("job-nul");
  write_text(dir / "nul.toml", R"toml([defaults]
json = "all\u0000.json"

[[computation]]
vehicle = ["tahac-16s.dat", "x\u0000.dat"]
conditions = 11
special = { "L\u0000C" = 1 }

[[component]]
name = "pinion"
stages = ["S 4H\u0000"]
)toml");
  const Outcome c = calc(dir, "--job nul.toml");
  EXPECT_EQ(c.exit_code, 2);
  const std::string refused = ": text nesmi obsahovat znak NUL (\\u0000)\n";
  EXPECT_EQ(c.err, "vorta-calc: nul.toml: [[component]] 1 (pinion): stages" + refused +
                       "vorta-calc: nul.toml: [[computation]] 1: special.L\\u0000C" + refused +
                       "vorta-calc: nul.toml: [[computation]] 1: vehicle" + refused +
                       "vorta-calc: nul.toml: [defaults]: json" + refused);
  EXPECT_FALSE(fs::exists(dir / "all"));
  fs::remove_all(dir);
}

// Each of 120,000 unknown items of special is said once, in a time that grows with their number
// and not with its square (which took minutes): the processor time the run may take is bounded
// far above what a linear reading needs even under the sanitizers, and far below the square's.
// A limit of processor time, not of the clock, so that a busy machine cannot fail it.
TEST(CalcJob, ManyUnknownItemsAreSaidOnceEachInLinearTime) {
  constexpr int kItems = 120000;
  std::string job = "[[computation]]\nvehicle = \"tahac-16s.dat\"\nconditions = 11\njson = \"out.json\"\nspecial = {";
  auto item = [](int k) {
    std::string name;
    for (; k > 0 || name.empty(); k /= 36) name.insert(name.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[k % 36]);
    return "K" + name;
  };
  for (int k = 0; k < kItems; ++k) job += (k == 0 ? "" : ",") + item(k) + "=1";
  const fs::path dir = work_folder("job-many");
  write_text(dir / "many.toml", job + "}\n");
  const Outcome c = run_in(dir, "ulimit -t 120; '" + vorta::test::calc_binary() + "' --job many.toml");
  ASSERT_EQ(c.exit_code, 2) << "killed: the processor time ran out";
  EXPECT_EQ(std::ranges::count(c.err, '\n'), kItems);
  EXPECT_TRUE(
      c.err.starts_with("vorta-calc: many.toml: [[computation]] 1: --set neznama polozka zvlastnich "
                        "pozadavku K0 (LC, ZPAT, PLIZ, NY, TR, ETA, FI, W, EPSLC, BETA, GAMA, DELTA)\n"));
  fs::remove_all(dir);
}
}  // namespace
