// Single-precision values as text: the shortest digits that read back as the same value,
// written out without an exponent, so that every table program reads them alike.
#pragma once

#include <string>

#include "study/text_buffer.hpp"

namespace vorta::study {

/// The most a value's text takes (1e-45 written out).
inline constexpr std::size_t kMaxNumberText = 64;

/// Writes the shortest text of `value` that reads back as the same float, without an exponent,
/// into `out` (room for kMaxNumberText); the end of the text. `point` is the decimal separator
/// ('.' or ',' for spreadsheets in Czech settings). Zero of either sign is "0".
char* write_shortest(char* out, float value, char point = '.');

inline void append_shortest(TextBuffer& out, float value, char point = '.') {
  out.commit(write_shortest(out.room(kMaxNumberText), value, point));
}

/// The most a double's text takes (the largest finite double written out, and a sign).
inline constexpr std::size_t kMaxDoubleText = 340;

/// Writes the shortest text of a finite `value` that reads back as the same double, without an
/// exponent (3.720382795912466e-05 is 0.00003720382795912466), into `out` (room for
/// kMaxDoubleText); the end of the text.
char* write_shortest(char* out, double value, char point = '.');

inline void append_shortest(TextBuffer& out, double value, char point = '.') {
  out.commit(write_shortest(out.room(kMaxDoubleText), value, point));
}

/// Writes the decimal digits of `value` (at most 20 and a sign) into `out`; the end of the text.
char* write_integer(char* out, long value);

inline void append_integer(TextBuffer& out, long value) { out.commit(write_integer(out.room(24), value)); }

/// The same as a string.
std::string shortest(float value);

}  // namespace vorta::study
