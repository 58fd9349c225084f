#include "console/layout.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <charconv>
#include <cstdio>

namespace vorta {

namespace {

// Head of the list of living layouts. Constant-initialised, so it is there before any layout.
const Layout* g_first_layout = nullptr;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}

  // Parses items up to the end, or up to a closing parenthesis when nested.
  bool parse_sequence(std::vector<LayoutItem>& out, bool nested, bool& dollar) {
    for (;;) {
      skip_blanks();
      if (pos_ >= s_.size()) {
        if (nested) return fail("missing ')'");
        return true;
      }
      if (dollar) return fail("'$' must be the last item");
      char c = s_[pos_];
      if (c == ')') {
        if (!nested) return fail("unexpected ')'");
        ++pos_;
        return true;
      }
      if (c == '$') {
        if (nested) return fail("'$' inside a group");
        dollar = true;
        ++pos_;
        continue;
      }
      if (c == '/') {
        out.push_back({LayoutItem::Kind::Slash, 0, 0, {}});
        ++pos_;
        continue;
      }
      if (c == '\'') {
        std::string text;
        if (!parse_literal(text)) return false;
        out.push_back({LayoutItem::Kind::Literal, 0, 0, std::move(text)});
        continue;
      }
      int count = 1;
      bool counted = false;
      if (is_digit(c)) {
        if (!parse_number(count)) return false;
        counted = true;
        if (pos_ >= s_.size()) return fail("count without an item");
        c = s_[pos_];
      }
      if (c == '(') {
        ++pos_;
        std::vector<LayoutItem> group;
        bool inner_dollar = false;
        if (!parse_sequence(group, true, inner_dollar)) return false;
        for (int k = 0; k < count; ++k) out.insert(out.end(), group.begin(), group.end());
        continue;
      }
      if (counted && count < 1) return fail("repeat count below 1");
      ++pos_;
      switch (std::toupper(static_cast<unsigned char>(c))) {
        case 'X': {
          int n = count;
          if (!counted) {
            if (pos_ >= s_.size() || !is_digit(s_[pos_])) return fail("X without a count");
            if (!parse_number(n)) return false;
          }
          if (n < 1) return fail("X of no blanks");
          out.push_back({LayoutItem::Kind::Literal, 0, 0, std::string(static_cast<size_t>(n), ' ')});
          break;
        }
        case 'I':
        case 'A': {
          int w = 0;
          if (!parse_number(w) || w < 1) return fail("field without a width");
          auto kind = std::toupper(static_cast<unsigned char>(c)) == 'I' ? LayoutItem::Kind::Integer
                                                                          : LayoutItem::Kind::Text;
          for (int k = 0; k < count; ++k) out.push_back({kind, w, 0, {}});
          break;
        }
        case 'F': {
          int w = 0, d = 0;
          if (!parse_number(w) || w < 1) return fail("F without a width");
          if (pos_ >= s_.size() || s_[pos_] != '.') return fail("F without '.d'");
          ++pos_;
          if (!parse_number(d)) return fail("F without decimals");
          if (d >= w) return fail("F with no room for the point");
          for (int k = 0; k < count; ++k) out.push_back({LayoutItem::Kind::Real, w, d, {}});
          break;
        }
        default:
          return fail(std::string("unknown item '") + c + "'");
      }
      if (pos_ < s_.size() && s_[pos_] != ' ' && s_[pos_] != ')' && s_[pos_] != '\'' &&
          s_[pos_] != '/' && s_[pos_] != '$')
        return fail("items must be separated");
    }
  }

  const std::string& error() const { return error_; }

 private:
  void skip_blanks() {
    while (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
  }

  bool parse_number(int& n) {
    if (pos_ >= s_.size() || !is_digit(s_[pos_])) return fail("number expected");
    n = 0;
    while (pos_ < s_.size() && is_digit(s_[pos_])) {
      n = n * 10 + (s_[pos_] - '0');
      if (n > 10000) return fail("number too large");
      ++pos_;
    }
    return true;
  }

  bool parse_literal(std::string& text) {
    ++pos_;  // opening quote
    for (;;) {
      if (pos_ >= s_.size()) return fail("unterminated literal");
      char c = s_[pos_++];
      if (c == '\'') {
        if (pos_ < s_.size() && s_[pos_] == '\'') {
          text += '\'';
          ++pos_;
          continue;
        }
        return true;
      }
      text += c;
    }
  }

  bool fail(std::string message) {
    if (error_.empty()) error_ = message + " at column " + std::to_string(pos_ + 1);
    return false;
  }

  std::string_view s_;
  size_t pos_ = 0;
  std::string error_;
};

long long g_nonfinite = 0;

std::string asterisks(int width) { return std::string(static_cast<size_t>(width), '*'); }

std::string right_align(const std::string& s, int width) {
  if (static_cast<int>(s.size()) > width) return asterisks(width);
  return std::string(static_cast<size_t>(width) - s.size(), ' ') + s;
}

}  // namespace

