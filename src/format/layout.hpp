// Record layouts: every line the program writes is described by a constant layout in the
// classic fixed-column notation and rendered by one formatter.
//
// Notation (items separated by blanks):
//   'text'      literal text; a quote inside is written twice ('PRIP.''')
//   Iw          integer, right-aligned in w columns
//   Fw.d        real rounded to d decimals in w columns; Fw.0 ends with a point ("1234.")
//   Aw          w characters of text
//   nX or Xn    n blanks
//   /           ends the current line
//   $           (last item only) the line stays open, the answer follows on it
//   k( ... )    the items in parentheses k times
//   kIw kFw.d kAw   k fields of that kind
// Rendering: a value too wide for its field prints as w asterisks; writing stops at the first
// data item (I, F, A) for which no value is left, the literals before it are still written.
//
// A layout is compiled from its notation by the compiler:
//   constexpr auto kTitle = "X3 'VYUZITI PREVODOVYCH STUPNU' I2"_layout;
// A malformed notation stops the build, the compiler naming the fault (see layout_fault).
// The compiled layout holds its items and the characters of its literals; neighbouring literals
// are one item, nX is a literal of n blanks and groups are written out. It converts to the
// small view `Layout` that the formatter and Console::write take.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorta {

struct LayoutItem {
  enum class Kind : std::uint8_t { Literal, Integer, Real, Text, Slash };
  Kind kind = Kind::Literal;
  int width = 0;     ///< field width (I, F, A); number of characters (Literal)
  int decimals = 0;  ///< digits after the point (F)
  int offset = 0;    ///< where the literal's characters start among the layout's characters
};

/// A compiled layout as the formatter sees it: its items and the characters of its literals.
/// It does not own them; they belong to a compiled layout, which is a constant.
class Layout {
 public:
  constexpr Layout(std::span<const LayoutItem> items, const char* characters, std::size_t longest_text, bool open)
      : items_(items), characters_(characters), longest_text_(longest_text), open_(open) {}

  constexpr std::span<const LayoutItem> items() const { return items_; }
  /// The text of a literal item.
  constexpr std::string_view text(const LayoutItem& literal) const {
    return {characters_ + literal.offset, static_cast<std::size_t>(literal.width)};
  }
  constexpr bool open() const { return open_; }  ///< ends with $: the cursor stays on the line
  /// The length of the text of a write with every data item given a value, line ends included.
  constexpr std::size_t longest_text() const { return longest_text_; }

 private:
  std::span<const LayoutItem> items_;
  const char* characters_;
  std::size_t longest_text_;
  bool open_;
};

/// A layout compiled from its notation: ItemCount items, CharCount characters of literals.
template <std::size_t ItemCount, std::size_t CharCount>
struct CompiledLayout {
  std::array<LayoutItem, ItemCount> items{};
  std::array<char, CharCount> characters{};
  std::size_t longest_text = 0;
  bool open = false;

  constexpr operator Layout() const { return Layout(items, characters.data(), longest_text, open); }
};

/// The notation text of a layout, as a template argument.
template <std::size_t N>
struct Notation {
  char text[N];
  consteval Notation(const char (&notation)[N]) {
    for (std::size_t k = 0; k < N; ++k) text[k] = notation[k];
  }
  consteval std::string_view view() const { return {text, N - 1}; }
};

// The faults a notation can have. None of these functions is constexpr: reaching one while a
// layout is compiled stops the build, and the compiler's message names the fault.
namespace layout_fault {
inline void missing_closing_parenthesis() {}
inline void closing_parenthesis_without_group() {}
inline void dollar_not_the_last_item() {}
inline void dollar_inside_a_group() {}
inline void unterminated_literal() {}
inline void count_without_an_item() {}
inline void repeat_count_below_one() {}
inline void blanks_without_a_count() {}
inline void field_without_a_width() {}
inline void real_without_decimals() {}
inline void real_with_no_room_for_the_point() {}
inline void unknown_item() {}
inline void items_not_separated() {}
inline void number_too_large() {}
}  // namespace layout_fault

namespace layout_compiler {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr int kMaxNumber = 10000;

// Counts the items and characters a notation compiles to.
struct Measure {
  std::size_t items = 0;
  std::size_t characters = 0;
  bool in_literal = false;
  bool open = false;

