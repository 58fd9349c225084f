#include "consistency.hpp"

#include <algorithm>
#include <cmath>

namespace vorta::graf {

namespace {

// Half a unit of the last printed digit.
double half_unit(int decimals) { return 0.5 * std::pow(10.0, -decimals); }

// Room for the binary representation of the printed decimals.
constexpr double kSlack = 1e-9;

// The program stores every value in single precision and sums in it: each of k terms, the total
// and every addition may be off by half a unit in the 24th binary digit of the magnitude summed.
// 505 450 912 against 505 450 906 is such rounding, not a lost cycle.
double single_precision(double magnitude, std::size_t terms) {
  constexpr double kEpsilon = 1.0 / 16777216.0;  // 2^-24
  return kEpsilon * static_cast<double>(terms + 2) * std::fabs(magnitude);
}

void join(std::string& list, const std::string& item) {
  if (!list.empty()) list += ", ";
  list += item;
}

// A printed total against the sum of printed stage values. Whole counts (exact) have no
// rounding to allow for.
template <typename Value, typename Get>
Check sum_check(const std::string& title, const std::string& total_name, const Value& total,
                const std::vector<StageRow>& stages, const std::string& row_name, Get get, int decimals, bool exact,
                bool magnitude) {
  Check check;
  check.title = title;
  check.decimals = decimals;
  check.tolerance = exact ? 0.0 : static_cast<double>(stages.size() + 1) * half_unit(decimals);
  std::string absent;
  if (!total) join(absent, total_name);
  double sum = 0;
  for (const StageRow& stage : stages) {
    const auto v = get(stage);
    if (!v)
      join(absent, row_name + " " + stage_name(stage));
    else
      sum += magnitude ? std::fabs(static_cast<double>(*v)) : static_cast<double>(*v);
  }
  if (total) check.file_value = static_cast<double>(*total);
  if (!absent.empty()) {
    check.verdict = Verdict::Unknown;
    check.detail = "chybi " + absent;
    return check;
  }
  check.sum = sum;
  if (!exact) check.tolerance += single_precision(std::max(std::fabs(*check.file_value), sum), stages.size());
  check.verdict = std::fabs(*check.file_value - sum) <= check.tolerance + kSlack ? Verdict::Agrees : Verdict::Differs;
  return check;
}

// The total row of the cycle spectrum against the stage rows, level by level.
Check total_row_check(const ReductionRun& run) {
  Check check;
  check.title = "radek CEL. spektra = soucet radku stupnu, hladina po hladine";
  check.decimals = 0;
  const double printed = static_cast<double>(run.stages.size() + 1) * half_unit(0);
  check.tolerance = printed;
  std::string absent, differing;
  double worst = -1;
  for (int l = 0; l < kLevels; ++l) {
    const auto level = static_cast<size_t>(l);
    const Real& total = run.total_cycles[level];
    bool complete = total.has_value();
    double sum = 0;
    for (const StageRow& stage : run.stages) {
      if (!stage.cycles[level])
        complete = false;
      else
        sum += std::fabs(*stage.cycles[level]);
    }
    if (!complete) {
      join(absent, std::to_string(l + 1));
      continue;
    }
    const double difference = std::fabs(*total - sum);
    const double tolerance = printed + single_precision(std::max(std::fabs(*total), sum), run.stages.size());
    if (difference > tolerance + kSlack) join(differing, std::to_string(l + 1));
    if (difference / tolerance > worst) {
      worst = difference / tolerance;
      check.file_value = *total;
      check.sum = sum;
      check.tolerance = tolerance;
      check.detail = "nejvetsi rozdil vuci toleranci na hladine " + std::to_string(l + 1);
    }
  }
  if (!differing.empty()) {
    check.verdict = Verdict::Differs;
    check.detail = "nesouhlasi hladiny " + differing;
  } else if (!absent.empty()) {
    check.verdict = Verdict::Unknown;
    check.detail = "chybi hodnoty na hladinach " + absent;
  } else {
    check.verdict = Verdict::Agrees;
  }
  return check;
}

// Each stage's cycles at the aggregate, C, against its clutch-shaft row: C x CYKLOVY = row sum.
Check stage_cycles_check(const ReductionRun& run) {
  Check check;
  check.title = "C x CYKLOVY kazdeho stupne = soucet jeho radku spektra";
  check.decimals = 0;
  std::string absent, differing;
  double worst = -1;
  for (const StageRow& stage : run.stages) {
    bool complete = stage.C && stage.CYKLOVY;
    double row = 0;
    for (const Real& n : stage.cycles) {
      if (!n)
        complete = false;
      else
        row += std::fabs(*n);
    }
    if (!complete) {
      join(absent, stage_name(stage));
      continue;
    }
    const double c = std::fabs(*stage.C);
    const double ratio = std::fabs(*stage.CYKLOVY);
    // C and the row's levels are whole numbers, CYKLOVY has three decimals.
    const double tolerance =
        0.5 * ratio + c * half_unit(3) + kLevels * half_unit(0) + single_precision(std::max(c * ratio, row), kLevels);
    const double difference = std::fabs(c * ratio - row);
    if (difference > tolerance + kSlack) join(differing, stage_name(stage));
    if (difference / tolerance > worst) {
      worst = difference / tolerance;
      check.file_value = c * ratio;
      check.sum = row;
      check.tolerance = tolerance;
      check.detail = "nejvetsi rozdil vuci toleranci u stupne " + stage_name(stage);
    }
  }
  if (!differing.empty()) {
    check.verdict = Verdict::Differs;
    check.detail = "nesouhlasi stupne " + differing;
  } else if (!absent.empty()) {
    check.verdict = Verdict::Unknown;
    check.detail = "chybi hodnoty u stupnu " + absent;
  } else {
    check.verdict = Verdict::Agrees;
  }
  return check;
}

}  // namespace

std::vector<Check> check_run(const ReductionRun& run) {
  const RunSummary& s = run.summary;
  std::vector<Check> checks;
  checks.push_back(sum_check(
      "TAUC = soucet TAU stupnu", "TAUC", s.TAUC, run.stages, "TAU", [](const StageRow& r) { return r.TAU; }, 3, false,
      false));
  checks.push_back(sum_check(
      "LAMC = soucet LAM stupnu", "LAMC", s.LAMC, run.stages, "LAM", [](const StageRow& r) { return r.LAM; }, 3, false,
      false));
  checks.push_back(sum_check(
      "NRAZC = soucet NRAZ stupnu", "NRAZC", s.NRAZC, run.stages, "NRAZ", [](const StageRow& r) { return r.NRAZ; }, 0,
      true, false));
  checks.push_back(sum_check(
      "CC = soucet C stupnu (zpetne stupne kladne)", "CC", s.CC, run.stages, "C", [](const StageRow& r) { return r.C; },
      0, false, true));
  checks.push_back(total_row_check(run));
  checks.push_back(stage_cycles_check(run));
  return checks;
}

const char* verdict_text(Verdict verdict) {
  switch (verdict) {
    case Verdict::Agrees: return "SOUHLASI";
    case Verdict::Differs: return "NESOUHLASI";
    case Verdict::Unknown: break;
  }
  return "NELZE OVERIT";
}

}  // namespace vorta::graf
