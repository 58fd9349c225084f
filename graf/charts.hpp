// The charts of the page, as inline SVG: the cumulative load spectrum of a reduction run and
// the utilization of its gear stages.
#pragma once

#include <array>
#include <string>

#include "result_reader.hpp"

namespace vorta::graf {

/// Cumulative cycles of a spectrum row: entry L-1 holds the cycles at level L or above, the
/// number of times the relative torque L/10 is reached or exceeded. Reverse rows count with
/// their magnitude; a missing level counts as no cycles.
std::array<double, kLevels> exceedance(const std::array<Real, kLevels>& cycles);

/// Axes shared by the charts of all runs of a file, so that the runs compare at a glance.
struct Scale {
  int decades = 1;       // the cycle axis runs from 1 to 10^decades
  double top = 1.2;      // the torque axis runs from 0 to top (M/MM)
  double max_tau = 0.1;  // common bar scales of the utilization chart
  double max_nraz = 1;
};

Scale common_scale(const ResultFile& file);

/// Stepped exceedance curves of every stage and of the total, with their legend.
void spectrum_chart(std::string& h, const ReductionRun& run, const Scale& scale);

/// Bars of TAU, LAM, NY and NRAZ per stage, with the sums of the summary row.
void utilization_chart(std::string& h, const ReductionRun& run, const Scale& scale);

}  // namespace vorta::graf
