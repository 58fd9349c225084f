// Every prefix of every scenario session, cut at each byte: the program must end with its stop
// text, whatever question the input ends at (a question that waited for ever would hold the test
// until the test runner's own time limit stops it).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "format/layout.hpp"
#include "support/paths.hpp"
#include "support/session_driver.hpp"

namespace vorta {
namespace {

namespace fs = std::filesystem;

bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(SessionPrefixes, EveryCutEndsWithItsStopText) {
  const fs::path sessions = test::scenario_sessions();
  size_t runs = 0;
  const long long nonfinite_before = nonfinite_values_formatted();
  for (const auto& dir : fs::directory_iterator(sessions)) {
    const std::string answers = testing::read_file(dir.path() / "answers");
    for (size_t cut = 0; cut <= answers.size(); ++cut) {
      testing::WorkFolder folder;
      for (const auto& entry : fs::directory_iterator(dir.path()))
        if (entry.path().extension() == ".dat") fs::copy_file(entry.path(), folder.path() / entry.path().filename());
      auto result = testing::run_session(answers.substr(0, cut));
      const std::string where = dir.path().filename().string() + " cut at " + std::to_string(cut);
      // Only the whole session (its last line's end may be missing) reaches the end choice.
      const bool whole = cut == answers.size() || (cut + 1 == answers.size() && answers.back() == '\n');
      if (whole) {
        ASSERT_EQ(result.exit_status, 0) << where;
        ASSERT_TRUE(ends_with(result.screen, "STOP 7777\n")) << where;
      } else {
        ASSERT_EQ(result.exit_status, 1) << where;
        ASSERT_TRUE(ends_with(result.screen, "STOP 51\n")) << where << "\n" << result.screen;
      }
      ++runs;
    }
  }
  EXPECT_GT(runs, 0u);
  EXPECT_EQ(nonfinite_values_formatted(), nonfinite_before);
}

}  // namespace
}  // namespace vorta
