// The free-form reading of numbers, as the dialogue's answers and the basic data file both
// give them: values separated by blanks or commas, over as many lines as it takes; "/" ends the
// answer and keeps the values not yet filled. And the fixed-width texts of the records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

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

/// A variable that a free-form answer fills: a real or a 16-bit count.
struct NumberRef {
  float* real = nullptr;
  std::int16_t* count = nullptr;
  NumberRef(float& r) : real(&r) {}
  NumberRef(std::int16_t& c) : count(&c) {}
};

/// The free-form reading over any source of lines (the keyboard, a basic data file).
Answer read_numbers(const std::function<bool(std::string&)>& next_line, std::span<const NumberRef> targets);

/// The same reading; with `one_word_decimal_comma_refused`, an answer for one value whose
/// first line is a decimal written with a comma ("4,1") is Refused unread.
Answer read_numbers(const std::function<bool(std::string&)>& next_line, std::span<const NumberRef> targets,
                    bool one_word_decimal_comma_refused);

/// Told of every number token before it is read: the target it fills (0 the first), the token
/// and its first column in its line (0-based). An unreadable answer's last token is the one
/// that could not be read.
using TokenSeen = std::function<void(std::size_t target, std::string_view token, std::size_t column)>;

/// The reading of a file, with each token's place told to `seen`.
Answer read_numbers(const std::function<bool(std::string&)>& next_line, std::span<const NumberRef> targets,
                    const TokenSeen& seen);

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

/// The text without its leading and trailing blanks.
std::string trimmed(std::string_view text);

}  // namespace vorta
