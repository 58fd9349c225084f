// The message routine: shows the numbered message of an input status on the terminal and
// turns the status into what the program flow does next.
#pragma once

#include <cstdint>

#include "console/console.hpp"

namespace vorta {

/// Writes the message of status `KOD` and sets `KOD` to 6 (back to the main menu) or 702 (ask
/// the special requirements again). Status 51 stops the program with the stop text "51".
void report_status(Console& console, std::int16_t& KOD);

}  // namespace vorta
