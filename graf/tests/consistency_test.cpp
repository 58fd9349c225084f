/*
 * Tests the checks that a reduction run's printed totals agree with the sums of its stage values.
 * Each case reads a result file and takes its first run, alters a copy, runs check_run and finds
 * the check it is after by the start of its title. Cases cover a lost or added share or count, a
 * row of levels off by some cycles, single-precision rounding of very large counts, reverse-stage
 * signs and missing values. Each case checks both the verdict and a piece of the detail text.
 */
#include "consistency.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "test_files.hpp"

namespace vorta::graf {
namespace {

using testing::data_file;
using testing::scenario_results;

// On a failed read the failure is recorded and an empty run is returned, so the test goes on
// instead of throwing from at(0) on an empty list.
ReductionRun first_run(const std::filesystem::path& path) {
  const ReadOutcome outcome = read_result_file(path);
  EXPECT_TRUE(outcome.ok) << outcome.error.message;
  return outcome.ok ? outcome.file.runs.at(0) : ReductionRun{};
}

// rfind(start, 0) == 0 is a prefix test, so "CC" finds the check whose title begins with CC, and
// the first match wins.
const Check& named(const std::vector<Check>& checks, const std::string& start) {
  for (const Check& c : checks)
    if (c.title.rfind(start, 0) == 0) return c;
  ADD_FAILURE() << "no check " << start;
  return checks.front();
}

// Each run of each scenario must give exactly six checks, and every one of them must agree, so any
// real result file with a mismatch fails here.
TEST(GrafConsistency, EveryRunOfEveryScenarioSessionAddsUp) {
  for (const std::filesystem::path& path : scenario_results()) {
    const ReadOutcome outcome = read_result_file(path);
    ASSERT_TRUE(outcome.ok) << path;
    for (const ReductionRun& run : outcome.file.runs) {
      const std::vector<Check> checks = check_run(run);
      EXPECT_EQ(checks.size(), 6u);
      for (const Check& c : checks)
        EXPECT_EQ(c.verdict, Verdict::Agrees)
            << path << " run " << run.reduction_stage << ": " << c.title << " " << c.detail;
    }
  }
}

// One alteration of a good run, with the check that must catch it, the verdict it must give and a
// piece of its detail (an empty piece matches any detail).
struct Fault {
  const char* what;
  std::function<void(ReductionRun&)> change;
  const char* check;  // the check that must notice
  Verdict verdict;
  const char* detail;  // a piece of its detail
};

TEST(GrafConsistency, ALostShareOrCycleIsCaughtAndRoundingIsNot) {
  // road_terrain, first run: 8 stages, so a sum of stage values may miss by 9 half units.
  const ReductionRun base = first_run(data_file("road_terrain"));
  // The cases come in pairs on each side of the tolerance. For the total row, whose unit is one
  // cycle, nine half units is 4.5, so 5 off differs and 4 off agrees. With TAU written to three
  // decimals, as the stage tables show, nine half units is 0.0045, so 0.005 differs and 0.004
  // agrees.
  const std::vector<Fault> faults{
      {"a time share lost", [](ReductionRun& r) { *r.stages[1].TAU -= 0.005; }, "TAUC", Verdict::Differs, ""},
      {"a time share within rounding", [](ReductionRun& r) { *r.stages[1].TAU -= 0.004; }, "TAUC", Verdict::Agrees, ""},
      {"a distance share added", [](ReductionRun& r) { *r.stages[0].LAM += 0.006; }, "LAMC", Verdict::Differs, ""},
      {"one shift more", [](ReductionRun& r) { *r.stages[0].NRAZ += 1; }, "NRAZC", Verdict::Differs, ""},
      {"cycles of a stage lost", [](ReductionRun& r) { *r.stages[2].C -= 10; }, "CC", Verdict::Differs, ""},
      {"a level of the total row off by 5", [](ReductionRun& r) { *r.total_cycles[6] += 5; }, "radek CEL.",
       Verdict::Differs, "hladiny 7"},
      {"a level of the total row off by 4", [](ReductionRun& r) { *r.total_cycles[6] += 4; }, "radek CEL.",
       Verdict::Agrees, "hladine 7"},
      {"a stage row that lost cycles", [](ReductionRun& r) { *r.stages[0].cycles[8] -= 200; }, "C x CYKLOVY",
       Verdict::Differs, "stupne 7H"},
      {"a missing total", [](ReductionRun& r) { r.summary.TAUC.reset(); }, "TAUC", Verdict::Unknown, "chybi TAUC"},
      {"a missing stage value", [](ReductionRun& r) { r.stages[3].C.reset(); }, "CC", Verdict::Unknown, "chybi C 4H"},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.what);
    // Each fault starts from a fresh copy of the base run, so no change carries over into the next
    // case.
    ReductionRun run = base;
    f.change(run);
    const std::vector<Check> checks = check_run(run);
    const Check& c = named(checks, f.check);
    EXPECT_EQ(c.verdict, f.verdict) << c.detail;
    EXPECT_NE(c.detail.find(f.detail), std::string::npos) << c.detail;
  }
}

TEST(GrafConsistency, SinglePrecisionRoundingOfLargeCountsIsNoMismatch) {
  // A long trip: CC and the stage counts in the hundreds of millions, where single precision
  // keeps 8 significant digits. 505 450 912 printed against stage values that add up to
  // 505 450 906 is rounding; 10 000 cycles off is a lost count and must still be flagged.
  ReductionRun run = first_run(data_file("road_terrain"));
  double sum = 0;
  for (StageRow& s : run.stages) {
    // fabs makes every stage count positive before scaling, so the reverse stage's sign cannot
    // pull the sum down. The factor 60000 lifts the counts into the hundreds of millions.
    s.C = std::fabs(*s.C) * 60000.0;
    sum += *s.C;
  }
  // The first stage absorbs the difference, so the stage values add up to exactly 505450906, 6
  // below the printed CC.
  run.stages[0].C = *run.stages[0].C + (505450906.0 - sum);
  run.summary.CC = 505450912.0;
  const std::vector<Check> checks = check_run(run);
  const Check& agrees = named(checks, "CC");
  EXPECT_EQ(agrees.verdict, Verdict::Agrees) << agrees.detail;
  // The tolerance must scale with the size of the counts: more than the 6 cycles of rounding here,
  // yet below the 10 000 that the next case must flag.
  EXPECT_GT(agrees.tolerance, 6.0);
  run.summary.CC = 505460906.0;
  EXPECT_EQ(named(check_run(run), "CC").verdict, Verdict::Differs);

  // The same for a level of the total row.
  ReductionRun level = first_run(data_file("road_terrain"));
  double row = 0;
  for (StageRow& s : level.stages) {
    // Level 6 (index 5) of every stage is scaled by 1e5. A row 30 above the sum is rounding, and
    // 20000 above is a lost count.
    s.cycles[5] = std::fabs(*s.cycles[5]) * 1.0e5;
    row += *s.cycles[5];
  }
  level.total_cycles[5] = row + 30.0;
  EXPECT_EQ(named(check_run(level), "radek CEL.").verdict, Verdict::Agrees);
  level.total_cycles[5] = row + 20000.0;
  EXPECT_EQ(named(check_run(level), "radek CEL.").verdict, Verdict::Differs);
}

TEST(GrafConsistency, ReverseCyclesCountWithTheirMagnitude) {
  // Behind the gearbox the reverse stage's C and cycle row are negative; the totals are not.
  const ReductionRun run = first_run(data_file("free_model"));
  // Asserting that the reverse stage's C is negative makes sure this file really tests the sign,
  // rather than passing on positive data.
  ASSERT_LT(*run.stages.back().C, 0);
  EXPECT_EQ(named(check_run(run), "CC").verdict, Verdict::Agrees);
  EXPECT_EQ(named(check_run(run), "radek CEL.").verdict, Verdict::Agrees);
  EXPECT_EQ(named(check_run(run), "C x CYKLOVY").verdict, Verdict::Agrees);
}

// In this file, missing values sit on levels 8 and 9 of one stage row. The checks of the totals
// TAUC and CC still agree, and only the two checks that need those values give Unknown, naming
// what is missing.
TEST(GrafConsistency, MissingValuesLeaveOnlyTheirChecksOpen) {
  const std::vector<Check> checks = check_run(first_run(data_file("asterisks")));
  EXPECT_EQ(named(checks, "TAUC").verdict, Verdict::Agrees);
  EXPECT_EQ(named(checks, "CC").verdict, Verdict::Agrees);
  const Check& total = named(checks, "radek CEL.");
  EXPECT_EQ(total.verdict, Verdict::Unknown);
  EXPECT_EQ(total.detail, "chybi hodnoty na hladinach 8, 9");
  const Check& rows = named(checks, "C x CYKLOVY");
  EXPECT_EQ(rows.verdict, Verdict::Unknown);
  EXPECT_EQ(rows.detail, "chybi hodnoty u stupnu 2");
}

}  // namespace
}  // namespace vorta::graf
