// The shared state of one program run, owned by the program flow and passed by reference to
// every dialogue, computation and report. It lives from program start to program end.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "compute/stage_list.hpp"
#include "conditions/operating_conditions.hpp"
#include "conditions/special_requirements.hpp"
#include "console/console.hpp"
#include "input/basic_data.hpp"

namespace vorta {

// Channels, fixed when the program starts.
inline constexpr std::int16_t kBasicDataIn = 1;   ///< basic data file, reading
inline constexpr std::int16_t kPrintFile = 2;     ///< paginated print file
inline constexpr std::int16_t kBasicDataOut = 3;  ///< basic data file, writing
inline constexpr std::int16_t kResultFile = 4;    ///< result file for follow-up programs

// Input statuses with a meaning of their own; other values are message numbers.
inline constexpr std::int16_t kOk = 0;
inline constexpr std::int16_t kBackToMenu = 6;
inline constexpr std::int16_t kEndOfInput = 30;
inline constexpr std::int16_t kStopAtEndOfInput = 51;
inline constexpr std::int16_t kEndOfProgram = 77;
inline constexpr std::int16_t kRepeatSpecialRequirements = 702;

inline constexpr int kAggregateNameWidth = 24;
inline constexpr int kConditionNameWidth = 40;
inline constexpr std::int16_t kTorqueLevels = 24;

struct State {
  std::int16_t KOD = kOk;  ///< input status of the last dialogue

  BasicData data;  ///< the basic data record
  std::string file_name = std::string(34, ' ');  ///< name field shared by reading and saving

  /// Names of the aggregates at whose input results can be given, 24 characters each.
  std::array<std::string, 5> aggregate_names;
  /// Condition names 1..16, then 17 and 18 for the condition sets of the current run; 40
  /// characters each (index 0 unused).
  std::array<std::string, 19> condition_names;

  float PI = 3.14159265f;
  std::int16_t levels = kTorqueLevels;  ///< torque levels of the load spectrum

  /// Output wishes per aggregate (gearbox, auxiliary gearbox, axle drive, wheel reduction).
  std::array<std::int16_t, 4> aggregate_wanted{};
  std::int16_t print_wanted = 0;     ///< print file wanted
  std::int16_t terminal_wanted = 0;  ///< terminal copy of the report wanted
  std::int16_t result_wanted = 0;    ///< result file wanted

  SpecialRequirements special;  ///< special requirements, back to their defaults every run
  Conditions conditions;        ///< condition codes per reduction run and the free model
  StageList stages;             ///< gear-stage list: labels, IRD, UZ, UC, KRED, NRED

  std::int16_t page = 0;  ///< page counter of the print file; never reset
  Date date;              ///< local date, fetched each time the menu starts
  float TSUM = 0.0f;      ///< total driving time of the run [h]

  float GC = 0.0f;  ///< total mass GP + GN [kg]
  float P = 0.0f;   ///< specific mass GC / LW [kg/kW]

  std::array<char, 2> condition_letter{};  ///< "S" (road class) or "M" (transport-use model)
  std::int16_t condition_sets = 1;         ///< distinct condition sets, 1 or 2

  std::int16_t TOTOK = 1;  ///< combined totals allowed
};

/// The start values: aggregate and condition names, cleared ratios and labels.
void initialise_state(State& state);

}  // namespace vorta
