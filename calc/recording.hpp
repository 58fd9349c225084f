// A recording of a vehicle's shaft read as a CSV time series, row by row in a buffer of fixed
// size, so that a recording of any length is read in constant memory. Its header names the
// columns with their units, as the program's own tables do: time_s, torque_Nm and speed_rpm
// (torque and speed of the one measured shaft), optionally gear (a stage label of the vehicle's
// list or the number of a forward speed counted from the slowest) and vehicle_speed_kmh or
// distance_km. Other columns are passed over. The fields are separated by , ; | or a tab (the
// first of ; tab | that the header holds, else ,); a decimal comma is read where the separator
// is not a comma. Lines beginning with # are notes, blank lines are passed over.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "compute/measured_spectrum.hpp"

namespace vorta::calc {

/// The columns of a recording, by their place in a row (from 0; -1: not present).
struct RecordingLayout {
  char separator = ',';
  int time = -1, torque = -1, speed = -1, gear = -1, vehicle_speed = -1, distance = -1;
  int columns = 0;             ///< fields of the header
  std::int64_t header_line = 0;  ///< its line number
};

/// The spellings of the gear column the vehicle's list admits, each with its stage index for the
/// counter; -1 for neutral ("N", "0").
using GearNames = std::vector<std::pair<std::string, int>>;

/// A gap of the recording: the line of the sample after it, and the times it lies between.
struct RecordingGap {
  std::int64_t line = 0;
  double from_s = 0.0, to_s = 0.0;
};
inline constexpr std::size_t kGapsListed = 20;

class Recording {
 public:
  /// `file` as the messages name it.
  explicit Recording(std::string file) : file_(std::move(file)) {}
  ~Recording();
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;

  /// Opens the file and reads its header; the message of a fault, or empty.
  std::string open();
  const RecordingLayout& layout() const { return layout_; }

  /// Reads every row into `counter`, the gear through `gears`; the first gaps are listed in
  /// `gaps`. The message of the first row that cannot be read (with its line, column and the
  /// fix), or empty.
  std::string count(MeasuredCounter& counter, const GearNames& gears, std::vector<RecordingGap>& gaps);

 private:
  enum class Role : std::uint8_t { Other, Number, Gear };

  bool fill();
  bool next_line(std::string_view& line);
  bool quick_row(std::vector<double>& values, std::string_view& gear);
  std::string at(std::int64_t line, int column) const;

  std::string file_;
  int fd_ = -1;
  RecordingLayout layout_;
  std::vector<char> buffer_;
  std::vector<Role> roles_;  ///< of the columns up to the last one used
  std::array<bool, 256> field_end_{};  ///< the bytes that end a field that is not a number
  std::size_t begin_ = 0, end_ = 0;
  std::size_t complete_ = 0;  ///< the end of the last whole line in the buffer
  bool eof_ = false;
  std::int64_t line_ = 0;
  std::string read_fault_;
};

}  // namespace vorta::calc
