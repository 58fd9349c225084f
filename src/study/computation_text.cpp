/*
 * Turns one finished computation into JSON text and CSV rows in the computation's own text
 * buffers, and supplies the CSV file names, headers and JSON document wrapper used around them.
 * Renderer walks the request, vehicle, notices, runs with their stages, the mix, components,
 * recording and calibration in one fixed order. Each row is formatted once, by RowTexts or by
 * LevelList for the 24-value level columns, and the same texts are then copied into the JSON
 * object through JsonText and into the CSV tables through csv_values. The CSV key of a run or
 * stage is kept in run_key_ or stage_key_ and prefixed to every row beneath it, so a run's key
 * must be built before its stages are written.
 */
#include "study/computation_text.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <span>
#include <string_view>

#include <nlohmann/json.hpp>

#include "compute/condition_catalogue.hpp"
#include "compute/trip_values.hpp"
#include "format/charset.hpp"
#include "report/report_common.hpp"
#include "study/json_keys.hpp"
#include "study/number_text.hpp"
#include "study/output_columns.hpp"
#include "study/text_buffer.hpp"

namespace vorta::study {

namespace {

// Strips trailing blanks only; leading blanks stay. "AB  " gives "AB", and an empty or all-blank
// text gives an empty string.
std::string trimmed(const std::string& text) {
  const auto end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// Names and texts of the record are in code page 1250; JSON and CSV are UTF-8.
std::string utf8(const std::string& record_text) { return cp1250_to_utf8(trimmed(record_text)); }

// --- JSON ---------------------------------------------------------------------------------

// A text as a JSON string: plain printable ASCII, as the program's own names and labels are,
// goes as it is; anything else is escaped by the JSON library.
void put_json_string(TextBuffer& out, std::string_view text) {
  // Printable ASCII other than the quote and the backslash needs no escaping. Bytes above 0x7f
  // fail the test whether char is signed (they are negative) or unsigned (they are at least 0x7f),
  // so they always take the library path.
  const bool plain = std::ranges::all_of(text, [](char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; });
  if (plain) {
    out.put('"');
    out.put(text);
    out.put('"');
  } else {
    // dump(-1) writes no indentation, and ensure_ascii false keeps valid UTF-8 as its bytes. The
    // replace handler puts the replacement character in place of invalid UTF-8 instead of
    // throwing.
    out.put(std::string_view(
        nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
  }
}

// Writes a JSON value member by member, one member per line and one blank of indentation per
// level; lists of numbers stay on one line.
class JsonText {
 public:
  // depth is the starting indentation in blanks. first_ starts empty, so begin must be called
  // before the first key or element, because both read first_.back().
  JsonText(TextBuffer& out, std::size_t depth) : out_(out), depth_(depth) {}

  // A member's name: the program's own names, plain ASCII.
  JsonText& key(std::string_view name) {
    // The 6 fixed bytes are the comma, the newline, two quotes, the colon and the blank. room
    // reserves that much plus the indentation and the name, and commit then records how far was
    // written.
    char* w = out_.room(depth_ + name.size() + 6);
    // Only the first member of a level is written without a leading comma.
    if (!first_.back()) *w++ = ',';
    first_.back() = false;
    *w++ = '\n';
    std::memset(w, ' ', depth_);
    w += depth_;
    *w++ = '"';
    std::memcpy(w, name.data(), name.size());
    w += name.size();
    *w++ = '"';
    *w++ = ':';
    *w++ = ' ';
    out_.commit(w);
    return *this;
  }
  // Starts an array element on its own line, after a comma unless it is the level's first.
  void element() { next(); }
  void raw(std::string_view text) { out_.put(text); }
  // Opens a level with no members yet and indents its contents one blank deeper.
  void begin(char bracket) {
    out_.put(bracket);
    first_.push_back(true);
    ++depth_;
  }
  // The depth drops before the closing bracket is placed, so the bracket lines up with the level's
  // opener. A level that got nothing stays on one line as "{}" or "[]".
  void end(char bracket) {
    --depth_;
    const bool empty = first_.back() != 0;
    first_.pop_back();
    if (!empty) newline();
    out_.put(bracket);
  }
  void value(float v) { append_shortest(out_, v); }
  void value(int v) { append_integer(out_, v); }
  void value(bool v) { out_.put(v ? "true" : "false"); }
  void value(std::string_view text) { string(text); }
  // Numbers stay on one line, joined by ", ".
  void numbers(std::span<const float> values) {
    out_.put('[');
    for (std::size_t k = 0; k < values.size(); ++k) {
      if (k > 0) out_.put(", ");
      append_shortest(out_, values[k]);
    }
    out_.put(']');
  }
  void integers(std::initializer_list<int> values) {
    out_.put('[');
    bool first = true;
    for (int v : values) {
      if (!first) out_.put(", ");
      first = false;
      append_integer(out_, v);
    }
    out_.put(']');
  }
  // A list of `count` numbers already written as text, `text(n)` the n-th.
  template <typename Text>
  void list(std::size_t count, Text&& text) {
    out_.put('[');
    for (std::size_t n = 0; n < count; ++n) {
      if (n > 0) out_.put(", ");
      out_.put(text(n));
    }
    out_.put(']');
  }
  void string(std::string_view text) { put_json_string(out_, text); }

 private:
  // Puts the comma and the new indented line that every element or member after the first needs.
  void next() {
    if (!first_.back()) out_.put(',');
    first_.back() = false;
    newline();
  }
  void newline() {
    out_.put('\n');
    out_.put(depth_, ' ');
  }

  TextBuffer& out_;
  std::size_t depth_;
  // A char used as a flag per open level, true until that level's first member or element is
  // written.
  std::vector<char> first_;  // no member or element yet, per level
};

// key() returns the writer, so the value follows on the same line. The type of value picks the
// overload: float, int, bool or string_view.
template <typename T>
void member(JsonText& j, std::string_view name, const T& value) {
  j.key(name).value(value);
}
void member_numbers(JsonText& j, std::string_view name, std::span<const float> values) { j.key(name).numbers(values); }

// NAME=VALUE pairs as an object: a name given twice keeps its first place and its last value.
void settings_object(JsonText& j, std::string_view name,
                     const std::vector<std::pair<std::string, std::string>>& items) {
  // Example: A=1, B=2, A=3 gives {"A": "3", "B": "2"}. At k=0 the later scan finds A=3, at k=1 B
  // stands alone, and at k=2 an earlier A exists, so it is skipped. Values are always written as
  // JSON strings.
  j.key(name).begin('{');
  for (std::size_t k = 0; k < items.size(); ++k) {
    const bool earlier = std::any_of(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(k),
                                     [&](const auto& item) { return item.first == items[k].first; });
    if (earlier) continue;
    std::string_view value = items[k].second;
    for (std::size_t later = k + 1; later < items.size(); ++later)
      if (items[later].first == items[k].first) value = items[later].second;
    j.element();
    j.string(items[k].first);
    j.raw(": ");
    j.value(value);
  }
  j.end('}');
}

// Writes the request object: the vehicle file and conditions text, then either the two condition
// codes (one set) or the mix's sets with weights. The aggregate, path shares and special
// requirements follow, then the free-model triples only when the first code is 0, then the
// settings and data overrides.
void request_json(JsonText& j, const Planned& p, const Computation& c) {
  const Request& r = p.request;
  j.key(json_key::request).begin('{');
  member(j, json_key::vehicle_file, std::string_view(p.vehicle_file));
  member(j, json_key::conditions, std::string_view(p.conditions_text));
  if (p.uses.empty()) {
    j.key(json_key::condition_codes).integers({r.conditions.S[0], r.conditions.S[1]});
  } else {
    j.key(json_key::mix).begin('[');
    for (const PlannedUse& use : p.uses) {
      j.element();
      j.begin('{');
      member(j, json_key::conditions, std::string_view(use.conditions_text));
      j.key(json_key::weight);
      char buffer[kMaxNumberText];
      // to_chars with no precision gives the shortest text that reads back to the same double.
      j.raw(std::string_view(buffer, std::to_chars(buffer, buffer + sizeof buffer, use.weight).ptr));
      j.end('}');
    }
    j.end(']');
  }
  member(j, json_key::aggregate, std::string_view(p.aggregate));
  member_numbers(j, json_key::path_shares, c.special.LAMD);
  const SpecialRequirements& s = r.special;
  j.key(json_key::special).begin('{');
  member(j, json_key::LC, s.LC);
  member(j, json_key::ZPAT, s.ZPAT);
  member(j, json_key::PLIZ, s.PLIZ);
  member(j, json_key::FI, s.FI);
  member_numbers(j, json_key::W, s.W);
  member(j, json_key::EPSLC, static_cast<int>(s.respect_unloaded));
  // Per gearbox speed of the record, as set; the values per stage of the list are in the runs.
  const auto speeds = static_cast<std::size_t>(std::clamp<int>(r.data.NR, 0, kMaxStages));
  member_numbers(j, json_key::NY, std::span(s.NY).first(speeds));
  member_numbers(j, json_key::TR, std::span(s.TR).first(speeds));
  member_numbers(j, json_key::ETA, std::span(s.ETA).first(speeds));
  j.end('}');
  // A first condition code of 0 marks the free model, whose three coefficient lists are written
  // only then.
  if (r.conditions.S[0] == 0) {
    j.key(json_key::free_model).begin('{');
    member_numbers(j, json_key::BETA, r.conditions.BETA);
    member_numbers(j, json_key::GAMA, r.conditions.GAMA);
    member_numbers(j, json_key::DELTA, r.conditions.DELTA);
    j.end('}');
  }
  settings_object(j, json_key::set, p.settings);
  settings_object(j, json_key::data, p.data);
  j.end('}');
}

void vehicle_json(JsonText& j, const BasicData& d) {
  j.key(json_key::vehicle).begin('{');
  // The record's names pass through utf8, which trims trailing blanks and converts from code page
  // 1250. DRUH_MOTORU is one character and is converted alone.
  member(j, json_key::VOZIDLO, std::string_view(utf8(d.VOZIDLO)));
  member(j, json_key::MOTOR, std::string_view(utf8(d.MOTOR)));
  member(j, json_key::PREVODOVKA, std::string_view(utf8(d.PREVODOVKA)));
  member(j, json_key::DRUH_MOTORU, std::string_view(cp1250_to_utf8(std::string_view(&d.DRUH_MOTORU, 1))));
  for (auto [name, value] : {std::pair{json_key::MM, d.MM},
                             {json_key::NM, d.NM},
                             {json_key::LW, d.LW},
                             {json_key::NL, d.NL},
                             {json_key::GP, d.GP},
                             {json_key::GN, d.GN},
                             {json_key::MS, d.MS}})
    member(j, name, value);
  member_numbers(j, json_key::UIS, std::span(d.UIS).first(3));
  // The casts send these fields through the int overload, so they are written as whole numbers.
  member(j, json_key::NS, static_cast<int>(d.NS));
  member(j, json_key::NP, static_cast<int>(d.NP));
  member(j, json_key::NZ, static_cast<int>(d.NZ));
  member(j, json_key::NC, static_cast<int>(d.NC));
  // Only the first NR ratios are written, clamped to 0..kMaxRatios.
  member_numbers(j, json_key::UIG,
                 std::span(d.UIG).first(static_cast<std::size_t>(std::clamp<int>(d.NR, 0, kMaxRatios))));
  member_numbers(j, json_key::UID, std::span(d.UID).first(2));
  for (auto [name, value] : {std::pair{json_key::DMD, d.DMD},
                             {json_key::UIK, d.UIK},
                             {json_key::DND, d.DND},
                             {json_key::UIR, d.UIR},
                             {json_key::RD, d.RD},
                             {json_key::GK, d.GK}})
    member(j, name, value);
  j.end('}');
}

void trip_json(JsonText& j, std::string_view name, float time_s, float distance_km, float speed_kmh) {
  j.key(name).begin('{');
  member(j, json_key::time_s, time_s);
  member(j, json_key::distance_km, distance_km);
  member(j, json_key::speed_kmh, speed_kmh);
  j.end('}');
}

// --- CSV ----------------------------------------------------------------------------------

void csv_text(TextBuffer& out, std::string_view text, const CsvStyle& style) {
  put_csv_field(out, text, style.separator);
}

// What the command line set for a computation, "UIK=4.11;TR=2": tells the rows of a sweep apart.
std::string varied(const Planned& p) {
  std::string text;
  for (const auto* list : {&p.data, &p.settings})
    for (const auto& [name, value] : *list) text += (text.empty() ? "" : ";") + name + "=" + value;
  return text;
}

// The condition set of a CSV row as the reports name it, each code behind its letter ("M11",
// "S3", "M12/M16"; a mix stays "mix"): a text in every row, which spreadsheets and table
// programs never take for a number or a date, as they would "11" beside "12/16".
std::string lettered_conditions(std::string_view conditions) {
  // An empty text, or one not starting with a digit ("mix", an already lettered code), is returned
  // unchanged.
  if (conditions.empty() || conditions.front() < '0' || conditions.front() > '9') return std::string(conditions);
  std::string text;
  std::size_t from = 0;
  // from may equal the size so the piece after the last slash is still handled. For "12/16": the
  // slash is at 2, code "12", from=3; then find gives npos, clamped to 5, code "16", from=6 ends
  // the loop. A piece that is not a number keeps value 0.
  while (from <= conditions.size()) {
    const std::size_t slash = std::min(conditions.find('/', from), conditions.size());
    const std::string_view code = conditions.substr(from, slash - from);
    int value = 0;
    std::from_chars(code.data(), code.data() + code.size(), value);
    if (!text.empty()) text += '/';
    text += condition_letter(static_cast<std::int16_t>(value));
    text += code;
    from = slash + 1;
  }
  return text;
}

// A double in its shortest exact form (an exponent where one is due), with `point` as the
// decimal separator.
void append_double(TextBuffer& out, double value, char point) { append_shortest(out, value, point); }

std::string_view units_text() {
  // Built once on first call. Depth 3 is the depth the Renderer's writer has inside a computation
  // object, so the cached object indents like the members around it.
  static const std::string text = [] {
    TextBuffer out;
    JsonText j(out, 3);
    j.begin('{');
    for (const auto& [name, unit] : units()) member(j, name, unit);
    j.end('}');
    return std::string(out.view());
  }();
  return text;
}

// A number written with a decimal point, in the style's decimal separator.
void put_number(TextBuffer& out, std::string_view text, char point) {
  char* at = out.room(text.size());
  std::memcpy(at, text.data(), text.size());
  // Only decimal points change. "1.5e-3" with ',' becomes "1,5e-3"; the copy is made first and
  // rewritten in place.
  if (point != '.')
    for (std::size_t n = 0; n < text.size(); ++n)
      if (at[n] == '.') at[n] = point;
  out.commit(at + text.size());
}

// The values of one row of a table as text, each formatted once (numbers with a decimal point)
// for both outputs.
class RowTexts {
 public:
  // All texts go into one buffer. at_ holds each value's start, first_ each column's first index
  // into at_, and the closing mark at the end lets value() take every length as at_[k+1] - at_[k].
  template <typename Row>
  void fill(std::span<const Column<Row>> columns, const Row& row) {
    text_.clear();
    at_.clear();
    first_.clear();
    absent_.clear();
    float values[kLevels];
    for (const Column<Row>& column : columns) {
      first_.push_back(static_cast<std::uint32_t>(at_.size()));
      bool absent = false;
      switch (column.kind) {
        case ColumnKind::Integer:
        case ColumnKind::Number:
          // When a column has no values function only values[0] is set, so such a column's count
          // must be 1. A column's count must not exceed kLevels.
          if (column.values != nullptr)
            column.values(row, values);
          else
            values[0] = column.value(row);
          for (std::size_t n = 0; n < column.count; ++n) {
            mark();
            if (column.kind == ColumnKind::Integer)
              append_integer(text_, static_cast<long>(values[n]));
            else
              append_shortest(text_, values[n]);
          }
          break;
        case ColumnKind::Real: {
          // A slot is marked even for an absent value, so later columns keep their indices and the
          // slot reads as empty.
          mark();
          const std::optional<double> value = column.real(row);
          if (value)
            append_double(text_, *value, '.');
          else
            absent = true;
          break;
        }
        case ColumnKind::Text:
        case ColumnKind::Boolean: {
          mark();
          const std::optional<std::string_view> text = column.text(row);
          if (text)
            text_.put(*text);
          else
            absent = true;
          break;
        }
        case ColumnKind::Listing: {
          // Two texts: the JSON value, then the CSV text.
          const ListingValue listing = column.listing(row);
          mark();
          if (listing.word) {
            put_json_string(text_, *listing.word);
          } else {
            text_.put(listing.named ? '{' : '[');
            for (std::size_t n = 0; n < listing.items.size(); ++n) {
              if (n > 0) text_.put(", ");
              if (listing.named) {
                put_json_string(text_, listing.items[n].first);
                text_.put(": ");
              }
              put_json_string(text_, listing.items[n].second);
            }
            text_.put(listing.named ? '}' : ']');
          }
          mark();
          if (listing.word) text_.put(*listing.word);
          for (std::size_t n = 0; n < listing.items.size(); ++n) {
            if (n > 0) text_.put(listing.named ? "; " : ", ");
            if (listing.named) {
              text_.put(listing.items[n].first);
              text_.put(" = ");
            }
            text_.put(listing.items[n].second);
          }
          break;
        }
        // A nested table has no value of its own; the empty slot keeps indices aligned, and its
        // rows are written by json_members' callback.
        case ColumnKind::Rows: mark(); break;
      }
      absent_.push_back(absent);
    }
    mark();
  }

  // n selects the column's n-th value. For a Listing column, 0 is the JSON text and 1 the CSV
  // text.
  std::string_view value(std::size_t column, std::size_t n = 0) const {
    const std::size_t k = first_[column] + n;
    return text_.view().substr(at_[k], at_[k + 1] - at_[k]);
  }
  bool absent(std::size_t column) const { return absent_[column]; }

 private:
  void mark() { at_.push_back(static_cast<std::uint32_t>(text_.size())); }

  TextBuffer text_;
  std::vector<std::uint32_t> at_, first_;  // where each value begins; each column's first value
  std::vector<bool> absent_;
};

// A row's members in its JSON object, in the order of its table; members of a nested object
// ("summary") stand together. `nested` writes the rows of a nested table after its key.
template <typename Row, typename Nested>
void json_members(JsonText& j, std::span<const Column<Row>> columns, const RowTexts& t, Nested&& nested) {
  // object is the nested object currently open. Columns sharing an object name must stand together
  // in the table, or that object would be opened twice.
  std::string_view object;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const Column<Row>& column = columns[c];
    // A Text column with no value is left out; other absent values are written as null below.
    if (column.json == nullptr || (column.kind == ColumnKind::Text && t.absent(c))) continue;
    const std::string_view in = column.object == nullptr ? std::string_view() : column.object;
    if (in != object) {
      if (!object.empty()) j.end('}');
      if (!in.empty()) j.key(in).begin('{');
      object = in;
    }
    j.key(column.json);
    if (column.kind == ColumnKind::Rows) {
      nested();
    } else if (column.count > 1) {
      // Multi-value columns go out as a list of their texts as formatted, numbers unquoted.
      j.list(column.count, [&](std::size_t n) { return t.value(c, n); });
    } else if (t.absent(c)) {
      j.raw("null");
    } else if (column.kind == ColumnKind::Text) {
      j.string(t.value(c));
    } else if (column.kind == ColumnKind::Listing) {
      j.raw(t.value(c, 0));
    } else {
      j.raw(t.value(c));
    }
  }
  if (!object.empty()) j.end('}');
}

// A row's values in CSV (all of them, or its key's), each after a separator (but the first
// when `separate_first` is false: the head of a row).
template <typename Row>
void csv_values(TextBuffer& out, std::span<const Column<Row>> columns, const RowTexts& t, const CsvStyle& style,
                bool key_only, bool separate_first = true) {
  // An absent value still gets its separator, so its field stays empty and later columns keep
  // their place.
  bool separate = separate_first;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const Column<Row>& column = columns[c];
    if (column.csv == nullptr || (key_only && !column.key)) continue;
    for (std::size_t n = 0; n < column.count; ++n) {
      if (separate) out.put(style.separator);
      separate = true;
      if (t.absent(c)) continue;
      const std::string_view text = t.value(c, n);
      switch (column.kind) {
        case ColumnKind::Text:
          // A stage label made only of digits and minus signs gets a "G" before it, "3" becoming
          // "G3" and "-1" "G-1", so a spreadsheet reads it as text.
          if (column.stage_label && !text.empty() && text.find_first_not_of("-0123456789") == std::string_view::npos)
            out.put('G');
          csv_text(out, text, style);
          break;
        case ColumnKind::Listing: csv_text(out, t.value(c, 1), style); break;
        case ColumnKind::Integer:
        case ColumnKind::Boolean: out.put(text); break;
        // Real and Number texts have their decimal point replaced by the style's separator.
        default: put_number(out, text, style.point); break;
      }
    }
  }
}

template <typename Row>
void csv_headers(std::string& header, std::span<const Column<Row>> columns, bool key_only, bool per_level = false) {
  for (const Column<Row>& column : columns) {
    if (column.csv == nullptr || (key_only && !column.key)) continue;
    const std::size_t count = per_level ? 1 : column.count;
    for (std::size_t n = 0; n < count; ++n) {
      if (!header.empty()) header += ',';
      header += column.csv;
      if (count > 1) header += std::to_string(n + 1);
    }
  }
}

// Copies a value's text of `n` bytes: one fixed copy of 16 bytes for the short ones, so `from`
// must be readable, and `to` writable, 16 bytes on.
inline char* copy_value(char* to, const char* from, std::size_t n) {
  // The fixed 16-byte copy writes past n, but the result points just after the n bytes, so the
  // next value overwrites the surplus.
  if (n <= 16)
    std::memcpy(to, from, 16);
  else
    std::memcpy(to, from, n);
  return to + n;
}

// The 24 values of a level column in one stage as text, with room after the last for the
// copies of copy_value. A column whose values are those of the stage before (the torques of
// stages with the same torque factor) or of an earlier column (the cycles at the aggregate
// where its input turns with the engine) keeps those texts.
struct LevelList {
  using Text = std::array<char, kLevels * kMaxNumberText + 16>;
  std::array<float, kLevels> values;
  Text text, comma;  // comma: the texts with a decimal comma, made when asked for
  // at[l] is where level l's text begins; at[kLevels] is the total length.
  std::array<std::uint16_t, kLevels + 1> at{};
  bool filled = false, comma_filled = false;

  void fill(ColumnKind kind) {
    char* p = text.data();
    for (std::size_t l = 0; l < kLevels; ++l) {
      at[l] = static_cast<std::uint16_t>(p - text.data());
      p = kind == ColumnKind::Integer ? write_integer(p, static_cast<long>(values[l])) : write_shortest(p, values[l]);
    }
    at[kLevels] = static_cast<std::uint16_t>(p - text.data());
    filled = true;
    // A refill drops the decimal-comma copy, so texts() rebuilds it from the new values.
    comma_filled = false;
  }
  const char* texts(char point) {
    // A point style uses the texts as formatted; any other separator uses a copy made once per
    // fill.
    if (point == '.') return text.data();
    if (!comma_filled) {
      for (std::size_t n = 0; n < at[kLevels]; ++n) comma[n] = text[n] == '.' ? point : text[n];
      comma_filled = true;
    }
    return comma.data();
  }
  std::size_t size(std::size_t l) const { return static_cast<std::size_t>(at[l + 1] - at[l]); }
};

// Writes a computation's runs (of every use, and of the mix) and component results into the
// JSON object and the CSV rows; each value is formatted once for both.
class Renderer {
 public:
  // done.planned must point to the plan. The JSON writer starts at depth 2, where json_separator
  // places each computation object.
  Renderer(Done& done, bool json, bool csv, const CsvStyle& style)
      : p_(*done.planned), done_(done), t_(done.texts), json_(json), csv_(csv), style_(style), j_(t_.json, 2) {
    const auto columns = level_columns();
    for (std::size_t c = 0; c < columns.size(); ++c)
      if (columns[c].json != nullptr) json_levels_.push_back(c);
    // The level columns with a JSON name are ordered by json_order; the stable sort keeps table
    // order among equal ones.
    std::ranges::stable_sort(json_levels_, {}, [&](std::size_t c) { return columns[c].json_order; });
  }

  // The JSON object's parts come in a fixed order: number, request, vehicle, notices, warnings,
  // units, runs, combined trip, components, mix, measured and calibration. CSV rows are written
  // alongside, independent of json_.
  void render() {
    const Computation& c = done_.computation;
    reserve();
    if (json_) {
      j_.begin('{');
      member(j_, json_key::n, p_.n);
      request_json(j_, p_, c);
      vehicle_json(j_, p_.request.data);
      j_.key(json_key::notices).begin('[');
      for (const std::string& notice : c.notices) {
        j_.element();
        // Each notice loses its first character before conversion from code page 1250; an empty
        // notice stays empty.
        j_.value(std::string_view(cp1250_to_utf8(std::string_view(notice).substr(notice.empty() ? 0 : 1))));
      }
      j_.end(']');
      j_.key(json_key::warnings).begin('[');
      for (const PlausibilityWarning& warning : done_.warnings) {
        j_.element();
        j_.value(std::string_view(warning.text));
      }
      j_.end(']');
      j_.key(json_key::units);
      t_.json.put(units_text());
      j_.key(json_key::runs).begin('[');
    }
    // Only reported runs are written. With uses, each use's runs carry that use's conditions and
    // weight.
    if (done_.uses.empty()) {
      for (const RunResults& run : c.runs)
        if (run.reported) whole_run(c, run, p_.conditions_text, nullptr);
    } else {
      for (std::size_t u = 0; u < done_.uses.size(); ++u)
        for (const RunResults& run : done_.uses[u].runs)
          if (run.reported) whole_run(done_.uses[u], run, p_.uses[u].conditions_text, &p_.uses[u].weight);
    }
    if (json_) {
      j_.end(']');
      // A mix writes its own combined trip inside mix(), so only a single set writes one here.
      if (c.combined && done_.uses.empty()) {
        const CombinedTrip trip = combined_trip(c.TSUM, c.special.LC);
        trip_json(j_, json_key::combined_trip, trip.time_s, trip.distance_km, trip.speed_kmh);
      }
      // The list is written when results exist or components were asked for, so an empty
      // "components" list can appear. Mix results go into the mix object instead.
      if (!done_.components.empty() || p_.components != nullptr) components_json(false);
    }
    if (done_.mix) mix();
    if (csv_) components_csv();
    if (done_.measured) measured(*done_.measured);
    if (done_.calibration && json_) calibration_json(*done_.calibration);
    if (json_) j_.end('}');
  }

 private:
  // Estimates capacities from the number of stage rows of reported runs. A negative stage count
  // counts as zero.
  void reserve() {
    std::size_t stage_count = 0;
    auto count = [&](const Computation& c) {
      for (const RunResults& run : c.runs)
        if (run.reported) stage_count += static_cast<std::size_t>(std::max(report::stage_rows(run), 0));
    };
    count(done_.computation);
    for (std::size_t u = 1; u < done_.uses.size(); ++u) count(done_.uses[u]);
    if (done_.mix) count(done_.computation);
    // A stage's JSON takes about 1.5 kB, its 24 spectrum rows about 24 x (key + 60) bytes.
    if (json_) t_.json.reserve(4096 + 1600 * stage_count);
    if (csv_) {
      const std::size_t key_size = 64 + p_.vehicle_file.size() + 2 * p_.settings.size() * 16 + p_.mix_text.size();
      t_.runs.reserve(4 * (key_size + 200));
      t_.stages.reserve(stage_count * (key_size + 200));
      t_.spectrum.reserve(stage_count * kLevels * (key_size + 70));
    }
  }

  // The key columns of a CSV row, for the runs of a condition set (or "mix").
  void key(TextBuffer& out, std::string_view conditions) {
    // The settings text joins the varied values and the mix text. "UIK=4.11" with mix text X gives
    // "UIK=4.11;mix=X".
    std::string settings = varied(p_);
    if (!p_.mix_text.empty()) settings += (settings.empty() ? "mix=" : ";mix=") + p_.mix_text;
    const std::string vehicle = utf8(p_.request.data.VOZIDLO);
    const std::string lettered = lettered_conditions(conditions);
    key_texts_.fill(key_columns(), KeyRow{p_, done_.computation, lettered, vehicle, settings});
    out.clear();
    // out is cleared first and its first key column has no leading separator. One field per
    // requested item follows; a missing item leaves its field empty.
    csv_values(out, key_columns(), key_texts_, style_, false, false);
    if (p_.items == nullptr) return;
    for (const std::string& name : *p_.items) {
      out.put(style_.separator);
      const ItemValue value = item_value(name, p_, done_.computation);
      if (value.is_number) {
        char text[kMaxNumberText];
        put_number(out, std::string_view(text, static_cast<std::size_t>(write_shortest(text, value.number) - text)),
                   style_.point);
      } else if (value.text) {
        csv_text(out, *value.text, style_);
      }
    }
  }

  // A run as a JSON object (with the use's conditions and weight first in a mix) and its CSV rows.
  void whole_run(const Computation& c, const RunResults& run, std::string_view conditions, const double* weight) {
    if (json_) {
      j_.element();
      j_.begin('{');
      if (weight != nullptr) {
        member(j_, json_key::conditions, conditions);
        j_.key(json_key::weight);
        append_double(t_.json, *weight, '.');
      }
    }
    run_members(c, run, conditions);
    if (json_) j_.end('}');
  }

  // The run's texts are formatted once for both outputs. After its CSV row, the run's key columns
  // are appended to run_key_, so the stage rows written next carry the run's key.
  void run_members(const Computation& c, const RunResults& run, std::string_view conditions) {
    const RunRow row{c, run};
    run_texts_.fill(run_columns(), row);
    if (csv_) {
      key(run_key_, conditions);
      t_.runs.put(run_key_.view());
      csv_values(t_.runs, run_columns(), run_texts_, style_, false);
      t_.runs.put('\n');
      csv_values(run_key_, run_columns(), run_texts_, style_, true);
    }
    // With JSON the stages are written inside the run object by the nested-table callback; without
    // it they are still walked for their CSV rows.
    if (json_)
      json_members(j_, run_columns(), run_texts_, [&] {
        j_.begin('[');
        stages(c, run);
        j_.end(']');
      });
    else
      stages(c, run);
  }

  // For each stage, its members go first, then the level lists in json_levels_ order. In CSV,
  // stage_key_ becomes the run key plus the stage's key columns and prefixes the stage's spectrum
  // rows.
  void stages(const Computation& c, const RunResults& run) {
    const auto levels = level_columns();
    for (int i = 0; i < report::stage_rows(run); ++i) {
      const StageRow row{c, run, static_cast<std::size_t>(i)};
      stage_texts_.fill(stage_columns(), row);
      fill_levels(row);
      if (json_) {
        j_.element();
        j_.begin('{');
        json_members(j_, stage_columns(), stage_texts_, [] {});
        for (std::size_t l : json_levels_) {
          j_.key(levels[l].json);
          json_list(*level_of_[l]);
        }
        j_.end('}');
      }
      if (csv_) {
        stage_key_.clear();
        stage_key_.put(run_key_.view());
        csv_values(stage_key_, stage_columns(), stage_texts_, style_, true);
        t_.stages.put(run_key_.view());
        csv_values(t_.stages, stage_columns(), stage_texts_, style_, false);
        t_.stages.put('\n');
        spectrum_rows();
      }
    }
  }

  // Each level column's 24 values of the stage, formatted unless they are those already written.
  void fill_levels(const StageRow& row) {
    const auto columns = level_columns();
    levels_.resize(columns.size());
    level_of_.resize(columns.size());
    std::array<float, kLevels> values;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      columns[c].values(row, values.data());
      LevelList& own = levels_[c];
      // level_of_ is set to the column's own list first, so a column that is neither reused nor
      // shared still points to its own texts.
      level_of_[c] = &own;
      if (own.filled && same(own.values, values)) continue;
      const auto earlier = std::find_if(level_of_.begin(), level_of_.begin() + static_cast<std::ptrdiff_t>(c),
                                        [&](const LevelList* list) { return same(list->values, values); });
      if (earlier != level_of_.begin() + static_cast<std::ptrdiff_t>(c) && columns[c].kind == ColumnKind::Number) {
        level_of_[c] = *earlier;
        continue;
      }
      own.values = values;
      own.fill(columns[c].kind);
    }
  }

  static bool same(const std::array<float, kLevels>& a, const std::array<float, kLevels>& b) {
    return std::memcmp(a.data(), b.data(), sizeof a) == 0;
  }

  // The stage's rows of spectrum.csv: its key, then the level columns' values of each level.
  void spectrum_rows() {
    const auto columns = level_columns();
    const char separator = style_.separator;
    row_lists_.resize(columns.size());
    std::size_t size = 0;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      // Whole numbers have no decimal point to change.
      row_lists_[c] = level_of_[c]->texts(columns[c].kind == ColumnKind::Integer ? '.' : style_.point);
      size += level_of_[c]->at[kLevels];
    }
    // The key is copied in pieces of 16 bytes: room for the last one.
    stage_key_.reserve(stage_key_.size() + 16);
    const std::string_view key = stage_key_.view();
    TextBuffer& out = t_.spectrum;
    // Each row needs the key, 16 bytes for the last key chunk, one separator per column and a
    // newline. All value texts and 16 bytes for copy_value's surplus are added.
    char* w = out.room(kLevels * (key.size() + 16 + columns.size() + 1) + size + 16);
    for (std::size_t l = 0; l < kLevels; ++l) {
      // The last 16-byte chunk may read past the key's end; the reserve above keeps that within
      // stage_key_'s storage.
      for (std::size_t n = 0; n < key.size(); n += 16) std::memcpy(w + n, key.data() + n, 16);
      w += key.size();
      for (std::size_t c = 0; c < columns.size(); ++c) {
        const LevelList& list = *level_of_[c];
        *w++ = separator;
        w = copy_value(w, row_lists_[c] + list.at[l], list.size(l));
      }
      *w++ = '\n';
    }
    out.commit(w);
  }

