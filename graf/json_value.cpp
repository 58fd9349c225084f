/*
 * Implements JsonValue's lookups and its compact JSON writer. The first lookup in an object checks
 * once whether any key is written twice. Without repeats, each lookup resumes just after the
 * member found last. With repeats, every lookup walks the whole object and keeps the last match.
 * items() sorts members by key and keeps each key's last value, and objects are written through
 * it. json_number_text rearranges the shortest scientific digits of a double into plain or
 * exponent notation. watch_keys installs a hook that find calls with every key asked for.
 */
#include "json_value.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace vorta::graf {

namespace {

using Type = simdjson::dom::element_type;

// What watch_keys was given: none unless a check of the reader's names watches.
void (*key_watch)(std::string_view) = nullptr;

// The key's length and first bytes folded into one of 64 bits, to tell most keys apart at a
// glance.
unsigned key_bit(std::string_view key) {
  // The length sits in the low byte and up to seven leading bytes sit above it. Multiplying mixes
  // them, and the top six bits (shift by 58) give a bit number from 0 to 63.
  std::uint64_t print = key.size();
  for (std::size_t k = 0; k < key.size() && k < 7; ++k)
    print |= std::uint64_t{static_cast<unsigned char>(key[k])} << (8 * k + 8);
  return static_cast<unsigned>((print * 0x9E3779B97F4A7C15u) >> 58);
}

// Is a key of the object written twice? Only a key whose bit an earlier key took is held
// against the earlier keys one by one; an object too large for that has its keys sorted.
bool keys_repeat(simdjson::dom::object object) {
  constexpr std::size_t kSmall = 64;
  // Above 64 members a sorted copy of the keys is cheaper than pairwise checks: equal neighbours
  // after sorting mean a repeat.
  if (object.size() > kSmall) {
    std::vector<std::string_view> keys;
    keys.reserve(object.size());
    for (const simdjson::dom::key_value_pair member : object) keys.push_back(member.key);
    std::sort(keys.begin(), keys.end());
    return std::adjacent_find(keys.begin(), keys.end()) != keys.end();
  }
  // Two distinct keys can share a bit, so a shared bit only triggers the exact comparison against
  // earlier keys. Such a false alarm costs a walk, never a wrong answer.
  std::uint64_t seen = 0;
  for (auto it = object.begin(); it != object.end(); ++it) {
    const std::string_view key = it.key();
    const std::uint64_t bit = std::uint64_t{1} << key_bit(key);
    if (seen & bit)
      for (auto earlier = object.begin(); earlier != it; ++earlier)
        if (earlier.key_equals(key)) return true;
    seen |= bit;
  }
  return false;
}

}  // namespace

std::size_t JsonValue::size() const {
  if (is_array()) return simdjson::dom::array(element_).size();
  if (is_object()) return simdjson::dom::object(element_).size();
  return is_null() ? 0 : 1;
}

JsonValue JsonValue::operator[](std::size_t k) const {
  simdjson::dom::element found;
  // A non-array and an index past the end both throw WrongKind.
  if (!is_array() || simdjson::dom::array(element_).at(k).get(found) != simdjson::SUCCESS) throw WrongKind{};
  return JsonValue(found);
}

std::optional<JsonValue> JsonValue::member(std::string_view key) const {
  const auto found = find(key);
  if (!found) return std::nullopt;
  return JsonValue(*found);
}

JsonValue JsonValue::operator[](std::string_view key) const {
  const auto found = find(key);
  if (!found) throw WrongKind{};
  return JsonValue(*found);
}

void watch_keys(void (*watch)(std::string_view key)) { key_watch = watch; }

std::optional<simdjson::dom::element> JsonValue::find(std::string_view key) const {
  // The hook runs before the kind check, so lookups on non-objects are reported too.
  if (key_watch != nullptr) key_watch(key);
  if (!is_object()) return std::nullopt;
  const simdjson::dom::object object(element_);
  // The repeat check and the resume point are set at the first lookup on this value; copies made
  // later carry this state with them.
  if (keys_ == Keys::NotLooked) {
    keys_ = keys_repeat(object) ? Keys::Repeated : Keys::Once;
    next_ = object.begin();
  }
  // The last match wins, as the class promises, unlike simdjson's own lookup, which gives the
  // first.
  if (keys_ == Keys::Repeated) {
    std::optional<simdjson::dom::element> last;
    for (auto it = object.begin(); it != object.end(); ++it)
      if (it.key_equals(key)) last = it.value();
    return last;
  }
  // From the member after the last found to the end, then from the beginning up to it.
  for (const auto& [from, to] : {std::pair{next_, object.end()}, std::pair{object.begin(), next_}})
    for (auto it = from; it != to; ++it)
      if (it.key_equals(key)) {
        next_ = it;
        ++next_;
        return it.value();
      }
  return std::nullopt;
}

