// A plausibility warning said once after the study, with the computations it concerns written
// as runs of their numbers.
#include "warning_runs.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(WarningRuns, ComputationsAreWrittenAsRuns) {
  const struct {
    const char* what;
    std::vector<int> computations;
    std::string numbers;
  } cases[] = {
      {"one computation", {3}, "(vypocet 3)"},
      {"two in a row are listed", {3, 4}, "(vypocty 3, 4)"},
      {"three in a row are a run", {1, 2, 3}, "(vypocty 1 .. 3)"},
      {"runs and single ones", {1, 2, 3, 4, 6, 8, 9, 11, 12, 13}, "(vypocty 1 .. 4, 6, 8, 9, 11 .. 13)"},
      {"apart", {2, 7}, "(vypocty 2, 7)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vorta::calc::WarningRuns runs;
    for (int n : c.computations) runs.add("vorta-calc: x.dat: varovani: W", n);
    EXPECT_EQ(runs.lines(), std::vector<std::string>{"vorta-calc: x.dat: varovani: W " + c.numbers});
  }
}

// Each warning once, in the order first given, with its own computations.
TEST(WarningRuns, EachWarningKeepsItsOwnComputationsInTheOrderFirstGiven) {
  vorta::calc::WarningRuns runs;
  const std::vector<std::pair<std::string, int>> given = {{"B", 1}, {"A", 1}, {"B", 2}, {"A", 3}, {"B", 3}, {"C", 5}};
  for (const auto& [message, n] : given) runs.add(message, n);
  EXPECT_EQ(runs.lines(), (std::vector<std::string>{"B (vypocty 1 .. 3)", "A (vypocty 1, 3)", "C (vypocet 5)"}));
}

}  // namespace
