// Texts and values of the result file as HTML text of the page.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "report/records.hpp"

namespace vorta::graf {

/// Text of the result file (code page 1250) as UTF-8 for the page, with the characters that
/// HTML reserves written as entities.
std::string html_text(std::string_view cp1250);

/// Text that may stand on the page as it is. The charts take every text they write in this type,
/// so that a text of an input cannot reach them unescaped by accident: a text of the program or
/// of an input becomes one by text(), which escapes it; only markup that the page's code wrote
/// itself, its own texts escaped already, by markup().
class PageText {
 public:
  PageText() = default;
  /// A text in the program's code page, escaped as html_text() does.
  static PageText text(std::string_view cp1250) { return PageText(html_text(cp1250)); }
  /// Markup the page's code wrote, whatever text it holds escaped already.
  static PageText markup(std::string html) { return PageText(std::move(html)); }

  const std::string& html() const { return html_; }
  bool empty() const { return html_.empty(); }
  PageText& operator+=(const PageText& more) {
    html_ += more.html_;
    return *this;
  }
  friend PageText operator+(PageText a, const PageText& b) { return a += b; }
  friend bool operator==(const PageText&, const PageText&) = default;

 private:
  explicit PageText(std::string html) : html_(std::move(html)) {}
  std::string html_;
};

/// A fixed-width text of the file without its padding, as HTML text.
std::string field_text(std::string_view padded);

/// What the page shows in place of a value the file holds as asterisks.
inline constexpr const char* kMissing = "<span class=\"missing\" title=\"hodnota se nevesla do sveho pole\">***</span>";

/// A value with a fixed count of decimals, or the mark of a missing one.
std::string num(const Real& v, int decimals);
std::string num(const Whole& v);

/// A whole number with thin spaces between the thousands.
std::string grouped(double v);

/// A count of cycles, grouped, or the mark of a missing one.
std::string count(const Real& v);

/// The distance of the trip: "LC = 100 km".
std::string lc_text(const ResultFile& file);

}  // namespace vorta::graf
