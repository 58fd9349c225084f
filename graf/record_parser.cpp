/*
 * Reads fixed-column records whose layout is given in a Fortran-like notation. Reader keeps the
 * file's lines and a cursor; record() turns a layout into items, checks each line's columns
 * against them and returns the text and number cells in order. Fields then hands those cells out
 * one by one, so callers must take them in the layout's order; values written as asterisks are
 * noted in `missing`, while malformed fields and out-of-range required values throw Failure with a
 * 1-based line number.
 */
#include "record_parser.hpp"

#include <algorithm>
#include <charconv>
#include <utility>

namespace vorta::graf::parser {

namespace {

// ---- Layout notation ----------------------------------------------------------------------

struct Item {
  Kind kind = Kind::Blank;
  // In characters: for a literal its text's length, for X the count of blank columns.
  int width = 0;
  int decimals = 0;
  std::string text;  // of a literal
};

// Reads decimal digits from i and leaves i after them; with no digit it returns 0 and leaves i
// where it was.
int read_count(std::string_view s, size_t& i) {
  int n = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') n = n * 10 + (s[i++] - '0');
  return n;
}

// The items of a layout; "3F8.3" gives three items. Only the forms the result file uses.
std::vector<Item> parse_layout(std::string_view layout) {
  std::vector<Item> items;
  size_t i = 0;
  while (i < layout.size()) {
    const char c = layout[i];
    if (c == ' ') {
      ++i;
    } else if (c == '/') {
      items.push_back({Kind::NextLine, 0, 0, {}});
      ++i;
    } else if (c == '\'') {
      std::string text;
      for (++i; i < layout.size(); ++i) {
        if (layout[i] == '\'') {
          if (i + 1 < layout.size() && layout[i + 1] == '\'') {
            text += '\'';
            ++i;
          } else {
            break;
          }
        } else {
          text += layout[i];
        }
      }
      // Steps past the closing quote.
      ++i;
      items.push_back({Kind::Literal, static_cast<int>(text.size()), 0, text});
    } else if (c == 'X') {
      ++i;
      items.push_back({Kind::Blank, read_count(layout, i), 0, {}});
    } else {
      // A leading count repeats the item: "3F8.3" gives three Real items of width 8 with 3
      // decimals.
      int repeat = 1;
      if (c >= '0' && c <= '9') repeat = read_count(layout, i);
      const char code = layout[i++];
      const int width = read_count(layout, i);
      int decimals = 0;
      if (i < layout.size() && layout[i] == '.') {
        ++i;
        decimals = read_count(layout, i);
      }
      // A code other than I, F or A gives a blank item of that width.
      const Kind kind = code == 'I' ? Kind::Integer : code == 'F' ? Kind::Real : code == 'A' ? Kind::Text : Kind::Blank;
      for (int k = 0; k < repeat; ++k) items.push_back({kind, width, decimals, {}});
    }
  }
  return items;
}

// ---- Fields -------------------------------------------------------------------------------

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

bool digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// An Iw field: right-aligned digits with an optional minus sign, or w asterisks.
bool parse_integer(std::string_view field, Whole& value) {
  // A field of asterisks only means the value did not fit: it parses as present but empty.
  if (field.find_first_not_of('*') == std::string_view::npos) {
    value.reset();
    return true;
  }
  // std::min keeps an all-blank field from overrunning; it becomes empty and is rejected below.
  // The digit check refuses a plus sign or inner spaces, and from_chars refuses a value beyond
  // int.
  std::string_view s = field.substr(std::min(field.size(), field.find_first_not_of(' ')));
  std::string_view magnitude = !s.empty() && s[0] == '-' ? s.substr(1) : s;
  if (magnitude.empty() || !digits(magnitude)) return false;
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  value = v;
  return true;
}

// An Fw.d field: right-aligned, a decimal point followed by exactly d digits (Fw.0 ends with
// the point), the zero before the point optional; or w asterisks.
bool parse_real(std::string_view field, int decimals, Real& value) {
  // For F8.3, "  -1.250" gives -1.25 and "    .500" gives 0.5, but "    1.25" fails because it has
  // only two decimals.
  if (field.find_first_not_of('*') == std::string_view::npos) {
    value.reset();
    return true;
  }
  std::string_view s = field.substr(std::min(field.size(), field.find_first_not_of(' ')));
  std::string_view magnitude = !s.empty() && s[0] == '-' ? s.substr(1) : s;
  const size_t point = magnitude.find('.');
  if (point == std::string_view::npos) return false;
  const std::string_view whole = magnitude.substr(0, point);
  const std::string_view fraction = magnitude.substr(point + 1);
  if (!digits(whole) || !digits(fraction) || static_cast<int>(fraction.size()) != decimals) return false;
  // Rejects a lone point, which an Fw.0 field would otherwise let through.
  if (whole.empty() && fraction.empty()) return false;
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  value = v;
  return true;
}

}  // namespace

// Columns are 1-based and inclusive: first 5, width 3 gives "sloupce 5-7".
std::string columns(int first, int width) {
  return "sloupce " + std::to_string(first) + "-" + std::to_string(first + width - 1);
}

std::string in_quotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

// ---- Records ------------------------------------------------------------------------------

std::vector<std::string_view> split_lines(std::string_view text) {
  // A final newline adds no empty line, an empty line between two newlines is kept, and a trailing
  // carriage return is dropped from each line.
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// True when only blank lines remain after the cursor.
bool Reader::at_end() const {
  for (size_t i = next; i < lines.size(); ++i)
    if (!blank(lines[i])) return false;
  return true;
}

// Reads one line per group of items between slashes. A layout without a slash reads one line, and
// a trailing slash reads one more line that must be blank: "A5/" consumes two lines.
std::vector<Cell> Reader::record(std::string_view layout, const std::string& what) {
  std::vector<Cell> cells;
  const std::vector<Item> items = parse_layout(layout);
  size_t i = 0;
  while (i <= items.size()) {
    // Running out of lines throws with the number of the line that was expected.
    if (next >= lines.size())
      throw Failure{static_cast<int>(next) + 1, "soubor konci predcasne, chybi " + what};
    const int line = static_cast<int>(next) + 1;
    const std::string_view text = lines[next++];
    size_t col = 0;
    for (; i < items.size() && items[i].kind != Kind::NextLine; ++i) {
      const Item& item = items[i];
      const auto width = static_cast<size_t>(item.width);
      // A short line is padded with spaces, so missing literal, blank or text columns compare as
      // blanks; a number, though, must lie wholly on the line.
      const std::string_view present = col < text.size() ? text.substr(col, width) : std::string_view{};
      std::string field(present);
      field.resize(width, ' ');
      const int first = static_cast<int>(col) + 1;
      switch (item.kind) {
        case Kind::Literal:
          if (field != item.text)
            throw Failure{line, what + ": " + columns(first, item.width) + " maji obsahovat " + in_quotes(item.text) +
                                    ", obsahuji " + in_quotes(field)};
          break;
        case Kind::Blank:
          if (!blank(field))
            throw Failure{line, what + ": " + columns(first, item.width) + " maji byt prazdne, obsahuji " +
                                    in_quotes(field)};
          break;
        case Kind::Text:
          cells.push_back({Kind::Text, line, first, item.width, field, {}, {}});
          break;
        case Kind::Integer:
        case Kind::Real: {
          if (present.size() < width)
            throw Failure{line, what + ": radek je kratky (" + std::to_string(text.size()) +
                                    " znaku), cislo ma stat ve sloupcich " + std::to_string(first) + "-" +
                                    std::to_string(first + item.width - 1)};
          Cell cell{item.kind, line, first, item.width, field, {}, {}};
          const bool ok = item.kind == Kind::Integer ? parse_integer(field, cell.whole)
                                                     : parse_real(field, item.decimals, cell.real);
          if (!ok) {
            const std::string form = item.kind == Kind::Integer
                                         ? "I" + std::to_string(item.width)
                                         : "F" + std::to_string(item.width) + "." + std::to_string(item.decimals);
            throw Failure{line, what + ": " + columns(first, item.width) + " " + in_quotes(field) +
                                    " neni cislo ve tvaru " + form};
          }
          cells.push_back(std::move(cell));
          break;
        }
        case Kind::NextLine:
          break;
      }
      col += width;
    }
    // Anything after the last column must be blank.
    if (col < text.size() && !blank(text.substr(col)))
      throw Failure{line, what + ": za sloupcem " + std::to_string(col) + " je navic text " +
                              in_quotes(text.substr(col))};
    // With no slash left, i passes the end and the loop stops.
    ++i;  // past the '/' (or the end of the layout)
  }
  return cells;
}

// at() throws std::out_of_range when more values are taken than the record gave.
const Cell& Fields::take() { return cells.at(next++); }

Real Fields::real(const std::string& name) {
  const Cell& cell = take();
  // A missing value is noted with its position and name but still returned empty, so reading goes
  // on.
  if (!cell.real) missing.push_back({cell.line, cell.column, cell.width, name + suffix});
  return cell.real;
}

Whole Fields::whole(const std::string& name) {
  const Cell& cell = take();
  if (!cell.whole) missing.push_back({cell.line, cell.column, cell.width, name + suffix});
  return cell.whole;
}

int Fields::required(const std::string& name, int low, int high) {
  const Cell& cell = take();
  // Asterisks count as out of range here; the message quotes the field as the file has it.
  if (!cell.whole || *cell.whole < low || *cell.whole > high)
    throw Failure{cell.line, name + " (" + columns(cell.column, cell.width) + ") musi byt " +
                                 std::to_string(low) + " az " + std::to_string(high) + ", je " +
                                 in_quotes(cell.text)};
  return *cell.whole;
}

std::string Fields::text(int count) {
  std::string s;
  // Joins the padded texts of the next `count` cells, padding kept.
  for (int k = 0; k < count; ++k) s += take().text;
  return s;
}

}  // namespace vorta::graf::parser
