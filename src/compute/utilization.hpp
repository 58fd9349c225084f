// The gear-stage utilization model of one reduction run: time, distance and engine-speed
// utilization, tractive force, shock factor and shifts per stage, with the load spectrum,
// cycles, equivalent torques and trip values of the run.
#pragma once

#include "compute/computation.hpp"

namespace vorta {

/// Everything a reduction run reads. The engine-speed utilizations NY that the model works out
/// for stages given as 0 are written back into `special` and serve the later runs of the same
/// computation.
struct RunInputs {
  const BasicData& data;  ///< the record after the gear-stage list
  SpecialRequirements& special;
  const Conditions& conditions;
  const StageList& stages;
  AggregateFlags aggregate{};  ///< output wanted at gearbox, auxiliary gearbox, axle, wheel reduction
  float PI = 3.14159265f;
};

/// Computes reduction run r (1 or 2). A road-terrain run without a path share, and a run with
/// no aggregate chosen, come back not computed.
RunResults compute_run(int r, RunInputs& in);

}  // namespace vorta