  // A level column's list in the stage's JSON object.
  void json_list(const LevelList& list) {
    const char* text = list.text.data();
    // 2 * kLevels covers 23 ", " separators (46 bytes) plus both brackets (2 bytes) for 24 levels.
    // The 16 extra bytes take copy_value's surplus.
    char* w = t_.json.room(list.at[kLevels] + 2 * kLevels + 16);
    *w++ = '[';
    for (std::size_t l = 0; l < kLevels; ++l) {
      if (l > 0) {
        *w++ = ',';
        *w++ = ' ';
      }
      w = copy_value(w, text + list.at[l], list.size(l));
    }
    *w++ = ']';
    t_.json.commit(w);
  }

  // The mix: the sets and their weights, the fields of its (first) run, both runs of a
  // road-terrain reduction, and the component results under the mix.
  void mix() {
    const MixedRuns& m = *done_.mix;
    const Computation& c = done_.computation;
    if (json_) {
      j_.key(json_key::mix).begin('{');
      j_.key(json_key::sets).begin('[');
      for (const PlannedUse& use : p_.uses) {
        j_.element();
        j_.begin('{');
        member(j_, json_key::conditions, std::string_view(use.conditions_text));
        j_.key(json_key::weight);
        append_double(t_.json, use.weight, '.');
        j_.end('}');
      }
      j_.end(']');
    }
    // The first run's fields stand in the mix itself; with two runs, both are listed too.
    const bool json = json_;
    // CSV rows are written for every mixed run, but JSON fields only for the first, since json_ is
    // cleared for the others and restored after.
    for (std::size_t r = 0; r < m.runs.size(); ++r) {
      json_ = json && r == 0;
      run_members(c, m.runs[r], "mix");
      if (r == 0 && m.runs.size() == 1) break;
    }
    json_ = json;
    if (json_ && m.runs.size() > 1) {
      const bool csv = csv_;
      // The runs list repeats the runs already written, so CSV is switched off to avoid duplicate
      // rows.
      csv_ = false;  // the rows are written above
      j_.key(json_key::runs).begin('[');
      for (const RunResults& run : m.runs) whole_run(c, run, "mix", nullptr);
      j_.end(']');
      csv_ = csv;
      if (m.combined) {
        const CombinedTrip trip = combined_trip(m.TSUM, c.special.LC);
        trip_json(j_, json_key::combined_trip, trip.time_s, trip.distance_km, trip.speed_kmh);
      }
    }
    if (json_) {
      if (p_.components != nullptr) components_json(true);
      j_.end('}');
    }
  }

