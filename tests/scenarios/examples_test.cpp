// Every sample vehicle of examples/ computed by the real program with its own keyboard
// answers. Whatever the vehicle and its reduction kind, the outputs must hold together: the
// time and distance shares of a run add up to the run's path share, every loaded row of the
// percent spectrum adds up to the loaded share, reverse rows carry the sign of the aggregate,
// the trip line agrees with itself, and the result file repeats the print file's totals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/paths.hpp"
#include "support/session_driver.hpp"

namespace vorta {
namespace {

namespace fs = std::filesystem;

const fs::path kExamples = test::examples();

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

double field(const std::string& line, size_t at, size_t width) { return std::stod(line.substr(at, width)); }

bool contains(const std::string& line, const std::string& text) { return line.find(text) != std::string::npos; }

struct Trip {
  double seconds = 0, minutes = 0, hours = 0, km = 0, kmh = 0;
};

// "CAS JIZDY: ... [s], ... [min], ... [hod]  UJETA DRAHA: ... [km]  PRUMERNA RYCHLOST: ... [km/h]"
bool parse_trip(const std::string& line, Trip& trip) {
  static const std::regex pattern(
      R"(CAS JIZDY: *([0-9.]+) \[s\], *([0-9.]+) \[min\], *([0-9.]+) \[hod\] *UJETA DRAHA: *([0-9.]+) \[km\] *)"
      R"(PRUMERNA RYCHLOST: *([0-9.]+) \[km/h\])");
  std::smatch m;
  if (!std::regex_search(line, m, pattern)) return false;
  trip = {std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), std::stod(m[5])};
  return true;
}

struct PercentRow {
  std::string label;
  std::vector<double> values;  // 24 levels
};

struct PrintedRun {
  int run = 1;
  bool road_terrain = false;  // one of the two runs of a road-terrain reduction
  double TAUC = -1, LAMC = -1;
  std::vector<PercentRow> percent;
  double unloaded = -1;  // NEZATIZENO [%]
  bool has_trip = false;
  Trip trip;
};

// What the print file says about a computation: the path shares of the echo, the aggregate,
// and per reduction run its summary row, percent spectrum and trip line.
struct PrintFile {
  double LAMD[2] = {0, 0};
  bool at_gearbox = false;
  std::vector<PrintedRun> runs;
  bool has_combined = false;
  Trip combined;
};

PrintFile parse_print_file(const std::vector<std::string>& lines) {
  PrintFile file;
  static const std::regex lamd(R"(LAMD\(([12])\)= *(-?[0-9.]+))");
  bool in_percent = false, after_combined_head = false;
  for (size_t k = 0; k < lines.size(); ++k) {
    const std::string& line = lines[k];
    std::smatch m;
    if (std::regex_search(line, m, lamd)) file.LAMD[std::stoi(m[1]) - 1] = std::stod(m[2]);
    if (contains(line, "na vstupu do : PREVODOVKY ")) file.at_gearbox = true;
    if (contains(line, "VYUZITI PREVODOVYCH STUPNU") && contains(line, "POCET STUPNU")) {
      PrintedRun run;
      const std::string& mm_line = lines.at(k + 1);
      if (auto at = mm_line.find("REDUKCNI STUPEN:"); at != std::string::npos) {
        run.road_terrain = true;
        run.run = std::stoi(mm_line.substr(at + 16));
      }
      file.runs.push_back(run);
    }
    if (contains(line, "TAUC  LAMC  NYC")) {
      // ' !    !' 6F6.3 ' !' 3F6.3 ...: TAUC in columns 46-51, LAMC in 52-57.
      const std::string& summary = lines.at(k + 1);
      file.runs.back().TAUC = field(summary, 45, 6);
      file.runs.back().LAMC = field(summary, 51, 6);
    }
    if (contains(line, "HRIDELI SPOJKY [%]")) in_percent = true;
    if (in_percent && line.rfind(" !CEL.!", 0) == 0) {
      in_percent = false;
      file.runs.back().unloaded = std::stod(line.substr(line.find("NEZATIZENO:") + 11));
    } else if (in_percent && line.size() > 7 && line[1] == '!' && line[6] == '!') {
      // X1 '!' 4A1 '!' 24( F6.2 X1 ): level L in columns 8 + 7 (L - 1) onward.
      const std::string label = line.substr(2, 4);
      if (label != "  M:" && label != "    " && label != "====") {
        PercentRow row{label, {}};
        for (size_t L = 0; L < 24; ++L) row.values.push_back(field(line, 7 + 7 * L, 6));
        file.runs.back().percent.push_back(row);
      }
    }
    if (contains(line, "CELKOVY CAS, DRAHA A RYCHLOST JIZDY")) after_combined_head = true;
    Trip trip;
    if (parse_trip(line, trip)) {
      if (after_combined_head) {
        file.has_combined = true;
        file.combined = trip;
      } else {
        file.runs.back().has_trip = true;
        file.runs.back().trip = trip;
      }
    }
  }
  return file;
}

struct ResultRun {
  double TAUC = -1, LAMC = -1;
  std::vector<std::vector<double>> stage_cycles;  // per stage, 24 levels
  std::vector<double> total_cycles;
};

// Part two of the result file, once per computed reduction run: '2I3' KRED NRED, 'I2' stage
// count, the stage records, the summary, the levels, the cycles per stage, the total cycles.
std::vector<ResultRun> parse_result_file(const std::vector<std::string>& lines) {
  static const std::regex kinds(R"( {1,2}[1-5] {1,2}[12])");
  std::vector<ResultRun> runs;
  for (size_t k = 0; k < lines.size(); ++k) {
    if (lines[k].size() != 6 || !std::regex_match(lines[k], kinds)) continue;
    const auto stages = static_cast<size_t>(std::stoi(lines.at(k + 1)));
    ResultRun run;
    // X4 6F6.3 3F6.3 ...: TAUC in columns 41-46, LAMC in 47-52.
    const std::string& summary = lines.at(k + 2 + stages);
    run.TAUC = field(summary, 40, 6);
    run.LAMC = field(summary, 46, 6);
    auto levels = [](const std::string& line) {
      std::vector<double> values;
      for (size_t L = 0; L < 24; ++L) values.push_back(field(line, 4 + 8 * L, 8));
      return values;
    };
    const size_t first_cycles = k + 4 + stages;
    for (size_t i = 0; i < stages; ++i) run.stage_cycles.push_back(levels(lines.at(first_cycles + i)));
    run.total_cycles = levels(lines.at(first_cycles + stages));
    runs.push_back(run);
    k = first_cycles + stages;
  }
  return runs;
}

std::vector<std::string> example_names() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kExamples)) {
    const fs::path& path = entry.path();
    if (path.extension() == ".dat" && fs::exists(fs::path(path).replace_extension(".answers")))
      names.push_back(path.stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class Example : public ::testing::TestWithParam<std::string> {};

// How the gear-stage list must recognise each sample's drivetrain.
const std::map<std::string, std::vector<std::string>> kRecognised{
    {"tahac-16s", {"VORTA: pulici delic (split)", "VORTA: rozsahova redukce (range)"}},
    {"tahac-fuller", {"VORTA: pulici delic (split)", "VORTA: redukce typu Fuller"}},
    {"terenni-6x6", {"VORTA: redukce typu silnice-teren", "VORTA: zadane vyuziti redukcnich stupnu"}},
    {"nakladni-pulici", {"VORTA: pulici redukce (split)"}},
    {"autobus", {"VORTA: bez redukce"}},
    {"dodavka", {"VORTA: bez redukce"}},
    {"sklapec-8x4", {"VORTA: trojnasobny delic (split)", "VORTA: bez redukce"}},
};

TEST_P(Example, OutputsHoldTogether) {
  const std::string name = GetParam();
  testing::WorkFolder folder;
  fs::copy_file(kExamples / (name + ".dat"), folder.path() / (name + ".dat"));
  const auto result = testing::run_binary(testing::read_file(kExamples / (name + ".answers")));
  ASSERT_EQ(result.exit_status, 0) << result.screen;
  ASSERT_NE(result.screen.find("STOP 7777"), std::string::npos) << result.screen;
  if (auto kind = kRecognised.find(name); kind != kRecognised.end()) {
    for (const std::string& notice : kind->second)
      EXPECT_NE(result.screen.find("\n" + notice + "\n"), std::string::npos) << notice;
  }

  std::vector<fs::path> print_files;
  for (const auto& entry : fs::directory_iterator(folder.path()))
    if (entry.is_regular_file() && contains(testing::read_file(entry.path()), "SMLUVNI VYPOCET VYUZITI"))
      print_files.push_back(entry.path());
  ASSERT_EQ(print_files.size(), 1u) << "one print file";
  ASSERT_TRUE(folder.has("VORTA.TXT"));

  const PrintFile print = parse_print_file(lines_of(testing::read_file(print_files[0])));
  ASSERT_FALSE(print.runs.empty());
  const double LC = 100.0;  // the default trip of the answers
  double run_hours = 0.0;
  for (const PrintedRun& run : print.runs) {
    SCOPED_TRACE("reduction run " + std::to_string(run.run));
    // A single run covers the whole path; a road-terrain run its path share.
    const double share = run.road_terrain ? print.LAMD[run.run - 1] : 1.0;
    EXPECT_NEAR(run.TAUC, share, 0.0005);
    EXPECT_NEAR(run.LAMC, share, 0.0005);

    ASSERT_GE(run.unloaded, 0.0);
    ASSERT_FALSE(run.percent.empty());
    for (const PercentRow& row : run.percent) {
      double sum = 0.0;
      for (double v : row.values) sum += v;
      if (sum == 0.0) continue;
      // Each percent rounded to two decimals, and NEZATIZENO too.
      EXPECT_NEAR(std::fabs(sum), 100.0 - run.unloaded, 24 * 0.005 + 0.005) << row.label;
      const bool reverse = row.label[1] == '-';
      const bool negative = reverse && !print.at_gearbox;
      for (double v : row.values) EXPECT_TRUE(negative ? v <= 0.0 : v >= 0.0) << row.label << " " << v;
    }

    ASSERT_TRUE(run.has_trip);
    EXPECT_NEAR(run.trip.km, share * LC, 0.5);
    EXPECT_NEAR(run.trip.minutes, run.trip.seconds / 60.0, 0.01);
    EXPECT_NEAR(run.trip.hours, run.trip.seconds / 3600.0, 0.01);
    EXPECT_NEAR(run.trip.kmh, share * LC / (run.trip.seconds / 3600.0), 0.1);
    run_hours += run.trip.seconds / 3600.0;
  }
  if (print.runs.size() == 2) {
    // Both runs of a road-terrain reduction: the whole path in the sum of both times.
    ASSERT_TRUE(print.has_combined);
    EXPECT_NEAR(print.combined.hours, run_hours, 0.01);
    EXPECT_NEAR(print.combined.km, LC, 0.5);
    EXPECT_NEAR(print.combined.kmh, LC / run_hours, 0.1);
  } else {
    EXPECT_FALSE(print.has_combined);
  }

  const auto results = parse_result_file(lines_of(folder.get("VORTA.TXT")));
  ASSERT_EQ(results.size(), print.runs.size());
  for (size_t r = 0; r < results.size(); ++r) {
    SCOPED_TRACE("result file, run " + std::to_string(r + 1));
    EXPECT_EQ(results[r].TAUC, print.runs[r].TAUC);
    EXPECT_EQ(results[r].LAMC, print.runs[r].LAMC);
    // The total row counts reverse cycles as positive; each count is rounded to a whole one.
    for (size_t L = 0; L < 24; ++L) {
      double sum = 0.0;
      for (const auto& stage : results[r].stage_cycles) sum += std::fabs(stage[L]);
      EXPECT_NEAR(results[r].total_cycles[L], sum, 0.5 * (results[r].stage_cycles.size() + 1)) << "level " << L + 1;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, Example, ::testing::ValuesIn(example_names()), [](const auto& info) {
  std::string name = info.param;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
});

}  // namespace
}  // namespace vorta
