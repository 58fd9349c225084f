// The basic data file: one basic data record in a fixed line layout, read for correction or
// computation and written at the end of the entry and correction dialogues.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "format/free_form.hpp"
#include "format/record_sink.hpp"
#include "record/basic_data.hpp"

namespace vorta {

/// The checks made on a record read from a file: 0, or the status of the first failure.
std::int16_t check_basic_data(const BasicData& data);

/// The reals of a record read from a file that lie outside the file's ranges (the failures of
/// status 13), in the order of the file, each with what it must be: {"MS", "> 0"}.
std::vector<Refusal> values_out_of_file_range(const BasicData& data);

/// Reads the record from lines of text (the file's contents); 0, 30 or 40. The counts are
/// kept to the 20 places of UIG: a file asking for more is left to the checks (status 12).
std::int16_t parse_basic_data(const std::function<bool(std::string&)>& next_line, BasicData& data);

/// Where a value of a basic data file stands.
struct ValuePlace {
  std::string item;      ///< "MM", "UIS(2)", "UIG(3)" (by its place in UIG), "NP", "DRUH_MOTORU"
  int line = 0;          ///< 1 the first line
  int first_column = 0;  ///< 1 the first column
  int last_column = 0;   ///< inclusive
  std::string text;      ///< as the file holds it
};

/// What reading a basic data file saw, so that a fault can be placed: the line and columns of
/// every value, and the record the file ended in.
struct BasicDataTrace {
  std::vector<std::string> lines;  ///< the lines read, in order
  std::vector<ValuePlace> values;  ///< every value read; on status 40 the unreadable one last
  /// On status 30: every item of the record the file ended in, those of it not read, and the
  /// line that record starts on (the line after the last when none of it was read).
  std::vector<std::string> record_items, missing;
  int record_line = 0;
};

/// The same reading, telling `trace` where each value stands.
std::int16_t parse_basic_data(const std::function<bool(std::string&)>& next_line, BasicData& data,
                              BasicDataTrace& trace);

/// Writes the record's lines on a channel.
void write_basic_data(RecordSink& sink, std::int16_t channel, const BasicData& data);

}  // namespace vorta