  // of_mix selects the mix's results (use < 0) or the other results (use >= 0). Conditions are
  // attached only when there are uses.
  void components_json(bool of_mix) {
    j_.key(json_key::components).begin('[');
    for (const ComponentResult& result : done_.components) {
      if ((result.use < 0) != of_mix) continue;
      std::optional<std::string_view> conditions;
      if (result.use >= 0 && !done_.uses.empty())
        conditions = p_.uses[static_cast<std::size_t>(result.use)].conditions_text;
      component_texts_.fill(component_columns(), ComponentRow{result, conditions});
      j_.element();
      j_.begin('{');
      json_members(j_, component_columns(), component_texts_, [&] {
        // The damage of each stage under its label.
        j_.begin('{');
        // Each stage's damage is written as label: value, taking stage_damage_columns' first value
        // as the label and its second as the number.
        for (const StageDamage& stage : result.life.per_stage) {
          stage_texts_.fill(stage_damage_columns(), stage);
          j_.element();
          j_.string(stage_texts_.value(0));
          j_.raw(": ");
          j_.raw(stage_texts_.value(1));
        }
        j_.end('}');
      });
      j_.end('}');
    }
    j_.end(']');
  }

  // components.csv: a row per computation, use (or mix) and component; component_stages.csv:
  // the damage of each stage.
  void components_csv() {
    for (const ComponentResult& result : done_.components) {
      const std::string_view conditions =
          result.use < 0       ? std::string_view("mix")
          : done_.uses.empty() ? std::string_view(p_.conditions_text)
                               : std::string_view(p_.uses[static_cast<std::size_t>(result.use)].conditions_text);
      component_texts_.fill(component_columns(), ComponentRow{result, std::nullopt});
      key(run_key_, conditions);
      t_.components.put(run_key_.view());
      csv_values(t_.components, component_columns(), component_texts_, style_, false);
      t_.components.put('\n');
      csv_values(run_key_, component_columns(), component_texts_, style_, true);
      for (const StageDamage& stage : result.life.per_stage) {
        stage_texts_.fill(stage_damage_columns(), stage);
        t_.component_stages.put(run_key_.view());
        csv_values(t_.component_stages, stage_damage_columns(), stage_texts_, style_, false);
        t_.component_stages.put('\n');
      }
    }
  }

