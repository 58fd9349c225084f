#include "study_reader.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>
#include <limits>
#include <optional>
#include <tuple>

#include "compute/computation.hpp"
#include "compute/condition_catalogue.hpp"
#include "compute/vehicle_rules.hpp"
#include "format/charset.hpp"
#include "input/basic_data.hpp"

namespace vorta::graf {

namespace {

// ---- The values of one computation ----------------------------------------------------------

// A value of the document that does not have the kind the reader took it for, where the reader
// looks inside it without asking first.
struct WrongKind {};

// The values of one computation, as the parser met them: each a node with its kind, its text
// (a string, or the key it stands under in an object) in the input or, when it had escapes, in
// the document's own text, and its children listed once the computation is complete.
struct Node {
  enum Kind : std::uint8_t { Null, False, True, Integer, Unsigned, Float, String, Array, Object };
  Kind kind = Null;
  bool own_text = false, own_key = false;  // the text or key is unescaped into Document::texts
  std::uint32_t text_at = 0, text_size = 0, key_at = 0, key_size = 0;
  std::uint32_t first = 0, last = 0, next = 0;  // children and the next sibling, by index; 0: none
  std::uint32_t children_at = 0, count = 0;     // the children in Document::children
  union {
    std::int64_t integer;
    std::uint64_t whole;
    double real;
  } number{};
};

struct Document {
  std::vector<Node> nodes{Node{}};  // node 0 stands for none
  std::vector<std::uint32_t> children;
  std::string texts;
  const char* input = nullptr;  // the input the offsets of the other texts refer to

  std::string_view view(bool own, std::uint32_t at, std::uint32_t size) const {
    return own ? std::string_view(texts).substr(at, size) : std::string_view(input + at, size);
  }
  // Each container's children side by side, so that the k-th is found at once.
  void list_children() {
    children.clear();
    for (Node& n : nodes) {
      if (n.kind != Node::Array && n.kind != Node::Object) continue;
      n.children_at = static_cast<std::uint32_t>(children.size());
      n.count = 0;
      for (std::uint32_t c = n.first; c != 0; c = nodes[c].next, ++n.count) children.push_back(c);
    }
  }
  void clear() {
    nodes.resize(1);
    children.clear();
    texts.clear();
  }
};

// A value of a computation, read as the reader reads a JSON value: what kind it is, a member of
// an object by its key (the last of the key, should the key come twice), an element of an
// array, the members in the order of their keys.
class Json {
 public:
  Json(const Document& d, std::uint32_t index) : d_(&d), n_(&d.nodes[index]) {}

  bool is_null() const { return n_->kind == Node::Null; }
  bool is_boolean() const { return n_->kind == Node::False || n_->kind == Node::True; }
  bool is_number() const { return is_number_integer() || n_->kind == Node::Float; }
  bool is_number_integer() const { return n_->kind == Node::Integer || n_->kind == Node::Unsigned; }
  bool is_string() const { return n_->kind == Node::String; }
  bool is_array() const { return n_->kind == Node::Array; }
  bool is_object() const { return n_->kind == Node::Object; }

  // Elements of an array, members of an object; a value that holds no others counts as one,
  // null as none.
  std::size_t size() const {
    if (is_array() || is_object()) return n_->count;
    return is_null() ? 0 : 1;
  }
  Json operator[](std::size_t k) const {
    if (!is_array() || k >= n_->count) throw WrongKind{};
    return Json(*d_, d_->children[n_->children_at + k]);
  }
  bool contains(std::string_view key) const { return find(key) != 0; }
  Json operator[](std::string_view key) const {
    const std::uint32_t found = find(key);
    if (found == 0) throw WrongKind{};
    return Json(*d_, found);
  }
  Json at(std::string_view key) const { return (*this)[key]; }

  template <class T>
  T get() const {
    if constexpr (std::is_same_v<T, std::string>) {
      if (!is_string()) throw WrongKind{};
      return std::string(text());
    } else if constexpr (std::is_same_v<T, bool>) {
      if (!is_boolean()) throw WrongKind{};
      return n_->kind == Node::True;
    } else {
      switch (n_->kind) {
        case Node::Integer:
          return static_cast<T>(n_->number.integer);
        case Node::Unsigned:
          return static_cast<T>(n_->number.whole);
        case Node::Float:
          return static_cast<T>(n_->number.real);
        default:
          throw WrongKind{};
      }
    }
  }

  // The members of an object by their keys in order, each key once (its last value).
  std::vector<std::pair<std::string, Json>> items() const {
    std::vector<std::pair<std::string, Json>> members;
    if (!is_object()) throw WrongKind{};
    for (std::uint32_t k = 0; k < n_->count; ++k) {
      const std::uint32_t c = d_->children[n_->children_at + k];
      members.emplace_back(std::string(key_of(c)), Json(*d_, c));
    }
    std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<std::string, Json>> once;
    for (std::size_t k = 0; k < members.size(); ++k)
      if (k + 1 == members.size() || members[k + 1].first != members[k].first) once.push_back(members[k]);
    return once;
  }

