// A recording of a vehicle's shaft read as a CSV time series, row by row in stretches of the
// file, each through a buffer of fixed size, so that a recording of any length is read in
// constant memory. Its header names the
// columns with their units, as the program's own tables do: time_s, torque_Nm and speed_rpm
// (torque and speed of the one measured shaft), optionally gear (a stage label of the vehicle's
// list or the number of a forward speed counted from the slowest) and vehicle_speed_kmh or
// distance_km. Other columns are passed over. The fields are separated by , ; | or a tab (the
// first of ; tab | that the header holds, else ,); a decimal comma is read where the separator
// is not a comma. Lines beginning with # are notes, blank lines are passed over.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "compute/measured_spectrum.hpp"

namespace vorta::study {

/// The columns of a recording, by their place in a row (from 0; -1: not present).
struct RecordingLayout {
  char separator = ',';
  int time = -1, torque = -1, speed = -1, gear = -1, vehicle_speed = -1, distance = -1;
  int columns = 0;               ///< fields of the header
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

/// The stretches a recording is counted in, each on its own and joined in the order of the
/// file: fixed in bytes, so that a recording is summed alike in one thread or in several.
inline constexpr std::int64_t kStretchBytes = std::int64_t{4} << 20;

class Recording {
 public:
  /// `file` as the messages name it.
  explicit Recording(std::string file);
  ~Recording();
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;

  /// Opens the file and reads its header; the message of a fault, or empty.
  std::string open();
  const RecordingLayout& layout() const { return layout_; }

  /// Reads every row into `counter`, the gear through `gears`; the first gaps are listed in
  /// `gaps`. The message of the first row that cannot be read (with its line, column and the
  /// fix), or empty. The file is read in stretches of `stretch_bytes`, up to `threads` of them
  /// at once; the counts are the same for any number of threads.
  std::string count(MeasuredCounter& counter, const GearNames& gears, std::vector<RecordingGap>& gaps,
                    unsigned threads = 1, std::int64_t stretch_bytes = kStretchBytes);

 private:
  class Cursor;
  class Rows;
  struct Stretch;
  struct Joined;
  enum class Role : std::uint8_t { Other, Number, Gear };
  /// Where the stretches of the file begin and end.
  struct Stretches {
    std::int64_t data_from, bytes, count;
    std::int64_t from(std::int64_t k) const { return data_from + k * bytes; }
    /// The last stretch reads to the end of the file as it is then.
    std::int64_t limit(std::int64_t k) const {
      return k + 1 < count ? from(k + 1) : std::numeric_limits<std::int64_t>::max();
    }
  };

  void prepare_columns();
  void count_one(const Stretches& stretches, std::int64_t k, std::int64_t line_before, Stretch& stretch,
                 const GearNames& gears);
  void count_stretch(Cursor& cursor, Stretch& stretch, const GearNames& gears) const;
  /// Counts a sample into its stretch; false when it is refused (the stretch's error).
  bool count_sample(Stretch& stretch, const MeasuredSample& sample, std::int64_t line) const;
  void refuse_step(Stretch& stretch, SampleStep step, const MeasuredSample& sample, std::int64_t line) const;
  void join(Joined& joined, Stretch& stretch, const Stretches& stretches, const GearNames& gears);
  std::string at(std::int64_t line, int column) const;

  std::string file_;
  int fd_ = -1;
  std::int64_t size_ = 0;       ///< of the file when it was opened
  std::int64_t data_from_ = 0;  ///< where the line after the header begins
  RecordingLayout layout_;
  std::vector<Role> roles_;                 ///< of the columns up to the last one used
  std::array<bool, 256> field_end_{};       ///< the bytes that end a field that is not a number
  std::vector<std::vector<char>> buffers_;  ///< the reading buffers not in use, kept for the next stretch
  std::mutex buffers_mutex_;
};

}  // namespace vorta::study
