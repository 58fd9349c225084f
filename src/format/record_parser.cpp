/*
 * Reads the fixed-column records of a text back into values. split_lines cuts the text into lines,
 * and RecordReader::record walks one layout over as many of them as the layout has "/" plus one:
 * it checks each literal in place, parses number fields and returns the data fields as Cells.
 * Fields then hands the cells out in layout order, turning asterisk fields into missing values.
 * The readers keep two cursors, the next line and the next cell, so calls must follow the file's
 * record order. Any mismatch throws a Failure with the 1-based line.
 */
#include "format/record_parser.hpp"

#include <algorithm>
#include <charconv>
#include <utility>

namespace vorta::records {

namespace {

// ---- Fields -------------------------------------------------------------------------------

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// An empty view passes, so callers check for emptiness themselves.
bool digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// An Iw field: right-aligned digits with an optional minus sign, or w asterisks.
bool parse_integer(std::string_view field, Whole& value) {
  // A field of asterisks, however wide, gives an empty value and counts as read.
  if (field.find_first_not_of('*') == std::string_view::npos) {
    value.reset();
    return true;
  }
  // Only leading blanks are dropped, which keeps the field right-aligned: " 12 " fails the digit
  // check, and an all-blank field becomes empty and fails.
  std::string_view s = field.substr(std::min(field.size(), field.find_first_not_of(' ')));
  std::string_view magnitude = !s.empty() && s[0] == '-' ? s.substr(1) : s;
  // The sign may stand only first, and "-" alone or "+5" is refused before from_chars runs.
  // Example: "  -42" gives s "-42" and magnitude "42".
  if (magnitude.empty() || !digits(magnitude)) return false;
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // A value beyond int makes from_chars fail, and the field is refused rather than cut.
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  value = v;
  return true;
}

// An Fw.d field: right-aligned, a decimal point followed by exactly d digits (Fw.0 ends with
// the point), the zero before the point optional; or w asterisks.
bool parse_real(std::string_view field, int decimals, Real& value) {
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
  // The digit count after the point must equal d: for F8.3, "  -0.500" reads as -0.5, while "
  // -0.50" is refused.
  if (!digits(whole) || !digits(fraction) || static_cast<int>(fraction.size()) != decimals) return false;
  // A lone "." (possible with d = 0) holds no digit at all.
  if (whole.empty() && fraction.empty()) return false;
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  value = v;
  return true;
}

}  // namespace

std::string columns(int first, int width) {
  // The last column is first + width - 1.
  return "sloupce " + std::to_string(first) + "-" + std::to_string(first + width - 1);
}

std::string in_quotes(std::string_view s) {
  // Quotes inside the text are not escaped.
  std::string quoted(1, '"');
  quoted.append(s);
  quoted += '"';
  return quoted;
}

// ---- Records ------------------------------------------------------------------------------

std::vector<std::string_view> split_lines(std::string_view text) {
  // The views point into `text`, which must outlive the returned lines.
  std::vector<std::string_view> lines;
  size_t start = 0;
  // A final line end opens no empty last line; blank lines in the middle are kept, and an empty
  // text gives no lines.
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

// Only spaces count as blank: a line holding a tab means a record is still to come.
bool RecordReader::at_end() const {
  for (size_t i = next; i < lines.size(); ++i)
    if (!blank(lines[i])) return false;
  return true;
}

namespace {

// A literal of the layout checked against its columns: its leading blanks (nX before a text)
// and the text after them are named apart in a message, as they stand in the notation.
void check_literal(std::string_view expected, std::string_view field, int first, int line, const std::string& what) {
  // When the literal is all blanks, `lead` is its whole length, and the text part below is empty.
  const size_t lead = std::min(expected.find_first_not_of(' '), expected.size());
  const std::string_view blanks = field.substr(0, lead);
  if (!blank(blanks))
    throw Failure{line, what + ": " + columns(first, static_cast<int>(lead)) + " maji byt prazdne, obsahuji " +
                            in_quotes(blanks)};
  const std::string_view text = expected.substr(lead);
  if (text.empty()) return;
  // The field was padded to the literal's width, so a short line shows its missing columns as
  // blanks.
  const std::string_view got = field.substr(lead);
  if (got != text)
    throw Failure{line, what + ": " + columns(first + static_cast<int>(lead), static_cast<int>(text.size())) +
                            " maji obsahovat " + in_quotes(text) + ", obsahuji " + in_quotes(got)};
}

}  // namespace

std::vector<Cell> RecordReader::record(const Layout& layout, const std::string& what) {
  using Item = LayoutItem::Kind;
  std::vector<Cell> cells;
  const auto items = layout.items();
  size_t i = 0;
  // Each pass reads one line, the items up to the next "/" or the layout's end. For "A / B" the
  // passes take i = 0 and i = 2, and the second ends with i = 4, past size 3. A layout ending in
  // "/" thus needs one more, blank line.
  while (i <= items.size()) {
    if (next >= lines.size()) throw Failure{static_cast<int>(next) + 1, "soubor konci predcasne, chybi " + what};
    const int line = static_cast<int>(next) + 1;
    // The cursor advances before the line is checked, so a Failure leaves it past the bad line.
    const std::string_view text = lines[next++];
    size_t col = 0;
    for (; i < items.size() && items[i].kind != Item::Slash; ++i) {
      const LayoutItem& item = items[i];
      const auto width = static_cast<size_t>(item.width);
      const std::string_view present = col < text.size() ? text.substr(col, width) : std::string_view{};
      std::string field(present);
      // Padding lets text fields and literals accept lines whose trailing blanks were trimmed.
      field.resize(width, ' ');
      const int first = static_cast<int>(col) + 1;
      switch (item.kind) {
        case Item::Literal: check_literal(layout.text(item), field, first, line, what); break;
        case Item::Text: cells.push_back({Kind::Text, line, first, item.width, field, {}, {}}); break;
        case Item::Integer:
        case Item::Real: {
          // A number is right-aligned, so a line that ends inside it would cut digits; it must be
          // present in full.
          if (present.size() < width)
            throw Failure{line, what + ": radek je kratky (" + std::to_string(text.size()) +
                                    " znaku), cislo ma stat ve sloupcich " + std::to_string(first) + "-" +
                                    std::to_string(first + item.width - 1)};
          const Kind kind = item.kind == Item::Integer ? Kind::Integer : Kind::Real;
          Cell cell{kind, line, first, item.width, field, {}, {}};
          const bool ok =
              kind == Kind::Integer ? parse_integer(field, cell.whole) : parse_real(field, item.decimals, cell.real);
          if (!ok) {
            std::string form(1, kind == Kind::Integer ? 'I' : 'F');
            form += std::to_string(item.width);
            // The named form reads like "I3" or "F8.3".
            if (kind == Kind::Real) form.append(1, '.').append(std::to_string(item.decimals));
            throw Failure{line, what + ": " + columns(first, item.width) + " " + in_quotes(field) +
                                    " neni cislo ve tvaru " + form};
          }
          cells.push_back(std::move(cell));
          break;
        }
        // The inner loop stops before a Slash, so this case is never reached.
        case Item::Slash: break;
      }
      col += width;
    }
    // Non-blank text past the last item fails the line; `col`, 0-based, is the last used 1-based
    // column.
    if (col < text.size() && !blank(text.substr(col)))
      throw Failure{line,
                    what + ": za sloupcem " + std::to_string(col) + " je navic text " + in_quotes(text.substr(col))};
    ++i;  // past the '/' (or the end of the layout)
  }
  return cells;
}

// Cells must be taken in the layout's order; taking past the record's cells throws
// std::out_of_range from at().
const Cell& Fields::take() { return cells.at(next++); }

Real Fields::real(const std::string& name) {
  const Cell& cell = take();
  // The empty value is returned as it is; the caller decides what a missing value means.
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
  // The bounds are inclusive, and asterisks fail too: the file cannot go on without this number.
  if (!cell.whole || *cell.whole < low || *cell.whole > high)
    throw Failure{cell.line, name + " (" + columns(cell.column, cell.width) + ") musi byt " + std::to_string(low) +
                                 " az " + std::to_string(high) + ", je " + in_quotes(cell.text)};
  return *cell.whole;
}

std::string Fields::text(int count) {
  std::string s;
  // The padded texts are joined: the 20 A1 cells of a 20A1 line give one 20-character text.
  for (int k = 0; k < count; ++k) s += take().text;
  return s;
}

}  // namespace vorta::records
