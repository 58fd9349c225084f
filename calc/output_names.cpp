/*
 * Canonical forms and matching of output names and of name patterns with the placeholders
 * {vehicle}, {conditions}, {aggregate} and {n}. canonical_file and canonical_pattern resolve the
 * folder part of a name so that spellings of one file compare equal. pattern_matches,
 * number_recoverable and number_of tell whether a name could come from a pattern and, where the
 * pattern allows, which number {n} stood for; patterns_overlap decides whether two patterns can
 * make one name. In matching, a placeholder stands for one or more characters without a slash, and
 * {n} for digits only.
 */
#include "output_names.hpp"

#include <array>
#include <set>
#include <utility>
#include <vector>
#include <filesystem>

#include "files/output_file.hpp"

namespace vorta::calc {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 4> kPlaceholders{"{vehicle}", "{conditions}", "{aggregate}", "{n}"};

// The place and length of the first placeholder at or after `from`.
std::pair<std::size_t, std::size_t> next_placeholder(std::string_view text, std::size_t from) {
  // The earliest place wins; with no placeholder found the result is {npos, 0}.
  std::pair<std::size_t, std::size_t> found{std::string_view::npos, 0};
  for (std::string_view p : kPlaceholders)
    if (const std::size_t at = text.find(p, from); at < found.first) found = {at, p.size()};
  return found;
}

// A folder made absolute and resolved as far as it exists.
fs::path resolved_folder(const fs::path& folder) {
  std::error_code ec;
  // An empty folder is the current one; if absolute fails the folder is kept as given, and if
  // weakly_canonical fails the absolute path is only normalised lexically.
  fs::path absolute = fs::absolute(folder.empty() ? fs::path(".") : folder, ec);
  if (ec) absolute = folder;
  fs::path real = fs::weakly_canonical(absolute, ec);
  return ec ? absolute.lexically_normal() : real;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool has_placeholder(std::string_view pattern) { return next_placeholder(pattern, 0).first != std::string_view::npos; }

std::string canonical_file(const std::string& name) {
  // The name is first replaced by link_target's result and normalised; trailing slashes then go,
  // keeping a lone /.
  fs::path path = fs::path(files::link_target(name)).lexically_normal();
  std::string text = path.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  path = text;
  const fs::path file = path.filename();
  // Only the folder is resolved through the file system; the last component stays text unless it
  // is empty, . or .., when the whole path is taken as a folder. Example: ./out//x.json becomes
  // the resolved folder of out joined with x.json.
  if (file.empty() || file == "." || file == "..") return resolved_folder(path).string();
  return (resolved_folder(path.parent_path()) / file).string();
}

std::string canonical_pattern(const std::string& pattern) {
  const std::size_t first = next_placeholder(pattern, 0).first;
  if (first == std::string::npos) return canonical_file(pattern);
  // The folder before the first placeholder is resolved as canonical_file does; the rest,
  // placeholders included, is only normalised. Example: res/../out/{n}.prt becomes the resolved
  // out folder joined with {n}.prt.
  const std::size_t slash = pattern.rfind('/', first);
  const std::string head = slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
  const std::string tail = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  return (resolved_folder(head) / tail).lexically_normal().string();
}

std::string leading_folder(std::string_view pattern) {
  const std::size_t first = next_placeholder(pattern, 0).first;
  // Example: a/b/{n}.prt gives a/b/; a pattern with no slash before its first placeholder gives an
  // empty string.
  const std::size_t slash = pattern.rfind('/', first == std::string_view::npos ? pattern.size() : first);
  return slash == std::string_view::npos ? std::string() : std::string(pattern.substr(0, slash + 1));
}

bool pattern_matches(std::string_view pattern, std::string_view name) {
  const auto [at, length] = next_placeholder(pattern, 0);
  if (at == std::string_view::npos) return pattern == name;
  // The literal text before the first placeholder must match; a name shorter than it fails here.
  if (name.substr(0, at) != pattern.substr(0, at)) return false;
  const bool digits = pattern.substr(at, length) == "{n}";
  const std::string_view rest = pattern.substr(at + length);
  // Each length of the placeholder's value is tried, from one character up, stopping at a slash
  // or, for {n}, a non-digit, with the rest of the pattern matched recursively. Example:
  // out{n}.prt matches out12.prt with {n} as 12.
  for (std::size_t end = at + 1; end <= name.size(); ++end) {
    const char c = name[end - 1];
    if (c == '/' || (digits && !is_digit(c))) return false;
    if (pattern_matches(rest, name.substr(end))) return true;
  }
  return false;
}

bool number_recoverable(std::string_view pattern) {
  const auto [first, first_length] = next_placeholder(pattern, 0);
  if (first == std::string_view::npos) return false;
  if (pattern.substr(first, first_length) == "{n}") {
    const std::size_t after = first + first_length;
    // A first {n} followed by the end or by a literal that is neither a digit nor a placeholder's
    // opening brace: its digits in a name end exactly where that literal starts.
    if (after == pattern.size() || (!is_digit(pattern[after]) && pattern[after] != '{')) return true;
  }
  // The last placeholder.
  std::pair<std::size_t, std::size_t> last{first, first_length};
  for (auto p = last; p.first != std::string_view::npos; p = next_placeholder(pattern, p.first + p.second)) last = p;
  if (pattern.substr(last.first, last.second) != "{n}") return false;
  // Otherwise a last {n} at the start or after a literal that is neither a digit nor a
  // placeholder's closing brace, so its digits can be read backwards from the fixed tail. Example:
  // {vehicle}-{n}.prt qualifies, {vehicle}{n}.prt does not.
  return last.first == 0 || (!is_digit(pattern[last.first - 1]) && pattern[last.first - 1] != '}');
}

std::optional<std::size_t> number_of(std::string_view pattern, std::string_view name) {
  if (!number_recoverable(pattern) || !pattern_matches(pattern, name)) return std::nullopt;
  const auto [first, first_length] = next_placeholder(pattern, 0);
  std::string_view digits;
  const std::size_t after = first + first_length;
  if (pattern.substr(first, first_length) == "{n}" &&
      (after == pattern.size() || (!is_digit(pattern[after]) && pattern[after] != '{'))) {
    std::size_t end = first;
    while (end < name.size() && is_digit(name[end])) ++end;
    digits = name.substr(first, end - first);
  } else {
    // 3 is the length of {n}; tail counts the characters after the last one.
    const std::size_t tail = pattern.size() - pattern.rfind("{n}") - 3;
    if (name.size() < tail) return std::nullopt;
    std::size_t begin = name.size() - tail;
    const std::size_t end = begin;
    while (begin > 0 && is_digit(name[begin - 1])) --begin;
    digits = name.substr(begin, end - begin);
  }
  // At most 18 digits, below 10^18, which a 64-bit size_t holds; a leading zero is refused so that
  // 07 and 7 do not both give 7.
  if (digits.empty() || digits.size() > 18 || digits[0] == '0') return std::nullopt;
  std::size_t n = 0;
  for (char c : digits) n = n * 10 + static_cast<std::size_t>(c - '0');
  return n;
}

namespace {

// A pattern as a sequence of steps, each taking one character of a name: a literal character, or
// a placeholder's first character (One) followed by any more of its kind (More).
enum class Takes { Literal, Digit, NonSlash };
struct Step {
  Takes takes = Takes::Literal;
  char literal = 0;
  bool more = false;  // repeats: zero or more characters of its kind
};

std::vector<Step> steps_of(std::string_view pattern) {
  std::vector<Step> steps;
  for (std::size_t at = 0; at < pattern.size();) {
    const auto [next, length] = next_placeholder(pattern, at);
    // Each literal character becomes its own step; a placeholder becomes a step that must take one
    // character followed by a repeating one, so it takes one or more.
    for (; at < std::min(next, pattern.size()); ++at) steps.push_back({Takes::Literal, pattern[at], false});
    if (next == std::string_view::npos) break;
    const Takes kind = pattern.substr(next, length) == "{n}" ? Takes::Digit : Takes::NonSlash;
    steps.push_back({kind, 0, false});
    steps.push_back({kind, 0, true});
    at = next + length;
  }
  return steps;
}

// Whether one character can be taken by both steps.
bool both_take_one(const Step& a, const Step& b) {
  auto admits = [](const Step& s, char c) {
    return s.takes == Takes::Literal ? s.literal == c : s.takes == Takes::Digit ? is_digit(c) : c != '/';
  };
  if (a.takes == Takes::Literal) return admits(b, a.literal);
  if (b.takes == Takes::Literal) return admits(a, b.literal);
  return true;  // digits, and names without a slash, share the digits
}

}  // namespace

bool patterns_overlap(std::string_view a, std::string_view b) {
  const std::vector<Step> x = steps_of(a), y = steps_of(b);
  // The pairs of places in the two patterns reachable by taking the same characters.
  std::set<std::pair<std::size_t, std::size_t>> seen;
  // Depth-first search over pairs of step positions: a repeating step may be passed without taking
  // a character, and two steps admitting a common character advance together, a repeating step
  // staying put. Each pair is visited once, bounding the work by the product of the step counts.
  // Example: a{n} against a1 goes (0,0), (1,1), (2,2) and reaches both ends at (3,2).
  std::vector<std::pair<std::size_t, std::size_t>> open{{0, 0}};
  while (!open.empty()) {
    const auto [i, j] = open.back();
    open.pop_back();
    if (!seen.insert({i, j}).second) continue;
    if (i == x.size() && j == y.size()) return true;
    if (i < x.size() && x[i].more) open.emplace_back(i + 1, j);
    if (j < y.size() && y[j].more) open.emplace_back(i, j + 1);
    if (i < x.size() && j < y.size() && both_take_one(x[i], y[j]))
      open.emplace_back(x[i].more ? i : i + 1, y[j].more ? j : j + 1);
  }
  return false;
}

}  // namespace vorta::calc
