// Reading of fixed-column records by the program's own compiled layouts that wrote them:
// literals (texts and blanks), texts (Aw), integers (Iw), reals (Fw.d) and "/" for the next
// line of a record. A field of asterisks held a value too wide for it: it is read as a missing
// value, never as zero.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "format/layout.hpp"

namespace vorta::records {

/// What a data field of a record holds.
enum class Kind { Integer, Real, Text };

/// A real of an Fw.d field; empty when the field held asterisks.
using Real = std::optional<double>;
/// An integer of an Iw field; empty when the field held asterisks.
using Whole = std::optional<int>;

/// A field written as asterisks: where it stands and what it would have held.
struct MissingValue {
  int line = 0;    // 1-based line of the file
  int column = 0;  // 1-based first column of the field
  int width = 0;
  std::string what;  // the field's name, with its stage and reduction run where it has them
};

/// A record that does not fit its layout; turned into the ReadError of the whole file.
struct Failure {
  int line;
  std::string message;
};

/// One data field of a record as read.
struct Cell {
  Kind kind = Kind::Text;
  int line = 0;
  int column = 0;  // 1-based
  int width = 0;
  std::string text;  // text fields: as written, padded with blanks to the width
  Real real;
  Whole whole;
};

/// The lines of a text without their line ends (LF or CR LF).
std::vector<std::string_view> split_lines(std::string_view text);

/// The lines of a file, read record after record.
struct RecordReader {
  std::vector<std::string_view> lines;
  size_t next = 0;  // the first line not yet read

  /// Nothing but blank lines is left.
  bool at_end() const;

  /// Reads one record (one line per "/" of the layout) and returns its data fields in order;
  /// a line that does not fit throws a Failure naming `what`.
  std::vector<Cell> record(const Layout& layout, const std::string& what);
};

/// Takes the values out of the cells of one record, noting every missing one by name.
struct Fields {
  const std::vector<Cell>& cells;
  std::vector<MissingValue>& missing;
  std::string suffix;  // stage and run, added to the name of a missing value
  size_t next = 0;

  const Cell& take();
  Real real(const std::string& name);
  Whole whole(const std::string& name);
  /// An integer the rest of the file depends on: without it the file cannot be read further.
  int required(const std::string& name, int low, int high);
  /// `count` text fields joined.
  std::string text(int count);

  template <size_t N>
  void reals(std::array<Real, N>& out, const std::string& name, int first_index = 1) {
    for (size_t k = 0; k < N; ++k) out[k] = real(name + "(" + std::to_string(first_index + static_cast<int>(k)) + ")");
  }
};

/// "sloupce 12-19": the columns of a field in a message.
std::string columns(int first, int width);

/// A text in double quotes, for a message.
std::string in_quotes(std::string_view s);

}  // namespace vorta::records