  constexpr void character(char) {
    if (!in_literal) ++items;
    in_literal = true;
    ++characters;
  }
  constexpr void item(LayoutItem::Kind, int, int) {
    ++items;
    in_literal = false;
  }
};

// Every field writes exactly its width, every line end one character.
template <std::size_t ItemCount, std::size_t CharCount>
constexpr std::size_t longest_text(const CompiledLayout<ItemCount, CharCount>& layout) {
  std::size_t length = 1;
  for (const LayoutItem& item : layout.items)
    length += item.kind == LayoutItem::Kind::Slash ? 1 : static_cast<std::size_t>(item.width);
  return length;
}

// Writes the items and characters into a compiled layout of the measured size.
template <std::size_t ItemCount, std::size_t CharCount>
struct Build {
  CompiledLayout<ItemCount, CharCount> layout{};
  std::size_t items = 0;
  std::size_t characters = 0;
  bool in_literal = false;
  bool open = false;

  constexpr void character(char c) {
    if (!in_literal) layout.items[items++] = {LayoutItem::Kind::Literal, 0, 0, static_cast<int>(characters)};
    in_literal = true;
    ++layout.items[items - 1].width;
    layout.characters[characters++] = c;
  }
  constexpr void item(LayoutItem::Kind kind, int width, int decimals) {
    layout.items[items++] = {kind, width, decimals, 0};
    in_literal = false;
  }
};

// Reads a notation from left to right and hands its items to a sink (Measure or Build). A group
// k( ... ) is read k times, so that its items reach the sink written out.
template <class Sink>
class Reader {
 public:
  constexpr Reader(std::string_view notation, Sink& sink) : s_(notation), sink_(sink) {}

  constexpr void read() {
    bool dollar = false;
    sequence(false, dollar, true);
    sink_.open = dollar;
  }

 private:
  // Items up to the end, or up to the closing parenthesis of a group.
  constexpr void sequence(bool nested, bool& dollar, bool emit) {
    for (;;) {
      skip_blanks();
      if (pos_ >= s_.size()) {
        if (nested) layout_fault::missing_closing_parenthesis();
        return;
      }
      if (dollar) layout_fault::dollar_not_the_last_item();
      char c = s_[pos_];
      if (c == ')') {
        if (!nested) layout_fault::closing_parenthesis_without_group();
        ++pos_;
        return;
      }
      if (c == '$') {
        if (nested) layout_fault::dollar_inside_a_group();
        dollar = true;
        ++pos_;
        continue;
      }
      if (c == '/') {
        if (emit) sink_.item(LayoutItem::Kind::Slash, 0, 0);
        ++pos_;
        continue;
      }
      if (c == '\'') {
        literal(emit);
        continue;
      }
      int count = 1;
      bool counted = false;
      if (is_digit(c)) {
        count = number();
        counted = true;
        if (pos_ >= s_.size()) layout_fault::count_without_an_item();
        c = s_[pos_];
      }
      if (c == '(') {
        ++pos_;
        const std::size_t start = pos_;
        // A group repeated no times is still read once, for its faults and its end.
        for (int k = 0; k < (count > 0 ? count : 1); ++k) {
          pos_ = start;
          bool inner_dollar = false;
          sequence(true, inner_dollar, emit && count > 0);
        }
        continue;
      }
      if (counted && count < 1) layout_fault::repeat_count_below_one();
      ++pos_;
      switch (upper(c)) {
        case 'X': {
          int n = count;
          if (!counted) {
            if (pos_ >= s_.size() || !is_digit(s_[pos_])) layout_fault::blanks_without_a_count();
            n = number();
          }
          if (n < 1) layout_fault::blanks_without_a_count();
          if (emit)
            for (int k = 0; k < n; ++k) sink_.character(' ');
          break;
        }
        case 'I':
        case 'A': {
          const int w = field_width();
          const auto kind = upper(c) == 'I' ? LayoutItem::Kind::Integer : LayoutItem::Kind::Text;
          if (emit)
            for (int k = 0; k < count; ++k) sink_.item(kind, w, 0);
          break;
        }
        case 'F': {
          const int w = field_width();
          if (pos_ >= s_.size() || s_[pos_] != '.') layout_fault::real_without_decimals();
          ++pos_;
          if (pos_ >= s_.size() || !is_digit(s_[pos_])) layout_fault::real_without_decimals();
          const int d = number();
          if (d >= w) layout_fault::real_with_no_room_for_the_point();
          if (emit)
            for (int k = 0; k < count; ++k) sink_.item(LayoutItem::Kind::Real, w, d);
          break;
        }
        default: layout_fault::unknown_item();
      }
      if (pos_ < s_.size() && s_[pos_] != ' ' && s_[pos_] != ')' && s_[pos_] != '\'' && s_[pos_] != '/' &&
          s_[pos_] != '$')
        layout_fault::items_not_separated();
    }
  }

