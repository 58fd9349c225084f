// The page header of every report page and the echo of the input under the first one.
#pragma once

#include <cstdint>

#include "console/console.hpp"
#include "session/state.hpp"

namespace vorta {

/// Date, title, page number, banner, the aggregate, the operating conditions and the vehicle.
/// `condition_filter` 0 shows every condition set of a run with two; k shows set k alone.
/// The page counter is shown as it stands: the caller advances it for the print file.
void write_page_header(Console& console, std::int16_t channel, const State& state, int condition_filter);

/// The basic data as they stand, with the path shares, reverse and creeper shares and the
/// adhesion of the special requirements; it continues the header under the vehicle line.
void write_input_echo(Console& console, std::int16_t channel, const State& state);

}  // namespace vorta
