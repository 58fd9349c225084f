// A value of a JSON document as simdjson's DOM parser holds it, read the way the study reader
// reads JSON: what kind it is, a member of an object by its key, an element of an array, the
// members in the order of their keys, and the value written back as compact JSON text.
#pragma once

#include <simdjson.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace vorta::graf {

/// A value of the document that does not have the kind the reader took it for, where the reader
/// looks inside it without asking first.
struct WrongKind {};

/// A value of a parsed document, valid while the parser holds the document.
///
/// A key written twice in an object counts by its last value, as with any JSON reader (simdjson
/// itself would give the first). Members are looked up from just after the member found last,
/// so that a reader asking for them in the order they are written finds each without a walk
/// over the object; the place is kept in the value, so that a reader looks its members up
/// through one value (a reference, not a copy).
class JsonValue {
 public:
  explicit JsonValue(simdjson::dom::element element) : element_(element) {}

  bool is_null() const { return type() == Type::NULL_VALUE; }
  bool is_boolean() const { return type() == Type::BOOL; }
  bool is_number() const { return is_number_integer() || type() == Type::DOUBLE; }
  bool is_number_integer() const { return type() == Type::INT64 || type() == Type::UINT64; }
  bool is_string() const { return type() == Type::STRING; }
  bool is_array() const { return type() == Type::ARRAY; }
  bool is_object() const { return type() == Type::OBJECT; }

  /// Elements of an array, members of an object; a value that holds no others counts as one,
  /// null as none.
  std::size_t size() const;
  /// The element `k` of an array (WrongKind if there is none).
  JsonValue operator[](std::size_t k) const;
  /// Calls `visit` with each element of an array, in order.
  template <class Visit>
  void for_each(Visit visit) const {
    if (!is_array()) throw WrongKind{};
    for (const simdjson::dom::element v : simdjson::dom::array(element_)) visit(JsonValue(v));
  }

  bool contains(std::string_view key) const { return find(key).has_value(); }
  /// The member of the key, when the value is an object that has it.
  std::optional<JsonValue> member(std::string_view key) const;
  /// The member of the key (WrongKind if there is none).
  JsonValue operator[](std::string_view key) const;

  /// The value as a string, a bool or a number of type T (WrongKind for another kind).
  template <class T>
  T get() const;

  /// The members of an object by their keys in order, each key once (its last value).
  std::vector<std::pair<std::string, JsonValue>> items() const;

  simdjson::dom::element element() const { return element_; }

 private:
  using Type = simdjson::dom::element_type;
  Type type() const { return element_.type(); }
  std::optional<simdjson::dom::element> find(std::string_view key) const;

  simdjson::dom::element element_;
  // An object's lookups: where the next begins, and whether a key is written twice (then every
  // lookup walks the whole object for the key's last member). Found at the first lookup.
  enum class Keys : std::uint8_t { NotLooked, Once, Repeated };
  mutable Keys keys_ = Keys::NotLooked;
  mutable simdjson::dom::object::iterator next_;
};

template <class T>
T JsonValue::get() const {
  if constexpr (std::is_same_v<T, std::string>) {
    if (!is_string()) throw WrongKind{};
    return std::string(std::string_view(element_));
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!is_boolean()) throw WrongKind{};
    return bool(element_);
  } else {
    switch (type()) {
      case Type::INT64: return static_cast<T>(std::int64_t(element_));
      case Type::UINT64: return static_cast<T>(std::uint64_t(element_));
      case Type::DOUBLE: return static_cast<T>(double(element_));
      default: throw WrongKind{};
    }
  }
}

/// Calls `watch` (where not null) with every key a member is looked up by, through any value:
/// what a reader asks of a document, for a check of the names it asks for.
void watch_keys(void (*watch)(std::string_view key));

/// The value written as compact JSON, as a message or the settings of a computation quote it:
/// no blanks, the members of an object by their keys in order (each key once, its last value),
/// a string's quote, backslash and control characters escaped (\b \f \n \r \t, others as
/// \u00xx) and the rest of its UTF-8 as it is; a fractional number by the shortest digits that
/// read back as the same double, in plain notation from 10^-5 up to 10^15 and always with a
/// point (1000.0, 0.0001), beyond in exponent notation with a signed exponent of at least two
/// digits (1e+20, 1.5e-07).
std::string json_text(const JsonValue& value);

/// A double as json_text writes it.
std::string json_number_text(double v);

}  // namespace vorta::graf