  // The value written as JSON, as a message quotes it.
  std::string dump() const { return as_json().dump(); }

 private:
  std::string_view text() const { return d_->view(n_->own_text, n_->text_at, n_->text_size); }
  std::string_view key_of(std::uint32_t c) const {
    const Node& n = d_->nodes[c];
    return d_->view(n.own_key, n.key_at, n.key_size);
  }
  std::uint32_t find(std::string_view key) const {
    if (!is_object()) return 0;
    std::uint32_t found = 0;
    for (std::uint32_t k = 0; k < n_->count; ++k) {
      const std::uint32_t c = d_->children[n_->children_at + k];
      if (key_of(c) == key) found = c;
    }
    return found;
  }
  nlohmann::json as_json() const {
    switch (n_->kind) {
      case Node::Null:
        return nullptr;
      case Node::False:
      case Node::True:
        return n_->kind == Node::True;
      case Node::Integer:
        return n_->number.integer;
      case Node::Unsigned:
        return n_->number.whole;
      case Node::Float:
        return n_->number.real;
      case Node::String:
        return std::string(text());
      case Node::Array: {
        nlohmann::json list = nlohmann::json::array();
        for (std::size_t k = 0; k < size(); ++k) list.push_back((*this)[k].as_json());
        return list;
      }
      case Node::Object: {
        nlohmann::json object = nlohmann::json::object();
        for (const auto& [key, value] : items()) object[key] = value.as_json();
        return object;
      }
    }
    return nullptr;
  }

  const Document* d_;
  const Node* n_;
};

// A fault of the document, with the place of the value: "computations[0].runs[1].TAUC".
struct Fault {
  std::string message;
};

// A place in the document ("computations[0].runs[1]") and the members read there, each checked
// for its kind; a member missing or of another kind is a fault named by its place.
class JsonPlace {
 public:
  explicit JsonPlace(std::string place) : place_(std::move(place)) {}

  const Json at(const Json object, const std::string& key) const {
    if (!object.is_object() || !object.contains(key)) throw Fault{place_ + "." + key + ": chybi"};
    return object.at(key);
  }
  double number(const Json object, const std::string& key) const {
    const Json v = at(object, key);
    if (!v.is_number()) throw Fault{place_ + "." + key + ": neni cislo"};
    return v.get<double>();
  }
  int whole(const Json object, const std::string& key) const {
    const double v = number(object, key);
    if (v != std::trunc(v) || std::fabs(v) > 1e9) throw Fault{place_ + "." + key + ": neni cele cislo"};
    return static_cast<int>(v);
  }
  // A number, or null for a value the computation has not got.
  std::optional<double> number_or_null(const Json object, const std::string& key) const {
    const Json v = at(object, key);
    if (v.is_null()) return std::nullopt;
    if (!v.is_number()) throw Fault{place_ + "." + key + ": neni cislo"};
    return v.get<double>();
  }
  std::string text(const Json object, const std::string& key) const {
    const Json v = at(object, key);
    if (!v.is_string()) throw Fault{place_ + "." + key + ": neni text"};
    return v.get<std::string>();
  }
  template <std::size_t N>
  void numbers(const Json object, const std::string& key, std::array<Real, N>& target, std::size_t at_least) const {
    const Json v = at(object, key);
    if (!v.is_array() || v.size() < at_least || v.size() > N) throw Fault{place_ + "." + key + ": chybny seznam cisel"};
    for (std::size_t k = 0; k < N; ++k) {
      if (k >= v.size()) {
        target[k] = 0.0;
        continue;
      }
      if (!v[k].is_number()) throw Fault{place_ + "." + key + "[" + std::to_string(k) + "]: neni cislo"};
      target[k] = v[k].get<double>();
    }
  }
  JsonPlace inside(const std::string& key) const { return JsonPlace(place_ + "." + key); }
  Fault fault(const std::string& key, const std::string& what) const { return Fault{place_ + "." + key + ": " + what}; }
  JsonPlace item(const std::string& key, std::size_t k) const {
    return JsonPlace(place_ + "." + key + "[" + std::to_string(k) + "]");
  }

