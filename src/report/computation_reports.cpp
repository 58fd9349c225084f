#include "report/computation_reports.hpp"

#include "report/page_header.hpp"
#include "report/result_file.hpp"
#include "report/spectrum_tables.hpp"
#include "report/trip_totals.hpp"
#include "report/utilization_table.hpp"

namespace vorta {

namespace {

constexpr auto kBlank = "' '"_layout;

}  // namespace

void write_run_reports(RecordSink& sink, const Request& request, const Computation& computation, const Date& date,
                       const ReportTargets& targets, std::int16_t& page) {
  const StageList& stages = computation.stages;
  for (const RunResults& run : computation.runs) {
    if (!run.reported) continue;
    // The pages of a road-terrain run name only the conditions of its own reduction stage.
    const int filter = stages.KRED == kRoadTerrain ? run.run : 1;
    if (targets.print) {
      ++page;
      write_page_header(sink, kPrintFile, request, date, page, filter);
      write_utilization_table(sink, kPrintFile, computation, run);
      ++page;
      write_page_header(sink, kPrintFile, request, date, page, filter);
      write_spectrum_tables(sink, kPrintFile, computation, run);
    }
    if (targets.terminal) write_utilization_table(sink, kTerminal, computation, run);
    if (targets.result) write_result_part_two(sink, kResultFile, computation, run);
  }
  if (!targets.print) return;
  if (computation.combined) write_combined_totals(sink, kPrintFile, computation);
  // After two reduction runs a blank line closes the report.
  if (stages.NRED == 2) sink.write(kPrintFile, kBlank);
}

}  // namespace vorta