  // The recording: its JSON object "measured" and the side-by-side "comparison", and its rows
  // of measured_spectrum.csv and measured_comparison.csv.
  void measured(const MeasuredResult& m) {
    std::vector<const RunResults*> model;
    for (const RunResults& run : done_.mix ? done_.mix->runs : done_.computation.runs)
      if (run.reported) model.push_back(&run);
    std::vector<ComparisonRow> rows;
    comparisons(m, model, [&](const ComparisonRow& row) { rows.push_back(row); });
    if (json_) {
      measured_json(m, model);
      comparison_json(m, rows);
    }
    if (!csv_) return;
    key(run_key_, done_.mix ? std::string_view("mix") : std::string_view(p_.conditions_text));
    for (const MeasuredRun& run : m.runs) {
      for (int i = 0; i < std::clamp<int>(run.drive.NR, 0, kMaxStages); ++i) {
        const auto s = static_cast<std::size_t>(i);
        // Stage s's cycles are at index s+1, as index 0 holds the run's totals, written below as
        // stage 0 "total".
        measured_levels(run.drive.run, i + 1, trimmed_stage_label(run.drive.labels[s]), run.drive.cycles[s + 1],
                        run.coast.cycles[s + 1]);
      }
      measured_levels(run.drive.run, 0, "total", run.drive.cycles[0], run.coast.cycles[0]);
    }
    // Rows for time outside every stage appear only when that time is positive.
    if (m.counts.unassigned.time_s > 0.0) measured_levels(0, 0, "no_stage", m.unassigned_drive, m.unassigned_coast);
    for (const ComparisonRow& row : rows) {
      level_texts_.fill(comparison_columns(), row);
      t_.measured_comparison.put(run_key_.view());
      csv_values(t_.measured_comparison, comparison_columns(), level_texts_, style_, false);
      t_.measured_comparison.put('\n');
    }
  }

