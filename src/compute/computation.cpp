#include "compute/computation.hpp"

#include <algorithm>
#include <utility>

#include "compute/stage_list.hpp"
#include "compute/utilization.hpp"
#include "compute/vehicle_rules.hpp"

namespace vorta {

Computation compute(const Request& request) {
  Computation c;
  c.data = request.data;
  c.special = request.special;

  // The gear-stage list rewrites the record's ratios and counts and carries the per-stage
  // requirements along with the stages.
  label_gearbox_speeds(c.data, c.stages.labels);
  StageListOutcome list = build_stage_list(c.data, c.special, c.stages);
  c.KOD = list.KOD;
  c.notices = std::move(list.notices);
  c.shares = list.prompt;
  // Shares given before are taken when they sum to 1 closely enough for the list.
  if (c.shares == SharesPrompt::Supplied && shares_sum_to_one(c.special.LAMD, kPromptSharesTolerance))
    c.shares = SharesPrompt::None;
  if (c.KOD != kOk || c.shares != SharesPrompt::None) return c;
  if (std::none_of(request.aggregate.begin(), request.aggregate.end(), [](std::int16_t f) { return f != 0; })) {
    c.no_output = true;
    return c;
  }

  const StageList& stages = c.stages;
  RunInputs inputs{c.data, c.special, request.conditions, stages, request.aggregate};
  for (int r = 1; r <= stages.NRED; ++r) {
    RunResults run = compute_run(r, inputs);
    if (run.spread_out_of_range) {
      c.KOD = kGearSpreadOutOfRange;
      c.runs.clear();
      c.TSUM = 0.0f;
      return c;
    }
    if (run.computed) {
      c.TSUM = static_cast<float>(static_cast<double>(c.TSUM) + run.time_h);
      // A road-terrain run names its range in the fourth label character.
      if (stages.KRED == kRoadTerrain)
        for (auto& label : run.labels) label[3] = r == 1 ? 'H' : 'D';
      run.reported = !(c.data.UID[1] != 0.0f && c.special.LAMD[static_cast<size_t>(r - 1)] == 0.0f);
    }
    c.runs.push_back(std::move(run));
  }

  // The whole path of a road-terrain reduction, when both its runs were driven.
  const bool both_runs = !(stages.KRED == kRoadTerrain && (c.special.LAMD[0] == 0.0f || c.special.LAMD[1] == 0.0f));
  c.combined = c.data.UID[1] != 0.0f && stages.KRED != kHalfStep && stages.KRED != kRangeGroup &&
               stages.KRED != kFuller && both_runs;
  return c;
}

}  // namespace vorta
