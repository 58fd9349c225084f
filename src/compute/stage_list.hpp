// The gear-stage list: splitter x gearbox x auxiliary gearbox combined into the list of
// resulting stages, fastest forward first, then the creeper, then the reverse stages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compute/computation.hpp"

namespace vorta {

struct StageListOutcome {
  std::int16_t KOD = kOk;            ///< kOk, kRatiosNotRising, kTooManyStages or kUnusableStageList
  std::vector<std::string> notices;  ///< texts for the terminal, each beginning with a blank
  SharesPrompt prompt = SharesPrompt::None;
};

/// First step, before the special requirements: the labels of the plain gearbox speeds.
void label_gearbox_speeds(const BasicData& data, StageLabels& labels);

/// Second step, after the input echo: rewrites the counts and UIG of the record in place,
/// carries NY, TR and ETA along with every copied stage, and fills the list.
StageListOutcome build_stage_list(BasicData& data, SpecialRequirements& special, StageList& list);

}  // namespace vorta
