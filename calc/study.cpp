/*
 * Turns the command-line options into a plan of computations, one for each vehicle file, each
 * combination of swept values and each condition set or mix, checking every setting and data item
 * the way the dialogue would and collecting all faults as messages instead of stopping at the
 * first. `compute_planned` then runs one planned entry, turning a refusal by the model into a
 * message and, when components are declared, adding their lives. `compute_in_order` runs the whole
 * plan on one or more threads but hands the results to `deliver` strictly in plan order, and the
 * shard helpers cut the plan into contiguous parts. The plan's entries and results keep pointers
 * into the options and the plan, so those must outlive them.
 */
#include "study.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <condition_variable>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "compute/condition_catalogue.hpp"
#include "compute/request_check.hpp"
#include "compute/vehicle_rules.hpp"
#include "input/basic_data_file.hpp"

namespace vorta::calc {

namespace {

// Every message about one file starts with the program name and that file, followed by ": ".
std::string prefix(const std::string& file) { return std::string(kProgram) + ": " + file + ": "; }

// Splits at each separator, keeping empty fields: "a,,b" gives three parts and an empty text gives
// none, which callers treat as "no value".
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  // `getline` yields no field after a trailing separator, so one is added here: "1,2," gives {"1",
  // "2", ""}, and the empty last part then fails as a number.
  if (!text.empty() && text.back() == separator) parts.emplace_back();
  return parts;
}

// Accepts only when `strtof` consumes the whole text, so "1.5x" and "1.5 " fail while leading
// spaces are skipped. Overflow, underflow (ERANGE) and the texts inf or nan are refused, and
// `value` is left untouched on failure.
bool parse_number(const std::string& text, float& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  // `strtof` sets errno only on a fault, so it is cleared first so that the check below sees only
  // this call.
  errno = 0;
  const float v = std::strtof(text.c_str(), &end);
  if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// A code must be a whole number of magnitude at most 100, which keeps the cast into int16 in
// range; "12", "12.0" and "1.2e1" all give 12.
bool parse_code(const std::string& text, std::int16_t& code) {
  float v = 0.0f;
  if (!parse_number(text, v) || v != std::trunc(v) || std::fabs(v) > 100.0f) return false;
  code = static_cast<std::int16_t>(v);
  return true;
}

// NAME=VALUES split at the first '='.
bool name_and_values(const std::string& item, std::string& name, std::string& values) {
  const auto eq = item.find('=');
  // A missing '=' or an empty name ("=5") is refused, while "LC=" passes with empty values for the
  // item's own check to report.
  if (eq == std::string::npos || eq == 0) return false;
  name = item.substr(0, eq);
  values = item.substr(eq + 1);
  return true;
}

// --- special requirements (--set) ----------------------------------------------------------

// Applies NAME=VALUES to the special requirements (and the free model's figures); the message
// of a name or value not understood, or empty.
std::string apply_setting(const std::string& name, const std::string& text, SpecialRequirements& s,
                          Conditions& c) {
  std::vector<float> values;
  // Every comma part must be a number, so "1,,2" fails on its empty middle part before any target
  // is touched.
  for (const std::string& part : split(text, ',')) {
    float v = 0.0f;
    if (!parse_number(part, v)) return name + ": hodnota '" + part + "' neni cislo";
    values.push_back(v);
  }
  if (values.empty()) return name + ": chybi hodnota";
  // Empty when at most `n` values were given, otherwise the message naming both counts.
  auto at_most = [&](std::size_t n) {
    return values.size() <= n ? std::string()
                              : name + ": nejvyse " + std::to_string(n) + " hodnot, zadano " +
                                    std::to_string(values.size());
  };
  auto scalar = [&](float& target) {
    std::string e = at_most(1);
    if (e.empty()) target = values[0];
    return e;
  };
  // `target` is a fixed-size array. With `one_for_all`, a single value fills every stage (TR=0.9
  // sets all of them). Otherwise the values go to the leading positions in order and the rest keep
  // their earlier values, so NY=1,2 sets only NY[0] and NY[1].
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
  // EPSLC is read as a number but stored as a flag: 0 and 1 keep their meaning and any other value
  // becomes -1.
  if (name == "EPSLC") {
    float v = 0.0f;
    std::string e = scalar(v);
    // Anything but 0 or 1 is left for the request check to name with its range.
    if (e.empty()) s.respect_unloaded = v == 0.0f ? std::int16_t{0} : v == 1.0f ? std::int16_t{1} : std::int16_t{-1};
    return e;
  }
  // Only names matched above are accepted, and the message lists them all.
  return "neznama polozka zvlastnich pozadavku " + name +
         " (LC, ZPAT, PLIZ, NY, TR, ETA, FI, W, EPSLC, BETA, GAMA, DELTA)";
}

// --- basic data (--data) -------------------------------------------------------------------

enum class Bound { Positive, NonNegative, Any };

// One basic data item: `ref` returns a reference to the value at a zero-based position of the
// record, and `size` is how many positions it has (1 for a single value).
struct DataItem {
  const char* name;
  Bound bound;
  std::function<float&(BasicData&, std::size_t)> ref;
  std::size_t size;
};

const std::vector<DataItem>& data_items() {
  // A function-local static is built once, on the first call, and the language makes that first
  // construction thread-safe.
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

// Applies NAME=VALUE (or NAME(i)=VALUE, or NAME=V1,V2,... for a list) to the record; the message
// of a name or value not understood or out of its range, or empty.
std::string apply_data(const std::string& typed_name, const std::string& text, BasicData& d) {
  std::string name = typed_name;
  std::size_t first = 0;
  bool indexed = false;
  // NAME(i) selects the one-based position i to start from: "UIG(3)=2.5,2.1" strips to UIG and
  // writes positions 2 and 3 counted from 0. A zero, negative, fractional or empty index is
  // refused.
  if (const auto open = name.find('('); open != std::string::npos && name.back() == ')') {
    float index = 0.0f;
    if (!parse_number(name.substr(open + 1, name.size() - open - 2), index) || index < 1.0f ||
        index != std::trunc(index))
      return typed_name + ": chybny index";
    first = static_cast<std::size_t>(index) - 1;
    name = name.substr(0, open);
    indexed = true;
  }
  const std::vector<std::string> parts = split(text, ',');
  // The stage counts are single whole numbers with their own ranges, set outside the table. After
  // any of them changes, the ratio count derived from them is recomputed.
  if (name == "NP" || name == "NZ" || name == "NC") {
    std::int16_t count = 0;
    if (parts.size() != 1 || !parse_code(parts[0], count)) return typed_name + ": pocet musi byt cele cislo";
    const bool ok = name == "NP" ? count >= 1 && count <= kMaxRatios
                    : name == "NC" ? count >= 0 && count <= 1
                                   : count >= 0 && count <= kMaxRatios;
    if (!ok) return typed_name + " mimo povoleny rozsah (" + (name == "NP" ? "1 .. 20" : name == "NC" ? "0 .. 1" : "0 .. 20") + ")";
    (name == "NP" ? d.NP : name == "NZ" ? d.NZ : d.NC) = count;
    derive_ratio_count(d);
    return {};
  }
  if (name == "DRUH_MOTORU") {
    // The engine kind is exactly one character that `valid_engine_kind` admits.
    if (parts.size() != 1 || parts[0].size() != 1 || !valid_engine_kind(parts[0][0]))
      return typed_name + " mimo povoleny rozsah (V, Z, v, z)";
    d.DRUH_MOTORU = parts[0][0];
    return {};
  }
  for (const DataItem& item : data_items()) {
    if (name != item.name) continue;
    // The last position written must lie within the item, so UID(2)=1,2 (start 1, two values, size
    // 2) is refused before any value is written.
    if (first + parts.size() > item.size)
      return typed_name + ": nejvyse " + std::to_string(item.size) + " hodnot";
    for (std::size_t k = 0; k < parts.size(); ++k) {
      float v = 0.0f;
      if (!parse_number(parts[k], v)) return typed_name + ": hodnota '" + parts[k] + "' neni cislo";
      // Values are checked and written one by one, so on a bad value the positions before it have
      // already been changed in `d`.
      const bool ok = item.bound == Bound::Positive ? v > 0.0f : item.bound == Bound::NonNegative ? v >= 0.0f : true;
      if (!ok) {
        // For a list item the message names the one-based position: UIS=1,-1 reports UIS(2) with
        // the range ">= 0".
        const std::string shown =
            item.size > 1 ? name + "(" + std::to_string(first + k + 1) + ")" : std::string(name);
        return shown + " mimo povoleny rozsah (" + (item.bound == Bound::Positive ? "> 0" : ">= 0") + ")";
      }
      item.ref(d, first + k) = v;
    }
    // The splitter ratios determine a derived count, which is recomputed whenever they change.
    if (name == "UIS") derive_splitter_count(d);
    (void)indexed;
    return {};
  }
  return "neznama polozka zakladnich dat " + typed_name +
         " (MM, NM, LW, NL, GP, GN, MS, UIS, NP, NZ, NC, UIG, UID, DMD, UIK, DND, UIR, RD, GK, DRUH_MOTORU)";
}

// The last position NAME=V1,V2,... or NAME(i)=V1,... sets in a list item: 2 for UIG=3.5,2.1.
std::size_t highest_position(const std::string& name, const std::string& values) {
  std::size_t first = 0;
  if (const auto open = name.find('('); open != std::string::npos && name.back() == ')')
    first = static_cast<std::size_t>(std::max(0, std::atoi(name.substr(open + 1).c_str())) - 1);
  return first + split(values, ',').size();
}

// Decides whether a swept name is applied as a special requirement or as basic data; the names
// match those `apply_setting` accepts.
bool is_setting_name(const std::string& name) {
  for (const char* s : {"LC", "ZPAT", "PLIZ", "FI", "NY", "TR", "ETA", "W", "EPSLC", "BETA", "GAMA", "DELTA"})
    if (name == s) return true;
  return false;
}

// Turns a status of reading or checking basic data into its message, and shows any other code by
// number.
std::string status_text(std::int16_t status) {
  switch (status) {
    case kCreeperCount: return "NC mimo povoleny rozsah (0 .. 1)";
    case kEngineKind: return "DRUH_MOTORU mimo povoleny rozsah (V, Z, v, z)";
    case kWrongStageCount: return "NP, NZ, NC: chybny pocet stupnu ((NP + NC + NZ) x NS <= 20, NP >= 1)";
    case kNotPositive:
      return "hodnota mimo povoleny rozsah (MM, NM, LW, NL, GP, MS, RD, GK > 0; GN, UIS, UID(1), DMD, UIK, DND, UIR >= 0)";
    case kEndOfInput: return "soubor zakladnich dat konci predcasne";
    case kUnreadableValue: return "nectitelna hodnota v souboru zakladnich dat";
    default: return "chyba zakladnich dat (kod " + std::to_string(status) + ")";
  }
}

// Reads and checks one basic data file; the message of a fault, or empty.
std::string read_vehicle(const std::string& file, BasicData& data) {
  std::ifstream in(file);
  if (!in) return "soubor nelze cist";
  // The record is cleared first so that no item absent from the file keeps an earlier value.
  clear_basic_data(data);
  // The parser pulls lines through the callback, which returns false at the end of the file or on
  // a read fault.
  const std::int16_t status = parse_basic_data([&in](std::string& line) { return static_cast<bool>(std::getline(in, line)); }, data);
  if (status != kOk) return status_text(status);
  // A read fault that ended the input early is reported as unreadable even when the parser
  // accepted what it got.
  if (in.bad()) return "soubor nelze cist";
  const std::int16_t checked = check_basic_data(data);
  return checked == kOk ? std::string() : status_text(checked);
}

// A condition set: one code, or one per reduction stage "12/16".
bool parse_condition_set(const std::string& text, std::vector<std::int16_t>& codes) {
  codes.clear();
  for (const std::string& part : split(text, '/')) {
    std::int16_t code = 0;
    if (!parse_code(part, code) || !known_code(code)) return false;
    codes.push_back(code);
  }
  return codes.size() == 1 || codes.size() == 2;
}

// The inverse of `parse_condition_set`: {12, 16} gives "12/16".
std::string codes_text(const std::vector<std::int16_t>& codes) {
  std::string text;
  for (std::size_t k = 0; k < codes.size(); ++k) text += (k ? "/" : "") + std::to_string(codes[k]);
  return text;
}

// One message per item and range: the stages of a per-stage item out of the same range are
// named together, "ETA(1 .. 7)" or "NY(2), NY(5)".
std::vector<std::string> problem_messages(const std::vector<RequestProblem>& problems) {
  struct Group {
    std::string base, range;
    std::vector<int> indices;
    std::string item;
  };
  std::vector<Group> groups;
  for (const RequestProblem& p : problems) {
    const auto open = p.item.find('(');
    int index = 0;
    std::string base = p.item;
    if (open != std::string::npos && p.item.back() == ')') {
      base = p.item.substr(0, open);
      // `atoi` reads up to the ')', so "ETA(3)" gives 3. An item like "ETA(x)" gives 0 and is
      // treated as having no index.
      index = std::atoi(p.item.substr(open + 1).c_str());
    }
    if (index > 0 && !groups.empty() && groups.back().base == base && groups.back().range == p.range &&
        !groups.back().indices.empty()) {
      groups.back().indices.push_back(index);
      continue;
    }
    groups.push_back({base, p.range, {}, p.item});
    if (index > 0) groups.back().indices.push_back(index);
  }
  std::vector<std::string> messages;
  for (const Group& g : groups) {
    std::string item = g.item;
    // A group with a single index keeps the item as it came. Runs like 1, 2, 3 become "ETA(1 ..
    // 3)", and gaps like 2, 5 become "NY(2), NY(5)".
    if (g.indices.size() > 1) {
      bool consecutive = true;
      for (std::size_t k = 1; k < g.indices.size(); ++k) consecutive = consecutive && g.indices[k] == g.indices[k - 1] + 1;
      if (consecutive) {
        item = g.base + "(" + std::to_string(g.indices.front()) + " .. " + std::to_string(g.indices.back()) + ")";
      } else {
        item.clear();
        for (int i : g.indices) item += (item.empty() ? "" : ", ") + g.base + "(" + std::to_string(i) + ")";
      }
    }
    messages.push_back(item + " mimo povoleny rozsah (" + g.range + ")");
  }
  return messages;
}

}  // namespace

// Errors about the options themselves are all collected and end the plan before any vehicle is
// read. Vehicle faults skip only the combination or vehicle concerned. Each entry that passes
// every check is numbered from 1 in the order it is accepted.
Plan plan_study(const Options& options) {
  Plan plan;
  auto error = [&plan](std::string message) { plan.errors.push_back(std::move(message)); };
  const std::string program = std::string(kProgram) + ": ";

  // The aggregate.
  int aggregate = -1;
  // The aggregate's position in `kAggregateOptions` is the index into the request's aggregate
  // flags.
  for (std::size_t k = 0; k < kAggregateOptions.size(); ++k)
    if (options.aggregate == kAggregateOptions[k]) aggregate = static_cast<int>(k);
  if (aggregate < 0) error(program + "--aggregate " + options.aggregate + ": povoleno gearbox, auxiliary, axle, wheel");

  // The condition sets; "all" is expanded per vehicle.
  bool all_codes = false;
  std::vector<std::vector<std::int16_t>> sets;
  // At least one -c or --mix is needed.
  if (options.conditions.empty() && options.mixes.empty())
    error(program + "chybi provozni podminky: -c KOD (0, 1 .. 6, 11 .. 16), -c KOD/KOD nebo -c all");
  for (const std::string& text : options.conditions) {
    // "all" is only noted here, because which codes a vehicle admits depends on its specific mass;
    // it is expanded for each vehicle further below.
    if (text == "all") {
      all_codes = true;
      continue;
    }
    std::vector<std::int16_t> codes;
    if (!parse_condition_set(text, codes))
      error(program + "-c " + text + ": povoleno 0, 1 .. 6, 11 .. 16, jeden kod na beh (12/16) nebo all");
    else
      sets.push_back(codes);
  }

  // The mixes of uses: condition sets with distance weights that add up to 1.
  struct MixPlan {
    std::string text;
    std::vector<std::pair<std::vector<std::int16_t>, double>> uses;
  };
  std::vector<MixPlan> mixes;
  for (const std::string& text : options.mixes) {
    MixPlan mix{text, {}};
    const std::string wanted = program + "--mix " + text + ": ";
    bool fine = true;
    double sum = 0.0;
    // Each part is SET:SHARE, split at the last colon. "11:0.5,12/16:0.3,14:0.2" gives three uses
    // with weights 0.5, 0.3 and 0.2, and the first faulty part ends the check of that mix.
    for (const std::string& part : split(text, ',')) {
      const auto colon = part.rfind(':');
      std::vector<std::int16_t> codes;
      double weight = 0.0;
      const std::string share = colon == std::string::npos ? std::string() : part.substr(colon + 1);
      char* end = nullptr;
      // `strtod` must consume the whole share, so "0.5x" or an empty share is refused.
      if (!share.empty()) weight = std::strtod(share.c_str(), &end);
      if (colon == std::string::npos || !parse_condition_set(part.substr(0, colon), codes) || share.empty() ||
          end != share.c_str() + share.size() || !std::isfinite(weight)) {
        error(wanted + "ocekavano SADA:PODIL,SADA:PODIL,... (napr. 11:0.5,12:0.3,14:0.2; sada 0, 1 .. 6, 11 .. 16 nebo 12/16)");
        fine = false;
        break;
      }
      // Each weight must lie in (0, 1], so a zero share cannot name a use that never counts.
      if (weight <= 0.0 || weight > 1.0) {
        error(wanted + "podil " + part.substr(colon + 1) + " mimo povoleny rozsah (> 0 .. 1)");
        fine = false;
        break;
      }
      sum += weight;
      mix.uses.emplace_back(codes, weight);
    }
    // The sum may miss 1 by at most 1e-4: 0.33, 0.33, 0.34 passes, while 0.5, 0.4 reports the sum
    // 0.9.
    if (fine && std::fabs(sum - 1.0) > 1e-4) {
      char shown[32];
      std::snprintf(shown, sizeof shown, "%.6g", sum);
      error(wanted + "soucet podilu je " + shown + ", ma byt 1");
      fine = false;
    }
    if (fine) mixes.push_back(std::move(mix));
  }

  // The settings, checked for their names and numbers once.
  std::vector<std::pair<std::string, std::string>> settings, data;
  // Each setting is applied to scratch records only to catch bad names and numbers once. The text
  // is kept and applied again for each vehicle at the end of its defaults.
  for (const std::string& item : options.settings) {
    std::string name, values;
    if (!name_and_values(item, name, values)) {
      error(program + "--set " + item + ": ocekavano NAZEV=HODNOTA[,HODNOTA...]");
      continue;
    }
    SpecialRequirements s;
    Conditions c;
    if (std::string e = apply_setting(name, values, s, c); !e.empty()) error(program + "--set " + e);
    settings.emplace_back(name, values);
  }
  // Only the NAME=VALUE shape is checked here; the values are checked against each vehicle's
  // record when they are applied.
  for (const std::string& item : options.data) {
    std::string name, values;
    if (!name_and_values(item, name, values)) error(program + "--data " + item + ": ocekavano NAZEV=HODNOTA");
    else data.emplace_back(name, values);
  }
  // The sweeps: each value applied as --set or --data of its name.
  struct Sweep {
    std::string name;
    std::vector<std::string> values;
    bool setting = true;
  };
  std::vector<Sweep> sweeps;
  // The values of a sweep are split at commas, so each swept value is a single number. A name that
  // is not a special requirement is swept as basic data.
  for (const std::string& item : options.sweeps) {
    std::string name, values;
    if (!name_and_values(item, name, values)) {
      error(program + "--vary " + item + ": ocekavano NAZEV=H1,H2,...");
      continue;
    }
    Sweep sweep{name, split(values, ','), is_setting_name(name)};
    if (sweep.values.empty()) error(program + "--vary " + item + ": chybi hodnoty");
    sweeps.push_back(sweep);
  }
  // Any option fault ends the plan here, so the loops below can rely on a known aggregate, parsed
  // sets and sweeps with values.
  if (!plan.errors.empty()) return plan;

  // Every combination of the swept values, the first sweep varying slowest.
  std::vector<std::vector<std::size_t>> combinations{{}};
  for (const Sweep& sweep : sweeps) {
    std::vector<std::vector<std::size_t>> next;
    for (const auto& combination : combinations)
      for (std::size_t v = 0; v < sweep.values.size(); ++v) {
        next.push_back(combination);
        next.back().push_back(v);
      }
    combinations = std::move(next);
  }

  for (const std::string& file : options.vehicles) {
    const std::string at = prefix(file);
    BasicData record;
    // A vehicle file that cannot be read or checked is reported and skipped, and the other
    // vehicles are still planned.
    if (std::string e = read_vehicle(file, record); !e.empty()) {
      error(at + e);
      continue;
    }
    // The specific mass decides which condition codes this vehicle admits.
    const float P = specific_mass(record);

    for (const auto& combination : combinations) {
      // The swept values are appended after the fixed ones. Items are applied in order, so a swept
      // name overrides a fixed setting of the same name.
      std::vector<std::pair<std::string, std::string>> used_settings = settings, used_data = data;
      for (std::size_t k = 0; k < sweeps.size(); ++k)
        (sweeps[k].setting ? used_settings : used_data).emplace_back(sweeps[k].name, sweeps[k].values[combination[k]]);

      Request request;
      request.data = record;
      std::string fault;
      // Only the first data fault of a combination is kept.
      for (const auto& [name, values] : used_data)
        if (fault.empty()) {
          if (std::string e = apply_data(name, values, request.data); !e.empty()) fault = "--data " + e;
        }
      if (fault.empty()) {
        // Both derived counts are recomputed from the final record before the UIG check, which
        // relies on NR.
        derive_splitter_count(request.data);
        derive_ratio_count(request.data);
        // A gearbox ratio beyond the record's speeds would be set and never used.
        for (const auto& [name, values] : used_data) {
          const std::size_t highest = highest_position(name, values);
          if (fault.empty() && name.starts_with("UIG") && highest > static_cast<std::size_t>(std::max<int>(request.data.NR, 0)))
            fault = "--data " + name + "=" + values + ": vozidlo ma " + std::to_string(request.data.NR) +
                    " prevodu prevodovky (UIG(1) .. UIG(" + std::to_string(request.data.NR) + "))";
        }
        // The record edited by --data must pass the same check as a record read from a file.
        if (fault.empty())
          if (const std::int16_t s = check_basic_data(request.data); s != kOk) fault = status_text(s);
      }
      if (!fault.empty()) {
        error(at + fault);
        continue;
      }
      // Special requirements: the vehicle's defaults, then what the command line sets. The
      // per-stage items NY, TR and ETA belong to the gearbox speeds of the record in its order.
      set_special_defaults(request.special, request.data);
      for (const auto& [name, values] : used_settings)
        if (std::string e = apply_setting(name, values, request.special, request.conditions); !e.empty())
          fault = "--set " + e;
      if (options.path_shares) request.special.LAMD = *options.path_shares;
      if (!fault.empty()) {
        error(at + fault);
        continue;
      }
      if (aggregate >= 0) {
        const AggregateFlags offered = offered_aggregates(request.data);
        // A flag of 1 marks an aggregate the vehicle has; the message lists every aggregate it
        // does have.
        if (offered[static_cast<std::size_t>(aggregate)] != 1) {
          std::string has;
          for (std::size_t k = 0; k < offered.size(); ++k)
            if (offered[k] == 1) has += std::string(has.empty() ? "" : ", ") + kAggregateOptions[k];
          error(at + "--aggregate " + options.aggregate + ": vozidlo tento agregat nema (ma " + has + ")");
          continue;
        }
        request.aggregate[static_cast<std::size_t>(aggregate)] = 1;
      }
      if (options.path_shares && !path_shares_acceptable(*options.path_shares)) {
        error(at + "--path-shares LAMD mimo povoleny rozsah (0 .. 1, LAMD(1) + LAMD(2) = 1)");
        continue;
      }
      if (road_terrain_shares_needed(request.data, request.special.LAMD)) {
        error(at + "redukce silnice-teren: chybi podily drahy --path-shares L1,L2 (0 .. 1, soucet 1)");
        continue;
      }
      // The number of condition questions the dialogue would ask; with 1, a set may carry only one
      // code.
      const int questions = condition_questions(request.data, request.special.LAMD);
      // Declared components are checked only for the first combination, so each mismatch is
      // reported once per vehicle, in its own list apart from `errors`.
      if (&combination == &combinations.front())
        for (const DeclaredComponent& declared : options.components) {
          const AggregateFlags offered = offered_aggregates(request.data);
          if (offered[declared.aggregate] == 1) continue;
          std::string has;
          for (std::size_t k = 0; k < offered.size(); ++k)
            if (offered[k] == 1) has += std::string(has.empty() ? "" : ", ") + kAggregateOptions[k];
          plan.component_errors.push_back(program + declared.where + "aggregate: vozidlo " + file +
                                          " tento agregat nema (ma " + has + ")");
        }

      // The request of one condition set, checked as the dialogue would; false when refused.
      // `option` names the set as typed: "-c 14" or "--mix 11:0.5,14:0.5".
      auto set_request = [&](const std::vector<std::int16_t>& codes, const std::string& option, Request& r) {
        r = request;
        if (codes.size() == 2 && questions == 1) {
          error(at + option + ": vozidlo ma jen jeden beh, povolen jeden kod (" + admitted_codes_text(P, 1) + ")");
          return false;
        }
        // One code serves both reduction stages, as the dialogue leaves it with one question.
        r.conditions.S[0] = codes[0];
        // A single code is used for both reduction stages.
        r.conditions.S[1] = codes.size() == 2 ? codes[1] : codes[0];
        const std::vector<RequestProblem> problems = check_request(r);
        for (const std::string& message : problem_messages(problems))
          error(at + message + (message.starts_with("S(") ? " [" + option + "]" : ""));
        return problems.empty();
      };

      // The explicit sets come first. "all" then adds each of 1 .. 6 and 11 .. 16 that the vehicle
      // admits, never code 0, and the codes it leaves out are listed once per vehicle.
      std::vector<std::vector<std::int16_t>> vehicle_sets = sets;
      if (all_codes) {
        std::vector<std::int16_t> left_out;
        for (std::int16_t code : {std::int16_t{1}, std::int16_t{2}, std::int16_t{3}, std::int16_t{4}, std::int16_t{5}, std::int16_t{6}, std::int16_t{11}, std::int16_t{12}, std::int16_t{13}, std::int16_t{14}, std::int16_t{15}, std::int16_t{16}}) {
          if (code_admitted(code, P))
            vehicle_sets.push_back({code});
          else
            left_out.push_back(code);
        }
        if (!left_out.empty() && &combination == &combinations.front()) {
          std::string list;
          for (std::int16_t code : left_out) list += (list.empty() ? "" : ", ") + std::to_string(code);
          plan.skipped.push_back(at + "-c all: vynechany kody, ktere vozidlo nepripousti: " + list);
        }
      }
      // Each planned entry copies the settings and data it used. `components` points into
      // `options`, so the options must outlive the plan.
      auto planned_for = [&](std::string conditions_text) {
        Planned planned;
        planned.vehicle_file = file;
        planned.conditions_text = std::move(conditions_text);
        planned.aggregate = options.aggregate;
        planned.settings = used_settings;
        planned.data = used_data;
        planned.components = options.components.empty() ? nullptr : &options.components;
        return planned;
      };
      for (const std::vector<std::int16_t>& codes : vehicle_sets) {
        Planned planned = planned_for(codes_text(codes));
        // A set refused by the request check is reported inside `set_request` and leaves no entry.
        if (!set_request(codes, "-c " + planned.conditions_text, planned.request)) continue;
        planned.n = static_cast<int>(plan.computations.size()) + 1;
        plan.computations.push_back(std::move(planned));
      }
      for (const MixPlan& mix : mixes) {
        Planned planned = planned_for("mix");
        planned.mix_text = mix.text;
        bool fine = true;
        for (const auto& [codes, weight] : mix.uses) {
          PlannedUse use{codes_text(codes), {}, weight};
          // `set_request` is called before `&& fine`, so every use of the mix is checked and its
          // problems reported even after an earlier use has failed.
          fine = set_request(codes, "--mix " + mix.text, use.request) && fine;
          planned.uses.push_back(std::move(use));
        }
        if (!fine) continue;
        // The first use's request stands for the whole mix; `component_results` takes MM and LC
        // from it.
        planned.request = planned.uses.front().request;
        planned.n = static_cast<int>(plan.computations.size()) + 1;
        plan.computations.push_back(std::move(planned));
      }
    }
  }
  return plan;
}

namespace {

// A trip so long that counts reach the largest single-precision number: the core keeps them at
// that number (the classic files print asterisks), which JSON and CSV would give as a value.
bool beyond_single_precision(const Computation& c) {
  auto at_limit = [](float v) { return std::fabs(v) >= FLT_MAX; };
  for (const RunResults& run : c.runs) {
    if (!run.reported) continue;
    for (const auto& row : run.cycles)
      if (std::ranges::any_of(row, at_limit)) return true;
    if (std::ranges::any_of(run.C, at_limit) || std::ranges::any_of(run.NCYC, at_limit)) return true;
    for (float v : {run.CC, run.NT, run.time_s, run.time_h, run.distance_km})
      if (at_limit(v)) return true;
  }
  return false;
}

// Why the model refused a computation, or empty; `input_error` is set for a request the
// dialogue would have asked more of.
std::string refusal(const Computation& c, const std::string& at, bool& input_error) {
  if (c.shares != SharesPrompt::None) {
    input_error = true;
    return at + "redukce silnice-teren: chybi podily drahy --path-shares L1,L2 (0 .. 1, soucet 1)";
  }
  if (c.KOD != kOk) {
    switch (c.KOD) {
      case kRatiosNotRising: return at + "prevody UIG nebo UIS nejsou vzestupne (kod 9)";
      case kTooManyStages: return at + "prilis mnoho prevodovych stupnu (kod 10)";
      case kUnusableStageList: return at + "seznam prevodovych stupnu nelze pouzit (kod 14)";
      case kGearSpreadOutOfRange: return at + "rozsah prevodu mimo oblast modelu (kod 15)";
      default: return at + "vypocet odmitnut (kod " + std::to_string(c.KOD) + ")";
    }
  }
  if (c.no_output) {
    input_error = true;
    return at + "neni zvolen zadny agregat";
  }
  if (beyond_single_precision(c)) {
    char lc[32];
    std::snprintf(lc, sizeof lc, "%g", static_cast<double>(c.special.LC));
    return at + "LC " + lc + " km: pocty cyklu presahuji rozsah cisel jednoduche presnosti, zkratte drahu";
  }
  return {};
}

// Copies the reported runs, keeping their order.
std::vector<RunResults> reported_runs(const std::vector<RunResults>& runs) {
  std::vector<RunResults> reported;
  for (const RunResults& run : runs)
    if (run.reported) reported.push_back(run);
  return reported;
}

// Sums `time_h` over every run given; callers pass only reported runs.
double trip_hours(const std::vector<RunResults>& runs) {
  double hours = 0.0;
  for (const RunResults& run : runs) hours += run.time_h;
  return hours;
}

// A name not in the list gives 0; the names reaching here were already checked by `plan_study`.
std::size_t aggregate_index(const std::string& name) {
  for (std::size_t k = 0; k < kAggregateOptions.size(); ++k)
    if (name == kAggregateOptions[k]) return k;
  return 0;
}

// The component results of a computation (its uses, and the mix); the message of a stage label
// a component names that the vehicle does not have, or empty.
std::string component_results(const Planned& planned, Done& done) {
  const std::vector<DeclaredComponent>& declared_components = *planned.components;
  const std::size_t own = aggregate_index(planned.aggregate);
  const std::vector<const Computation*> uses = [&] {
    std::vector<const Computation*> list;
    if (done.uses.empty()) list.push_back(&done.computation);
    for (const Computation& c : done.uses) list.push_back(&c);
    return list;
  }();
  // Every stage label the runs have, for the check of the components' stage lists.
  std::vector<std::string> labels;
  // The stage labels come from the reported runs of `done.computation`, which is the first use in
  // a mix. NR is clamped to 0 .. kMaxStages so the loop stays within `labels`.
  for (const RunResults& run : done.computation.runs)
    if (run.reported)
      for (int i = 0; i < std::clamp<int>(run.NR, 0, kMaxStages); ++i) labels.push_back(stage_name(run.labels[static_cast<std::size_t>(i)]));
  // The first stage a component names that the runs do not have ends this with a message, before
  // any component result is added.
  for (const DeclaredComponent& declared : declared_components)
    for (const std::string& label : declared.component.stages)
      if (std::ranges::find(labels, label) == labels.end()) {
        std::string known;
        for (const std::string& l : labels)
          if (known.find("\"" + l + "\"") == std::string::npos) known += (known.empty() ? "\"" : ", \"") + l + "\"";
        return std::string(kProgram) + ": " + declared.where + "stages: vozidlo " + planned.vehicle_file + " nema stupen \"" +
               label + "\" (ma " + known + ")";
      }
  // The runs of each use referred to each aggregate a component asks for: the computation's own
  // runs for its own aggregate, otherwise the same request computed at the other aggregate.
  std::vector<std::array<std::optional<std::vector<RunResults>>, 4>> factors(uses.size());
  auto runs_at = [&](std::size_t u, std::size_t aggregate) -> const std::vector<RunResults>& {
    auto& slot = factors[u][aggregate];
    if (!slot) {
      // For the planned aggregate the use's own runs serve. For another aggregate the same request
      // is computed again with only that aggregate flagged.
      if (aggregate == own) {
        slot = reported_runs(uses[u]->runs);
      } else {
        Request request = done.uses.empty() ? planned.request : planned.uses[u].request;
        request.aggregate = {};
        request.aggregate[aggregate] = 1;
        slot = reported_runs(compute(request).runs);
      }
    }
    return *slot;
  };
  const float MM = planned.request.data.MM, LC = planned.request.special.LC;
  for (std::size_t u = 0; u < uses.size(); ++u) {
    const std::vector<RunResults> spectra = reported_runs(uses[u]->runs);
    for (const DeclaredComponent& declared : declared_components)
      done.components.push_back({static_cast<int>(u), &declared,
                                 component_life(declared.component, spectra, runs_at(u, declared.aggregate), MM, LC,
                                                trip_hours(spectra))});
  }
  // Mix results are stored with use index -1 and take their other-aggregate runs from the first
  // use.
  if (done.mix)
    for (const DeclaredComponent& declared : declared_components)
      done.components.push_back({-1, &declared,
                                 component_life(declared.component, done.mix->runs, runs_at(0, declared.aggregate), MM, LC,
                                                trip_hours(done.mix->runs))});
  return {};
}

}  // namespace

// A single set is computed once. A mix computes each use in order and stops at the first refusal,
// then combines the uses. `done.planned` points at `planned`, so the plan must outlive the result.
Done compute_planned(const Planned& planned) {
  Done done;
  done.planned = &planned;
  if (planned.uses.empty()) {
    done.computation = compute(planned.request);
    done.error = refusal(done.computation, prefix(planned.vehicle_file) + "-c " + planned.conditions_text + ": ",
                         done.input_error);
    if (!done.error.empty()) return done;
  } else {
    std::vector<MixedUse> uses;
    for (const PlannedUse& use : planned.uses) {
      done.uses.push_back(compute(use.request));
      done.error = refusal(done.uses.back(), prefix(planned.vehicle_file) + "--mix " + planned.mix_text + ": -c " +
                                                 use.conditions_text + ": ",
                           done.input_error);
      if (!done.error.empty()) return done;
    }
    // The pointers into `done.uses` are taken only after every use has been pushed, because a
    // later `push_back` could move the elements.
    for (std::size_t u = 0; u < done.uses.size(); ++u) uses.push_back({&done.uses[u], planned.uses[u].weight});
    // The first use stands as the computation of a mix, which supplies the stage labels for the
    // component check.
    done.computation = done.uses.front();
    MixedRuns mixed = mix_uses(uses, planned.request.aggregate[0] == 1);
    if (mixed.fault != MixFault::None) {
      done.error = prefix(planned.vehicle_file) + "--mix " + planned.mix_text + ": " +
                   (mixed.fault == MixFault::DifferentStages ? "sady maji ruzne seznamy prevodovych stupnu"
                                                             : "sady maji ruzne behy redukce");
      return done;
    }
    done.mix = std::move(mixed);
  }
  if (planned.components != nullptr) {
    done.error = component_results(planned, done);
    // A component fault is counted as an input error whose message already names where it comes
    // from.
    done.input_error = done.error_names_its_place = !done.error.empty();
  }
  return done;
}

// Accepts "K/N" with 1 <= K <= N. Each number has only digits and at most 9 of them, so `stoul`
// cannot overflow, and "1/2/3" fails because "2/3" is not all digits. `shard` changes only on
// success.
std::string parse_shard(const std::string& text, Shard& shard) {
  const std::string wanted = "--shard " + text + ": ocekavano K/N, cela cisla 1 <= K <= N";
  const auto slash = text.find('/');
  if (slash == std::string::npos) return wanted;
  auto whole = [](const std::string& part, std::size_t& value) {
    if (part.empty() || part.size() > 9 || part.find_first_not_of("0123456789") != std::string::npos) return false;
    value = static_cast<std::size_t>(std::stoul(part));
    return true;
  };
  Shard s;
  if (!whole(text.substr(0, slash), s.index) || !whole(text.substr(slash + 1), s.count) || s.index < 1 ||
      s.index > s.count)
    return wanted;
  shard = s;
  return {};
}

// The half-open index range [begin, end) of this shard. Adjacent shards share their boundaries, so
// each index falls in exactly one shard: 10 entries in 3 shards give [0,3), [3,6) and [6,10).
std::pair<std::size_t, std::size_t> shard_range(std::size_t total, const Shard& shard) {
  return {total * (shard.index - 1) / shard.count, total * shard.index / shard.count};
}

// `deliver` always runs on the calling thread in plan order. With several threads, `finish` runs
// on the workers, possibly several at once. Progress is reported at most every 100 ms, and a stop
// ends the run without delivering further results.
void compute_in_order(std::span<const Planned> planned, unsigned threads, const std::function<void(Done&)>& finish,
                      const std::function<void(Done&)>& deliver, const Progress& progress,
                      const std::function<bool()>& stopped) {
  const auto start = std::chrono::steady_clock::now();
  const std::size_t total = planned.size();
  auto stop = [&stopped] { return stopped && stopped(); };
  // With one thread, everything runs in turn on the caller's thread, and a stop is honoured before
  // each computation starts.
  if (threads <= 1) {
    auto shown = start;
    for (std::size_t k = 0; k < total; ++k) {
      if (stop()) return;
      Done done = compute_planned(planned[k]);
      if (finish) finish(done);
      deliver(done);
      if (progress) {
        const auto now = std::chrono::steady_clock::now();
        if (now - shown >= std::chrono::milliseconds(100)) {
          progress(k + 1, total, now - start);
          shown = now;
        }
      }
    }
    return;
  }
  // Each worker takes the next computation not yet taken, as long as it is within a window of
  // the next one to deliver, and puts the result in its place of the window.
  const std::size_t window = 8 * static_cast<std::size_t>(threads);
  std::vector<Done> slots(window);
  std::vector<char> ready(window, 0);
  std::size_t next = 0, delivered = 0;
  bool ended = false;  // stopped: the workers take no further computation
  std::mutex mutex;
  std::condition_variable room, arrived;
  auto work = [&] {
    for (;;) {
      std::size_t k = 0;
      {
        std::unique_lock lock(mutex);
        // A waiting worker wakes to quit when ended or when every computation is taken, or to take
        // the next when there is room in the window.
        room.wait(lock, [&] { return ended || next >= total || next < delivered + window; });
        if (ended || next >= total) return;
        k = next++;
      }
      // The computation and `finish` run outside the lock, so workers compute in parallel.
      Done done = compute_planned(planned[k]);
      if (finish) finish(done);
      const std::lock_guard lock(mutex);
      slots[k % window] = std::move(done);
      ready[k % window] = 1;
      // Only the calling thread waits on `arrived`, so waking one waiter is enough.
      arrived.notify_one();
    }
  };
  std::vector<std::jthread> workers;
  // No more workers than computations, and at least one; with an empty plan that one worker
  // returns at once.
  const std::size_t count = std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(total, 1));
  for (std::size_t t = 0; t < count; ++t) workers.emplace_back(work);
  // Sets `ended` under the lock and wakes every waiting worker. Workers already computing finish
  // their item, and the jthreads join when `workers` is destroyed at return, which happens before
  // the shared state declared above it.
  auto end_early = [&] {
    {
      const std::lock_guard lock(mutex);
      ended = true;
    }
    room.notify_all();
  };
  auto shown = start;
  for (std::size_t k = 0; k < total; ++k) {
    Done done;
    {
      std::unique_lock lock(mutex);
      // The wait times out after 100 ms, so a stop and progress are checked even while no result
      // arrives. Progress then counts the k results already delivered.
      while (!ready[k % window]) {
        if (stop()) {
          lock.unlock();
          end_early();
          return;
        }
        arrived.wait_for(lock, std::chrono::milliseconds(100));
        const auto now = std::chrono::steady_clock::now();
        if (progress && now - shown >= std::chrono::milliseconds(100)) {
          progress(k, total, now - start);
          shown = now;
        }
      }
      done = std::move(slots[k % window]);
      ready[k % window] = 0;
      // Advancing `delivered` frees the slot for computation k + window; the notify after the lock
      // lets workers take it.
      delivered = k + 1;
    }
    room.notify_all();
    // A stop noticed after a result was received drops that result undelivered.
    if (stop()) {
      end_early();
      return;
    }
    // Delivery runs outside the lock, so workers keep computing and filling the window meanwhile.
    deliver(done);
  }
}

}  // namespace vorta::calc
