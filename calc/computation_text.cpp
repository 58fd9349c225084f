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

void append_integer(TextBuffer& out, long value) {
  char* at = out.room(24);
  out.commit(std::to_chars(at, at + 24, value).ptr);
}

std::string trimmed(const std::string& text) {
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
  JsonText(TextBuffer& out, int depth) : out_(out), depth_(depth) {}

  // A member's name: the program's own names, plain ASCII.
  JsonText& key(std::string_view name) {
    next();
    out_.put('"');
    out_.put(name);
    out_.put("\": ");
    return *this;
  }
  void element() { next(); }
  void raw(std::string_view text) { out_.put(text); }
  void begin(char bracket) {
    out_.put(bracket);
    first_.push_back(true);
    ++depth_;
  }
  void end(char bracket) {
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
struct LevelTexts {
  std::array<char, kLevels * kMaxNumberText> text;
  std::array<std::uint16_t, kLevels + 1> at{};
  bool filled = false;

  void fill(const std::array<float, kLevels>& values, char point) {
    char* p = text.data();
    for (std::size_t l = 0; l < kLevels; ++l) {
      at[l] = static_cast<std::uint16_t>(p - text.data());
      p = write_shortest(p, values[l], point);
    }
    at[kLevels] = static_cast<std::uint16_t>(p - text.data());
    filled = true;
  }
  std::string_view operator[](std::size_t l) const { return {text.data() + at[l], static_cast<std::size_t>(at[l + 1] - at[l])}; }
  std::array<std::string_view, kLevels> views() const {
    std::array<std::string_view, kLevels> v;
    for (std::size_t l = 0; l < kLevels; ++l) v[l] = (*this)[l];
    return v;
  }
};

// A stage's spectrum in four columns: torque at the aggregate, cycles, percent, cycles at the
// aggregate. Stages with the same torque factor share the torque texts; when the aggregate's
// input turns with the engine the cycles at the aggregate are the cycles themselves.
struct StageTexts {
  LevelTexts torque, cycles, percent, at_aggregate;
  float torque_factor = -1.0f;
  bool same_cycles = false;

  void fill(const Computation& c, const RunResults& run, std::size_t k, const std::array<float, kLevels>& levels,
            char point) {
    if (run.MOMENTOVY[k] != torque_factor || !torque.filled) {
      std::array<float, kLevels> values;
      for (std::size_t l = 0; l < kLevels; ++l) values[l] = levels[l] * c.data.MM * run.MOMENTOVY[k];
      torque.fill(values, point);
      torque_factor = run.MOMENTOVY[k];
    }
    const auto& n = run.cycles[k + 1];
    cycles.fill(n, point);
    percent.fill(run.percent[k + 1], point);
    std::array<float, kLevels> values;
    same_cycles = true;
    for (std::size_t l = 0; l < kLevels; ++l) {
      values[l] = run.CYKLOVY[k] != 0.0f ? n[l] / run.CYKLOVY[k] : 0.0f;
      same_cycles = same_cycles && values[l] == n[l];
    }
    if (!same_cycles) at_aggregate.fill(values, point);
  }
  const LevelTexts& cycles_at_aggregate() const { return same_cycles ? cycles : at_aggregate; }
};

const std::array<float, kLevels>& levels() {
  static const std::array<float, kLevels> values = report::level_torques();
  return values;
}

std::string_view units_text() {
  static const std::string text = [] {
    TextBuffer out;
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
             {"distance_km", "km"},  {"speed_kmh", "km/h"}})
      member(j, name, std::string_view(unit));
    j.end('}');
    return std::string(out.view());
  }();
  return text;
}

// NAME=VALUE pairs as an object: a name given twice keeps its first place and its last value.
void settings_object(JsonText& j, std::string_view name, const std::vector<std::pair<std::string, std::string>>& items) {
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

void request_json(JsonText& j, const Planned& p, const Computation& c) {
  const Request& r = p.request;
  j.key("request").begin('{');
  member(j, "vehicle_file", std::string_view(p.vehicle_file));
  member(j, "conditions", std::string_view(p.conditions_text));
  j.key("condition_codes").integers({r.conditions.S[0], r.conditions.S[1]});
  member(j, "aggregate", std::string_view(p.aggregate));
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
  member(j, "DRUH_MOTORU", std::string_view(cp1250_to_utf8(std::string_view(&d.DRUH_MOTORU, 1))));
  for (auto [name, value] : {std::pair{"MM", d.MM}, {"NM", d.NM}, {"LW", d.LW}, {"NL", d.NL}, {"GP", d.GP},
                             {"GN", d.GN}, {"MS", d.MS}})
    member(j, name, value);
  member_numbers(j, "UIS", std::span(d.UIS).first(3));
  member(j, "NS", static_cast<int>(d.NS));
  member(j, "NP", static_cast<int>(d.NP));
  member(j, "NZ", static_cast<int>(d.NZ));
  member(j, "NC", static_cast<int>(d.NC));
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
  for (const auto* list : {&p.data, &p.settings})
    for (const auto& [name, value] : *list) text += (text.empty() ? "" : ";") + name + "=" + value;
  return text;
}

struct CsvRow {
  TextBuffer& out;
  const CsvStyle& style;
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
};

}  // namespace