  constexpr void skip_blanks() {
    while (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
  }

  constexpr int number() {
    int n = 0;
    while (pos_ < s_.size() && is_digit(s_[pos_])) {
      n = n * 10 + (s_[pos_] - '0');
      if (n > kMaxNumber) layout_fault::number_too_large();
      ++pos_;
    }
    return n;
  }

  constexpr int field_width() {
    if (pos_ >= s_.size() || !is_digit(s_[pos_])) layout_fault::field_without_a_width();
    const int w = number();
    if (w < 1) layout_fault::field_without_a_width();
    return w;
  }

  // 'text': a doubled quote inside stands for one.
  constexpr void literal(bool emit) {
    ++pos_;  // opening quote
    for (;;) {
      if (pos_ >= s_.size()) layout_fault::unterminated_literal();
      const char c = s_[pos_++];
      if (c == '\'') {
        if (pos_ >= s_.size() || s_[pos_] != '\'') return;
        ++pos_;
      }
      if (emit) sink_.character(c);
    }
  }

  std::string_view s_;
  Sink& sink_;
  std::size_t pos_ = 0;
};

consteval Measure measure(std::string_view notation) {
  Measure m;
  Reader<Measure>(notation, m).read();
  return m;
}

template <Notation N>
consteval auto compile() {
  constexpr Measure size = measure(N.view());
  Build<size.items, size.characters> build;
  Reader<Build<size.items, size.characters>>(N.view(), build).read();
  build.layout.open = build.open;
  build.layout.longest_text = longest_text(build.layout);
  return build.layout;
}

}  // namespace layout_compiler

/// Compiles a layout: "X3 'VYUZITI' I2"_layout. The notation may be split over several
/// string literals, which are joined before the suffix applies.
template <Notation N>
consteval auto operator""_layout() {
  return layout_compiler::compile<N>();
}

/// One value handed to a layout's data item: a number, a text or a single character. A value
/// holds its own copy of a text. It is small, so that a row of values is cheap to build.
class Value {
 public:
  enum class Kind : std::uint8_t { Integer, Real, Text, Character };

  Value(int v) : kind_(Kind::Integer), payload_{.integer = v} {}
  Value(long v) : kind_(Kind::Integer), payload_{.integer = v} {}
  Value(long long v) : kind_(Kind::Integer), payload_{.integer = v} {}
  Value(std::int16_t v) : kind_(Kind::Integer), payload_{.integer = v} {}
  Value(float v) : kind_(Kind::Real), payload_{.real = v} {}
  Value(double v) : kind_(Kind::Real), payload_{.real = v} {}
  Value(std::string_view v);
  Value(const std::string& v) : Value(std::string_view(v)) {}
  Value(const char* v) : Value(std::string_view(v)) {}
  /// One character, for an nA1 item.
  static Value character(char c);

  Value(const Value& other);
  Value(Value&& other) noexcept
      : kind_(other.kind_), character_(other.character_), size_(other.size_), payload_(other.payload_) {
    other.kind_ = Kind::Integer;  // the text, if any, now belongs to this value
  }
  Value& operator=(Value other) noexcept {
    std::swap(kind_, other.kind_);
    std::swap(character_, other.character_);
    std::swap(size_, other.size_);
    std::swap(payload_, other.payload_);
    return *this;
  }
  ~Value() {
    if (kind_ == Kind::Text) delete[] payload_.text;
  }

  Kind kind() const { return kind_; }
  long long integer() const { return payload_.integer; }
  double real() const { return payload_.real; }
  /// The text of a Text or Character value.
  std::string_view text() const {
    return kind_ == Kind::Character ? std::string_view(&character_, 1) : std::string_view(payload_.text, size_);
  }

 private:
  Kind kind_;
  char character_ = 0;
  std::uint32_t size_ = 0;  ///< length of the text
  union Payload {
    long long integer;
    double real;
    char* text;  ///< owned by the value
  } payload_;
};

using Values = std::vector<Value>;

/// Appends each character of a text as its own value, for nA1 items.
void append_chars(Values& values, std::string_view text);

/// The text of one write. Each line is followed by a line end, except a last line that stays
/// open for the answer. The storage is kept from one write to the next.
struct RenderedText {
  std::string text;
  std::vector<std::size_t> line_ends;  ///< where the characters of each line end in `text`
  bool open = false;                   ///< the last line stays open for an answer
};

/// Renders a layout with its values, replacing what `out` held.
void render(Layout layout, std::span<const Value> values, RenderedText& out);

/// How many non-finite reals the formatter was ever handed (each printed as asterisks). Every
/// accepted input keeps this at 0; the fuzz targets and tests watch it.
long long nonfinite_values_formatted();

/// One real field alone, as text.
std::string format_real(double value, int width, int decimals);

}  // namespace vorta
