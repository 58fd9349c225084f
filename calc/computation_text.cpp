/*
 * Renders one finished computation as a JSON object and as CSV rows, appended to the computation's
 * Texts buffers. JsonText writes indented JSON, keeping track of commas with one flag per open
 * bracket. NumberTexts and StageTexts format each spectrum value once, so the JSON and the CSV
 * copy the same characters. Renderer walks the reported runs of the plain computation, or of each
 * use in a mix, then the mix and the component lives, writing both outputs in the same pass. The
 * public helpers give the CSV file names and headers, and the head, separators and tail that a
 * caller places around the JSON objects of all computations.
 */
#include "computation_text.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include <nlohmann/json.hpp>

#include "compute/trip_values.hpp"
#include "console/charset.hpp"
#include "number_text.hpp"
#include "text_buffer.hpp"
#include "report/report_common.hpp"

namespace vorta::calc {

namespace {

std::string trimmed(const std::string& text) {
  // Only trailing blanks are cut; an empty or all-blank text gives an empty string.
  const auto end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// Names and texts of the record are in code page 1250; JSON and CSV are UTF-8.
std::string utf8(const std::string& record_text) { return cp1250_to_utf8(trimmed(record_text)); }

// --- JSON ---------------------------------------------------------------------------------

// Writes a JSON value member by member, one member per line and one blank of indentation per
// level; lists of numbers stay on one line.
class JsonText {
 public:
  // `depth` is the indentation of the first bracket this writer opens; first_ holds one flag per
  // open bracket, set while that bracket has no member yet.
  JsonText(TextBuffer& out, int depth) : out_(out), depth_(depth) {}

  // A member's name: the program's own names, plain ASCII.
  JsonText& key(std::string_view name) {
    // The comma and line break before a member come from next(), so a key is valid only inside an
    // open bracket.
    next();
    out_.put('"');
    out_.put(name);
    out_.put("\": ");
    return *this;
  }
  void element() { next(); }
  void raw(std::string_view text) { out_.put(text); }
  // Members written after this are indented one blank deeper.
  void begin(char bracket) {
    out_.put(bracket);
    first_.push_back(true);
    ++depth_;
  }
  void end(char bracket) {
    // The depth is lowered before the line break, so the closing bracket lines up with the line
    // that opened it; a bracket that got no member closes directly, as "{}" or "[]".
    --depth_;
    const bool empty = first_.back();
    first_.pop_back();
    if (!empty) newline();
    out_.put(bracket);
  }
  void value(float v) { append_shortest(out_, v); }
  void value(int v) { append_integer(out_, v); }
  void value(bool v) { out_.put(v ? "true" : "false"); }
  void value(std::string_view text) { string(text); }
  // A list of numbers stays on one line, e.g. [1, 1.15, 0], with no indentation.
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
  // A list of numbers already written as text.
  void texts(std::span<const std::string_view> values) {
    out_.put('[');
    for (std::size_t k = 0; k < values.size(); ++k) {
      if (k > 0) out_.put(", ");
      out_.put(values[k]);
    }
    out_.put(']');
  }
  void string(std::string_view text) {
    // Plain printable ASCII, as the program's own names and labels are, goes as it is; anything
    // else is escaped by the JSON library.
    const bool plain = std::ranges::all_of(text, [](char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; });
    if (plain) {
      out_.put('"');
      out_.put(text);
      out_.put('"');
    } else {
      out_.put(std::string_view(
          nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
    }
  }

 private:
  void next() {
    // Commas go between members and never after the last one, because each member writes the comma
    // in front of itself.
    if (!first_.back()) out_.put(',');
    first_.back() = false;
    newline();
  }
  void newline() {
    out_.put('\n');
    out_.put(static_cast<std::size_t>(depth_), ' ');
  }

  TextBuffer& out_;
  int depth_;
  std::vector<bool> first_;
};

template <typename T>
void member(JsonText& j, std::string_view name, const T& value) {
  j.key(name).value(value);
}
void member_numbers(JsonText& j, std::string_view name, std::span<const float> values) { j.key(name).numbers(values); }

// The 24 values of one stage's spectrum as text, formatted once for both outputs.
template <std::size_t N>
struct NumberTexts {
  // The N texts lie back to back in `text`; text k runs from at[k] to at[k+1], and at[N] is the
  // end of the last one.
  std::array<char, N * kMaxNumberText> text;
  std::array<std::uint16_t, N + 1> at{};
  bool filled = false;

  template <typename Values>
  void fill(const Values& values, char point) {
    char* p = text.data();
    std::size_t k = 0;
    for (float v : values) {
      at[k++] = static_cast<std::uint16_t>(p - text.data());
      p = write_shortest(p, v, point);
    }
    at[k] = static_cast<std::uint16_t>(p - text.data());
    filled = true;
  }
  // For example, with at = {0, 3, 7}, text 1 is the four characters from offset 3 to offset 6.
  std::string_view operator[](std::size_t l) const { return {text.data() + at[l], static_cast<std::size_t>(at[l + 1] - at[l])}; }
  std::array<std::string_view, N> views() const {
    std::array<std::string_view, N> v;
    for (std::size_t l = 0; l < N; ++l) v[l] = (*this)[l];
    return v;
  }
};

// The 24 values of one stage's spectrum as text, formatted once for both outputs.
using LevelTexts = NumberTexts<kLevels>;

// A stage's spectrum in four columns: torque at the aggregate, cycles, percent, cycles at the
// aggregate. Stages with the same torque factor share the torque texts; when the aggregate's
// input turns with the engine the cycles at the aggregate are the cycles themselves.
struct StageTexts {
  // torque_factor starts at -1 and is set together with `filled`, so the first fill always formats
  // the torques.
  LevelTexts torque, cycles, percent, at_aggregate;
  float torque_factor = -1.0f;
  bool same_cycles = false;

  void fill(const Computation& c, const RunResults& run, std::size_t k, const std::array<float, kLevels>& levels,
            char point) {
    // The torque is level × MM × MOMENTOVY. Consecutive stages with the same factor keep the texts
    // already written.
    if (run.MOMENTOVY[k] != torque_factor || !torque.filled) {
      std::array<float, kLevels> values;
      for (std::size_t l = 0; l < kLevels; ++l) values[l] = levels[l] * c.data.MM * run.MOMENTOVY[k];
      torque.fill(values, point);
      torque_factor = run.MOMENTOVY[k];
    }
    // Index 0 of run.cycles holds the totals (written as total_cycles), so stage k is found at k +
    // 1.
    const auto& n = run.cycles[k + 1];
    cycles.fill(n, point);
    percent.fill(run.percent[k + 1], point);
    std::array<float, kLevels> values;
    same_cycles = true;
    for (std::size_t l = 0; l < kLevels; ++l) {
      // A CYKLOVY of 0 gives 0 cycles at the aggregate rather than a division by zero. When
      // CYKLOVY is 1, every value equals its cycle count, so the fourth column is not formatted
      // and cycles_at_aggregate returns the cycle texts.
      values[l] = run.CYKLOVY[k] != 0.0f ? n[l] / run.CYKLOVY[k] : 0.0f;
      same_cycles = same_cycles && values[l] == n[l];
    }
    if (!same_cycles) at_aggregate.fill(values, point);
  }
  const LevelTexts& cycles_at_aggregate() const { return same_cycles ? cycles : at_aggregate; }
};

const std::array<float, kLevels>& levels() {
  // Built on the first call and reused by every later one.
  static const std::array<float, kLevels> values = report::level_torques();
  return values;
}

std::string_view units_text() {
  static const std::string text = [] {
    TextBuffer out;
    // Depth 3 is the indentation of a computation's members, so this object, written once and
    // pasted after the "units" key, lines up inside every computation.
    JsonText j(out, 3);
    j.begin('{');
    for (const auto& [name, unit] : std::initializer_list<std::pair<const char*, const char*>>{
             {"MM", "N.m"},          {"NM", "1/min"},         {"LW", "kW"},
             {"NL", "1/min"},        {"GP", "kg"},            {"GN", "kg"},
             {"MS", "N.m"},          {"RD", "m"},             {"GK", "kg"},
             {"LC", "km"},           {"TR", "s"},             {"TAU", "1"},
             {"LAM", "1"},           {"NY", "1 (x NL)"},      {"DZETA", "1 (x MM)"},
             {"NRAZ", "1/100 km"},   {"ETA", "1"},            {"PSI", "1"},
             {"C", "revolutions at the aggregate input"},     {"MI", "1 (x MM)"},
             {"MIS", "1 (x MM)"},    {"levels", "1 (x MM)"},  {"cycles", "engine revolutions"},
             {"percent", "%"},       {"torque_at_aggregate_Nm", "N.m"},
             {"cycles_at_aggregate", "revolutions at the aggregate input"},
             {"total_cycles", "engine revolutions"},          {"time_s", "s"},
             {"distance_km", "km"},  {"speed_kmh", "km/h"},
             {"weight", "1 (share of the distance)"},         {"damage", "1 (over LC)"},
             {"life_km", "km"},      {"life_h", "h (driving)"},  {"equivalent_torque_Nm", "N.m"}})
      member(j, name, std::string_view(unit));
    j.end('}');
    return std::string(out.view());
  }();
  return text;
}

// NAME=VALUE pairs as an object: a name given twice keeps its first place and its last value.
void settings_object(JsonText& j, std::string_view name, const std::vector<std::pair<std::string, std::string>>& items) {
  j.key(name).begin('{');
  // For example, UIK=4, TR=2, UIK=5 gives {"UIK": "5", "TR": "2"}. Values stay strings, and each
  // name is compared with all earlier ones, so the time grows with the square of the count.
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

void request_json(JsonText& j, const Planned& p, const Computation& c) {
  const Request& r = p.request;
  j.key("request").begin('{');
  member(j, "vehicle_file", std::string_view(p.vehicle_file));
  member(j, "conditions", std::string_view(p.conditions_text));
  // A plain computation lists its two condition codes; a mix lists its sets with their weights.
  if (p.uses.empty()) {
    j.key("condition_codes").integers({r.conditions.S[0], r.conditions.S[1]});
  } else {
    j.key("mix").begin('[');
    for (const PlannedUse& use : p.uses) {
      j.element();
      j.begin('{');
      member(j, "conditions", std::string_view(use.conditions_text));
      j.key("weight");
      char buffer[kMaxNumberText];
      // The weight is a double written in its shortest round-trip form with std::to_chars.
      j.raw(std::string_view(buffer, std::to_chars(buffer, buffer + sizeof buffer, use.weight).ptr));
      j.end('}');
    }
    j.end(']');
  }
  member(j, "aggregate", std::string_view(p.aggregate));
  // The path shares are taken from the computation, not from the request, so they are the ones the
  // runs used.
  member_numbers(j, "path_shares", c.special.LAMD);
  const SpecialRequirements& s = r.special;
  j.key("special").begin('{');
  member(j, "LC", s.LC);
  member(j, "ZPAT", s.ZPAT);
  member(j, "PLIZ", s.PLIZ);
  member(j, "FI", s.FI);
  member_numbers(j, "W", s.W);
  member(j, "EPSLC", static_cast<int>(s.respect_unloaded));
  // Per gearbox speed of the record, as set; the values per stage of the list are in the runs.
  const auto speeds = static_cast<std::size_t>(std::clamp<int>(r.data.NR, 0, kMaxStages));
  member_numbers(j, "NY", std::span(s.NY).first(speeds));
  member_numbers(j, "TR", std::span(s.TR).first(speeds));
  member_numbers(j, "ETA", std::span(s.ETA).first(speeds));
  j.end('}');
  // The free model's classes are written only when the first condition code is 0.
  if (r.conditions.S[0] == 0) {
    j.key("free_model").begin('{');
    member_numbers(j, "BETA", r.conditions.BETA);
    member_numbers(j, "GAMA", r.conditions.GAMA);
    member_numbers(j, "DELTA", r.conditions.DELTA);
    j.end('}');
  }
  settings_object(j, "set", p.settings);
  settings_object(j, "data", p.data);
  j.end('}');
}

void vehicle_json(JsonText& j, const BasicData& d) {
  j.key("vehicle").begin('{');
  member(j, "VOZIDLO", std::string_view(utf8(d.VOZIDLO)));
  member(j, "MOTOR", std::string_view(utf8(d.MOTOR)));
  member(j, "PREVODOVKA", std::string_view(utf8(d.PREVODOVKA)));
  // The single engine-kind character is converted on its own, without trimming.
  member(j, "DRUH_MOTORU", std::string_view(cp1250_to_utf8(std::string_view(&d.DRUH_MOTORU, 1))));
  for (auto [name, value] : {std::pair{"MM", d.MM}, {"NM", d.NM}, {"LW", d.LW}, {"NL", d.NL}, {"GP", d.GP},
                             {"GN", d.GN}, {"MS", d.MS}})
    member(j, name, value);
  member_numbers(j, "UIS", std::span(d.UIS).first(3));
  member(j, "NS", static_cast<int>(d.NS));
  member(j, "NP", static_cast<int>(d.NP));
  member(j, "NZ", static_cast<int>(d.NZ));
  member(j, "NC", static_cast<int>(d.NC));
  // UIG is cut to NR ratios, clamped to the range 0 .. kMaxRatios.
  member_numbers(j, "UIG", std::span(d.UIG).first(static_cast<std::size_t>(std::clamp<int>(d.NR, 0, kMaxRatios))));
  member_numbers(j, "UID", std::span(d.UID).first(2));
  for (auto [name, value] : {std::pair{"DMD", d.DMD}, {"UIK", d.UIK}, {"DND", d.DND}, {"UIR", d.UIR},
                             {"RD", d.RD}, {"GK", d.GK}})
    member(j, name, value);
  j.end('}');
}

void trip_json(JsonText& j, std::string_view name, float time_s, float distance_km, float speed_kmh) {
  j.key(name).begin('{');
  member(j, "time_s", time_s);
  member(j, "distance_km", distance_km);
  member(j, "speed_kmh", speed_kmh);
  j.end('}');
}

// --- CSV ----------------------------------------------------------------------------------

void csv_text(TextBuffer& out, std::string_view text, const CsvStyle& style) {
  const char special[] = {style.separator, '"', '\n', '\r'};
  // A field is quoted only if it holds the separator, a quote, CR or LF. Inside the quotes each
  // quote is doubled, so a"b becomes "a""b".
  if (text.find_first_of(std::string_view(special, sizeof special)) == std::string_view::npos) {
    out.put(text);
    return;
  }
  out.put('"');
  for (char ch : text) {
    if (ch == '"') out.put('"');
    out.put(ch);
  }
  out.put('"');
}

// What the command line set for a computation, "UIK=4.11;TR=2": tells the rows of a sweep apart.
std::string varied(const Planned& p) {
  std::string text;
  // Data changes come before settings, each as NAME=VALUE, joined by ';'.
  for (const auto* list : {&p.data, &p.settings})
    for (const auto& [name, value] : *list) text += (text.empty() ? "" : ";") + name + "=" + value;
  return text;
}

struct CsvRow {
  TextBuffer& out;
  const CsvStyle& style;
  // Each method writes the separator first, so a row must already start with its key columns.
  void number(float v) {
    out.put(style.separator);
    append_shortest(out, v, style.point);
  }
  void integer(long v) {
    out.put(style.separator);
    append_integer(out, v);
  }
  void text(std::string_view v) {
    out.put(style.separator);
    out.put(v);
  }
  // A number written with a decimal point, in the style's decimal separator.
  void figure(std::string_view v) {
    // The text, formatted with a decimal point, is copied first; then only the dots inside that
    // copy are replaced, e.g. "1.5" becomes "1,5". room(0) points at the buffer's end, and
    // subtracting the length just written finds the copy's start.
    out.put(style.separator);
    const std::size_t start = out.size();
    out.put(v);
    if (style.point != '.') {
      char* p = out.room(0) - (out.size() - start);
      for (std::size_t n = 0; n < v.size(); ++n)
        if (p[n] == '.') p[n] = style.point;
    }
  }
};

}  // namespace

const char* csv_file_name(CsvTable table) {
  switch (table) {
    case CsvTable::Runs: return "runs.csv";
    case CsvTable::Stages: return "stages.csv";
    case CsvTable::Spectrum: return "spectrum.csv";
    case CsvTable::Components: return "components.csv";
    case CsvTable::ComponentStages: return "component_stages.csv";
  }
  // An enum value not listed gives an empty name.
  return "";
}

std::string csv_header(CsvTable table, const CsvStyle& style) {
  // The key columns shared by all five tables; the component tables drop ",run", since their rows
  // are per component rather than per run.
  std::string header = "computation,vehicle_file,vehicle,conditions,aggregate,LC_km,settings,run";
  switch (table) {
    case CsvTable::Runs:
      header += ",KRED,NRED,path_share,TAUC,LAMC,NYC,DZETC,NRAZC_per_100km,PDR,ETAC,EPSLC,CC,MIS1,MIS2,MIS3,MIS4,"
                "MIS5,MIS6,ratio_range,time_s,distance_km,speed_kmh";
      break;
    case CsvTable::Stages:
      header += ",stage,label,TAU,LAM,NY,DZETA,NRAZ_per_100km,TR_s,ETA,PSI,C,MI1,MI2,MI3,MI4,MI5,MI6,gearbox_ratio,"
                "overall_ratio,MOMENTOVY,CYKLOVY";
      break;
    case CsvTable::Spectrum:
      header += ",stage,label,level,relative_torque,torque_Nm,cycles,percent,cycles_at_aggregate";
      break;
    case CsvTable::Components:
      header = header.substr(0, header.rfind(",run")) +
               ",component,component_aggregate,rule,damage,life_km,life_h,governing_stage,equivalent_torque_Nm";
      break;
    case CsvTable::ComponentStages:
      header = header.substr(0, header.rfind(",run")) + ",component,component_aggregate,rule,stage,damage";
      break;
  }
  // Every comma in the header is a column break, so all are turned into the style's separator,
  // e.g. ';'.
  std::ranges::replace(header, ',', style.separator);
  return header + "\n";
}

std::string json_document_head() {
  // The document is this head, json_separator(k) before each computation's object, and
  // json_document_tail(count) at the end; objects are written at depth 2 to fit this layout.
  std::string head = "{\n \"program\": \"";
  head += kProgram;
  head += "\",\n \"version\": \"" VORTA_VERSION "\",\n \"computations\": [";
  return head;
}

const char* json_separator(std::size_t k) { return k == 0 ? "\n  " : ",\n  "; }

// With no objects the tail closes the bracket at once, so the list reads "computations": [].
const char* json_document_tail(std::size_t objects) { return objects == 0 ? "]\n}\n" : "\n ]\n}\n"; }

namespace {

const LevelTexts& level_texts(char point) {
  // The level texts with a point and with a comma are each formatted once; any point other than
  // '.' gets the comma copy.
  static const LevelTexts dot = [] {
    LevelTexts l;
    l.fill(levels(), '.');
    return l;
  }();
  static const LevelTexts comma = [] {
    LevelTexts l;
    l.fill(levels(), ',');
    return l;
  }();
  return point == '.' ? dot : comma;
}

// A double in its shortest exact form (an exponent where one is due); `point` as above.
void append_double(TextBuffer& out, double value, char point) {
  // Space for the widest text is reserved first, and commit keeps only what std::to_chars wrote.
  char* at = out.room(kMaxNumberText);
  char* end = std::to_chars(at, at + kMaxNumberText, value).ptr;
  for (char* q = at; q != end; ++q)
    if (*q == '.') *q = point;
  out.commit(end);
}

const char* rule_name(DamageRule rule) {
  switch (rule) {
    case DamageRule::Elementary: return "elementary";
    case DamageRule::Haibach: return "haibach";
    case DamageRule::Original: return "original";
  }
  return "";
}

// Writes a computation's runs (of every use, and of the mix) and component results into the
// JSON object and the CSV rows; each spectrum value is formatted once for both.
class Renderer {
 public:
  // j_ writes into the computation's JSON buffer at depth 2, the depth of an object in the
  // document's "computations" list.
  Renderer(Done& done, bool json, bool csv, const CsvStyle& style)
      : p_(*done.planned), done_(done), t_(done.texts), json_(json), csv_(csv), style_(style), j_(t_.json, 2) {}

  // The order below is the order of the JSON members: number, request, vehicle, notices, units,
  // runs, combined trip, components, then the mix. The component CSV rows are written last.
  void render() {
    const Computation& c = done_.computation;
    reserve();
    if (json_) {
      j_.begin('{');
      member(j_, "n", p_.n);
      request_json(j_, p_, c);
      vehicle_json(j_, p_.request.data);
      j_.key("notices").begin('[');
      for (const std::string& notice : c.notices) {
        j_.element();
        // Each notice loses its first character before conversion; an empty notice stays empty.
        j_.value(std::string_view(cp1250_to_utf8(std::string_view(notice).substr(notice.empty() ? 0 : 1))));
      }
      j_.end(']');
      j_.key("units");
      t_.json.put(units_text());
      j_.key("runs").begin('[');
    }
    if (done_.uses.empty()) {
      // Only runs marked as reported are written. In a mix, each use's runs carry that use's
      // conditions and weight.
      for (const RunResults& run : c.runs)
        if (run.reported) whole_run(c, run, p_.conditions_text, nullptr);
    } else {
      for (std::size_t u = 0; u < done_.uses.size(); ++u)
        for (const RunResults& run : done_.uses[u].runs)
          if (run.reported) whole_run(done_.uses[u], run, p_.uses[u].conditions_text, &p_.uses[u].weight);
    }
    if (json_) {
      j_.end(']');
      // The combined trip of a plain computation; a mix writes its own inside the "mix" object.
      if (c.combined && done_.uses.empty()) {
        const CombinedTrip trip = combined_trip(c.TSUM, c.special.LC);
        trip_json(j_, "combined_trip", trip.time_s, trip.distance_km, trip.speed_kmh);
      }
      // The list appears, possibly empty, whenever components are declared, even when no result
      // came of them.
      if (!done_.components.empty() || p_.components != nullptr) components_json(false);
    }
    if (done_.mix) mix();
    if (csv_) components_csv();
    if (json_) j_.end('}');
  }

 private:
  void reserve() {
    // The reservations only save growing the buffers later; a wrong estimate changes speed, not
    // output. A negative stage_rows counts as zero.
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
      // The size of a key-columns prefix, grown by the vehicle file, the settings and the mix text
      // that every row repeats.
      const std::size_t key_size = 64 + p_.vehicle_file.size() + 2 * p_.settings.size() * 16 + p_.mix_text.size();
      t_.runs.reserve(4 * (key_size + 200));
      t_.stages.reserve(stage_count * (key_size + 200));
      t_.spectrum.reserve(stage_count * kLevels * (key_size + 70));
    }
  }

  // The key columns of a CSV row up to the run: computation, vehicle file and name,
  // conditions, aggregate, LC, settings.
  void key(TextBuffer& out, std::string_view conditions) {
    // The LC column comes from the computation, and the settings column joins the varied items
    // with the mix text, e.g. "UIK=4;mix=11:0.5,12:0.5".
    const Computation& c = done_.computation;
    CsvRow row{out, style_};
    append_integer(out, p_.n);
    out.put(style_.separator);
    csv_text(out, p_.vehicle_file, style_);
    out.put(style_.separator);
    csv_text(out, utf8(p_.request.data.VOZIDLO), style_);
    out.put(style_.separator);
    csv_text(out, conditions, style_);
    row.text(p_.aggregate);
    row.number(c.special.LC);
    out.put(style_.separator);
    std::string settings = varied(p_);
    if (!p_.mix_text.empty()) settings += (settings.empty() ? "mix=" : ";mix=") + p_.mix_text;
    csv_text(out, settings, style_);
  }

  // A run as a JSON object (with the use's conditions and weight first in a mix) and its CSV rows.
  void whole_run(const Computation& c, const RunResults& run, std::string_view conditions, const double* weight) {
    if (json_) {
      j_.element();
      j_.begin('{');
      // Only runs of a mix's uses carry a weight; it is written as a double with a point, whatever
      // the CSV style.
      if (weight != nullptr) {
        member(j_, "conditions", conditions);
        j_.key("weight");
        append_double(t_.json, *weight, '.');
      }
    }
    run_members(c, run, conditions);
    if (json_) j_.end('}');
  }

  void run_members(const Computation& c, const RunResults& run, std::string_view conditions) {
    // Runs are numbered from 1, so r, 0 or 1, selects the run's path share in LAMD.
    const auto r = static_cast<std::size_t>(run.run - 1);
    const bool comma = style_.point != '.';
    const float ratio_range = report::ratio_range(c.data);
    TextBuffer run_key;
    // run_key holds the key columns and the run number once per run, and every stage and spectrum
    // row of this run starts with it.
    if (csv_) {
      key(run_key, conditions);
      CsvRow row{run_key, style_};
      row.integer(run.run);
      CsvRow runs{t_.runs, style_};
      t_.runs.put(run_key.view());
      runs.integer(c.stages.KRED);
      runs.integer(c.stages.NRED);
      runs.number(c.special.LAMD[r]);
      for (float v : {run.TAUC, run.LAMC, run.NYC, run.DZETC}) runs.number(v);
      runs.integer(run.NRAZC);
      for (float v : {run.PDR, run.ETAC, run.EPSLC, run.CC}) runs.number(v);
      for (float v : run.MIS) runs.number(v);
      for (float v : {ratio_range, run.time_s, run.distance_km, run.speed_kmh}) runs.number(v);
      t_.runs.put('\n');
    }
    if (json_) {
      member(j_, "run", static_cast<int>(run.run));
      member(j_, "KRED", static_cast<int>(c.stages.KRED));
      member(j_, "NRED", static_cast<int>(c.stages.NRED));
      member(j_, "path_share", c.special.LAMD[r]);
      j_.key("stages").begin('[');
    }
    const LevelTexts& csv_levels = level_texts(style_.point);
    for (int i = 0; i < report::stage_rows(run); ++i) {
      const auto k = static_cast<std::size_t>(i);
      const float gearbox_ratio = report::gearbox_ratio(c, run, i), overall_ratio = report::overall_ratio(c, run, i);
      // The JSON stage texts are filled even when no JSON is wanted, because the CSV uses them
      // whenever its decimal separator is a point.
      json_stage_.fill(c, run, k, levels(), '.');
      const StageTexts* csv_texts = &json_stage_;
      // Only a decimal comma needs a second formatting of the spectrum for the CSV.
      if (csv_ && comma) {
        csv_stage_.fill(c, run, k, levels(), ',');
        csv_texts = &csv_stage_;
      }
      // The stage's figures, formatted once for both outputs: TAU, LAM, NY, DZETA, TR, ETA,
      // PSI, C, MI1..6, the two ratios, MOMENTOVY, CYKLOVY.
      const std::array<float, 18> figures{run.TAU[k], run.LAM[k], run.NYR[k], run.DZETA[k], c.special.TR[k],
                                          c.special.ETA[k], run.PSI[k], run.C[k], run.MI[k][0], run.MI[k][1],
                                          run.MI[k][2], run.MI[k][3], run.MI[k][4], run.MI[k][5], gearbox_ratio,
                                          overall_ratio, run.MOMENTOVY[k], run.CYKLOVY[k]};
      // The 18 figures are formatted once with a point; the JSON copies them raw, and
      // CsvRow::figure converts them to the style's separator.
      figure_texts_.fill(figures, '.');
      const auto& f = figure_texts_;
      if (json_) {
        j_.element();
        j_.begin('{');
        member(j_, "label", std::string_view(run.labels[k]));
        j_.key("TAU").raw(f[0]);
        j_.key("LAM").raw(f[1]);
        j_.key("NY").raw(f[2]);
        j_.key("DZETA").raw(f[3]);
        member(j_, "NRAZ", static_cast<int>(run.NRAZ[k]));
        j_.key("TR").raw(f[4]);
        j_.key("ETA").raw(f[5]);
        j_.key("PSI").raw(f[6]);
        j_.key("C").raw(f[7]);
        const std::array<std::string_view, kExponents> mi{f[8], f[9], f[10], f[11], f[12], f[13]};
        j_.key("MI").texts(mi);
        j_.key("gearbox_ratio").raw(f[14]);
        j_.key("overall_ratio").raw(f[15]);
        j_.key("MOMENTOVY").raw(f[16]);
        j_.key("CYKLOVY").raw(f[17]);
        j_.key("cycles").texts(json_stage_.cycles.views());
        j_.key("percent").texts(json_stage_.percent.views());
        j_.key("torque_at_aggregate_Nm").texts(json_stage_.torque.views());
        j_.key("cycles_at_aggregate").texts(json_stage_.cycles_at_aggregate().views());
        j_.end('}');
      }
      if (csv_) {
        // One buffer kept in the renderer is cleared and reused for every stage's key columns,
        // rather than a new one per stage.
        TextBuffer& stage_key = stage_key_;
        stage_key.clear();
        stage_key.put(run_key.view());
        CsvRow row{stage_key, style_};
        row.integer(i + 1);
        stage_key.put(style_.separator);
        csv_text(stage_key, run.labels[k], style_);
        t_.stages.put(stage_key.view());
        CsvRow stages{t_.stages, style_};
        // The first four figures, then NRAZ as an integer, then the rest: the column order of the
        // stages.csv header.
        for (std::size_t n = 0; n < 4; ++n) stages.figure(f[n]);
        stages.integer(run.NRAZ[k]);
        for (std::size_t n = 4; n < figures.size(); ++n) stages.figure(f[n]);
        t_.stages.put('\n');
        const StageTexts& st = *csv_texts;
        const LevelTexts& at_aggregate = st.cycles_at_aggregate();
        CsvRow spectrum{t_.spectrum, style_};
        // Each stage gives kLevels spectrum rows; the level's relative torque comes from the texts
        // shared by all stages.
        for (std::size_t l = 0; l < kLevels; ++l) {
          t_.spectrum.put(stage_key.view());
          spectrum.integer(static_cast<long>(l) + 1);
          spectrum.text(csv_levels[l]);
          spectrum.text(st.torque[l]);
          spectrum.text(st.cycles[l]);
          spectrum.text(st.percent[l]);
          spectrum.text(at_aggregate[l]);
          t_.spectrum.put('\n');
        }
      }
    }
    if (json_) {
      j_.end(']');
      j_.key("summary").begin('{');
      for (auto [name, value] : {std::pair{"TAUC", run.TAUC}, {"LAMC", run.LAMC}, {"NYC", run.NYC}, {"DZETC", run.DZETC}})
        member(j_, name, value);
      member(j_, "NRAZC", static_cast<int>(run.NRAZC));
      for (auto [name, value] : {std::pair{"PDR", run.PDR}, {"ETAC", run.ETAC}, {"EPSLC", run.EPSLC}, {"CC", run.CC}})
        member(j_, name, value);
      member_numbers(j_, "MIS", run.MIS);
      member(j_, "ratio_range", ratio_range);
      j_.end('}');
      j_.key("levels").texts(level_texts('.').views());
      // Index 0 of cycles is the run's total over all stages.
      member_numbers(j_, "total_cycles", run.cycles[0]);
      trip_json(j_, "trip", run.time_s, run.distance_km, run.speed_kmh);
    }
  }

  // The mix: the sets and their weights, the fields of its (first) run, both runs of a
  // road-terrain reduction, and the component results under the mix.
  void mix() {
    // The mix's first run writes its members directly into the "mix" object, while every run adds
    // its CSV rows under the conditions "mix".
    const MixedRuns& m = *done_.mix;
    const Computation& c = done_.computation;
    if (json_) {
      j_.key("mix").begin('{');
      j_.key("sets").begin('[');
      for (const PlannedUse& use : p_.uses) {
        j_.element();
        j_.begin('{');
        member(j_, "conditions", std::string_view(use.conditions_text));
        j_.key("weight");
        append_double(t_.json, use.weight, '.');
        j_.end('}');
      }
      j_.end(']');
    }
    // The first run's fields stand in the mix itself; with two runs, both are listed too.
    const bool json = json_;
    for (std::size_t r = 0; r < m.runs.size(); ++r) {
      // JSON is on only for the first run and is restored after the loop; the break leaves a
      // single run after its one pass.
      json_ = json && r == 0;
      run_members(c, m.runs[r], "mix");
      if (r == 0 && m.runs.size() == 1) break;
    }
    json_ = json;
    // With two runs, JSON lists both runs again as "runs", with CSV switched off so their rows are
    // not written twice.
    if (json_ && m.runs.size() > 1) {
      const bool csv = csv_;
      csv_ = false;  // the rows are written above
      j_.key("runs").begin('[');
      for (const RunResults& run : m.runs) whole_run(c, run, "mix", nullptr);
      j_.end(']');
      csv_ = csv;
      if (m.combined) {
        const CombinedTrip trip = combined_trip(m.TSUM, c.special.LC);
        trip_json(j_, "combined_trip", trip.time_s, trip.distance_km, trip.speed_kmh);
      }
    }
    if (json_) {
      if (p_.components != nullptr) components_json(true);
      j_.end('}');
    }
  }

  void life_json(const ComponentResult& result) {
    const ComponentLife& life = result.life;
    const DeclaredComponent& declared = *result.declared;
    j_.element();
    j_.begin('{');
    member(j_, "name", std::string_view(declared.component.name));
    // A component result names its use's conditions only when it belongs to one use of a mix.
    if (result.use >= 0 && !done_.uses.empty())
      member(j_, "conditions", std::string_view(p_.uses[static_cast<std::size_t>(result.use)].conditions_text));
    member(j_, "aggregate", std::string_view(kAggregateOptions[declared.aggregate]));
    member(j_, "rule", std::string_view(rule_name(declared.component.rule)));
    j_.key("damage");
    append_double(t_.json, life.damage, '.');
    j_.key("damage_per_stage").begin('{');
    for (const StageDamage& stage : life.per_stage) {
      j_.element();
      j_.string(stage.label);
      j_.raw(": ");
      append_double(t_.json, stage.damage, '.');
    }
    j_.end('}');
    for (auto [name, value] : {std::pair{"life_km", life.life_km}, {"life_h", life.life_h}}) {
      j_.key(name);
      // An absent life is written as JSON null.
      if (value)
        append_double(t_.json, *value, '.');
      else
        j_.raw("null");
    }
    member(j_, "governing_stage", std::string_view(life.governing_stage));
    j_.key("equivalent_torque_Nm");
    append_double(t_.json, life.equivalent_torque_Nm, '.');
    j_.end('}');
  }

  void components_json(bool of_mix) {
    j_.key("components").begin('[');
    // Results with a negative use belong to the mix and are written only in its object; all others
    // go in the computation's list.
    for (const ComponentResult& result : done_.components)
      if ((result.use < 0) == of_mix) life_json(result);
    j_.end(']');
  }

  // components.csv: a row per computation, use (or mix) and component; component_stages.csv:
  // the damage of each stage.
  void components_csv() {
    for (const ComponentResult& result : done_.components) {
      const ComponentLife& life = result.life;
      const DeclaredComponent& declared = *result.declared;
      // A negative use writes "mix"; otherwise the plain computation's conditions, or those of the
      // result's use.
      const std::string_view conditions =
          result.use < 0 ? std::string_view("mix")
          : done_.uses.empty() ? std::string_view(p_.conditions_text)
                               : std::string_view(p_.uses[static_cast<std::size_t>(result.use)].conditions_text);
      TextBuffer row_key;
      key(row_key, conditions);
      row_key.put(style_.separator);
      csv_text(row_key, declared.component.name, style_);
      CsvRow row{row_key, style_};
      row.text(kAggregateOptions[declared.aggregate]);
      row.text(rule_name(declared.component.rule));
      TextBuffer& out = t_.components;
      out.put(row_key.view());
      // An absent value leaves its field empty between two separators.
      auto real = [&](TextBuffer& to, std::optional<double> v) {
        to.put(style_.separator);
        if (v) append_double(to, *v, style_.point);
      };
      real(out, life.damage);
      real(out, life.life_km);
      real(out, life.life_h);
      out.put(style_.separator);
      csv_text(out, life.governing_stage, style_);
      real(out, life.equivalent_torque_Nm);
      out.put('\n');
      // Each component_stages row repeats the component's key columns up to the rule, then the
      // stage label and its damage.
      for (const StageDamage& stage : life.per_stage) {
        t_.component_stages.put(row_key.view());
        t_.component_stages.put(style_.separator);
        csv_text(t_.component_stages, stage.label, style_);
        real(t_.component_stages, stage.damage);
        t_.component_stages.put('\n');
      }
    }
  }

  const Planned& p_;
  Done& done_;
  Texts& t_;
  bool json_, csv_;
  const CsvStyle& style_;
  JsonText j_;
  StageTexts json_stage_, csv_stage_;
  NumberTexts<18> figure_texts_;
  TextBuffer stage_key_;
};

}  // namespace

// A new Renderer for each call appends to done.texts; it does not clear them first.
void render_texts(Done& done, bool json, bool csv, const CsvStyle& style) { Renderer(done, json, csv, style).render(); }

}  // namespace vorta::calc
