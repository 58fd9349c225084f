// What the fuzz targets of vorta-calc do with the options they read: plan the study and make
// its first and last computations from their indices, and compute the first one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

#include "study/computation_step.hpp"
#include "study/planner.hpp"
#include "study/setting_grammar.hpp"

namespace vorta::fuzz {

// The planner checks every combination of the swept values one by one, so a few lines of
// --vary (or of a job's vary table) stand for billions of checks; such a study is read but not
// planned here.
inline constexpr std::size_t kPlannedCombinations = 1000;

inline void plan_and_compute(const study::Options& options) {
  std::size_t combinations = 1;
  for (const std::string& item : options.sweeps) {
    std::string name, values;
    if (!study::name_and_values(item, name, values)) continue;
    combinations *= std::max<std::size_t>(study::split(values, ',').size(), 1);
    if (combinations > kPlannedCombinations) return;
  }
  const study::Plan plan = study::plan_study(options);
  if (!plan.errors.empty() || !plan.component_errors.empty() || plan.part.size() == 0) return;
  const std::size_t last = plan.part.size() - 1;
  const study::Planned first = plan.part.computation(0, 1);
  (void)plan.part.computation(last, static_cast<int>(last % 1000000 + 1));
  (void)study::compute_planned(first);
}

}  // namespace vorta::fuzz
