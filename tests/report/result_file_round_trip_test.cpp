// The result file read back by the reader that follow-up programs use: both go by the same
// record layouts, so what the writer puts into a record the reader finds in it.
#include <gtest/gtest.h>

#include "report/result_file.hpp"
#include "report/result_reader.hpp"
#include "report_fixture.hpp"

namespace vorta::report_test {
namespace {

TEST(ReportResultFile, ReadBackByTheFollowUpReader) {
  Truck s = truck();
  s.request.conditions.S = {0, 0};  // the free model, with its three rows after the set
  s.request.conditions.BETA = {1.0f, 0.5f, 0.8f, 1.0f, 0.7f, 0.6f};
  s.request.conditions.GAMA = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  s.request.conditions.DELTA = {0.4f, 0.3f, 0.2f, 0.1f, 0.0f, 0.0f};
  RunResults run = computed_run();
  run.C[6] = -4321.0f;  // a reverse stage behind the gearbox
  run.cycles[7][3] = -4321.0f;
  run.cycles[2][23] = 12345678.0f;  // too wide for F8.0: asterisks, read as missing

  Capture out(kResultFile);
  write_result_part_one(out.console, out.channel, s.request);
  write_result_part_two(out.console, out.channel, s.computation, run);
  std::string text;
  for (const std::string& line : out.lines()) text += line + "\n";

  const graf::ReadOutcome read = graf::parse_result_text(text);
  ASSERT_TRUE(read.ok) << read.error.line << ": " << read.error.message;
  const graf::InputData& in = read.file.input;
  EXPECT_EQ(in.aggregate_name, "PREVODOVKY" + blanks(14));
  ASSERT_EQ(in.conditions.size(), 1u);
  EXPECT_TRUE(in.conditions[0].free_model);
  EXPECT_EQ(in.conditions[0].DELTA[1], 0.3);
  EXPECT_EQ(in.vehicle, "TAHAC 6X6 A" + blanks(9));
  EXPECT_EQ(in.GN, 31500.0);
  EXPECT_EQ(in.UIG[5], 8.5);
  EXPECT_EQ(in.UIG[7], 0.0);
  EXPECT_EQ(in.W[1], 5.0);

  ASSERT_EQ(read.file.runs.size(), 1u);
  const graf::ReductionRun& r = read.file.runs[0];
  ASSERT_EQ(r.stages.size(), 7u);
  EXPECT_EQ(r.stages[0].label, kTruckLabels[0]);
  EXPECT_EQ(r.stages[0].MI[0], 0.512);
  EXPECT_EQ(r.stages[0].C, 1234567.0);
  EXPECT_EQ(r.stages[6].C, -4321.0);
  EXPECT_EQ(r.stages[6].cycles[3], -4321.0);
  EXPECT_EQ(r.summary.EPSLC, 0.125);
  EXPECT_EQ(r.level_torques[23], 2.4);
  EXPECT_EQ(r.trip.time_h, 1.5);
  EXPECT_FALSE(r.stages[1].cycles[23].has_value());
  ASSERT_EQ(read.file.missing.size(), 1u);
}

}  // namespace
}  // namespace vorta::report_test
