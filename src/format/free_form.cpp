/*
 * Reads numbers typed in free form, spread over as many lines as needed, into a list of targets
 * that are each a float or a 16-bit count. Tokens are split by spaces and commas, and a slash ends
 * the answer early, leaving the remaining targets as they were. The three read_numbers overloads
 * all go through read_tokens. They differ only in whether a lone decimal-comma word is refused and
 * whether each token is shown to a callback.
 */
#include "format/free_form.hpp"

#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace vorta {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_separator(char c) { return c == ' ' || c == ','; }

}  // namespace

namespace {

Answer read_tokens(const std::function<bool(std::string&)>& next_line, std::span<const NumberRef> targets,
                   bool one_word_decimal_comma_refused, const TokenSeen* seen) {
  // Counts the targets filled so far; after Unreadable or EndOfInput, the targets before it
  // already hold their new values.
  size_t next = 0;
  std::string line;
  bool first_line = true;
  while (next < targets.size()) {
    if (!next_line(line)) return Answer::EndOfInput;
    // Only the first line with more than spaces is checked. With one target, "3,5" would otherwise
    // read as 3 and silently drop the 5.
    if (first_line && line.find_first_not_of(' ') != std::string::npos) {
      first_line = false;
      if (one_word_decimal_comma_refused && targets.size() == 1 && decimal_comma_word(line)) return Answer::Refused;
    }
    size_t i = 0;
    while (next < targets.size()) {
      while (i < line.size() && is_separator(line[i])) ++i;
      if (i >= line.size()) break;  // the answer goes on on the next line
      // A slash at a token's start, or right after one ("1 2/" fills two targets), ends the answer
      // with the rest untouched.
      if (line[i] == '/') return Answer::Answered;
      size_t start = i;
      while (i < line.size() && !is_separator(line[i]) && line[i] != '/') ++i;
      std::string_view token(line.data() + start, i - start);
      // The callback gets the target's index, the token and its column before parsing, so an
      // unreadable token is reported too.
      if (seen != nullptr) (*seen)(next, token, start);
      const NumberRef& target = targets[next];
      bool ok = target.real != nullptr ? parse_real(token, *target.real) : parse_count(token, *target.count);
      if (!ok) return Answer::Unreadable;
      ++next;
    }
  }
  return Answer::Answered;
}

}  // namespace

Answer read_numbers(const std::function<bool(std::string&)>& next_line, std::span<const NumberRef> targets,
                    bool one_word_decimal_comma_refused) {
  return read_tokens(next_line, targets, one_word_decimal_comma_refused, nullptr);
}

Answer read_numbers(const std::function<bool(std::string&)>& next_line, std::span<const NumberRef> targets) {
  return read_tokens(next_line, targets, false, nullptr);
}

Answer read_numbers(const std::function<bool(std::string&)>& next_line, std::span<const NumberRef> targets,
                    const TokenSeen& seen) {
  return read_tokens(next_line, targets, false, &seen);
}

bool decimal_comma_word(std::string_view line) {
  const std::string word = trimmed(line);
  size_t i = word.size() > 0 && (word[0] == '+' || word[0] == '-') ? 1 : 0;
  const size_t integer_start = i;
  while (i < word.size() && is_digit(word[i])) ++i;
  // Needs digits on both sides of one comma and nothing more: "-12,5" is true, but ",5", "12," and
  // "1,2,3" are false.
  if (i == integer_start || i >= word.size() || word[i] != ',') return false;
  const size_t fraction_start = ++i;
  while (i < word.size() && is_digit(word[i])) ++i;
  return i > fraction_start && i == word.size();
}

bool parse_real(std::string_view token, float& value) {
  // Mantissa: digits with an optional point, at least one digit; then an optional exponent
  // introduced by E or D. Nothing else (no nan, inf or hexadecimal forms).
  size_t i = 0;
  std::string text;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) text += token[i++];
  size_t digits = 0;
  while (i < token.size() && is_digit(token[i])) text += token[i++], ++digits;
  if (i < token.size() && token[i] == '.') {
    text += token[i++];
    while (i < token.size() && is_digit(token[i])) text += token[i++], ++digits;
  }
  if (digits == 0) return false;
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E' || token[i] == 'd' || token[i] == 'D')) {
    // A D exponent is rewritten for strtod: "1.5D3" becomes "1.5e3", which is 1500.
    text += 'e';
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) text += token[i++];
    size_t exponent_digits = 0;
    while (i < token.size() && is_digit(token[i])) text += token[i++], ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  if (i != token.size()) return false;
  double v = std::strtod(text.c_str(), nullptr);
  // The range is checked before the cast, because converting a double beyond float's range is
  // undefined.
  if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(FLT_MAX)) return false;
  float f = static_cast<float>(v);
  if (!std::isfinite(f)) return false;
  value = f;
  return true;
}

bool parse_count(std::string_view token, std::int16_t& value) {
  size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  if (i == token.size()) return false;
  long v = 0;
  for (; i < token.size(); ++i) {
    if (!is_digit(token[i])) return false;
    v = v * 10 + (token[i] - '0');
    // Capping at 32768 keeps a long digit string from overflowing and still lets "-32768" through;
    // "32768" fails the check below.
    if (v > 32768) return false;
  }
  if (negative) v = -v;
  if (v < -32768 || v > 32767) return false;
  value = static_cast<std::int16_t>(v);
  return true;
}

std::string pad_text(std::string_view text, int width) {
  auto w = static_cast<size_t>(width);
  // Text longer than width is cut and shorter text is padded: "abc" at width 5 gives "abc  ".
  std::string out(text.substr(0, w));
  out.resize(w, ' ');
  return out;
}

std::string trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  // Only spaces are trimmed; tabs stay.
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

}  // namespace vorta