 private:
  std::string place_;
};

// Texts of the study are UTF-8; the page and the model hold the program's code page.
std::string own_text(const std::string& utf8, std::size_t width) {
  std::string text = utf8_to_cp1250(utf8);
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// A value of the study as the single-precision value the computation held; beyond the range of
// single precision it is infinite.
float single(double v) {
  constexpr float infinity = std::numeric_limits<float>::infinity();
  if (std::fabs(v) > std::numeric_limits<float>::max()) return v > 0 ? infinity : -infinity;
  return static_cast<float>(v);
}

// A condition code of the request, one that the computation knows.
std::int16_t condition_code(const Json code) {
  const auto c = code.get<std::int64_t>();
  if (c < std::numeric_limits<std::int16_t>::min() || c > std::numeric_limits<std::int16_t>::max() ||
      !known_code(static_cast<std::int16_t>(c)))
    throw Fault{"request.condition_codes: neznamy kod " + code.dump()};
  return static_cast<std::int16_t>(c);
}

std::string percent_text(double weight) {
  const double p = 100.0 * weight;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, p == std::round(p) ? "%.0f" : "%.1f", p);
  return buffer;
}

StageRow stage_row(const JsonPlace& r, const Json s) {
  StageRow row;
  row.label = own_text(r.text(s, "label"), kStageLabelWidth);
  r.numbers(s, "MI", row.MI, 6);
  row.TAU = r.number(s, "TAU");
  row.LAM = r.number(s, "LAM");
  row.NY = r.number(s, "NY");
  row.DZETA = r.number(s, "DZETA");
  row.NRAZ = r.whole(s, "NRAZ");
  row.TR = r.number(s, "TR");
  row.ETA = r.number(s, "ETA");
  row.PSI = r.number(s, "PSI");
  row.C = r.number(s, "C");
  row.UIG = r.number(s, "gearbox_ratio");
  row.UC = r.number(s, "overall_ratio");
  row.MOMENTOVY = r.number(s, "MOMENTOVY");
  row.CYKLOVY = r.number(s, "CYKLOVY");
  r.numbers(s, "cycles", row.cycles, kLevels);
  return row;
}

ReductionRun reduction_run(const JsonPlace& r, const Json j) {
  ReductionRun run;
  run.reduction_stage = r.whole(j, "run");
  run.KRED = r.whole(j, "KRED");
  run.NRED = r.whole(j, "NRED");
  if (j.contains("conditions") && j["conditions"].is_string()) run.conditions = j["conditions"].get<std::string>();
  if (j.contains("weight") && j["weight"].is_number()) run.weight = j["weight"].get<double>();
  const Json stages = r.at(j, "stages");
  if (!stages.is_array() || stages.size() > static_cast<std::size_t>(kMaxStages))
    throw Fault{"stages: chybny seznam stupnu"};
  // A study keeps every computation's stages: no room beyond them.
  run.stages.reserve(stages.size());
  for (std::size_t k = 0; k < stages.size(); ++k) run.stages.push_back(stage_row(r.item("stages", k), stages[k]));
  run.stage_count = static_cast<int>(run.stages.size());
  const Json summary = r.at(j, "summary");
  const JsonPlace s = r.inside("summary");
  s.numbers(summary, "MIS", run.summary.MIS, 6);
  run.summary.TAUC = s.number(summary, "TAUC");
  run.summary.LAMC = s.number(summary, "LAMC");
  run.summary.NYC = s.number(summary, "NYC");
  run.summary.DZETC = s.number(summary, "DZETC");
  run.summary.NRAZC = s.whole(summary, "NRAZC");
  run.summary.PDR = s.number(summary, "PDR");
  run.summary.ETAC = s.number(summary, "ETAC");
  run.summary.EPSLC = s.number(summary, "EPSLC");
  run.summary.CC = s.number(summary, "CC");
  run.summary.ratio_range = s.number(summary, "ratio_range");
  r.numbers(j, "levels", run.level_torques, kLevels);
  r.numbers(j, "total_cycles", run.total_cycles, kLevels);
  const Json trip = r.at(j, "trip");
  const JsonPlace t = r.inside("trip");
  run.trip.time_s = t.number(trip, "time_s");
  run.trip.time_min = *run.trip.time_s / 60.0;
  run.trip.time_h = *run.trip.time_s / 3600.0;
  run.trip.distance_km = t.number(trip, "distance_km");
  run.trip.speed_kmh = t.number(trip, "speed_kmh");
  return run;
}

// A list of texts: ["L 4H", "S 4H"].
std::vector<std::string> texts(const JsonPlace& c, const Json object, const std::string& key) {
  const Json list = c.at(object, key);
  if (!list.is_array()) throw c.fault(key, "neni seznam");
  std::vector<std::string> out;
  for (std::size_t k = 0; k < list.size(); ++k) {
    if (!list[k].is_string()) throw c.fault(key + "[" + std::to_string(k) + "]", "neni text");
    out.push_back(utf8_to_cp1250(list[k].get<std::string>()));
  }
  return out;
}

// The stages and the S-N line of a component, as the study evaluated them for the computation.
ComponentDefinition definition(const JsonPlace& c, const Json j) {
  ComponentDefinition d;
  const Json stages = c.at(j, "stages");
  if (!(stages.is_string() && stages.get<std::string>() == "all")) d.stages = texts(c, j, "stages");
  d.class_torque = c.text(j, "class_torque");
  d.exponent = c.number(j, "exponent");
  d.torque_Nm = c.number(j, "torque_Nm");
  d.cycles = c.number(j, "cycles");
  d.knee_cycles = c.number_or_null(j, "knee_cycles");
  d.knee_torque_Nm = c.number_or_null(j, "knee_torque_Nm");
  const Json expressions = c.at(j, "expressions");
  if (!expressions.is_object()) throw c.fault("expressions", "neni objekt");
  for (const auto& [figure, expression] : expressions.items()) {
    if (!expression.is_string()) throw c.fault("expressions." + figure, "neni text");
    d.expressions.emplace_back(utf8_to_cp1250(figure), utf8_to_cp1250(expression.get<std::string>()));
  }
  return d;
}

// The required life of a component, when it has one (km or hours of driving), and how its life
// stands against it.
std::optional<RequiredLife> required_life(const JsonPlace& c, const Json j) {
  RequiredLife r;
  if (j.contains("required_life_km")) r.km = c.number_or_null(j, "required_life_km");
  if (j.contains("required_life_h")) r.h = c.number_or_null(j, "required_life_h");
  if (!r.km && !r.h) return std::nullopt;
  if (j.contains("damage_at_required_life")) r.damage = c.number_or_null(j, "damage_at_required_life");
  if (j.contains("reserve")) r.reserve = c.number_or_null(j, "reserve");
  if (j.contains("met") && !j["met"].is_null()) {
    if (!j["met"].is_boolean()) throw c.fault("met", "neni true ani false");
    r.met = j["met"].get<bool>();
  }
  return r;
}

std::vector<ComponentLifeRow> component_lives(const JsonPlace& r, const Json list, const std::string& conditions) {
  std::vector<ComponentLifeRow> lives;
  if (!list.is_array()) throw Fault{"components: neni seznam"};
  for (std::size_t k = 0; k < list.size(); ++k) {
    const JsonPlace c = r.item("components", k);
    const Json j = list[k];
    ComponentLifeRow life;
    life.name = utf8_to_cp1250(c.text(j, "name"));
    life.aggregate = c.text(j, "aggregate");
    life.rule = c.text(j, "rule");
    life.conditions = j.contains("conditions") ? c.text(j, "conditions") : conditions;
    life.damage = c.number(j, "damage");
    const Json stages = c.at(j, "damage_per_stage");
    if (!stages.is_object()) throw Fault{"damage_per_stage: neni objekt"};
    for (const auto& [label, damage] : stages.items())
      life.damage_per_stage.emplace_back(utf8_to_cp1250(label), damage.is_number() ? damage.get<double>() : 0.0);
    for (auto [key, target] : {std::pair{"life_km", &life.life_km}, {"life_h", &life.life_h}})
      if (j.contains(key) && j[key].is_number()) *target = j[key].get<double>();
    life.governing_stage = utf8_to_cp1250(c.text(j, "governing_stage"));
    life.equivalent_torque_Nm = c.number(j, "equivalent_torque_Nm");
    // The definition is echoed as a whole by the versions of vorta-calc that echo it.
    if (j.contains("exponent")) life.definition = definition(c, j);
    life.required = required_life(c, j);
    lives.push_back(std::move(life));
  }
  return lives;
}

// What the study set for the computation, "UIK=3.73, LC=1000".
std::string settings_text(const Json request) {
  std::string text;
  for (const char* group : {"data", "set"})
    if (request.contains(group) && request[group].is_object())
      for (const auto& [name, value] : request[group].items())
        text += (text.empty() ? "" : ", ") + name + "=" + (value.is_string() ? value.get<std::string>() : value.dump());
  return text;
}

ResultFile computation(const JsonPlace& r, const Json j) {
  ResultFile file;
  file.from_study = true;
  file.computation = j.contains("n") && j["n"].is_number_integer() ? j["n"].get<int>() : 0;
  const Json request = r.at(j, "request");
  const JsonPlace q = r.inside("request");
  file.source = q.text(request, "vehicle_file");
  file.conditions = q.text(request, "conditions");
  file.settings = settings_text(request);
  const Json vehicle = r.at(j, "vehicle");
  const JsonPlace v = r.inside("vehicle");
  InputData& in = file.input;
  in.vehicle = own_text(v.text(vehicle, "VOZIDLO"), kDesignationWidth);
  in.engine = own_text(v.text(vehicle, "MOTOR"), kDesignationWidth);
  in.gearbox = own_text(v.text(vehicle, "PREVODOVKA"), kDesignationWidth);
  const std::string kind = utf8_to_cp1250(v.text(vehicle, "DRUH_MOTORU"));
  in.engine_kind = kind.empty() ? ' ' : kind[0];
  for (auto [key, target] : {std::pair{"MM", &in.MM},
                             {"NM", &in.NM},
                             {"LW", &in.LW},
                             {"NL", &in.NL},
                             {"GP", &in.GP},
                             {"GN", &in.GN},
                             {"MS", &in.MS},
                             {"DMD", &in.DMD},
                             {"UIK", &in.UIK},
                             {"DND", &in.DND},
                             {"UIR", &in.UIR},
                             {"RD", &in.RD},
                             {"GK", &in.GK}})
    *target = v.number(vehicle, key);
  in.NS = v.whole(vehicle, "NS");
  in.NP = v.whole(vehicle, "NP");
  in.NZ = v.whole(vehicle, "NZ");
  in.NC = v.whole(vehicle, "NC");
  in.levels = kLevels;
  v.numbers(vehicle, "UIS", in.UIS, 3);
  v.numbers(vehicle, "UIG", in.UIG, 1);
  v.numbers(vehicle, "UID", in.UID, 2);
  q.numbers(request, "path_shares", in.LAMD, 2);
  const Json special = q.at(request, "special");
  const JsonPlace sp = q.inside("special");
  in.FI = sp.number(special, "FI");
  in.LC = sp.number(special, "LC");
  in.unloaded_switch = sp.whole(special, "EPSLC");
  sp.numbers(special, "W", in.W, 6);

  // The aggregate, by the name the study gives it, as the result file names it.
  const std::string aggregate = q.text(request, "aggregate");
  AggregateFlags flags{};
  for (std::size_t k = 0; k < kAggregateKeywords.size(); ++k) {
    flags[k] = aggregate == kAggregateKeywords[k] ? 1 : 0;
    in.aggregate_flags[k] = flags[k];
  }
  in.aggregate_name = chosen_aggregate_name(flags);

  // The conditions: one set per distinct code, named as the computation names them for the
  // vehicle's specific mass.
  BasicData masses;
  masses.GP = single(*in.GP);
  masses.GN = single(*in.GN);
  masses.LW = single(*in.LW);
  const float P = specific_mass(masses);
  auto condition_set = [&](std::int16_t code) {
    ConditionSet set;
    set.code = code;
    set.letter = condition_letter(code);
    set.name = condition_name(code, P);
    if (code == 0 && request.contains("free_model")) {
      const JsonPlace f = q.inside("free_model");
      set.free_model = true;
      f.numbers(request["free_model"], "BETA", set.BETA, 6);
      f.numbers(request["free_model"], "GAMA", set.GAMA, 6);
      f.numbers(request["free_model"], "DELTA", set.DELTA, 6);
    }
    return set;
  };
  if (request.contains("mix")) {
    const Json mix = request["mix"];
    if (!mix.is_array()) throw Fault{"request.mix: neni seznam"};
    for (std::size_t k = 0; k < mix.size(); ++k) {
      const JsonPlace m = q.item("mix", k);
      file.mix_text += (file.mix_text.empty() ? "" : ", ") + m.text(mix[k], "conditions") + ": " +
                       percent_text(m.number(mix[k], "weight")) + " %";
    }
  } else {
    const Json codes = q.at(request, "condition_codes");
    if (!codes.is_array() || codes.size() != 2 || !codes[0].is_number_integer() || !codes[1].is_number_integer())
      throw Fault{"request.condition_codes: ocekavany dva kody"};
    const std::int16_t first = condition_code(codes[0]), second = condition_code(codes[1]);
    in.conditions.push_back(condition_set(first));
    if (second != first) in.conditions.push_back(condition_set(second));
  }

  if (j.contains("warnings")) file.warnings = texts(r, j, "warnings");

  const Json runs = r.at(j, "runs");
  if (!runs.is_array()) throw Fault{"runs: neni seznam"};
  for (std::size_t k = 0; k < runs.size(); ++k) file.runs.push_back(reduction_run(r.item("runs", k), runs[k]));
  if (j.contains("components")) {
    auto lives = component_lives(r, j["components"], file.conditions);
    file.components.insert(file.components.end(), lives.begin(), lives.end());
  }
  if (j.contains("mix")) {
    const Json mix = j["mix"];
    const JsonPlace m = r.inside("mix");
    if (mix.contains("runs")) {
      for (std::size_t k = 0; k < mix["runs"].size(); ++k)
        file.mix_runs.push_back(reduction_run(m.item("runs", k), mix["runs"][k]));
    } else {
      file.mix_runs.push_back(reduction_run(m, mix));
    }
    for (ReductionRun& run : file.mix_runs) run.conditions = "mix";
    if (mix.contains("components")) {
      auto lives = component_lives(m, mix["components"], "mix");
      file.components.insert(file.components.end(), lives.begin(), lives.end());
    }
  }
  return file;
}

// ---- The document, read as it comes ---------------------------------------------------------

// Text that is not JSON.
struct Syntax {};

// Reads a JSON document as strictly as the JSON standard asks (and as the documents of
// vorta-calc are written), keeping only the computations: each element of the list
// `computations` is read into a Document of its own, turned into the model and let go before
// the next, the rest of the document only checked. From a file the text is read piece by piece
// and only the text of the computation being read is kept, so that a study of any length needs
// the memory of one computation's text and of the models read. A fault of the document's
// syntax anywhere outranks a fault of a computation; a fault of a computation ends the reading
// of the computations, and the rest of the document is only checked.
class StudyParser {
 public:
  explicit StudyParser(std::string_view text) : data_(text.data()), size_(text.size()) {}
  StudyParser(InputFile& file, std::string head) : file_(&file), storage_(std::move(head)) { sync(); }

