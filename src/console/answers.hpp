// The three ways an answer is read from the keyboard: free-form numbers, a single character,
// and a text of fixed width. The prompt is written before, by the asking dialogue.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "console/console.hpp"

namespace vorta {

enum class Answer {
  Answered,    ///< the answer was read
  EndOfInput,  ///< the keyboard input ended: the dialogue stops and returns its status
  Unreadable,  ///< a value could not be read: the same question is asked again
};

/// A variable that a free-form answer fills: a real or a 16-bit count.
struct NumberRef {
  float* real = nullptr;
  std::int16_t* count = nullptr;
  NumberRef(float& r) : real(&r) {}
  NumberRef(std::int16_t& c) : count(&c) {}
};

/// Free-form numeric answer: values separated by blanks or commas, over as many lines as it
/// takes; "/" ends the answer and keeps the values not yet filled. Values read before an
/// unreadable one keep what was typed.
Answer ask_numbers(Console& console, std::span<const NumberRef> targets);
inline Answer ask_numbers(Console& console, std::initializer_list<NumberRef> targets) {
  return ask_numbers(console, std::span<const NumberRef>(targets.begin(), targets.size()));
}

/// Writes the prompt (with the values `shown` gives, as they stand at each asking) and reads
/// the numbers until they are readable and `valid` accepts them. False at the end of input.
bool ask_numbers_until(Console& console, Layout prompt, const std::function<Values()>& shown,
                       std::initializer_list<NumberRef> targets, const std::function<bool()>& valid);

/// The free-form reading over any source of lines (the keyboard, a basic data file).
Answer read_numbers(const std::function<bool(std::string&)>& next_line, std::span<const NumberRef> targets);

/// Single-character answer: the first character of the line, a blank for an empty line.
Answer ask_character(Console& console, char& answer);

/// Text answer of width w: the first w characters of the line, padded with blanks. Typed
/// letters are converted to code page 1250 on a UTF-8 terminal.
Answer ask_text(Console& console, int width, std::string& answer);

/// A file name: the first 34 bytes of the line as typed, padded with blanks.
Answer ask_file_name(Console& console, std::string& name);

inline constexpr int kFileNameWidth = 34;

// --- pieces of the free-form reading, exposed for tests ----------------------------------

/// Reads one number token as a single-precision real: finite and within the range of a
/// float, in the forms 12, -1.5, .5, 5., 1e3, 1.5D-2.
bool parse_real(std::string_view token, float& value);
/// Reads one number token as a 16-bit signed count (digits with an optional sign).
bool parse_count(std::string_view token, std::int16_t& value);

/// Blank-padded text of exactly `width` characters.
std::string pad_text(std::string_view text, int width);

}  // namespace vorta
