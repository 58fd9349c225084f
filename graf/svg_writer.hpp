// The markup of the charts, written into the page an element at a time by a {fmt} format string
// that reads as the element itself:
//
//   write_svg(page, "<rect class=\"frame\" x=\"{}\" y=\"{}\"/>", Coord{left}, Coord{top});
//
// The arguments are coordinates (Coord, written with one decimal), whole numbers or page texts
// (PageText, escaped); a string of any other type does not compile, so that no text reaches a
// chart unescaped, and no double is written by {fmt}'s own digits instead of a coordinate's.
#pragma once

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "page_numbers.hpp"
#include "page_text.hpp"

namespace vorta::graf {

/// A coordinate or a length of a drawing, as fixed(v, 1) writes it.
struct Coord {
  double v;
};

/// May a value of type T stand among the arguments of write_svg?
template <class T>
inline constexpr bool kWritableInSvg = std::is_same_v<T, Coord> || std::is_same_v<T, PageText> ||
                                       (std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>);

/// Appends the format string to the page with its arguments in place of its {}.
template <class... Args>
void write_svg(std::string& page, fmt::format_string<Args...> format, Args&&... args) {
  static_assert((kWritableInSvg<std::remove_cvref_t<Args>> && ...),
                "a chart writes coordinates, whole numbers and page texts only");
  // Formatted into a buffer on the stack and appended at once, which is faster than {fmt}
  // growing the page a piece at a time.
  fmt::memory_buffer element;
  fmt::format_to(fmt::appender(element), format, std::forward<Args>(args)...);
  page.append(element.data(), element.size());
}

}  // namespace vorta::graf

template <>
struct fmt::formatter<vorta::graf::Coord> {
  constexpr auto parse(format_parse_context& context) { return context.begin(); }
  template <class Context>
  auto format(vorta::graf::Coord coordinate, Context& context) const {
    char text[vorta::graf::kFixedTextMost];
    const char* const end = vorta::graf::write_fixed(text, coordinate.v, 1);
    return std::copy(static_cast<const char*>(text), end, context.out());
  }
};

template <>
struct fmt::formatter<vorta::graf::PageText> : fmt::formatter<std::string_view> {
  template <class Context>
  auto format(const vorta::graf::PageText& text, Context& context) const {
    return fmt::formatter<std::string_view>::format(text.html(), context);
  }
};