  StudyOutcome read() {
    try {
      // A byte order mark may stand before the document.
      if (peek() == 0xEF) {
        ++pos_;
        if (byte() != 0xBB || byte() != 0xBF) throw Syntax{};
      }
      values();
      skip_blanks();
      if (peek() != -1) throw Syntax{};
    } catch (const Syntax&) {
      syntax_fault_ = true;
    }
    StudyOutcome outcome;
    if (syntax_fault_) {
      outcome.error = "neplatny dokument JSON";
    } else if (list_ != List::Read) {
      outcome.error = "neni to dokument programu vorta-calc (chybi computations)";
    } else if (fault_) {
      outcome.error = *fault_;
    } else {
      outcome.ok = true;
      outcome.computations = std::move(computations_);
    }
    return outcome;
  }

 private:
  static constexpr std::size_t kPiece = 1 << 16;

  // The list of computations: not met yet, a member of another kind, being read, read.
  enum class List { None, Wrong, Reading, Read };
  struct Frame {
    bool object;
    std::uint32_t node;
  };

  // ---- The text ----

  void sync() {
    data_ = storage_.data();
    size_ = storage_.size();
  }
  // More of the input; false at its end.
  bool more() {
    if (file_ == nullptr) return false;
    const bool got = file_->read(storage_, kPiece);
    sync();
    return got;
  }
  // The text already read is let go, between values and outside a computation being read.
  void let_go() {
    if (file_ != nullptr && pos_ >= kPiece) {
      storage_.erase(0, pos_);
      pos_ = 0;
      sync();
    }
  }
  int peek() {
    while (pos_ == size_)
      if (!more()) return -1;
    return static_cast<unsigned char>(data_[pos_]);
  }
  unsigned char byte() {
    const int c = peek();
    if (c < 0) throw Syntax{};
    ++pos_;
    return static_cast<unsigned char>(c);
  }
  void skip_blanks() {
    for (;;) {
      while (pos_ < size_) {
        const char c = data_[pos_];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
        ++pos_;
      }
      if (!more()) return;
    }
  }
  std::uint32_t offset(std::size_t at) const {
    if (at > std::numeric_limits<std::uint32_t>::max()) throw Syntax{};
    return static_cast<std::uint32_t>(at);
  }

