// The records of the result file, in the layouts the program writes them with: the input once
// (part one), then the results of every reduction run (part two).
#pragma once

#include <string_view>

namespace vorta::graf::layouts {

// Part one: the input.
inline constexpr std::string_view kAggregateFlags = "4I5";
inline constexpr std::string_view kAggregateName = "X3 'na vstupu do : ' A24 X3";
inline constexpr std::string_view kConditionSetCount = "I2";
inline constexpr std::string_view kConditionSet = "A1 I2 A40";
inline constexpr std::string_view kFreeModel = "X3 'BETA   ' 6F7.3 / X3 'GAMA   ' 6F7.3 / X3 'DELTA  ' 6F7.3";
inline constexpr std::string_view kDesignation = "20A1";
inline constexpr std::string_view kEngineAndMasses = "7F9.2 X3 A1";
inline constexpr std::string_view kCounts = "3I5 I6 I5";
inline constexpr std::string_view kRatios = "3F8.3 / 20F8.3 / 2F8.3 2F6.3";
inline constexpr std::string_view kDrivetrain = "F8.3 F8.3 F8.3 F8.3 F8.3 / F9.2 F8.3";
inline constexpr std::string_view kTripLength = "F9.0 I3";
inline constexpr std::string_view kWohlerExponents = "6F8.4";

// Part two: the results of one reduction run.
inline constexpr std::string_view kReduction = "2I3";
inline constexpr std::string_view kStageCount = "I2";
inline constexpr std::string_view kStage = "4A1 6F6.3 3F6.3 F6.3 I4 2F5.2 F6.3 F12.0 2F7.3 2F8.3";
inline constexpr std::string_view kSummary = "X4 6F6.3 3F6.3 F6.3 I4 F5.2 F5.2 F6.3 F12.0 F7.3";
inline constexpr std::string_view kLevelTorques = "X4 24F8.2";
inline constexpr std::string_view kStageCycles = "4A1 24F8.0";
inline constexpr std::string_view kTotalCycles = "X4 24F8.0";
inline constexpr std::string_view kTrip = "F10.1 F8.2 F6.2 F8.0 F6.1";

}  // namespace vorta::graf::layouts
