/*
 * Turns the values typed for the program's options into its records: condition sets and mixes of
 * uses, the two path shares with an optional vehicle file, special requirements and conditions
 * (--set), and basic data (--data). split and name_and_values cut an item into its name and
 * comma-separated values before apply_setting or apply_data take it. Each parser gives the Czech
 * message of the first fault, or empty (false for the boolean ones). Numbers must read whole as a
 * finite float, and a name that matches a known item only when case is ignored is refused with
 * that item suggested.
 */
#include "study/setting_grammar.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>

#include "compute/condition_catalogue.hpp"
#include "compute/request_check.hpp"
#include "compute/vehicle_rules.hpp"
#include "study/vehicle_file.hpp"

namespace vorta::study {

namespace {

// The whole text must be read, so "3,73" (stopping at the comma), an empty text, "inf", "nan" and
// anything strtof reports as ERANGE are refused; `value` is left untouched then.
bool parse_number(const std::string& text, float& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const float v = std::strtof(text.c_str(), &end);
  if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// Why a value is not taken: out of the range of the computation's numbers, or no number.
std::string not_a_number(const std::string& text) {
  // Reached after parse_number refused the text: if a double still reads all of it and it is not
  // NaN ("1e39", "inf"), the fault was the float's range; otherwise it is no number.
  char* end = nullptr;
  const double v = text.empty() ? 0.0 : std::strtod(text.c_str(), &end);
  if (!text.empty() && end == text.c_str() + text.size() && !std::isnan(v))
    return "mimo rozsah cisel vypoctu (v absolutni hodnote 1.2e-38 .. 3.4e38, nebo 0)";
  return "neni cislo";
}

// Takes only whole values of magnitude at most 100, so "12.0" gives 12 while "12.5" and "101" are
// refused; the bound keeps the cast into int16 defined.
bool parse_code(const std::string& text, std::int16_t& code) {
  float v = 0.0f;
  if (!parse_number(text, v) || v != std::trunc(v) || std::fabs(v) > 100.0f) return false;
  code = static_cast<std::int16_t>(v);
  return true;
}

// The numeric items of --data: their names, ranges and places in the record.
enum class Bound { Positive, NonNegative, Any };

// `ref` gives the k-th float of the item inside the record and `size` how many values it holds (1
// for a single one); apply_data checks the index against `size` before calling `ref`.
struct DataItem {
  const char* name;
  Bound bound;
  std::function<float&(BasicData&, std::size_t)> ref;
  std::size_t size;
};

const std::vector<DataItem>& data_items() {
  static const std::vector<DataItem> items = {
      {"MM", Bound::Positive, [](BasicData& d, std::size_t) -> float& { return d.MM; }, 1},
      {"NM", Bound::Positive, [](BasicData& d, std::size_t) -> float& { return d.NM; }, 1},
      {"LW", Bound::Positive, [](BasicData& d, std::size_t) -> float& { return d.LW; }, 1},
      {"NL", Bound::Positive, [](BasicData& d, std::size_t) -> float& { return d.NL; }, 1},
      {"GP", Bound::Positive, [](BasicData& d, std::size_t) -> float& { return d.GP; }, 1},
      {"GN", Bound::NonNegative, [](BasicData& d, std::size_t) -> float& { return d.GN; }, 1},
      {"MS", Bound::Positive, [](BasicData& d, std::size_t) -> float& { return d.MS; }, 1},
      {"UIS", Bound::NonNegative, [](BasicData& d, std::size_t k) -> float& { return d.UIS[k]; }, 3},
      {"UIG", Bound::Any, [](BasicData& d, std::size_t k) -> float& { return d.UIG[k]; }, kMaxRatios},
      {"UID", Bound::Any, [](BasicData& d, std::size_t k) -> float& { return d.UID[k]; }, 2},
      {"DMD", Bound::NonNegative, [](BasicData& d, std::size_t) -> float& { return d.DMD; }, 1},
      {"UIK", Bound::NonNegative, [](BasicData& d, std::size_t) -> float& { return d.UIK; }, 1},
      {"DND", Bound::NonNegative, [](BasicData& d, std::size_t) -> float& { return d.DND; }, 1},
      {"UIR", Bound::NonNegative, [](BasicData& d, std::size_t) -> float& { return d.UIR; }, 1},
      {"RD", Bound::Positive, [](BasicData& d, std::size_t) -> float& { return d.RD; }, 1},
      {"GK", Bound::Positive, [](BasicData& d, std::size_t) -> float& { return d.GK; }, 1},
  };
  return items;
}

// The names --set accepts; is_setting_name and known_item_like read the same list.
constexpr const char* kSettingNames[] = {"LC",  "ZPAT", "PLIZ",  "FI",   "NY",   "TR",
                                         "ETA", "W",    "EPSLC", "BETA", "GAMA", "DELTA"};

// The known item a name not known as typed stands for when its letters are read without their
// case ("uik", "Ny(2)"): the item's own name, with the index as typed.
std::optional<std::string> known_item_like(const std::string& typed) {
  // Only the part before '(' is compared, upper-cased in ASCII; a name equal to the typed base is
  // passed over, so a correctly typed name never yields a suggestion. "Ny(2)" gives base "Ny",
  // which upper-cases to "NY", and returns "NY(2)".
  const auto open = typed.find('(');
  const std::string base = typed.substr(0, open);
  auto upper = [](std::string text) {
    for (char& c : text)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
  };
  std::vector<std::string> names{"NP", "NZ", "NC", "DRUH_MOTORU"};
  for (const DataItem& item : data_items()) names.emplace_back(item.name);
  for (const char* name : kSettingNames) names.emplace_back(name);
  for (const std::string& name : names)
    if (name != base && name == upper(base)) return name + (open == std::string::npos ? "" : typed.substr(open));
  return std::nullopt;
}

std::string unknown_item(const std::string& typed, const std::string& otherwise) {
  if (const std::optional<std::string> like = known_item_like(typed))
    return "neznama polozka " + typed + "; myslite " + *like + "?";
  return otherwise;
}

// A value refused for its count of values that is a decimal written with a comma ("3,73"),
// said with the dialogue's hint.
std::string with_comma_hint(const std::string& name, const std::string& text, std::string refusal) {
  // The hint is used only when decimal_comma_hint returns a non-empty text for the values;
  // otherwise the count refusal stands.
  if (std::string hint = decimal_comma_hint(text); !hint.empty()) return name + "=" + text + ": " + hint;
  return refusal;
}

}  // namespace

// getline drops the empty field after a trailing separator, so it is added back: "1,2," gives "1",
// "2", "". Inner empty fields stay ("1,,2" gives three parts), and an empty text gives no parts at
// all.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  if (!text.empty() && text.back() == separator) parts.emplace_back();
  return parts;
}

// Splits at the first '=', so the values may themselves hold '='; no '=' or an empty name ("=5")
// is refused.
bool name_and_values(const std::string& item, std::string& name, std::string& values) {
  const auto eq = item.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  name = item.substr(0, eq);
  values = item.substr(eq + 1);
  return true;
}

// --- condition sets (-c) and mixes (--mix) --------------------------------------------------

bool parse_condition_set(const std::string& text, ConditionSet& codes) {
  // An empty text gives no parts and so fails the final count; on a refused code `codes` keeps
  // those read before it.
  codes.clear();
  for (const std::string& part : split(text, '/')) {
    std::int16_t code = 0;
    if (!parse_code(part, code) || !known_code(code)) return false;
    codes.push_back(code);
  }
  return codes.size() == 1 || codes.size() == 2;
}

// The inverse of parse_condition_set: {12, 16} is written "12/16".
std::string codes_text(const ConditionSet& codes) {
  std::string text;
  for (std::size_t k = 0; k < codes.size(); ++k) {
    if (k > 0) text += '/';
    text += std::to_string(codes[k]);
  }
  return text;
}

// Each comma part is cut at its last colon into a set and a share; shares must lie in (0, 1] and
// sum to 1. "11:0.5,12:0.3,14:0.2" sums to 1.0 and is taken. On a refusal `mix.uses` keeps the
// parts accepted before it.
std::string parse_mix(const std::string& text, MixOfUses& mix) {
  mix = {text, {}};
  double sum = 0.0;
  for (const std::string& part : split(text, ',')) {
    const auto colon = part.rfind(':');
    ConditionSet codes;
    double weight = 0.0;
    const std::string share = colon == std::string::npos ? std::string() : part.substr(colon + 1);
    char* end = nullptr;
    // strtod runs only for a non-empty share; for an empty one `end` stays null, but the
    // share.empty() test in the condition below is reached first.
    if (!share.empty()) weight = std::strtod(share.c_str(), &end);
    if (colon == std::string::npos || !parse_condition_set(part.substr(0, colon), codes) || share.empty() ||
        end != share.c_str() + share.size() || !std::isfinite(weight))
      return "ocekavano SADA:PODIL,SADA:PODIL,... (napr. 11:0.5,12:0.3,14:0.2; sada 0, 1 .. 6, 11 .. 16 nebo 12/16)";
    if (weight <= 0.0 || weight > 1.0) return "podil " + part.substr(colon + 1) + " mimo povoleny rozsah (> 0 .. 1)";
    sum += weight;
    mix.uses.emplace_back(codes, weight);
  }
  // The tolerance lets shares rounded in print pass, such as 0.3333+0.3333+0.3334.
  if (std::fabs(sum - 1.0) > 1e-4) {
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.6g", sum);
    return std::string("soucet podilu je ") + shown + ", ma byt 1";
  }
  return {};
}

namespace {

// A share as the C library reads it: leading blanks allowed, the whole text a number within the
// range of a float (infinity and NaN are read, and refused with the vehicle).
bool parse_share(const std::string& text, float& share) {
  // Unlike parse_number, infinity and NaN pass here, and leading blanks are skipped by strtof; an
  // empty text is refused because nothing is read.
  char* end = nullptr;
  errno = 0;
  const float v = std::strtof(text.c_str(), &end);
  if (end == text.c_str() || errno == ERANGE || end != text.c_str() + text.size()) return false;
  share = v;
  return true;
}

}  // namespace

// The file is split off at the last '=' and the shares at the first comma after it:
// "a.dat=0.4,0.6" gives file "a.dat" with 0.4 and 0.6, and "0.4,0.6" gives an empty file.
// "=0.4,0.6" and a second share with a further comma are refused. The sum is not checked here, and
// LAMD[0] may already be written when the second share fails.
std::string parse_path_shares(const std::string& text, std::string& file, std::array<float, 2>& LAMD) {
  const auto equals = text.rfind('=');
  file = equals == std::string::npos ? std::string() : text.substr(0, equals);
  const std::string values = equals == std::string::npos ? text : text.substr(equals + 1);
  const auto comma = values.find(',');
  if (comma == std::string::npos || (equals != std::string::npos && file.empty()) ||
      !parse_share(values.substr(0, comma), LAMD[0]) || !parse_share(values.substr(comma + 1), LAMD[1]))
    return std::string("ocekavano ") + (file.empty() ? "L1,L2" : "VOZIDLO.dat=L1,L2") + " (0 .. 1, soucet 1)";
  return {};
}

// --- special requirements (--set) ----------------------------------------------------------

bool is_setting_name(const std::string& name) {
  for (const char* s : kSettingNames)
    if (name == s) return true;
  return false;
}

// Every value is parsed before anything is written, so a refused item leaves `s` and `c` as they
// were.
std::string apply_setting(const std::string& name, const std::string& text, SpecialRequirements& s, Conditions& c) {
  std::vector<float> values;
  for (const std::string& part : split(text, ',')) {
    float v = 0.0f;
    if (!parse_number(part, v)) return name + ": hodnota '" + part + "' " + not_a_number(part);
    values.push_back(v);
  }
  if (values.empty()) return name + ": chybi hodnota";
  // Too many values are refused with the comma hint, since "3,73" for a single value splits into
  // two.
  auto at_most = [&](std::size_t n) {
    return values.size() <= n ? std::string()
                              : with_comma_hint(name, text,
                                                name + ": nejvyse " + std::to_string(n) + " hodnot, zadano " +
                                                    std::to_string(values.size()));
  };
  auto scalar = [&](float& target) {
    std::string e = at_most(1);
    if (e.empty()) target = values[0];
    return e;
  };
  // With `one_for_all`, a single value fills every slot ("TR=0.9"); otherwise values fill slots
  // from the first one on and later slots keep their values.
  auto per_item = [&](auto& target, bool one_for_all) {
    std::string e = at_most(target.size());
    if (!e.empty()) return e;
    if (one_for_all && values.size() == 1)
      target.fill(values[0]);
    else
      for (std::size_t k = 0; k < values.size(); ++k) target[k] = values[k];
    return std::string();
  };
  if (name == "LC") return scalar(s.LC);
  if (name == "ZPAT") return scalar(s.ZPAT);
  if (name == "PLIZ") return scalar(s.PLIZ);
  if (name == "FI") return scalar(s.FI);
  if (name == "NY") return per_item(s.NY, false);
  if (name == "TR") return per_item(s.TR, true);
  if (name == "ETA") return per_item(s.ETA, true);
  if (name == "W") return per_item(s.W, false);
  if (name == "BETA") return per_item(c.BETA, false);
  if (name == "GAMA") return per_item(c.GAMA, false);
  if (name == "DELTA") return per_item(c.DELTA, false);
  if (name == "EPSLC") {
    float v = 0.0f;
    std::string e = scalar(v);
    // Anything but 0 or 1 is left for the request check to name with its range.
    if (e.empty()) s.respect_unloaded = v == 0.0f ? std::int16_t{0} : v == 1.0f ? std::int16_t{1} : std::int16_t{-1};
    return e;
  }
  return unknown_item(name, "neznama polozka zvlastnich pozadavku " + name +
                                " (LC, ZPAT, PLIZ, NY, TR, ETA, FI, W, EPSLC, BETA, GAMA, DELTA)");
}

// --- basic data (--data) -------------------------------------------------------------------

std::string apply_data(const std::string& typed_name, const std::string& text, BasicData& d) {
  // A 1-based index in parentheses ("UIG(3)=1.2,1.0") moves the first slot written, here UIG[2]
  // and UIG[3]. It must read as a whole number of at least 1, and it counts only when the name
  // ends with ')'.
  std::string name = typed_name;
  std::size_t first = 0;
  if (const auto open = name.find('('); open != std::string::npos && name.back() == ')') {
    float index = 0.0f;
    if (!parse_number(name.substr(open + 1, name.size() - open - 2), index) || index < 1.0f ||
        index != std::trunc(index))
      return typed_name + ": chybny index";
    // Every index beyond the longest list is refused alike below; the bound keeps the
    // conversion of a huge one (UIG(1e30)) defined.
    first = static_cast<std::size_t>(std::min(index, static_cast<float>(kMaxRatios) + 1.0f)) - 1;
    name = name.substr(0, open);
  }
  const std::vector<std::string> parts = split(text, ',');
  // The counts take a single whole value and ignore any index; derive_ratio_count then runs on the
  // record.
  if (name == "NP" || name == "NZ" || name == "NC") {
    std::int16_t count = 0;
    if (parts.size() != 1 || !parse_code(parts[0], count)) return typed_name + ": pocet musi byt cele cislo";
    const bool ok = name == "NP"   ? count >= 1 && count <= kMaxRatios
                    : name == "NC" ? count >= 0 && count <= 1
                                   : count >= 0 && count <= kMaxRatios;
    if (!ok)
      return typed_name + " mimo povoleny rozsah (" +
             (name == "NP"   ? "1 .. 20"
              : name == "NC" ? "0 .. 1"
                             : "0 .. 20") +
             ")";
    (name == "NP" ? d.NP : name == "NZ" ? d.NZ : d.NC) = count;
    derive_ratio_count(d);
    return {};
  }
  if (name == "DRUH_MOTORU") {
    if (parts.size() != 1 || parts[0].size() != 1 || !valid_engine_kind(parts[0][0]))
      return typed_name + " mimo povoleny rozsah (V, Z, v, z)";
    d.DRUH_MOTORU = parts[0][0];
    return {};
  }
  for (const DataItem& item : data_items()) {
    if (name != item.name) continue;
    // Checked before any write: UIS(3)=1,2 needs slots 3 and 4 of 3 and is refused.
    if (first + parts.size() > item.size)
      return with_comma_hint(typed_name, text, typed_name + ": nejvyse " + std::to_string(item.size) + " hodnot");
    for (std::size_t k = 0; k < parts.size(); ++k) {
      float v = 0.0f;
      if (!parse_number(parts[k], v)) return typed_name + ": hodnota '" + parts[k] + "' " + not_a_number(parts[k]);
      // Values are written one by one, so a value refused here leaves the earlier values of the
      // item written.
      const bool ok = item.bound == Bound::Positive ? v > 0.0f : item.bound == Bound::NonNegative ? v >= 0.0f : true;
      if (!ok) {
        // A list item is named with its 1-based slot, "UIG(4)", so the message points at the value
        // that was refused.
        const std::string shown = item.size > 1 ? name + "(" + std::to_string(first + k + 1) + ")" : std::string(name);
        return shown + " mimo povoleny rozsah (" + (item.bound == Bound::Positive ? "> 0" : ">= 0") + ")";
      }
      item.ref(d, first + k) = v;
    }
    // After UIS is set, derive_splitter_count runs on the record.
    if (name == "UIS") derive_splitter_count(d);
    return {};
  }
  return unknown_item(typed_name, "neznama polozka zakladnich dat " + typed_name +
                                      " (MM, NM, LW, NL, GP, GN, MS, UIS, NP, NZ, NC, UIG, UID, DMD, UIK, DND, UIR, "
                                      "RD, GK, DRUH_MOTORU)");
}

// The 1-based slot of the last value an item would write, for an index of 1 or more: name "UIG(3)"
// with "1,2" gives 2 + 2 = 4.
std::size_t highest_position(const std::string& name, const std::string& values) {
  std::size_t first = 0;
  if (const auto open = name.find('('); open != std::string::npos && name.back() == ')')
    first = static_cast<std::size_t>(std::max(0, std::atoi(name.substr(open + 1).c_str())) - 1);
  return first + split(values, ',').size();
}

}  // namespace vorta::study
