// The reports of a computation's reduction runs, wherever they are wanted: for each reported
// run the utilization table and the spectrum tables on their own pages of the print file, the
// utilization table on the terminal, and the run's part of the result file; after the runs the
// combined trip of a road-terrain reduction.
#pragma once

#include <cstdint>

#include "compute/computation.hpp"
#include "format/record_sink.hpp"

namespace vorta {

struct ReportTargets {
  bool print = false;     ///< print file on kPrintFile
  bool terminal = false;  ///< utilization tables on the terminal
  bool result = false;    ///< result file on kResultFile
};

/// Writes the reports of every reported run. `page` is the print file's page counter, advanced
/// before each page header written to it.
void write_run_reports(RecordSink& sink, const Request& request, const Computation& computation, const Date& date,
                       const ReportTargets& targets, std::int16_t& page);

}  // namespace vorta
