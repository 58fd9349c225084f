// Input statuses and channel numbers, shared by every part of the program: the dialogues,
// the file reading and the computation report through the input status, and every write names
// its channel. This header includes nothing of the program.
#pragma once

#include <cstdint>

namespace vorta {

// --- channels ----------------------------------------------------------------------------
inline constexpr std::int16_t kTerminal = 0;      ///< terminal output (answers come from the keyboard)
inline constexpr std::int16_t kBasicDataIn = 1;   ///< basic data file, reading
inline constexpr std::int16_t kPrintFile = 2;     ///< paginated print file
inline constexpr std::int16_t kBasicDataOut = 3;  ///< basic data file, writing
inline constexpr std::int16_t kResultFile = 4;    ///< result file for follow-up programs
inline constexpr std::int16_t kChannelCount = 5;

// --- input statuses (KOD) ------------------------------------------------------------------
// 0 goes on; the numbered faults are shown by the message routine, which turns them into
// kBackToMenu or kRepeatSpecialRequirements.
inline constexpr std::int16_t kOk = 0;
inline constexpr std::int16_t kCreeperCount = 2;      ///< file: NC above 1
inline constexpr std::int16_t kBackToMenu = 6;        ///< reported: back to the main menu
inline constexpr std::int16_t kEngineKind = 8;        ///< file: engine kind not V, Z, v or z
inline constexpr std::int16_t kRatiosNotRising = 9;   ///< gear-stage list: UIG or UIS not rising
inline constexpr std::int16_t kTooManyStages = 10;    ///< gear-stage list: above 20, or two reverse with a splitter
inline constexpr std::int16_t kWohlerSlope = 11;      ///< special requirements: an exponent not above 0
inline constexpr std::int16_t kWrongStageCount = 12;  ///< file: wrong number of gear stages
inline constexpr std::int16_t kNotPositive = 13;      ///< file: a value below its range
/// Gear-stage list the computation cannot use (a zero ratio, a single forward stage);
/// reported with the general input-data message.
inline constexpr std::int16_t kUnusableStageList = 14;
/// Computation: the gear spread lies outside the model's range (an engine-speed utilization
/// worked out by default at 0 or below).
inline constexpr std::int16_t kGearSpreadOutOfRange = 15;
inline constexpr std::int16_t kEndOfInput = 30;                  ///< the keyboard input or the file ended
inline constexpr std::int16_t kUnreadableValue = 40;             ///< file: a value could not be read
inline constexpr std::int16_t kStopAtEndOfInput = 51;            ///< input ended at a menu or output question: stop
inline constexpr std::int16_t kEndOfProgram = 77;                ///< the user chose the end at the menu
inline constexpr std::int16_t kRepeatSpecialRequirements = 702;  ///< ask the special requirements again
/// The file-name question of the reading dialogue met the end of input: the menu comes back
/// without a message.
inline constexpr std::int16_t kNameDialogueEnded = -1;

/// The save of the basic data file wrote a file that did not read back as the record: nothing
/// was replaced, and the closing questions offer the corrections again.
inline constexpr std::int16_t kSaveNotReadBack = -2;

}  // namespace vorta
