#include "study/vehicle_file.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "format/free_form.hpp"
#include "input/basic_data_fields.hpp"
#include "input/basic_data_file.hpp"
#include "record/status_codes.hpp"
#include "study/input_files.hpp"

namespace vorta::study {

namespace {

// --- the records of the file and the columns of their items ---------------------------------

// The columns (first, last) of the data items of a record layout, in order.
template <class Compiled>
std::vector<std::pair<int, int>> field_columns(const Compiled& layout) {
  std::vector<std::pair<int, int>> columns;
  int at = 1;
  for (const LayoutItem& item : layout.items) {
    if (item.kind == LayoutItem::Kind::Slash) continue;
    if (item.kind != LayoutItem::Kind::Literal) columns.emplace_back(at, at + item.width - 1);
    at += item.width;
  }
  return columns;
}

std::string span_text(int first, int last) {
  return first == last ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last);
}

// A record of the file as the program writes it: its items with their columns,
// "MM sloupce 1-9, NM 10-18, ...". The gearbox ratios stand one to a line.
std::string record_columns(const std::vector<std::string>& items) {
  const std::string& first = items.front();
  std::vector<std::pair<int, int>> columns;
  if (first == "VOZIDLO" || first == "MOTOR" || first == "PREVODOVKA") columns = {{1, kDesignationWidth}};
  if (first == "DRUH_MOTORU") columns = field_columns(kEngineKindLine);
  if (first == "MM") columns = field_columns(kEngineLine);
  if (first == "UIS(1)") columns = field_columns(kSplitterLine);
  if (first == "NP") columns = field_columns(kCountsLine);
  if (first == "UID(1)") columns = field_columns(kAxleLine);
  if (first.starts_with("UIG")) {
    const auto [a, b] = field_columns(kRatioLine).front();
    return "jeden prevod na radek, sloupce " + span_text(a, b);
  }
  std::string text;
  for (std::size_t k = 0; k < items.size() && k < columns.size(); ++k) {
    const auto [a, b] = columns[k];
    text += (k == 0 ? items[k] + (a == b ? " sloupec " : " sloupce ") : ", " + items[k] + " ") + span_text(a, b);
  }
  return text;
}

// Items in a list, a run of gearbox ratios as "UIG(4) .. UIG(9)".
std::string item_list(const std::vector<std::string>& items) {
  if (items.size() > 2 && items.front().starts_with("UIG(")) return items.front() + " .. " + items.back();
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

// "MM na radku 5, sloupce 3-9"
std::string place_text(const ValuePlace& place) {
  return place.item + " na radku " + std::to_string(place.line) +
         (place.first_column == place.last_column ? ", sloupci " : ", sloupce ") +
         span_text(place.first_column, place.last_column);
}

const ValuePlace* place_of(const BasicDataTrace& trace, const std::string& item) {
  for (const ValuePlace& place : trace.values)
    if (place.item == item) return &place;
  return nullptr;
}

// --- the faults -------------------------------------------------------------------------------

// The file ends before its record is complete: which values are missing, and what the record
// holds where the program writes it.
std::string short_file(const BasicDataTrace& trace, const BasicData& data) {
  const int lines = static_cast<int>(trace.lines.size());
  std::string text = "soubor zakladnich dat konci predcasne " +
                     (lines == 0 ? std::string("(je prazdny)") : "po radku " + std::to_string(lines)) + ": ";
  if (trace.record_items.empty())  // the empty line that stands in place of no gearbox ratios
    return text + "chybi radek " + std::to_string(lines + 1) + " (prazdny radek misto prevodu, NP + NZ + NC = 0)";
  const bool ratios = trace.record_items.front().starts_with("UIG(");
  const int first = trace.record_line;
  const int last = first + (ratios ? static_cast<int>(trace.record_items.size()) : 1) - 1;
  const std::string rows = first == last ? "radek " + std::to_string(first)
                                         : "radky " + std::to_string(first) + " .. " + std::to_string(last);
  if (trace.missing.size() == trace.record_items.size()) {
    const std::string what = ratios ? item_list(trace.record_items) + ", " : std::string();
    text += "chybi " + rows + " (" + what + record_columns(trace.record_items) + ")";
  } else {
    text += "chybi " + item_list(trace.missing) + " (" + rows + ": " +
            (ratios ? item_list(trace.record_items) + ", " : std::string()) + record_columns(trace.record_items) + ")";
  }
  // Where the ratios and the axle record stand follows from the counts: a wrong count moves them.
  if (ratios || trace.record_items.front() == "UID(1)")
    if (const ValuePlace* np = place_of(trace, "NP"); np != nullptr)
      text += "; podle NP " + std::to_string(data.NP) + ", NZ " + std::to_string(data.NZ) + ", NC " +
              std::to_string(data.NC) + " na radku " + std::to_string(np->line) + " ma soubor " +
              std::to_string(std::max(data.NR, std::int16_t{0})) + " prevodu prevodovky";
  return text;
}

bool is_count(const std::string& item) { return item == "NP" || item == "NZ" || item == "NC"; }

// A value that cannot be read, with the text found.
std::string unreadable(const BasicDataTrace& trace) {
  if (trace.values.empty()) return "nectitelna hodnota v souboru zakladnich dat";
  const ValuePlace& place = trace.values.back();
  std::string why;
  if (!place.text.empty() && place.text.find_first_not_of('*') == std::string::npos)
    why = " (hvezdicky: hodnota se nevesla do sveho pole)";
  else if (is_count(place.item))
    why = " (pocet je cele cislo)";
  else
    why = " (ocekavano cislo)";
  return "nectitelna hodnota " + place_text(place) + ": '" + place.text + "'" + why;
}

// The word of a line that holds the columns of a value: the value and whatever stands next to
// it without a blank, with its first column.
std::pair<std::string, int> word_at(const std::string& line, const ValuePlace& place) {
  auto first = static_cast<std::size_t>(place.first_column - 1);
  auto last = static_cast<std::size_t>(place.last_column);
  if (first > line.size() || last > line.size()) return {place.text, place.first_column};
  while (first > 0 && line[first - 1] != ' ') --first;
  while (last < line.size() && line[last] != ' ') ++last;
  return {line.substr(first, last - first), static_cast<int>(first) + 1};
}

// A decimal written with a comma among the reals of the file: the file's reading takes
// "2500,00" as the two values 2500 and 0, and every later value of the record moves by one.
std::optional<std::string> decimal_comma(const BasicDataTrace& trace) {
  std::optional<std::string> first;
  for (const ValuePlace& place : trace.values) {
    if (place.line <= 4 || is_count(place.item) || place.line > static_cast<int>(trace.lines.size())) continue;
    const auto [word, column] = word_at(trace.lines[static_cast<std::size_t>(place.line - 1)], place);
    // The word is met at the first of its two values.
    if (column != place.first_column || !decimal_comma_word(word)) continue;
    const ValuePlace whole{place.item, place.line, column, column + static_cast<int>(word.size()) - 1, word};
    first = "desetinna carka v " + place_text(whole) + ": '" + word + "'; " + decimal_comma_hint(word);
    break;
  }
  if (!first) return first;
  // Every such word of the numeric lines, those the reading skipped after a record's last value
  // among them.
  int found = 0;
  for (std::size_t k = 4; k < trace.lines.size(); ++k) {
    std::istringstream words(trace.lines[k]);
    for (std::string word; words >> word;) found += decimal_comma_word(word) ? 1 : 0;
  }
  if (found > 1) *first += "; takto zapsanych hodnot je v souboru " + std::to_string(found);
  return first;
}

// The checks' faults, each value with its place.
std::string check_fault(std::int16_t status, const BasicData& data, const BasicDataTrace& trace) {
  auto at = [&](const std::string& item) {
    const ValuePlace* place = place_of(trace, item);
    return place == nullptr ? std::string()
                            : ": '" + place->text + "' na radku " + std::to_string(place->line) +
                                  (place->first_column == place->last_column ? ", sloupci " : ", sloupce ") +
                                  span_text(place->first_column, place->last_column);
  };
  switch (status) {
    case kCreeperCount: return "NC mimo povoleny rozsah (0 .. 1)" + at("NC");
    case kEngineKind: return "DRUH_MOTORU mimo povoleny rozsah (V, Z, v, z)" + at("DRUH_MOTORU");
    case kWrongStageCount: {
      std::string text = "NP, NZ, NC: chybny pocet stupnu ((NP + NC + NZ) x NS <= 20, NP >= 1): NP " +
                         std::to_string(data.NP) + ", NZ " + std::to_string(data.NZ) + ", NC " +
                         std::to_string(data.NC) + ", NS " + std::to_string(data.NS);
      if (const ValuePlace* np = place_of(trace, "NP"); np != nullptr) text += " na radku " + std::to_string(np->line);
      return text;
    }
    case kNotPositive: {
      std::string text;
      for (const Refusal& r : values_out_of_file_range(data))
        text += (text.empty() ? "" : "; ") + r.item + " mimo povoleny rozsah (" + r.range + ")" + at(r.item);
      return text;
    }
    default: return "chyba zakladnich dat (kod " + std::to_string(status) + ")";
  }
}

}  // namespace

std::string decimal_comma_hint(const std::string& text) {
  if (!decimal_comma_word(text)) return {};
  std::string with_point = trimmed(text);
  with_point[with_point.find(',')] = '.';
  return "desetinna mista se pisi s teckou: " + with_point + " (carka oddeluje hodnoty)";
}

std::string vehicle_fault(const std::string& text, BasicData& data) {
  clear_basic_data(data);
  std::istringstream in(text);
  BasicDataTrace trace;
  const std::int16_t status = parse_basic_data(
      [&in](std::string& line) {
        if (!std::getline(in, line)) return false;
        // As the dialogue reads the file: a carriage return before the line end (a file edited
        // elsewhere) is dropped, and control characters (a tab) are blanks.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        for (char& c : line)
          if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
        return true;
      },
      data, trace);
  if (std::optional<std::string> comma = decimal_comma(trace)) return *comma;
  if (status == kEndOfInput) return short_file(trace, data);
  if (status == kUnreadableValue) return unreadable(trace);
  const std::int16_t checked = status != kOk ? status : check_basic_data(data);
  return checked == kOk ? std::string() : check_fault(checked, data, trace);
}

std::string read_vehicle_file(const std::string& file, BasicData& data) {
  std::string text;
  if (std::string fault = read_input(file, kVehicleFileLimit, "zakladnich dat", text); !fault.empty()) return fault;
  return vehicle_fault(text, data);
}

}  // namespace vorta::study
