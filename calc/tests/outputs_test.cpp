// What the study writes: a long trip in full, spreadsheet styles and Czech names, and no
// temporary file left behind by a closed pipe or an interruption.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli_support.hpp"
#include "number_text.hpp"

namespace {

using namespace vorta::calc::cli_test;
using Json = nlohmann::json;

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
  EXPECT_EQ(
      header,
      "computation,vehicle_file,vehicle,conditions,aggregate,LC_km,settings,run,stage,label,level,relative_torque,"
      "torque_Nm,cycles,percent,cycles_at_aggregate");
  EXPECT_NE(spectrum.find("\n2,tahac-16s.dat,TAHAC 4X2 16S,11,gearbox,1000000,LC=1000000,1,1,S 4H,1,0.1,250,"),
            std::string::npos);
  fs::remove_all(dir);
}

// Spreadsheets in Czech settings: decimal commas and semicolons; a vehicle named in code page
// 1250 comes out in UTF-8 in both outputs.
TEST(CalcOutputs, DecimalCommaAndCzechNames) {
  const fs::path dir = work_folder("czech");
  std::string record = read_text(dir / "autobus.dat");
  record.replace(0, 7,
                 "\x8a"
                 "KODA \xc8");  // "ŠKODA Č" in code page 1250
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
  const std::string study =
      "'" + std::string(VORTA_CALC_BINARY) + "' tahac-16s.dat autobus.dat -c all --vary UIK=3.5,4,4.5,5";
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

}  // namespace
