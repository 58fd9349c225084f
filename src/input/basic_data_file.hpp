// The basic data file: one basic data record in a fixed line layout, read for correction or
// computation and written at the end of the entry and correction dialogues.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "format/record_sink.hpp"
#include "input/basic_data.hpp"

namespace vorta {

/// The checks made on a record read from a file: 0, or the status of the first failure.
std::int16_t check_basic_data(const BasicData& data);

/// Reads the record from lines of text (the file's contents); 0, 30 or 40. The counts are
/// kept to the 20 places of UIG: a file asking for more is left to the checks (status 12).
std::int16_t parse_basic_data(const std::function<bool(std::string&)>& next_line, BasicData& data);

/// Writes the record's lines on a channel.
void write_basic_data(RecordSink& sink, std::int16_t channel, const BasicData& data);

}  // namespace vorta
