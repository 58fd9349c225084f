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
#include "format/free_form.hpp"

namespace vorta {

/// Writes the one line that says why a value was refused, naming the item and its range.
void write_refusal(Console& console, const Refusal& refusal);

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

}  // namespace vorta
