// The gear-stage list: splitter x gearbox x auxiliary gearbox combined into the list of
// resulting stages, fastest forward first, then the creeper, then the reverse stages.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "conditions/special_requirements.hpp"
#include "input/basic_data.hpp"

namespace vorta {

/// Reduction kinds.
enum : std::int16_t {
  kNoReduction = 1,   ///< no or single-stage auxiliary gearbox
  kHalfStep = 2,      ///< auxiliary gearbox as a half-step splitter
  kRangeGroup = 3,    ///< range group
  kFuller = 4,        ///< Fuller kind: the split halves only the fast range
  kRoadTerrain = 5,   ///< road-terrain reduction, two runs
};

struct StageList {
  StageLabels labels;                        ///< 4 characters: splitter letter, number, range letter
  std::array<std::int16_t, kMaxStages> IRD{};  ///< auxiliary-gearbox stage in the ratio, 0 none
  std::int16_t KRED = kNoReduction;          ///< reduction kind
  std::int16_t NRED = 1;                     ///< reduction runs, 1 or 2
  std::array<float, 2> UZ{};                 ///< ratio behind the gearbox per run
  std::array<std::array<float, 2>, kMaxStages> UC{};  ///< overall ratio engine to wheels, per run
};

/// What the road-terrain path shares need after the list is built.
enum class SharesPrompt {
  None,
  Supplied,  ///< shares given before: checked, asked again only when they do not sum to 1
  ByRatios,  ///< recognised by the ratios: asked
};

struct StageListOutcome {
  std::int16_t KOD = 0;                ///< 0, 9 (not rising), 10 (too many stages), or kStageListFault
  std::vector<std::string> notices;    ///< texts for the terminal, each beginning with a blank
  SharesPrompt prompt = SharesPrompt::None;
};

/// A list that the computation cannot use (a zero ratio among its stages, or a single forward
/// stage): reported with the general input-data message.
inline constexpr std::int16_t kStageListFault = 14;

/// First step, before the special requirements: the labels of the plain gearbox speeds.
void label_gearbox_speeds(const BasicData& data, StageLabels& labels);

/// Second step, after the input echo: rewrites the counts and UIG of the record in place,
/// carries NY, TR and ETA along with every copied stage, and fills the list.
StageListOutcome build_stage_list(BasicData& data, SpecialRequirements& special, StageList& list);

}  // namespace vorta