  void measured_json(const MeasuredResult& m, const std::vector<const RunResults*>& model) {
    RowTexts texts, run_texts;
    texts.fill(measured_columns(), MeasuredRow{m});
    j_.key(json_key::measured).begin('{');
    int nested = 0;
    // The callback runs once per nested table of measured_columns. The first call writes the gaps
    // and the second the runs, so those two tables must keep that order.
    json_members(j_, measured_columns(), texts, [&] {
      j_.begin('[');
      if (nested++ == 0) {
        for (const RecordingGap& gap : m.gaps) {
          j_.element();
          j_.begin('{');
          member(j_, json_key::line, static_cast<int>(gap.line));
          j_.key(json_key::from_s);
          append_double(t_.json, gap.from_s, '.');
          j_.key(json_key::to_s);
          append_double(t_.json, gap.to_s, '.');
          j_.end('}');
        }
      } else {
        for (std::size_t r = 0; r < m.runs.size() && r < model.size(); ++r) {
          const MeasuredRun& run = m.runs[r];
          run_texts.fill(measured_run_columns(), MeasuredRunRow{m, run, *model[r], 0});
          j_.element();
          j_.begin('{');
          json_members(j_, measured_run_columns(), run_texts, [&] {
            j_.begin('[');
            for (int i = 0; i < std::clamp<int>(run.drive.NR, 0, kMaxStages); ++i) {
              level_texts_.fill(measured_stage_columns(), MeasuredRunRow{m, run, *model[r], static_cast<std::size_t>(i)});
              j_.element();
              j_.begin('{');
              json_members(j_, measured_stage_columns(), level_texts_, [] {});
              j_.end('}');
            }
            j_.end(']');
          });
          j_.end('}');
        }
      }
      j_.end(']');
    });
    j_.end('}');
  }