  // ---- Tokens ----

  static void put_utf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  unsigned hex4() {
    unsigned v = 0;
    for (int k = 0; k < 4; ++k) {
      const unsigned char c = byte();
      v <<= 4;
      if (c >= '0' && c <= '9')
        v |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f')
        v |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        v |= static_cast<unsigned>(c - 'A' + 10);
      else
        throw Syntax{};
    }
    return v;
  }
  // An escape after its backslash; its character goes to `out` when there is one.
  void escape(std::string* out) {
    const unsigned char c = byte();
    char plain = 0;
    switch (c) {
      case '"':
      case '\\':
      case '/':
        plain = static_cast<char>(c);
        break;
      case 'b':
        plain = '\b';
        break;
      case 'f':
        plain = '\f';
        break;
      case 'n':
        plain = '\n';
        break;
      case 'r':
        plain = '\r';
        break;
      case 't':
        plain = '\t';
        break;
      case 'u': {
        unsigned cp = hex4();
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          // A high surrogate stands only before a low one.
          if (byte() != '\\' || byte() != 'u') throw Syntax{};
          const unsigned low = hex4();
          if (low < 0xDC00 || low > 0xDFFF) throw Syntax{};
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
          throw Syntax{};
        }
        if (out != nullptr) put_utf8(*out, cp);
        return;
      }
      default:
        throw Syntax{};
    }
    if (out != nullptr) out->push_back(plain);
  }
  // A character of more than one byte, well formed UTF-8.
  void utf8(std::string* out) {
    const unsigned char c = byte();
    int extra = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if (c == 0xE0) {
      extra = 2;
      low = 0xA0;
    } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
      extra = 2;
    } else if (c == 0xED) {
      extra = 2;
      high = 0x9F;
    } else if (c == 0xF0) {
      extra = 3;
      low = 0x90;
    } else if (c >= 0xF1 && c <= 0xF3) {
      extra = 3;
    } else if (c == 0xF4) {
      extra = 3;
      high = 0x8F;
    } else {
      throw Syntax{};
    }
    if (out != nullptr) out->push_back(static_cast<char>(c));
    for (int k = 0; k < extra; ++k) {
      const unsigned char b = byte();
      if (b < low || b > high) throw Syntax{};
      low = 0x80;
      high = 0xBF;
      if (out != nullptr) out->push_back(static_cast<char>(b));
    }
  }

