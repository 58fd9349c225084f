// The shared state of one program run, owned by the program flow and passed by reference to
// the dialogues. It lives from program start to program end.
#pragma once

#include <cstdint>
#include <string>

#include "compute/computation.hpp"
#include "console/console.hpp"
#include "record/status_codes.hpp"

namespace vorta {

struct State {
  std::int16_t KOD = kOk;  ///< input status of the last dialogue

  BasicData data;                                ///< the basic data record
  std::string file_name = std::string(34, ' ');  ///< name field shared by reading and saving

  SpecialRequirements special;  ///< special requirements, back to their defaults every run
  /// Condition codes per reduction run and the free model; its figures are offered again by
  /// the next computation.
  Conditions conditions;
  AggregateFlags aggregate_wanted{};  ///< output wanted per aggregate

  std::int16_t print_wanted = 0;     ///< print file wanted
  std::int16_t terminal_wanted = 0;  ///< terminal copy of the report wanted
  std::int16_t result_wanted = 0;    ///< result file wanted

  std::int16_t page = 0;  ///< page counter of the print file; never reset
  Date date;              ///< local date, fetched each time the menu starts
};

/// The start values: cleared ratios.
void initialise_state(State& state);

}  // namespace vorta