  // One measured_spectrum.csv row per level, each with the run number, stage, label and the drive
  // and coast cycles at that level.
  void measured_levels(int run, int stage, std::string_view label, const std::array<float, kLevels>& drive,
                       const std::array<float, kLevels>& coast) {
    for (std::size_t l = 0; l < kLevels; ++l) {
      level_texts_.fill(measured_level_columns(), MeasuredLevelRow{run, stage, label, l, drive, coast});
      t_.measured_spectrum.put(run_key_.view());
      csv_values(t_.measured_spectrum, measured_level_columns(), level_texts_, style_, false);
      t_.measured_spectrum.put('\n');
    }
  }

  // Every quantity set side by side, in the order of measured_comparison.csv: the totals per
  // level and the equivalent torques, then per stage its time share against TAU, C, MI and
  // cycles per level, then the components' damage.
  template <typename Each>
  static void comparisons(const MeasuredResult& m, const std::vector<const RunResults*>& model, Each&& each) {
    using std::nullopt;
    using Value = std::optional<double>;
    // The single-precision figures stand side by side as they are written everywhere else, in
    // their shortest digits (TAU 0.768, not 0.7680000066757202); the ratio is of those.
    auto as_written = [](float v) {
      char text[kMaxNumberText];
      const char* end = write_shortest(text, v);
      double value = 0.0;
      std::from_chars(text, end, value);
      return value;
    };
    // Measured totals are absent unless the levels were compared.
    for (std::size_t l = 0; l < kLevels; ++l)
      each(ComparisonRow{0, "total", json_key::cycles, static_cast<double>(l + 1), nullopt,
                         m.levels_compared ? Value(as_written(m.measured_total[l])) : nullopt,
                         as_written(m.synthesised_total[l])});
    if (!m.torques_at.empty())
      for (std::size_t k = 0; k < kExponents; ++k)
        each(ComparisonRow{0, "total", json_key::MI, static_cast<double>(k + 1), nullopt, as_written(m.MI_measured[k]),
                           as_written(m.MI_synthesised[k])});
    for (std::size_t r = 0; r < m.runs.size() && r < model.size(); ++r) {
      const MeasuredRun& run = m.runs[r];
      const RunResults& synthesised = *model[r];
      // Measured per-stage values are absent unless the stages were known.
      auto known = [&](float v) { return m.stages_known ? Value(as_written(v)) : nullopt; };
      for (int i = 0; i < std::clamp<int>(run.drive.NR, 0, kMaxStages); ++i) {
        const auto s = static_cast<std::size_t>(i);
        const std::string_view label = trimmed_stage_label(run.drive.labels[s]);
        const int n = run.drive.run;
        each(ComparisonRow{n, label, json_key::time_share, nullopt, nullopt, known(run.time_share[s]),
                           as_written(synthesised.TAU[s])});
        each(ComparisonRow{n, label, json_key::C, nullopt, nullopt, known(run.drive.C[s]),
                           as_written(synthesised.C[s])});
        for (std::size_t k = 0; k < kExponents; ++k)
          each(ComparisonRow{n, label, json_key::MI, static_cast<double>(k + 1), nullopt, known(run.drive.MI[s][k]),
                             as_written(synthesised.MI[s][k])});
        for (std::size_t l = 0; l < kLevels; ++l)
          each(ComparisonRow{n, label, json_key::cycles, static_cast<double>(l + 1), nullopt,
                             known(run.drive.cycles[s + 1][l]), as_written(synthesised.cycles[s + 1][l])});
      }
    }
    for (const MeasuredComponent& component : m.components)
      each(ComparisonRow{0, "total", json_key::damage, nullopt, std::string_view(component.declared->component.name),
                         component.measured, component.synthesised});
  }

