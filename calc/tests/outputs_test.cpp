// What the study writes: a long trip in full, spreadsheet styles and Czech names, and no
// temporary file left behind by a closed pipe or an interruption.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli_support.hpp"
#include "study/number_text.hpp"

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
  EXPECT_NE(spectrum.find("\n2,tahac-16s.dat,TAHAC 4X2 16S,M11,gearbox,1000000,LC=1000000,1,1,S 4H,1,0.1,250,"),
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
  std::string expected = vorta::study::shortest(static_cast<float>(TAUC));
  std::replace(expected.begin(), expected.end(), '.', ',');
  EXPECT_NE(row.find(";" + expected + ";"), std::string::npos) << row;
  EXPECT_EQ(row.substr(row.find(";M13;gearbox;")).find('.'), std::string::npos) << row;
  fs::remove_all(dir);
}

// The fields of a CSV line, quoted fields unquoted.
std::vector<std::string> csv_fields(const std::string& line) {
  std::vector<std::string> out(1);
  bool quoted = false;
  for (std::size_t k = 0; k < line.size(); ++k) {
    const char c = line[k];
    if (quoted && c == '"' && k + 1 < line.size() && line[k + 1] == '"') {
      out.back() += '"';
      ++k;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

// A table program types a column by its values: it must find numbers in every row of a column,
// or texts in every row, never both (a code 11 beside "12/16", a label " 4H" beside "S 4H").
// Every item the study sets is a column of its own, in every table.
TEST(CalcOutputs, EveryCsvColumnHoldsOneKindOfValueAndSetItemsAreColumns) {
  const fs::path dir = work_folder("one-kind");
  const Outcome c = calc(dir,
                         "autobus.dat dodavka.dat nakladni-pulici.dat sklapec-8x4.dat tahac-16s.dat tahac-fuller.dat "
                         "terenni-6x6.dat -c all --path-shares 0.7,0.3 --vary UIK=3.7,4.11 --set TR=2 --csv tables");
  ASSERT_EQ(c.exit_code, 0) << c.err;
  const std::regex number(R"(-?[0-9]+(\.[0-9]+)?)");
  for (const char* table : {"runs.csv", "stages.csv", "spectrum.csv"}) {
    std::istringstream in(read_text(dir / "tables" / table));
    std::string line;
    std::getline(in, line);
    const std::vector<std::string> header = csv_fields(line);
    for (const char* column : {"conditions", "settings", "UIK", "TR_set_s"})
      ASSERT_NE(std::ranges::find(header, column), header.end()) << table << ": " << column;
    EXPECT_EQ(std::set<std::string>(header.begin(), header.end()).size(), header.size()) << table << ": " << line;
    std::vector<int> kind(header.size(), 0);  // 1 numbers, 2 texts, 3 both
    std::set<std::string> conditions, axle_ratios, labels;
    while (std::getline(in, line)) {
      const std::vector<std::string> values = csv_fields(line);
      ASSERT_EQ(values.size(), header.size()) << table << ": " << line;
      for (std::size_t k = 0; k < values.size(); ++k) {
        if (values[k].empty()) continue;
        kind[k] |= std::regex_match(values[k], number) ? 1 : 2;
        if (header[k] == "conditions") conditions.insert(values[k]);
        if (header[k] == "UIK") axle_ratios.insert(values[k]);
        if (header[k] == "TR_set_s") {
          EXPECT_EQ(values[k], "2") << table;
        }
        if (header[k] == "label") {
          EXPECT_NE(values[k].front(), ' ') << table;
          EXPECT_NE(values[k].back(), ' ') << table;
          labels.insert(values[k]);
        }
      }
    }
    for (std::size_t k = 0; k < header.size(); ++k) EXPECT_NE(kind[k], 3) << table << ": " << header[k];
    EXPECT_EQ(axle_ratios, (std::set<std::string>{"3.7", "4.11"})) << table;
    EXPECT_TRUE(conditions.contains("M11") && conditions.contains("S1")) << table;
    // The bus's gears have no splitter or range letter; the tractor's have both.
    if (std::string(table) != "runs.csv") {
      EXPECT_TRUE(labels.contains("G6") && labels.contains("G-1") && labels.contains("S 4H")) << table;
    }
  }
  fs::remove_all(dir);
}

// Names of the temporary files a study left in a folder.
std::vector<std::string> temporaries_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.path().filename().string().find(".vorta-tmp") != std::string::npos) names.push_back(entry.path().string());
  return names;
}

// A reader that closes the pipe of the JSON early is a write fault, reported, and the other
// outputs are still written; a study stopped by a signal removes its temporary files.
TEST(CalcOutputs, ClosedPipeAndInterruptionLeaveNoTemporaryFiles) {
  const fs::path dir = work_folder("cut-off");
  const std::string study =
      "'" + vorta::test::calc_binary() + "' tahac-16s.dat autobus.dat -c all --vary UIK=3.5,4,4.5,5";
  Outcome c = run_in(dir, "{ " + study + " --json - --csv tables 2> calc-err.txt; echo $? > rc.txt; } | head -c 10");
  EXPECT_EQ(read_text(dir / "rc.txt"), "2\n");
  EXPECT_EQ(read_text(dir / "calc-err.txt"),
            kTractorNotices + no_reduction("autobus.dat") + "vorta-calc: standardni vystup nelze zapsat (Broken pipe)\n");
  EXPECT_TRUE(fs::exists(dir / "tables/spectrum.csv"));
  EXPECT_EQ(temporaries_in(dir), std::vector<std::string>{});

  // A long study, stopped once its temporary files exist: it says the notices of its vehicles
  // once its outputs are open, so the first line it writes to standard error (a pipe read here)
  // marks that moment.
  c = run_in(dir, "mkfifo said; { " + study + " --vary LC=100,200,300,400,500,600,700,800,900,1000 " +
                      "--vary FI=0.5,0.6,0.7,0.8 --vary ZPAT=1,2,3 --json big.json --csv big 2> said & pid=$!; " +
                      "exec 3< said; IFS= read -r first <&3; ls big/*.vorta-tmp* > /dev/null && kill -TERM $pid; " +
                      "{ printf '%s\\n' \"$first\"; cat <&3; } > calc-err.txt; wait $pid; echo $? > rc.txt; }");
  EXPECT_EQ(read_text(dir / "rc.txt"), "143\n");
  EXPECT_EQ(read_text(dir / "calc-err.txt"),
            kTractorNotices + no_reduction("autobus.dat") + "vorta-calc: preruseno, nic nezapsano\n");
  EXPECT_FALSE(fs::exists(dir / "big.json"));
  EXPECT_FALSE(fs::exists(dir / "big"));
  EXPECT_EQ(temporaries_in(dir), std::vector<std::string>{});
  fs::remove_all(dir);
}

}  // namespace