const char* csv_file_name(CsvTable table) {
  switch (table) {
    case CsvTable::Runs: return "runs.csv";
    case CsvTable::Stages: return "stages.csv";
    case CsvTable::Spectrum: return "spectrum.csv";
  }
  return "";
}

std::string csv_header(CsvTable table, const CsvStyle& style) {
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
  }
  std::ranges::replace(header, ',', style.separator);
  return header + "\n";
}

std::string json_document_head() {
  std::string head = "{\n \"program\": \"";
  head += kProgram;
  head += "\",\n \"version\": \"" VORTA_VERSION "\",\n \"computations\": [";
  return head;
}

const char* json_separator(std::size_t k) { return k == 0 ? "\n  " : ",\n  "; }

const char* json_document_tail(std::size_t objects) { return objects == 0 ? "]\n}\n" : "\n ]\n}\n"; }

void render_texts(Done& done, bool json, bool csv, const CsvStyle& style) {
  const Planned& p = *done.planned;
  const Computation& c = done.computation;
  Texts& t = done.texts;
  const bool comma = style.point != '.';
  StageTexts json_stage, csv_stage;
  // Room for the texts at once: a stage's JSON takes about 1.5 kB, its 24 spectrum rows about
  // 24 x (key + 60) bytes.
  std::size_t stage_count = 0;
  for (const RunResults& run : c.runs)
    if (run.reported) stage_count += static_cast<std::size_t>(std::max(report::stage_rows(run), 0));
  if (json) t.json.reserve(4096 + 1600 * stage_count);
  if (csv) {
    const std::size_t key_size = 64 + p.vehicle_file.size() + p.conditions_text.size() + 2 * p.settings.size() * 16;
    t.runs.reserve(c.runs.size() * (key_size + 200));
    t.stages.reserve(stage_count * (key_size + 200));
    t.spectrum.reserve(stage_count * kLevels * (key_size + 70));
  }

  // The JSON object of the computation.
  TextBuffer& o = t.json;
  JsonText j(o, 2);
  if (json) {
    j.begin('{');
    member(j, "n", p.n);
    request_json(j, p, c);
    vehicle_json(j, p.request.data);
    j.key("notices").begin('[');
    for (const std::string& notice : c.notices) {
      j.element();
      j.value(std::string_view(cp1250_to_utf8(std::string_view(notice).substr(notice.empty() ? 0 : 1))));
    }
    j.end(']');
    j.key("units");
    o.put(units_text());
    j.key("runs").begin('[');
  }

  // The key columns of every CSV row, up to the run.
  TextBuffer key;
  if (csv) {
    append_integer(key, p.n);
    CsvRow row{key, style};
    key.put(style.separator);
    csv_text(key, p.vehicle_file, style);
    key.put(style.separator);
    csv_text(key, utf8(p.request.data.VOZIDLO), style);
    key.put(style.separator);
    csv_text(key, p.conditions_text, style);
    row.text(p.aggregate);
    row.number(c.special.LC);
    key.put(style.separator);
    csv_text(key, varied(p), style);
  }

  static const LevelTexts level_texts = [] {
    LevelTexts l;
    l.fill(levels(), '.');
    return l;
  }();
  static const LevelTexts level_texts_comma = [] {
    LevelTexts l;
    l.fill(levels(), ',');
    return l;
  }();
  const LevelTexts& csv_levels = comma ? level_texts_comma : level_texts;
  const float ratio_range = report::ratio_range(c.data);
  TextBuffer stage_key_buffer;

  for (const RunResults& run : c.runs) {
    if (!run.reported) continue;
    const auto r = static_cast<std::size_t>(run.run - 1);
    TextBuffer run_key;
    if (csv) {
      run_key.put(key.view());
      CsvRow row{run_key, style};
      row.integer(run.run);
      CsvRow runs{t.runs, style};
      t.runs.put(run_key.view());
      runs.integer(c.stages.KRED);
      runs.integer(c.stages.NRED);
      runs.number(c.special.LAMD[r]);
      for (float v : {run.TAUC, run.LAMC, run.NYC, run.DZETC}) runs.number(v);
      runs.integer(run.NRAZC);
      for (float v : {run.PDR, run.ETAC, run.EPSLC, run.CC}) runs.number(v);
      for (float v : run.MIS) runs.number(v);
      for (float v : {ratio_range, run.time_s, run.distance_km, run.speed_kmh}) runs.number(v);
      t.runs.put('\n');
    }
    if (json) {
      j.element();
      j.begin('{');
      member(j, "run", static_cast<int>(run.run));
      member(j, "KRED", static_cast<int>(c.stages.KRED));
      member(j, "NRED", static_cast<int>(c.stages.NRED));
      member(j, "path_share", c.special.LAMD[r]);
      j.key("stages").begin('[');
    }
    for (int i = 0; i < report::stage_rows(run); ++i) {
      const auto k = static_cast<std::size_t>(i);
      const float gearbox_ratio = report::gearbox_ratio(c, run, i), overall_ratio = report::overall_ratio(c, run, i);
      json_stage.fill(c, run, k, levels(), '.');
      const StageTexts* csv_texts = &json_stage;
      if (csv && comma) {
        csv_stage.fill(c, run, k, levels(), ',');
        csv_texts = &csv_stage;
      }
      if (json) {
        j.element();
        j.begin('{');
        member(j, "label", std::string_view(run.labels[k]));
        member(j, "TAU", run.TAU[k]);
        member(j, "LAM", run.LAM[k]);
        member(j, "NY", run.NYR[k]);
        member(j, "DZETA", run.DZETA[k]);
        member(j, "NRAZ", static_cast<int>(run.NRAZ[k]));
        member(j, "TR", c.special.TR[k]);
        member(j, "ETA", c.special.ETA[k]);
        member(j, "PSI", run.PSI[k]);
        member(j, "C", run.C[k]);
        member_numbers(j, "MI", run.MI[k]);
        member(j, "gearbox_ratio", gearbox_ratio);
        member(j, "overall_ratio", overall_ratio);
        member(j, "MOMENTOVY", run.MOMENTOVY[k]);
        member(j, "CYKLOVY", run.CYKLOVY[k]);
        j.key("cycles").texts(json_stage.cycles.views());
        j.key("percent").texts(json_stage.percent.views());
        j.key("torque_at_aggregate_Nm").texts(json_stage.torque.views());
        j.key("cycles_at_aggregate").texts(json_stage.cycles_at_aggregate().views());
        j.end('}');
      }
      if (csv) {
        TextBuffer& stage_key = stage_key_buffer;
        stage_key.clear();
        stage_key.put(run_key.view());
        CsvRow row{stage_key, style};
        row.integer(i + 1);
        stage_key.put(style.separator);
        csv_text(stage_key, run.labels[k], style);
        t.stages.put(stage_key.view());
        CsvRow stages{t.stages, style};
        for (float v : {run.TAU[k], run.LAM[k], run.NYR[k], run.DZETA[k]}) stages.number(v);
        stages.integer(run.NRAZ[k]);
        for (float v : {c.special.TR[k], c.special.ETA[k], run.PSI[k], run.C[k]}) stages.number(v);
        for (float v : run.MI[k]) stages.number(v);
        for (float v : {gearbox_ratio, overall_ratio, run.MOMENTOVY[k], run.CYKLOVY[k]}) stages.number(v);
        t.stages.put('\n');
        const StageTexts& s = *csv_texts;
        const LevelTexts& at_aggregate = s.cycles_at_aggregate();
        CsvRow spectrum{t.spectrum, style};
        for (std::size_t l = 0; l < kLevels; ++l) {
          t.spectrum.put(stage_key.view());
          spectrum.integer(static_cast<long>(l) + 1);
          spectrum.text(csv_levels[l]);
          spectrum.text(s.torque[l]);
          spectrum.text(s.cycles[l]);
          spectrum.text(s.percent[l]);
          spectrum.text(at_aggregate[l]);
          t.spectrum.put('\n');
        }
      }
    }
    if (json) {
      j.end(']');
      j.key("summary").begin('{');
      for (auto [name, value] : {std::pair{"TAUC", run.TAUC}, {"LAMC", run.LAMC}, {"NYC", run.NYC}, {"DZETC", run.DZETC}})
        member(j, name, value);
      member(j, "NRAZC", static_cast<int>(run.NRAZC));
      for (auto [name, value] : {std::pair{"PDR", run.PDR}, {"ETAC", run.ETAC}, {"EPSLC", run.EPSLC}, {"CC", run.CC}})
        member(j, name, value);
      member_numbers(j, "MIS", run.MIS);
      member(j, "ratio_range", ratio_range);
      j.end('}');
      j.key("levels").texts(level_texts.views());
      member_numbers(j, "total_cycles", run.cycles[0]);
      trip_json(j, "trip", run.time_s, run.distance_km, run.speed_kmh);
      j.end('}');
    }
  }
  if (json) {
    j.end(']');
    if (c.combined) {
      const CombinedTrip trip = combined_trip(c.TSUM, c.special.LC);
      trip_json(j, "combined_trip", trip.time_s, trip.distance_km, trip.speed_kmh);
    }
    j.end('}');
  }
}

}  // namespace vorta::calc