std::vector<std::pair<std::string, JsonValue>> JsonValue::items() const {
  // stable_sort keeps equal keys in document order, so the last of a run is the last written.
  // {"b":1,"a":2,"b":3} gives a:2, b:3.
  if (!is_object()) throw WrongKind{};
  std::vector<std::pair<std::string, JsonValue>> members;
  for (const simdjson::dom::key_value_pair member : simdjson::dom::object(element_))
    members.emplace_back(std::string(member.key), JsonValue(member.value));
  std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::pair<std::string, JsonValue>> once;
  for (std::size_t k = 0; k < members.size(); ++k)
    if (k + 1 == members.size() || members[k + 1].first != members[k].first) once.push_back(members[k]);
  return once;
}

// ---- Compact JSON text ----------------------------------------------------------------------

namespace {

void append_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // The cast keeps UTF-8 bytes (0x80 and up) from counting as control characters, so they
        // pass through unescaped.
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\\u00";
          out += kHex[static_cast<unsigned char>(c) >> 4];
          out += kHex[static_cast<unsigned char>(c) & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void append_value(std::string& out, const JsonValue& value) {
  const simdjson::dom::element element = value.element();
  switch (element.type()) {
    case Type::NULL_VALUE: out += "null"; return;
    case Type::BOOL: out += bool(element) ? "true" : "false"; return;
    // Integers print as integers; only doubles go through json_number_text, which always adds a
    // point or exponent.
    case Type::INT64: out += std::to_string(std::int64_t(element)); return;
    case Type::UINT64: out += std::to_string(std::uint64_t(element)); return;
    case Type::DOUBLE: out += json_number_text(double(element)); return;
    case Type::STRING: append_string(out, std::string_view(element)); return;
    case Type::ARRAY: {
      out += '[';
      bool first = true;
      for (const simdjson::dom::element e : simdjson::dom::array(element)) {
        if (!first) out += ',';
        first = false;
        append_value(out, JsonValue(e));
      }
      out += ']';
      return;
    }
    case Type::OBJECT: {
      out += '{';
      bool first = true;
      for (const auto& [key, member] : value.items()) {
        if (!first) out += ',';
        first = false;
        append_string(out, key);
        out += ':';
        append_value(out, member);
      }
      out += '}';
      return;
    }
  }
}

}  // namespace

std::string json_number_text(double v) {
  // NaN and infinities have no JSON form, so they become null. The sign is taken first so that
  // -0.0 prints as "-0.0".
  if (!std::isfinite(v)) return "null";
  std::string out = std::signbit(v) ? "-" : "";
  v = std::fabs(v);
  if (v == 0) return out + "0.0";
  // The shortest digits that read back as v ("d.ddde+x"), and the place of the point: after
  // `point` digits, before the first where it is negative.
  char buffer[32];
  // 1234.5 gives "1.2345e+03": digits "12345", exponent 3, point 4.
  const char* const end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific).ptr;
  const std::string_view scientific(buffer, static_cast<std::size_t>(end - buffer));
  const std::size_t e = scientific.find('e');
  std::string digits(scientific.substr(0, 1));
  if (e > 2) digits += scientific.substr(2, e - 2);
  int exponent = 0;
  std::from_chars(buffer + e + (buffer[e + 1] == '+' ? 2 : 1), end, exponent);
  const int point = exponent + 1;
  const auto count = static_cast<int>(digits.size());
  auto zeros = [](int n) { return std::string(static_cast<std::size_t>(n), '0'); };
  constexpr int kPlainBelow = 16, kPlainAbove = -4;  // digits before the point, plain notation
  // 1000 gives digits "1" and point 4, so "1" + "000" + ".0".
  if (count <= point && point < kPlainBelow) return out + digits + zeros(point - count) + ".0";
  // 1234.5 becomes "1234.5".
  if (0 < point && point < kPlainBelow) return out + digits.insert(static_cast<std::size_t>(point), 1, '.');
  // 0.0001 gives digits "1" and point -3, so "0." + "000" + "1".
  if (kPlainAbove < point && point <= 0) return out + "0." + zeros(-point) + digits;
  // 1.5e-07 gives "1.5"; the exponent 7 is padded to "e-07".
  if (count > 1) digits.insert(1, 1, '.');
  const int magnitude = std::abs(exponent);
  return out + digits + (exponent < 0 ? "e-" : "e+") + (magnitude < 10 ? "0" : "") + std::to_string(magnitude);
}

std::string json_text(const JsonValue& value) {
  std::string out;
  append_value(out, value);
  return out;
}

}  // namespace vorta::graf