  // Where the text of a string is: in the input as it stands, or unescaped into a text of its own.
  struct Text {
    bool own = false;
    std::uint32_t at = 0, size = 0;
  };
  // A string after its opening quote. Kept: a string without escapes stays where it is in the
  // input, one with escapes is unescaped into `own`; not kept, it is only checked.
  Text string_body(bool keep, std::string& own) {
    const std::size_t start = pos_;
    std::string* out = nullptr;
    std::size_t own_start = 0;
    for (;;) {
      while (pos_ < size_) {
        const auto c = static_cast<unsigned char>(data_[pos_]);
        if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) break;
        if (out != nullptr) out->push_back(static_cast<char>(c));
        ++pos_;
      }
      const int c = peek();
      if (c < 0x20) throw Syntax{};  // also the end of the input
      if (c == '"') {
        ++pos_;
        if (out != nullptr) return {true, offset(own_start), offset(out->size() - own_start)};
        return {false, offset(start), offset(pos_ - 1 - start)};
      }
      if (c == '\\') {
        if (keep && out == nullptr) {
          out = &own;
          own_start = own.size();
          own.append(data_ + start, pos_ - start);
        }
        ++pos_;
        escape(out);
      } else if (c >= 0x80) {
        utf8(out);
      }
    }
  }
  void literal(const char* word) {
    for (const char* w = word; *w != 0; ++w)
      if (byte() != static_cast<unsigned char>(*w)) throw Syntax{};
  }
  void digits() {
    for (int c = peek(); c >= '0' && c <= '9'; c = peek()) ++pos_;
  }
  // A number; into `node` when there is one: whole numbers as whole numbers (unsigned when not
  // negative) while they fit, else as floating point. A number beyond the range of doubles is a
  // fault of the document wherever it stands.
  void number(Node* node) {
    const std::size_t start = pos_;
    bool real = false;
    if (peek() == '-') ++pos_;
    const int first = peek();
    if (first == '0')
      ++pos_;
    else if (first >= '1' && first <= '9')
      digits();
    else
      throw Syntax{};
    if (peek() == '.') {
      ++pos_;
      real = true;
      if (const int c = peek(); c < '0' || c > '9') throw Syntax{};
      digits();
    }
    if (const int e = peek(); e == 'e' || e == 'E') {
      ++pos_;
      real = true;
      if (const int s = peek(); s == '+' || s == '-') ++pos_;
      if (const int c = peek(); c < '0' || c > '9') throw Syntax{};
      digits();
    }
    Node scratch;
    if (node == nullptr) node = &scratch;
    const char* begin = data_ + start;
    const char* end = data_ + pos_;
    if (!real) {
      if (*begin == '-') {
        std::int64_t v = 0;
        if (const auto r = std::from_chars(begin, end, v); r.ec == std::errc() && r.ptr == end) {
          node->kind = Node::Integer;
          node->number.integer = v;
          return;
        }
      } else {
        std::uint64_t v = 0;
        if (const auto r = std::from_chars(begin, end, v); r.ec == std::errc() && r.ptr == end) {
          node->kind = Node::Unsigned;
          node->number.whole = v;
          return;
        }
      }
    }
    node->kind = Node::Float;
    double v = 0;
    if (const auto r = std::from_chars(begin, end, v); r.ec == std::errc() && r.ptr == end) {
      node->number.real = v;
    } else {
      // Below the range of doubles: the nearest the C library gives, 0 or a subnormal.
      node->number.real = std::strtod(std::string(begin, end).c_str(), nullptr);
    }
    // A number beyond the range of doubles is not read as infinite: the document is refused.
    if (!std::isfinite(node->number.real)) throw Syntax{};
  }

  // ---- Values ----

  // A value begins at the current depth.
  void begin_value(bool object, bool container) {
    const std::size_t depth = stack_.size();
    if (depth == 0) {
      top_object_ = object;
    } else if (depth == 1 && top_object_ && top_key_ == "computations") {
      // The last member of the name counts.
      computations_.clear();
      fault_.reset();
      index_ = 0;
      list_ = container && !object ? List::Reading : List::Wrong;
    } else if (depth == 2 && list_ == List::Reading && !fault_) {
      building_ = true;
      doc_.clear();
    }
  }
  // A node of the computation being read, linked to its container.
  std::uint32_t add(Node::Kind kind) {
    const auto index = static_cast<std::uint32_t>(doc_.nodes.size());
    doc_.nodes.emplace_back();
    doc_.nodes.back().kind = kind;
    if (stack_.size() > 2) {
      Node& parent = doc_.nodes[stack_.back().node];
      if (parent.last != 0)
        doc_.nodes[parent.last].next = index;
      else
        parent.first = index;
      parent.last = index;
      if (parent.kind == Node::Object) {
        Node& n = doc_.nodes[index];
        n.own_key = key_.own;
        n.key_at = key_.at;
        n.key_size = key_.size;
      }
    }
    return index;
  }
  // The key of a member and its colon.
  void member_key() {
    if (byte() != '"') throw Syntax{};
    if (stack_.size() == 1 && top_object_) {
      std::string own;
      const Text key = string_body(true, own);
      top_key_ = std::string(key.own ? std::string_view(own) : std::string_view(data_ + key.at, key.size));
    } else {
      key_ = string_body(building_, doc_.texts);
    }
    skip_blanks();
    if (byte() != ':') throw Syntax{};
  }
  // A value that holds no others has ended.
  void scalar_done() {
    if (building_ && stack_.size() == 2) finish();
  }
  void close() {
    stack_.pop_back();
    if (building_ && stack_.size() == 2)
      finish();
    else if (!building_ && stack_.size() == 1 && list_ == List::Reading)
      list_ = List::Read;
  }
  // A computation is complete: into the model, and its text let go.
  void finish() {
    building_ = false;
    doc_.input = data_;
    doc_.list_children();
    try {
      computations_.push_back(computation(JsonPlace("computations[" + std::to_string(index_) + "]"), Json(doc_, 1)));
    } catch (const Fault& fault) {
      fault_ = fault.message;
    } catch (const WrongKind&) {
      // A member of the wrong kind where the reader looked inside it.
      fault_ = "chybna stavba dokumentu";
    }
    ++index_;
    doc_.clear();
  }

  void values() {
    for (;;) {
      if (!building_) let_go();
      skip_blanks();
      const int c = peek();
      if (c == '{' || c == '[') {
        const bool object = c == '{';
        begin_value(object, true);
        ++pos_;
        const std::uint32_t node = building_ ? add(object ? Node::Object : Node::Array) : 0;
        stack_.push_back({object, node});
        skip_blanks();
        if (peek() == (object ? '}' : ']')) {
          ++pos_;
          close();
        } else {
          if (object) member_key();
          continue;
        }
      } else if (c == '"') {
        begin_value(false, false);
        ++pos_;
        const Text text = string_body(building_, doc_.texts);
        if (building_) {
          Node& n = doc_.nodes[add(Node::String)];
          n.own_text = text.own;
          n.text_at = text.at;
          n.text_size = text.size;
        }
        scalar_done();
      } else if (c == 't' || c == 'f' || c == 'n') {
        begin_value(false, false);
        literal(c == 't' ? "true" : c == 'f' ? "false" : "null");
        if (building_) add(c == 't' ? Node::True : c == 'f' ? Node::False : Node::Null);
        scalar_done();
      } else if (c == '-' || (c >= '0' && c <= '9')) {
        begin_value(false, false);
        if (building_) {
          const std::uint32_t index = add(Node::Null);
          Node n = doc_.nodes[index];
          number(&n);
          doc_.nodes[index] = n;
        } else {
          number(nullptr);
        }
        scalar_done();
      } else {
        throw Syntax{};
      }
      // After a value: a comma and the next value, or the end of its containers.
      for (;;) {
        if (stack_.empty()) return;
        skip_blanks();
        const int d = peek();
        if (d < 0) throw Syntax{};
        ++pos_;
        const bool object = stack_.back().object;
        if (d == ',') {
          if (object) {
            skip_blanks();
            member_key();
          }
          break;
        }
        if (d != (object ? '}' : ']')) throw Syntax{};
        close();
      }
    }
  }

  InputFile* file_ = nullptr;
  std::string storage_;
  const char* data_ = nullptr;
  std::size_t size_ = 0, pos_ = 0;

  std::vector<Frame> stack_;
  bool syntax_fault_ = false;
  bool top_object_ = false;
  std::string top_key_;
  List list_ = List::None;
  std::vector<ResultFile> computations_;
  std::optional<std::string> fault_;
  std::size_t index_ = 0;
  bool building_ = false;
  Document doc_;
  Text key_;
};

}  // namespace

