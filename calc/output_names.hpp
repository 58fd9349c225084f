// The names of a study's outputs compared as files: a name made absolute, with the links of its
// existing folders and of its last part resolved, so that "x.json", "./x.json", a link to it and
// "t/runs.csv" of "--csv t" are seen as the one file they are; and the print and result name
// patterns, whose placeholders stand for one name each, in the same form.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorta::calc {

/// The file a name stands for, as an absolute path.
std::string canonical_file(const std::string& name);

/// A print or result name pattern in the form of canonical_file: its folders before the first
/// placeholder resolved, the rest taken apart lexically (each placeholder is one name).
std::string canonical_pattern(const std::string& pattern);

/// Whether a name holds {vehicle}, {conditions}, {aggregate} or {n}.
bool has_placeholder(std::string_view pattern);

/// The folder of a canonical pattern before its first placeholder (with its closing slash).
std::string leading_folder(std::string_view pattern);

/// Whether a file could be an expansion of a pattern, each placeholder standing for one or more
/// characters other than '/' ({n}: digits).
bool pattern_matches(std::string_view pattern, std::string_view name);

/// The number {n} of the computation a name of this pattern belongs to, when the pattern gives
/// it back unambiguously ({n} the first placeholder and followed by a character that is no
/// digit, or the last and preceded by one); none when it does not, or the name is none of its.
/// `recoverable` says whether the pattern gives its numbers back at all.
std::optional<std::size_t> number_of(std::string_view pattern, std::string_view name);
bool number_recoverable(std::string_view pattern);

/// Whether some name is an expansion of both patterns.
bool patterns_overlap(std::string_view a, std::string_view b);

}  // namespace vorta::calc

namespace vorta::calc {

/// An output of a study as its lock names it: a file, or a pattern of print or result files,
/// in canonical form.
struct LockedOutput {
  std::string canonical;
  bool pattern = false;
  std::string shown;  ///< as typed, for messages
  /// The numbers {n} of the computations the study writes by the pattern (a shard's slice of
  /// the study, from 1); a pattern without {n} stands for every file it can name.
  std::size_t first = 1, last = std::numeric_limits<std::size_t>::max();
};

}  // namespace vorta::calc