Layout::Layout(std::string_view notation) : notation_(notation) {
  next_ = g_first_layout;
  if (next_ != nullptr) const_cast<Layout*>(next_)->previous_ = this;
  g_first_layout = this;
}

Layout::~Layout() {
  if (previous_ != nullptr)
    const_cast<Layout*>(previous_)->next_ = next_;
  else
    g_first_layout = next_;
  if (next_ != nullptr) const_cast<Layout*>(next_)->previous_ = previous_;
}

const Layout& Layout::parsed() const {
  if (parsed_) return *this;
  parsed_ = true;
  Parser parser(notation_);
  bool dollar = false;
  std::vector<LayoutItem> items;
  if (!parser.parse_sequence(items, false, dollar)) {
    error_ = parser.error();
    return *this;
  }
  // Neighbouring literals are one piece of text: 199('-') becomes a single item.
  for (LayoutItem& item : items) {
    if (item.kind == LayoutItem::Kind::Literal && !items_.empty() && items_.back().kind == LayoutItem::Kind::Literal)
      items_.back().text += item.text;
    else
      items_.push_back(std::move(item));
  }
  open_ = dollar;
  return *this;
}

std::vector<const Layout*> Layout::registry() {
  std::vector<const Layout*> layouts;
  for (const Layout* layout = g_first_layout; layout != nullptr; layout = layout->next_) layouts.push_back(layout);
  return layouts;
}

void append_chars(Values& values, std::string_view text) {
  for (char c : text) values.emplace_back(std::string(1, c));
}

std::string format_integer(long long value, int width) {
  return right_align(std::to_string(value), width);
}

long long nonfinite_values_formatted() { return g_nonfinite; }

std::string format_real(double value, int width, int decimals) {
  if (!std::isfinite(value)) {
    ++g_nonfinite;
    return asterisks(width);
  }
  // Values far beyond any field are not worth printing digit by digit.
  if (std::fabs(value) >= 1e30) return asterisks(width);
  // The exact decimal value rounded to the field's decimals, as printf would write it.
  char buffer[96];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  std::string s(buffer, result.ptr);
  // A value that rounds to zero is written without a minus sign.
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  if (decimals == 0) s += '.';
  if (static_cast<int>(s.size()) > width && decimals > 0) {
    // The leading zero of "0.xx" is optional: drop it when the field has no room for it.
    if (s.rfind("0.", 0) == 0) {
      s.erase(0, 1);
    } else if (s.rfind("-0.", 0) == 0) {
      s.erase(1, 1);
    }
  }
  return right_align(s, width);
}

std::string format_text(std::string_view value, int width) {
  auto w = static_cast<size_t>(width);
  if (value.size() >= w) return std::string(value.substr(0, w));
  return std::string(w - value.size(), ' ') + std::string(value);
}

Rendered render(const Layout& layout, std::span<const Value> values) {
  Rendered out;
  if (!layout.ok()) {
    out.lines.push_back(" LAYOUT ERROR: " + layout.error());
    return out;
  }
  std::string line;
  size_t next = 0;
  bool stopped = false;
  for (const LayoutItem& item : layout.items()) {
    switch (item.kind) {
      case LayoutItem::Kind::Literal:
        line += item.text;
        continue;
      case LayoutItem::Kind::Slash:
        out.lines.push_back(std::move(line));
        line.clear();
        continue;
      default:
        break;
    }
    if (next >= values.size()) {
      stopped = true;
      break;
    }
    const Value& v = values[next++];
    switch (item.kind) {
      case LayoutItem::Kind::Integer:
        line += v.kind == Value::Kind::Integer ? format_integer(v.i, item.width) : asterisks(item.width);
        break;
      case LayoutItem::Kind::Real:
        if (v.kind == Value::Kind::Real)
          line += format_real(v.r, item.width, item.decimals);
        else if (v.kind == Value::Kind::Integer)
          line += format_real(static_cast<double>(v.i), item.width, item.decimals);
        else
          line += asterisks(item.width);
        break;
      case LayoutItem::Kind::Text:
        line += v.kind == Value::Kind::Text ? format_text(v.s, item.width) : asterisks(item.width);
        break;
      default:
        break;
    }
  }
  out.lines.push_back(std::move(line));
  out.open = layout.open() && !stopped;
  return out;
}

}  // namespace vorta