  // The free model fitted to the recording: the triples, the objective before (best admitted
  // code) and after, the fit per stage and exponent, the undetermined figures, the calibrated
  // spectrum's totals per level and the job fragment.
  void calibration_json(const Calibration& k) {
    j_.key(json_key::calibration).begin('{');
    member(j_, json_key::start_conditions, static_cast<int>(k.start_code));
    j_.key(json_key::start_name).string(trimmed(k.start_name));
    j_.key(json_key::objective_before);
    append_double(t_.json, k.objective_before, '.');
    j_.key(json_key::objective_after);
    append_double(t_.json, k.objective_after, '.');
    j_.key(json_key::converged).value(k.converged);
    member(j_, json_key::model_evaluations, k.evaluations);
    j_.key(json_key::classes);
    t_.json.put('[');
    for (std::size_t i = 0; i < k.classes.size(); ++i) {
      if (i > 0) t_.json.put(", ");
      append_integer(t_.json, k.classes[i]);
    }
    t_.json.put(']');
    for (auto [name, figures] : {std::pair{json_key::BETA, &k.fitted.BETA}, {json_key::GAMA, &k.fitted.GAMA}, {json_key::DELTA, &k.fitted.DELTA}}) {
      j_.key(name);
      doubles(*figures);
    }
    j_.key(json_key::undetermined);
    t_.json.put('[');
    for (std::size_t i = 0; i < k.undetermined.size(); ++i) {
      if (i > 0) t_.json.put(", ");
      j_.string(k.undetermined[i]);
    }
    t_.json.put(']');
    j_.key(json_key::stages).begin('[');
    for (const StageFit& s : k.stages) {
      j_.element();
      j_.begin('{');
      j_.key(json_key::label).string(s.label);
      j_.key(json_key::recorded_cycles);
      append_double(t_.json, s.recorded_cycles, '.');
      for (auto [name, ratios] : {std::pair{json_key::MI_ratio_before, &s.before}, {json_key::MI_ratio_after, &s.after}}) {
        j_.key(name);
        t_.json.put('[');
        for (std::size_t e = 0; e < ratios->size(); ++e) {
          if (e > 0) t_.json.put(", ");
          optional_value((*ratios)[e]);
        }
        t_.json.put(']');
      }
      j_.end('}');
    }
    j_.end(']');
    // calibrated.cycles[0] holds the totals per level, written on one line.
    j_.key(json_key::calibrated_total_cycles).numbers(k.calibrated.cycles[0]);
    j_.key(json_key::job_fragment).string(k.job_fragment);
    j_.end('}');
  }

  template <std::size_t N>
  void doubles(const std::array<double, N>& values) {
    t_.json.put('[');
    for (std::size_t i = 0; i < N; ++i) {
      if (i > 0) t_.json.put(", ");
      append_double(t_.json, values[i], '.');
    }
    t_.json.put(']');
  }

  // Trims both ends. Inside Renderer this member hides the namespace-level trimmed, so
  // calibration_json's call uses it.
  static std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
  }

  // A value that may be absent (null).
  void optional_value(std::optional<double> value) {
    if (value)
      append_double(t_.json, *value, '.');
    else
      t_.json.put("null");
  }

