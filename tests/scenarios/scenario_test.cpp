// Whole sessions of the real program: keyboard answers on standard input, the terminal
// transcript and every file it writes compared with expected files checked by hand against
// the record layouts. The date columns of the page headers are masked.
//
// Each folder under sessions/ holds `answers`, the basic data files the session reads, and
// `expected/` with `screen.txt` and the files the session must leave. To write the expected
// files anew after a deliberate change, run the tests with VORTA_UPDATE_SCENARIOS=1 and read
// the differences line by line before committing them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "support/paths.hpp"
#include "support/session_driver.hpp"

namespace vorta {
namespace {

namespace fs = std::filesystem;

const fs::path kSessions = test::scenario_sessions();

// The page header's date ' d- m-yyyy' is the only thing that changes from day to day.
std::string mask_dates(const std::string& text) {
  static const std::regex date(R"([ 0-9][0-9]-[ 0-9][0-9]-[0-9]{4})");
  return std::regex_replace(text, date, "DD-MM-YYYY");
}

std::vector<std::string> session_names() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kSessions))
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class Scenario : public ::testing::TestWithParam<std::string> {};

TEST_P(Scenario, TranscriptAndFilesAsExpected) {
  const fs::path dir = kSessions / GetParam();
  testing::WorkFolder folder;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.is_regular_file() && entry.path().extension() == ".dat")
      fs::copy_file(entry.path(), folder.path() / entry.path().filename());
  auto result = testing::run_binary(testing::read_file(dir / "answers"));

  std::map<std::string, std::string> produced{{"screen.txt", mask_dates(result.screen)}};
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && entry.path().extension() != ".dat" && name[0] != '.')
      produced[name] = mask_dates(testing::read_file(entry.path()));
  }
  const fs::path expected = dir / "expected";
  if (std::getenv("VORTA_UPDATE_SCENARIOS") != nullptr) {
    fs::remove_all(expected);
    fs::create_directories(expected);
    for (const auto& [name, text] : produced) std::ofstream(expected / name, std::ios::binary) << text;
    GTEST_SKIP() << "expected files written anew";
  }
  std::set<std::string> expected_names;
  for (const auto& entry : fs::directory_iterator(expected)) expected_names.insert(entry.path().filename().string());
  for (const auto& name : expected_names) {
    ASSERT_TRUE(produced.count(name)) << name << " was not written";
    EXPECT_EQ(produced[name], testing::read_file(expected / name)) << name;
  }
  for (const auto& [name, text] : produced) EXPECT_TRUE(expected_names.count(name)) << "unexpected file " << name;
  EXPECT_NE(result.screen.find("STOP "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Sessions, Scenario, ::testing::ValuesIn(session_names()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace vorta