bool looks_like_json(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && text[first] == '{';
}

StudyOutcome parse_study_text(std::string_view text) { return StudyParser(text).read(); }

InputOutcome read_input(const std::filesystem::path& path) {
  InputOutcome outcome;
  InputFile file;
  if (!file.open(path, outcome.error)) return outcome;
  // The kind of input is told by its first character other than a blank.
  std::string text;
  while (text.find_first_not_of(" \t\r\n") == std::string::npos && file.read(text, 1 << 16)) {
  }
  if (file.failed()) {
    outcome.error = file.error();
    return outcome;
  }
  if (!looks_like_json(text)) {
    // A result file is a few kilobytes: read whole.
    while (file.read(text, 1 << 16)) {
    }
    if (file.failed()) {
      outcome.error = file.error();
      return outcome;
    }
    ReadOutcome read = parse_result_text(text);
    if (!read.ok) {
      outcome.error = read.error;
      return outcome;
    }
    outcome.computations.push_back(std::move(read.file));
    outcome.ok = true;
    return outcome;
  }
  StudyOutcome study = StudyParser(file, std::move(text)).read();
  // A file that cannot be read to its end is said so, not taken for a document cut short.
  if (file.failed()) {
    outcome.error = file.error();
    return outcome;
  }
  if (!study.ok) {
    outcome.error = {0, study.error};
    return outcome;
  }
  if (study.computations.empty()) {
    outcome.error = {0, "dokument neobsahuje zadny vypocet"};
    return outcome;
  }
  outcome.computations = std::move(study.computations);
  outcome.ok = true;
  return outcome;
}

}  // namespace vorta::graf
