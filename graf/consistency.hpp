// The sums an engineer checks first in the results of a reduction run: that no share of time
// or distance, no shift and no load cycle was lost between the stage rows and the totals.
//
// Every value is compared as printed in the result file, so a sum of k rounded values may
// miss the printed total by up to (k + 1) half units of the last printed digit. The program
// stores and sums in single precision, so the tolerance also grows with the magnitude and the
// number of terms: (k + 2) x 2^-24 of the larger of total and sum. Reverse stages count with their magnitude: behind
// the gearbox their cycles carry a minus sign that only tells the direction of the torque.
#pragma once

#include <string>
#include <vector>

#include "report/result_reader.hpp"

namespace vorta::graf {

enum class Verdict { Agrees, Differs, Unknown };

struct Check {
  std::string title;  // what is compared, e.g. "TAUC = soucet TAU stupnu"
  Real file_value;    // the total as printed (for checks over many items: the worst item's)
  Real sum;           // the sum of the rows
  double tolerance = 0;
  int decimals = 0;  // printed digits of the compared values
  Verdict verdict = Verdict::Unknown;
  std::string detail;  // which level or stage, which values are missing
};

/// TAUC, LAMC and NRAZC against the stage rows; CC against the stages' C; the total row of
/// the cycle spectrum against the stage rows level by level; each stage's C against its row
/// of the spectrum (C x CYKLOVY = clutch-shaft cycles).
std::vector<Check> check_run(const ReductionRun& run);

/// "SOUHLASI", "NESOUHLASI" or "NELZE OVERIT".
const char* verdict_text(Verdict verdict);

}  // namespace vorta::graf
