// Reader of VORTA's result file for follow-up programs: the input once (part one), then the
// results of every reduction run (part two), as numbers in fixed columns without titles.
//
// Every record is read by the same fixed-column layout that wrote it, so a value that ran into
// its neighbour ('0.08310.899' is NY 0.083 and DZETA 10.899) is still split where it belongs.
// A field written as asterisks held a value too wide for it: it is read as a missing value and
// listed in ResultFile::missing, never taken as zero.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "report/records.hpp"

namespace vorta::graf {

struct ReadOutcome {
  bool ok = false;
  ResultFile file;
  ReadError error;
};

/// Reads the text of a result file. A record that does not fit its layout, or a file that
/// ends inside a record or before the first reduction run, gives the error with its line.
ReadOutcome parse_result_text(std::string_view text);

/// Reads a result file from disk; a file that cannot be read gives an error at line 0.
ReadOutcome read_result_file(const std::filesystem::path& path);

/// The largest input read: a result file is a few kilobytes, a JSON document of vorta-calc about
/// 25 kB a computation, so this holds some 2 500 computations; a larger study is drawn in shards.
/// A result file is read whole; a JSON document is read piece by piece and never held whole, so
/// for it the limit bounds the computations kept (and the page drawn of them), not the text.
inline constexpr std::uint64_t kInputLimit = 64ull * 1024 * 1024;

/// The whole text of an input file, read once. Only a regular file of at most kInputLimit bytes
/// is read (a redirected standard input such as /dev/stdin is one); a folder, a pipe, a FIFO or
/// a device is refused without waiting on it. A file that cannot be read gives the error at
/// line 0 and false.
bool read_input_text(const std::filesystem::path& path, std::string& text, ReadError& error);

/// An input file read piece by piece, under the same rules and with the same messages as
/// read_input_text: only a regular file is opened (a folder, a pipe, a FIFO or a device is
/// refused without waiting on it), and a file that is or grows larger than kInputLimit is
/// refused when the limit is passed.
class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  /// Opens the file; false with the error at line 0 when it cannot be read.
  bool open(const std::filesystem::path& path, ReadError& error);

  /// Appends at most `most` further bytes to `text`; false at the end of the file, or when it
  /// cannot be read further (failed() then says so and error() why).
  bool read(std::string& text, std::size_t most);

  bool failed() const { return !error_.message.empty(); }
  const ReadError& error() const { return error_; }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  std::uint64_t size_ = 0;  // as the file said when opened
  std::uint64_t got_ = 0;
  ReadError error_;
};

/// One line describing a missing value for the warning list.
std::string describe(const MissingValue& missing);

}  // namespace vorta::graf