  // Rows of one quantity as {"measured": ..., "synthesised": ..., "ratio": ...}: numbers for one
  // row, lists for rows by level or exponent.
  void side_by_side(std::span<const ComparisonRow> group) {
    // A group's first row decides for all: with an index the three members are lists, otherwise
    // single numbers. The group must not be empty.
    const bool list = group.front().index.has_value();
    j_.begin('{');
    for (const char* which : {json_key::measured, json_key::synthesised, json_key::ratio}) {
      j_.key(which);
      if (list) t_.json.put('[');
      for (std::size_t n = 0; n < group.size(); ++n) {
        if (n > 0) t_.json.put(", ");
        const ComparisonRow& row = group[n];
        // The key's first letter chooses: 'm' the measured value, 's' the synthesised one,
        // anything else measured_ratio of the two. Any side may come out null.
        optional_value(which[0] == 'm'   ? row.measured
                       : which[0] == 's' ? row.synthesised
                                         : measured_ratio(row.measured, row.synthesised));
      }
      if (list) t_.json.put(']');
    }
    j_.end('}');
  }

  void comparison_json(const MeasuredResult& m, std::span<const ComparisonRow> rows) {
    // Consecutive rows of one run, stage and quantity form a group.
    auto group_end = [&](std::size_t from) {
      // Damage rows never group, so each component stands alone. The 24 cycle rows of run 0
      // "total" form one group.
      std::size_t to = from + 1;
      while (to < rows.size() && rows[to].run == rows[from].run && rows[to].stage == rows[from].stage &&
             rows[to].quantity == rows[from].quantity && rows[to].quantity != json_key::damage)
        ++to;
      return to;
    };
    j_.key(json_key::comparison).begin('{');
    member(j_, json_key::torques_at, std::string_view(m.torques_at));
    std::size_t at = 0;
    // Run 0's groups become members of the comparison object, with "cycles" renamed "levels".
    while (at < rows.size() && rows[at].run == 0 && rows[at].quantity != json_key::damage) {
      const std::size_t end = group_end(at);
      j_.key(rows[at].quantity == json_key::cycles ? json_key::levels : rows[at].quantity);
      side_by_side(rows.subspan(at, end - at));
      at = end;
    }
    j_.key(json_key::stages).begin('[');
    // Consecutive rows of one run and label form one stage object, one member per quantity.
    while (at < rows.size() && rows[at].run != 0) {
      j_.element();
      j_.begin('{');
      member(j_, json_key::run, rows[at].run);
      member(j_, json_key::label, rows[at].stage);
      const int run = rows[at].run;
      const std::string_view stage = rows[at].stage;
      while (at < rows.size() && rows[at].run == run && rows[at].stage == stage) {
        const std::size_t end = group_end(at);
        j_.key(rows[at].quantity);
        side_by_side(rows.subspan(at, end - at));
        at = end;
      }
      j_.end('}');
    }
    j_.end(']');
    j_.key(json_key::components).begin('[');
    // Only damage rows remain here, each written as one component object.
    for (; at < rows.size(); ++at) {
      j_.element();
      j_.begin('{');
      member(j_, json_key::name, *rows[at].component);
      j_.key(json_key::damage);
      side_by_side(rows.subspan(at, 1));
      j_.end('}');
    }
    j_.end(']');
    j_.end('}');
  }

  const Planned& p_;
  Done& done_;
  // The output buffers: the JSON text and one buffer per CSV table.
  Texts& t_;
  // mix() switches these temporarily to limit a mixed run's output to one side.
  bool json_, csv_;
  const CsvStyle& style_;
  JsonText j_;
  RowTexts key_texts_, run_texts_, stage_texts_, component_texts_, level_texts_;
  TextBuffer run_key_, stage_key_;  // the key columns of a run's and of a stage's CSV rows
  std::vector<LevelList> levels_;
  // Each points into levels_ or to an earlier column's list, and is refreshed by every
  // fill_levels.
  std::vector<LevelList*> level_of_;      // each level column's texts in the stage
  std::vector<std::size_t> json_levels_;  // the level columns in the order of the stage object
  std::vector<const char*> row_lists_;    // the texts of each level column in the CSV's style
};

}  // namespace

const char* csv_file_name(CsvTable table) {
  switch (table) {
    case CsvTable::Runs: return "runs.csv";
    case CsvTable::Stages: return "stages.csv";
    case CsvTable::Spectrum: return "spectrum.csv";
    case CsvTable::Components: return "components.csv";
    case CsvTable::ComponentStages: return "component_stages.csv";
    case CsvTable::MeasuredSpectrum: return "measured_spectrum.csv";
    case CsvTable::MeasuredComparison: return "measured_comparison.csv";
  }
  // A value outside the listed tables gives an empty name.
  return "";
}

// Each header matches its rows: the key columns and items, then only the key columns of the tables
// above, then the table's own columns. A stages.csv row is run_key_ (key, items, run key columns)
// followed by all stage values.
std::string csv_header(CsvTable table, const CsvStyle& style, std::span<const std::string> items) {
  std::string header;
  csv_headers(header, key_columns(), false);
  for (const std::string& name : items) {
    header += ',';
    header += item_header(name);
  }
  switch (table) {
    case CsvTable::Runs: csv_headers(header, run_columns(), false); break;
    case CsvTable::Stages:
      csv_headers(header, run_columns(), true);
      csv_headers(header, stage_columns(), false);
      break;
    case CsvTable::Spectrum:
      csv_headers(header, run_columns(), true);
      csv_headers(header, stage_columns(), true);
      csv_headers(header, level_columns(), false, true);
      break;
    case CsvTable::Components: csv_headers(header, component_columns(), false); break;
    case CsvTable::ComponentStages:
      csv_headers(header, component_columns(), true);
      csv_headers(header, stage_damage_columns(), false);
      break;
    case CsvTable::MeasuredSpectrum: csv_headers(header, measured_level_columns(), false); break;
    case CsvTable::MeasuredComparison: csv_headers(header, comparison_columns(), false); break;
  }
  // Commas are changed at the end, so headers built with ',' take any separator.
  std::ranges::replace(header, ',', style.separator);
  return header + "\n";
}

// The computation objects follow, each after json_separator, and json_document_tail closes the
// list and the document. VORTA_VERSION is joined to the quote as a string literal.
std::string json_document_head() {
  std::string head = "{\n \"";
  head += json_key::program;
  head += "\": \"";
  head += kProgram;
  head += "\",\n \"";
  head += json_key::version;
  head += "\": \"" VORTA_VERSION "\",\n \"";
  head += json_key::computations;
  head += "\": [";
  return head;
}

// The first object has no comma before it; each sits two blanks in, as the Renderer's writer
// expects.
const char* json_separator(std::size_t k) { return k == 0 ? "\n  " : ",\n  "; }

// With no objects the list closes as "[]". Otherwise its bracket goes on a new line, one blank in.
const char* json_document_tail(std::size_t objects) { return objects == 0 ? "]\n}\n" : "\n ]\n}\n"; }

// The texts end up in done.texts; the Renderer lives only for this call.
void render_texts(Done& done, bool json, bool csv, const CsvStyle& style) { Renderer(done, json, csv, style).render(); }

}  // namespace vorta::study
