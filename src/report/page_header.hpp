// The page header of every report page and the echo of the input under the first one.
#pragma once

#include <cstdint>

#include "compute/computation.hpp"
#include "format/record_sink.hpp"

namespace vorta {

/// Date, title, page number, banner, the aggregate, the operating conditions and the vehicle.
/// `condition_filter` 0 shows every condition set of a run with two; k shows set k alone.
/// The page number is shown as given: the caller advances it for the print file.
void write_page_header(RecordSink& sink, std::int16_t channel, const Request& request, const Date& date,
                       std::int16_t page, int condition_filter);

/// The basic data as entered, with the path shares, reverse and creeper shares and the
/// adhesion of the special requirements; it continues the header under the vehicle line.
void write_input_echo(RecordSink& sink, std::int16_t channel, const Request& request);

}  // namespace vorta
