// The records of the result file for follow-up programs, in the layouts that write them and
// by which a follow-up program reads them: the input once (part one), then the results of
// every reduction run (part two). Numbers in fixed columns, without titles.
#pragma once

#include "format/layout.hpp"

namespace vorta::result_file {

// Part one: the input.
inline constexpr auto kAggregateFlags = "4I5"_layout;
inline constexpr auto kAggregateName = "X3 'na vstupu do : ' A24 X3"_layout;
inline constexpr auto kConditionSetCount = "I2"_layout;
inline constexpr auto kConditionSet = "A1 I2 A40"_layout;
/// Right after a condition set of code 0 (free model).
inline constexpr auto kFreeModel = "X3 'BETA   ' 6F7.3 / X3 'GAMA   ' 6F7.3 / X3 'DELTA  ' 6F7.3"_layout;
inline constexpr auto kDesignation = "20A1"_layout;
inline constexpr auto kEngineAndMasses = "7F9.2 X3 A1"_layout;
inline constexpr auto kCounts = "3I5 I6 I5"_layout;
inline constexpr auto kRatios = "3F8.3 / 20F8.3 / 2F8.3 2F6.3"_layout;
inline constexpr auto kDrivetrain = "F8.3 F8.3 F8.3 F8.3 F8.3 / F9.2 F8.3"_layout;
inline constexpr auto kTripLength = "F9.0 I3"_layout;
inline constexpr auto kWohlerExponents = "6F8.4"_layout;

// Part two: the results of one reduction run.
inline constexpr auto kReduction = "2I3"_layout;
inline constexpr auto kStageCount = "I2"_layout;
/// One per stage of the run.
inline constexpr auto kStage = "4A1 6F6.3 3F6.3 F6.3 I4 2F5.2 F6.3 F12.0 2F7.3 2F8.3"_layout;
inline constexpr auto kSummary = "X4 6F6.3 3F6.3 F6.3 I4 F5.2 F5.2 F6.3 F12.0 F7.3"_layout;
inline constexpr auto kLevelTorques = "X4 24F8.2"_layout;
/// One per stage of the run.
inline constexpr auto kStageCycles = "4A1 24F8.0"_layout;
inline constexpr auto kTotalCycles = "X4 24F8.0"_layout;
inline constexpr auto kTrip = "F10.1 F8.2 F6.2 F8.0 F6.1"_layout;

}  // namespace vorta::result_file
