// The sample vehicles computed without the dialogue give the dialogue's own print and result
// files, and the JSON agrees with the result file.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli_support.hpp"
#include "report/result_reader.hpp"

namespace {

using namespace vorta::calc::cli_test;
using Json = nlohmann::json;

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
        run_in(dir, std::string("'") + vorta::test::vorta_binary() + "' < " + example.name + ".answers");
    ASSERT_EQ(dialogue.exit_code, 0) << dialogue.out;
    const Outcome c = calc(
        dir, example.name + ".dat " + example.options + " --print calc-print.txt --result calc.txt --json calc.json");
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
        // The JSON writes the label without the blanks that pad it in the file.
        const std::size_t first = row.label.find_first_not_of(' '), last = row.label.find_last_not_of(' ');
        EXPECT_EQ(stage["label"].get<std::string>(), row.label.substr(first, last - first + 1)) << at;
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
  const fs::path session = vorta::test::scenario_sessions() / "free_model";
  fs::copy_file(session / "range.dat", dir / "range.dat");
  const Outcome dialogue =
      run_in(dir, std::string("'") + vorta::test::vorta_binary() + "' < '" + (session / "answers").string() + "'");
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

}  // namespace
