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
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorta {

struct LayoutItem {
  enum class Kind { Literal, Integer, Real, Text, Slash };
  Kind kind = Kind::Literal;
  int width = 0;     ///< field width (I, F, A)
  int decimals = 0;  ///< digits after the point (F)
  std::string text;  ///< literal text, blanks included (Literal; nX is a literal of n blanks)
};

/// A layout parsed once from its notation. Constant layouts register themselves so that one
/// test can parse every layout the program holds.
class Layout {
 public:
  explicit Layout(std::string_view notation);
  ~Layout();
  Layout(const Layout&) = delete;
  Layout& operator=(const Layout&) = delete;

  const std::string& notation() const { return notation_; }
  const std::vector<LayoutItem>& items() const { return parsed().items_; }
  bool open() const { return parsed().open_; }  ///< ends with $: the cursor stays on the line
  bool ok() const { return parsed().error_.empty(); }
  const std::string& error() const { return parsed().error_; }

  /// Every layout alive now: the program's constant layouts and any a caller holds.
  static std::vector<const Layout*> registry();

 private:
  // A layout is parsed when it is first used, so that starting the program costs nothing
  // for the many layouts a session never writes.
  const Layout& parsed() const;

  std::string notation_;
  mutable bool parsed_ = false;
  mutable std::vector<LayoutItem> items_;
  mutable bool open_ = false;
  mutable std::string error_;
  // The registry is a list through the layouts themselves.
  const Layout* previous_ = nullptr;
  const Layout* next_ = nullptr;
};

/// One value handed to a layout's data item.
struct Value {
  enum class Kind { Integer, Real, Text };
  Kind kind;
  long long i = 0;
  double r = 0.0;
  std::string s;

  Value(int v) : kind(Kind::Integer), i(v) {}
  Value(long v) : kind(Kind::Integer), i(v) {}
  Value(long long v) : kind(Kind::Integer), i(v) {}
  Value(std::int16_t v) : kind(Kind::Integer), i(v) {}
  Value(float v) : kind(Kind::Real), r(v) {}
  Value(double v) : kind(Kind::Real), r(v) {}
  Value(std::string v) : kind(Kind::Text), s(std::move(v)) {}
  Value(std::string_view v) : kind(Kind::Text), s(v) {}
  Value(const char* v) : kind(Kind::Text), s(v) {}
};

using Values = std::vector<Value>;

/// Appends each character of a text as its own value, for nA1 items.
void append_chars(Values& values, std::string_view text);

/// The lines of one write. `open` is true when the last line stays open for an answer.
struct Rendered {
  std::vector<std::string> lines;
  bool open = false;
};

Rendered render(const Layout& layout, std::span<const Value> values);

/// How many non-finite reals the formatter was ever handed (each printed as asterisks). Every
/// accepted input keeps this at 0; the fuzz targets and tests watch it.
long long nonfinite_values_formatted();

// Single fields, exposed for tests and for the few places that need one field alone.
std::string format_integer(long long value, int width);
std::string format_real(double value, int width, int decimals);
std::string format_text(std::string_view value, int width);

}  // namespace vorta
