// The three ways an answer is read from the keyboard: free-form numbers, a single character,
// and a text of fixed width. The prompt is written before, by the asking dialogue.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/console.hpp"

namespace vorta {

enum class Answer {
  Answered,    ///< the answer was read
  EndOfInput,  ///< the keyboard input ended: the dialogue stops and returns its status
  Unreadable,  ///< a value could not be read: the same question is asked again
  Refused,     ///< the answer was refused with a one-line reason: the same question is asked again
};

/// Why a typed value was refused: the item as its prompt names it, and what it must be.
struct Refusal {
  std::string item;   ///< "GK", "ETA(4)", "UIG(C1)"
  std::string range;  ///< "> 0", "0 .. 1", "1 .. 9999999"
};
/// A check of the values just typed: nothing when they are accepted, else why not.
using Check = std::function<std::optional<Refusal>()>;

/// Writes the one line that says why a value was refused, naming the item and its range.
void write_refusal(Console& console, const Refusal& refusal);

/// A variable that a free-form answer fills: a real or a 16-bit count.
struct NumberRef {
  float* real = nullptr;
  std::int16_t* count = nullptr;
  NumberRef(float& r) : real(&r) {}
  NumberRef(std::int16_t& c) : count(&c) {}
};

/// Free-form numeric answer: values separated by blanks or commas, over as many lines as it
/// takes; "/" ends the answer and keeps the values not yet filled. Values read before an
/// unreadable one keep what was typed. The answer to a question for one value that is a single
/// word like 4,1 (a decimal comma) is Refused with a hint that decimals take a point, and
/// nothing is filled.
Answer ask_numbers(Console& console, std::span<const NumberRef> targets);
inline Answer ask_numbers(Console& console, std::initializer_list<NumberRef> targets) {
  return ask_numbers(console, std::span<const NumberRef>(targets.begin(), targets.size()));
}

/// Writes the prompt (with the values `shown` gives, as they stand at each asking) and reads
/// the numbers until they are readable and `check` accepts them; a refusal is written with its
/// reason and the values that stood before come back. False at the end of input.
bool ask_numbers_until(Console& console, Layout prompt, const std::function<Values()>& shown,
                       std::initializer_list<NumberRef> targets, const Check& check);

/// The free-form reading over any source of lines (the keyboard, a basic data file).
Answer read_numbers(const std::function<bool(std::string&)>& next_line, std::span<const NumberRef> targets);

/// Single-character answer: the first character of the line, a blank for an empty line.
Answer ask_character(Console& console, char& answer);

/// Text answer of width w: the first w characters of the line, padded with blanks. Typed
/// letters are converted to code page 1250 on a UTF-8 terminal.
Answer ask_text(Console& console, int width, std::string& answer);

/// A file name: the first 34 bytes of the line as typed, padded with blanks.
Answer ask_file_name(Console& console, std::string& name);

/// A file name typed under the ruler of the file dialogues: a name longer than the ruler's 34
/// places (trailing blanks aside) is Refused with a notice instead of being cut, since a cut
/// name names another file.
Answer ask_fitting_file_name(Console& console, std::string& name);

inline constexpr int kFileNameWidth = 34;

// --- pieces of the free-form reading, exposed for tests ----------------------------------

/// Reads one number token as a single-precision real: finite and within the range of a
/// float, in the forms 12, -1.5, .5, 5., 1e3, 1.5D-2.
bool parse_real(std::string_view token, float& value);
/// Reads one number token as a 16-bit signed count (digits with an optional sign).
bool parse_count(std::string_view token, std::int16_t& value);

/// Is a line a single word of digits, a comma and digits ("4,1", "-0,73"): a decimal written
/// with a comma, which the free-form reading would take as two values?
bool decimal_comma_word(std::string_view line);

/// Blank-padded text of exactly `width` characters.
std::string pad_text(std::string_view text, int width);

}  // namespace vorta
