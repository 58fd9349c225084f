#include "study_reader.hpp"

#include <nlohmann/json.hpp>
#include <simdjson.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <initializer_list>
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
#include "record/basic_data.hpp"

namespace vorta::graf {

namespace {

// ---- The values of one computation ----------------------------------------------------------

// A value of the document that does not have the kind the reader took it for, where the reader
// looks inside it without asking first.
struct WrongKind {};

// A value of a computation as simdjson parsed it, read as the reader reads a JSON value: what
// kind it is, a member of an object by its key (the last of the key, should the key come twice,
// where simdjson would give the first), an element of an array, the members in the order of
// their keys. Valid while the parser holds the computation.
class Json {
 public:
  explicit Json(simdjson::dom::element e) : e_(e) {}

  bool is_null() const { return e_.type() == Type::NULL_VALUE; }
  bool is_boolean() const { return e_.type() == Type::BOOL; }
  bool is_number() const { return is_number_integer() || e_.type() == Type::DOUBLE; }
  bool is_number_integer() const { return e_.type() == Type::INT64 || e_.type() == Type::UINT64; }
  bool is_string() const { return e_.type() == Type::STRING; }
  bool is_array() const { return e_.type() == Type::ARRAY; }
  bool is_object() const { return e_.type() == Type::OBJECT; }

  // Elements of an array, members of an object; a value that holds no others counts as one,
  // null as none.
  std::size_t size() const {
    if (is_array()) return simdjson::dom::array(e_).size();
    if (is_object()) return simdjson::dom::object(e_).size();
    return is_null() ? 0 : 1;
  }
  Json operator[](std::size_t k) const {
    simdjson::dom::element found;
    if (!is_array() || simdjson::dom::array(e_).at(k).get(found) != simdjson::SUCCESS) throw WrongKind{};
    return Json(found);
  }
  // The elements of an array, in order.
  std::vector<Json> elements() const {
    if (!is_array()) throw WrongKind{};
    std::vector<Json> list;
    for (const simdjson::dom::element v : simdjson::dom::array(e_)) list.emplace_back(v);
    return list;
  }
  // Calls `visit` with each element of an array, in order.
  template <class Visit>
  void for_each(Visit visit) const {
    if (!is_array()) throw WrongKind{};
    for (const simdjson::dom::element v : simdjson::dom::array(e_)) visit(Json(v));
  }
  // The objects whose members were looked up are let go: the parser is about to parse anew,
  // and the text of a key of the next document may stand where one of the last stood.
  static void forget_objects() {
    for (MemberIndex& index : indexes().objects) index.first_key = nullptr;
  }
  bool contains(std::string_view key) const { return find(key).has_value(); }
  // The member of the key, when the value is an object that has it.
  std::optional<Json> member(std::string_view key) const {
    const auto found = find(key);
    if (!found) return std::nullopt;
    return Json(*found);
  }
  Json operator[](std::string_view key) const {
    const auto found = find(key);
    if (!found) throw WrongKind{};
    return Json(*found);
  }
  Json at(std::string_view key) const { return (*this)[key]; }

  template <class T>
  T get() const {
    if constexpr (std::is_same_v<T, std::string>) {
      if (!is_string()) throw WrongKind{};
      return std::string(std::string_view(e_));
    } else if constexpr (std::is_same_v<T, bool>) {
      if (!is_boolean()) throw WrongKind{};
      return bool(e_);
    } else {
      switch (e_.type()) {
        case Type::INT64:
          return static_cast<T>(std::int64_t(e_));
        case Type::UINT64:
          return static_cast<T>(std::uint64_t(e_));
        case Type::DOUBLE:
          return static_cast<T>(double(e_));
        default:
          throw WrongKind{};
      }
    }
  }

  // The members of an object by their keys in order, each key once (its last value).
  std::vector<std::pair<std::string, Json>> items() const {
    std::vector<std::pair<std::string, Json>> members;
    if (!is_object()) throw WrongKind{};
    for (const simdjson::dom::key_value_pair member : simdjson::dom::object(e_))
      members.emplace_back(std::string(member.key), Json(member.value));
    std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<std::string, Json>> once;
    for (std::size_t k = 0; k < members.size(); ++k)
      if (k + 1 == members.size() || members[k + 1].first != members[k].first) once.push_back(members[k]);
    return once;
  }

  // The value written as JSON, as a message or the settings of a computation quote it: by
  // nlohmann's writer, whose digits the pages have always shown.
  std::string dump() const { return as_json().dump(); }

 private:
  using Type = simdjson::dom::element_type;

  // The members of an object, each key once (its last value) at the place of its first, with
  // the place of the member found last. The reader asks for the members of an object mostly in
  // the order they are written, so that the next one asked for stands at or just after the
  // last: found without a walk over the object for each key. The objects read last are kept,
  // known by where the text of their first key stands in the parser's buffer, until the parser
  // parses anew (forget_objects).
  struct MemberIndex {
    struct Entry {
      std::uint64_t print;  // the length and first bytes of the key, to pass over others fast
      std::string_view key;
      simdjson::dom::element value;
    };
    const char* first_key = nullptr;
    std::vector<Entry> members;
    std::size_t last = 0;
  };
  static constexpr std::size_t kIndexedObjects = 8;
  struct Indexes {
    std::array<MemberIndex, kIndexedObjects> objects;
    std::size_t next = 0;
  };
  static Indexes& indexes() {
    thread_local Indexes kept;
    return kept;
  }
  static std::uint64_t print(std::string_view key) {
    std::uint64_t bytes = key.size();
    for (std::size_t k = 0; k < key.size() && k < 7; ++k)
      bytes |= std::uint64_t{static_cast<unsigned char>(key[k])} << (8 * k + 8);
    return bytes;
  }
  static MemberIndex& index_of(simdjson::dom::object object, const char* first_key) {
    Indexes& kept = indexes();
    for (MemberIndex& index : kept.objects)
      if (index.first_key == first_key) return index;
    MemberIndex& index = kept.objects[kept.next];
    kept.next = (kept.next + 1) % kIndexedObjects;
    index.first_key = first_key;
    index.members.clear();
    index.last = 0;
    std::uint64_t seen = 0;  // a bit for each key met, by its print: most keys are new at once
    for (const simdjson::dom::key_value_pair member : object) {
      const std::uint64_t p = print(member.key);
      const std::uint64_t bit = std::uint64_t{1} << ((p * 0x9E3779B97F4A7C15u) >> 58);
      if (seen & bit) {
        const auto earlier = std::find_if(index.members.begin(), index.members.end(), [&](const MemberIndex::Entry& e) {
          return e.print == p && e.key == member.key;
        });
        if (earlier != index.members.end()) {
          earlier->value = member.value;  // the last of a key counts
          continue;
        }
      }
      seen |= bit;
      index.members.push_back({p, member.key, member.value});
    }
    return index;
  }

  std::optional<simdjson::dom::element> find(std::string_view key) const {
    if (!is_object()) return std::nullopt;
    const simdjson::dom::object object(e_);
    const auto first = object.begin();
    if (first == object.end()) return std::nullopt;
    MemberIndex& index = index_of(object, first.key_c_str());
    const std::vector<MemberIndex::Entry>& members = index.members;
    const std::uint64_t p = print(key);
    const std::size_t n = members.size();
    for (std::size_t step = 0, k = index.last; step < n; ++step, k = k + 1 == n ? 0 : k + 1)
      if (members[k].print == p && members[k].key == key) {
        index.last = k;
        return members[k].value;
      }
    return std::nullopt;
  }
  nlohmann::json as_json() const {
    switch (e_.type()) {
      case Type::NULL_VALUE:
        return nullptr;
      case Type::BOOL:
        return bool(e_);
      case Type::INT64:
        return std::int64_t(e_);
      case Type::UINT64:
        return std::uint64_t(e_);
      case Type::DOUBLE:
        return double(e_);
      case Type::STRING:
        return std::string(std::string_view(e_));
      case Type::ARRAY: {
        nlohmann::json list = nlohmann::json::array();
        for (const simdjson::dom::element v : simdjson::dom::array(e_)) list.push_back(Json(v).as_json());
        return list;
      }
      case Type::OBJECT: {
        nlohmann::json object = nlohmann::json::object();
        for (const auto& [key, value] : items()) object[key] = value.as_json();
        return object;
      }
    }
    return nullptr;
  }

  simdjson::dom::element e_;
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
    const std::optional<Json> value = object.member(key);
    if (!value) throw Fault{place_ + "." + key + ": chybi"};
    return *value;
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
    std::size_t k = 0;
    v.for_each([&](const Json e) {
      if (!e.is_number()) throw Fault{place_ + "." + key + "[" + std::to_string(k) + "]: neni cislo"};
      target[k++] = e.get<double>();
    });
    for (; k < N; ++k) target[k] = 0.0;
  }
  JsonPlace inside(const std::string& key) const { return JsonPlace(place_ + "." + key); }
  Fault fault(const std::string& key, const std::string& what) const { return Fault{place_ + "." + key + ": " + what}; }
  JsonPlace item(const std::string& key, std::size_t k) const {
    const std::string number = std::to_string(k);
    std::string place;
    place.reserve(place_.size() + key.size() + number.size() + 3);
    place.append(place_).append(1, '.').append(key).append(1, '[').append(number).append(1, ']');
    return JsonPlace(std::move(place));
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
  if (const auto conditions = j.member("conditions"); conditions && conditions->is_string())
    run.conditions = conditions->get<std::string>();
  if (const auto weight = j.member("weight"); weight && weight->is_number()) run.weight = weight->get<double>();
  const Json stages = r.at(j, "stages");
  if (!stages.is_array() || stages.size() > static_cast<std::size_t>(kMaxStages))
    throw Fault{"stages: chybny seznam stupnu"};
  // A study keeps every computation's stages: no room beyond them.
  run.stages.reserve(stages.size());
  stages.for_each(
      [&](const Json stage) { run.stages.push_back(stage_row(r.item("stages", run.stages.size()), stage)); });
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

// ---- The recording beside the computation -------------------------------------------------

// A list of numbers or nulls (values the recording could not give) of a fixed length.
template <std::size_t N>
void optional_numbers(const JsonPlace& p, const Json object, const std::string& key, std::array<Real, N>& target) {
  const Json list = p.at(object, key);
  if (!list.is_array() || list.size() != N) throw p.fault(key, "chybny seznam cisel");
  for (std::size_t k = 0; k < N; ++k) {
    const Json v = list[k];
    if (v.is_null())
      target[k].reset();
    else if (v.is_number())
      target[k] = v.get<double>();
    else
      throw p.fault(key + "[" + std::to_string(k) + "]", "neni cislo");
  }
}

RecordingStage recording_stage(const JsonPlace& p, const Json j) {
  RecordingStage stage;
  stage.label = utf8_to_cp1250(p.text(j, "label"));
  stage.time_s = p.number_or_null(j, "time_s");
  stage.time_share = p.number_or_null(j, "time_share");
  stage.TAU = p.number_or_null(j, "TAU");
  stage.C = p.number_or_null(j, "C");
  stage.coast_C = p.number_or_null(j, "coast_C");
  optional_numbers(p, j, "MI", stage.MI);
  optional_numbers(p, j, "coast_MI", stage.coast_MI);
  optional_numbers(p, j, "cycles", stage.cycles);
  optional_numbers(p, j, "coast_cycles", stage.coast_cycles);
  return stage;
}

RecordingRun recording_run(const JsonPlace& p, const Json j) {
  RecordingRun run;
  run.run = p.whole(j, "run");
  const Json stages = p.at(j, "stages");
  if (!stages.is_array() || stages.size() > static_cast<std::size_t>(kMaxStages))
    throw p.fault("stages", "chybny seznam stupnu");
  for (std::size_t k = 0; k < stages.size(); ++k) run.stages.push_back(recording_stage(p.item("stages", k), stages[k]));
  optional_numbers(p, j, "total_cycles", run.total_cycles);
  optional_numbers(p, j, "total_coast_cycles", run.total_coast_cycles);
  run.CC = p.number_or_null(j, "CC");
  run.coast_CC = p.number_or_null(j, "coast_CC");
  optional_numbers(p, j, "MIS", run.MIS);
  optional_numbers(p, j, "coast_MIS", run.coast_MIS);
  return run;
}

// The member `measured`: the recording's facts and its counts per run.
Recording recording(const JsonPlace& p, const Json j) {
  Recording m;
  m.file = utf8_to_cp1250(p.text(j, "file"));
  m.shaft = utf8_to_cp1250(p.text(j, "shaft"));
  if (const auto from = j.member("distance_from"); from && from->is_string())
    m.distance_from = utf8_to_cp1250(from->get<std::string>());
  for (auto [key, target] : {std::pair{"samples", &m.samples},
                             {"duration_s", &m.duration_s},
                             {"counted_s", &m.counted_s},
                             {"gap_limit_s", &m.gap_limit_s},
                             {"gap_count", &m.gap_count},
                             {"gap_s", &m.gap_s},
                             {"distance_km", &m.distance_km},
                             {"scale", &m.scale},
                             {"no_stage_time_s", &m.no_stage_time_s},
                             {"zero_torque_revolutions", &m.zero_torque_revolutions},
                             {"above_top_revolutions", &m.above_top_revolutions}})
    *target = p.number_or_null(j, key);
  const Json gaps = p.at(j, "gaps");
  if (!gaps.is_array()) throw p.fault("gaps", "neni seznam");
  for (std::size_t k = 0; k < gaps.size(); ++k) {
    const JsonPlace g = p.item("gaps", k);
    m.gaps.push_back({g.whole(gaps[k], "line"), g.number(gaps[k], "from_s"), g.number(gaps[k], "to_s")});
  }
  optional_numbers(p, j, "no_stage_cycles", m.no_stage_cycles);
  optional_numbers(p, j, "no_stage_coast_cycles", m.no_stage_coast_cycles);
  const Json runs = p.at(j, "runs");
  if (!runs.is_array()) throw p.fault("runs", "neni seznam");
  for (std::size_t k = 0; k < runs.size(); ++k) m.runs.push_back(recording_run(p.item("runs", k), runs[k]));
  return m;
}

// The member `key` of `parent`: {"measured": x, "synthesised": y, "ratio": x / y}, numbers or
// null, or lists of them.
Measured side_by_side(const JsonPlace& parent, const Json object, const std::string& key) {
  const Json j = parent.at(object, key);
  if (!j.is_object()) throw parent.fault(key, "neni objekt");
  const JsonPlace p = parent.inside(key);
  return {p.number_or_null(j, "measured"), p.number_or_null(j, "synthesised"), p.number_or_null(j, "ratio")};
}
template <std::size_t N>
MeasuredList<N> side_by_side_list(const JsonPlace& parent, const Json object, const std::string& key) {
  const Json j = parent.at(object, key);
  if (!j.is_object()) throw parent.fault(key, "neni objekt");
  const JsonPlace p = parent.inside(key);
  MeasuredList<N> list;
  optional_numbers(p, j, "measured", list.measured);
  optional_numbers(p, j, "synthesised", list.synthesised);
  optional_numbers(p, j, "ratio", list.ratio);
  return list;
}

// The member `comparison`: the recording beside the model per level, exponent, stage and component.
Comparison comparison(const JsonPlace& p, const Json j) {
  Comparison c;
  c.torques_at = utf8_to_cp1250(p.text(j, "torques_at"));
  if (j.contains("levels")) c.levels = side_by_side_list<kLevels>(p, j, "levels");
  if (j.contains("MI")) c.MI = side_by_side_list<6>(p, j, "MI");
  const Json stages = p.at(j, "stages");
  if (!stages.is_array()) throw p.fault("stages", "neni seznam");
  for (std::size_t k = 0; k < stages.size(); ++k) {
    const JsonPlace s = p.item("stages", k);
    const Json e = stages[k];
    StageComparison stage;
    stage.run = s.whole(e, "run");
    stage.label = utf8_to_cp1250(s.text(e, "label"));
    stage.time_share = side_by_side(s, e, "time_share");
    stage.C = side_by_side(s, e, "C");
    stage.MI = side_by_side_list<6>(s, e, "MI");
    stage.cycles = side_by_side_list<kLevels>(s, e, "cycles");
    c.stages.push_back(std::move(stage));
  }
  const Json components = p.at(j, "components");
  if (!components.is_array()) throw p.fault("components", "neni seznam");
  for (std::size_t k = 0; k < components.size(); ++k) {
    const JsonPlace s = p.item("components", k);
    c.damage.emplace_back(utf8_to_cp1250(s.text(components[k], "name")),
                          side_by_side(s, components[k], "damage"));
  }
  return c;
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
  // A recording counted beside the computation; documents without one have neither member.
  for (const char* key : {"measured", "comparison"})
    if (j.contains(key) && !j[key].is_object()) throw r.fault(key, "neni objekt");
  if (j.contains("measured")) file.recording = recording(r.inside("measured"), j["measured"]);
  if (j.contains("comparison")) file.comparison = comparison(r.inside("comparison"), j["comparison"]);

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

// Reads a JSON document of vorta-calc keeping only the computations. simdjson parses a value
// only when it holds the whole of its text, so the document is parsed in parts: each element of
// the list `computations` on its own (turned into the model and let go before the next), and at
// the end the frame of the document, its text with a 0 in place of each element. Replacing a
// valid value by another keeps a document valid, so the document is valid JSON exactly when
// the frame and every element are. From a file the text is read piece by piece and only the
// text of the element being read is kept besides the frame (a few hundred bytes for a document
// of vorta-calc), so that a study of any length needs the memory of one computation's text and
// of the models read. A fault of the document's syntax anywhere outranks a fault of a
// computation; a fault of a computation ends the reading of the computations, and the rest of
// the document is only checked.
//
// Where an element begins and ends is found by a scan of the text, the one thing simdjson has
// no call for (its parse_many and iterate_many split a text of whole documents side by side, not
// the elements of a list inside one, and need the whole text at once). The scan follows only
// what JSON's grammar needs to tell the structure: a string runs from a quote to the next quote
// that no backslash escapes, and outside strings the brackets open and close lists and objects,
// a comma ends an element. Everything else (the escapes themselves, numbers, literals, UTF-8,
// the order of the brackets) simdjson checks. The scan agrees with simdjson on every valid
// document; where the text is not valid JSON it may cut it wrongly, but then the frame or an
// element is not valid either and the document is refused.
class StudyParser {
 public:
  explicit StudyParser(std::string_view text) : data_(text.data()), size_(text.size()) {}
  StudyParser(InputFile& file, std::string head) : file_(&file), storage_(std::move(head)) { sync(); }

  StudyOutcome read() {
    const bool valid = scan() && parser_.parse(frame_).error() == simdjson::SUCCESS;
    StudyOutcome outcome;
    if (!valid) {
      outcome.error = "neplatny dokument JSON";
    } else if (list_ != List::Read) {
      outcome.error = "neni to dokument programu vorta-calc (chybi computations)";
    } else if (fault_) {
      outcome.error = *fault_;
    } else if (computations_.empty()) {
      // Nothing to draw: a document of a study without computations (an empty shard) is said so.
      outcome.error = "dokument neobsahuje zadny vypocet";
    } else {
      outcome.ok = true;
      outcome.computations = std::move(computations_);
    }
    return outcome;
  }

 private:
  static constexpr std::size_t kPiece = 1 << 16;
  // The characters that tell the structure outside strings: a string's quote, the brackets and
  // the comma.
  static constexpr std::array<bool, 256> kStructural = [] {
    std::array<bool, 256> table{};
    for (const char c : {'"', '{', '}', '[', ']', ','}) table[static_cast<unsigned char>(c)] = true;
    return table;
  }();

#if defined(__SSE2__)
  // The places among sixteen characters of the text of the given characters: a bit for each.
  static unsigned places(__m128i bytes, std::initializer_list<char> wanted) {
    __m128i hit = _mm_setzero_si128();
    for (const char c : wanted) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)));
    return static_cast<unsigned>(_mm_movemask_epi8(hit));
  }
#endif

  // The list of computations: not met yet, a member of another kind, being read, read.
  enum class List { None, Wrong, Reading, Read };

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
  // The text before the current place is let go (it is in the frame, or read as an element).
  void let_go() {
    if (file_ != nullptr && pos_ > 0) {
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
  static bool blank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

  // ---- The frame ----

  // The document to its end; false where it is not JSON.
  bool scan() {
    // A byte order mark may stand before the document; simdjson does not take one.
    for (const int mark : {0xEF, 0xBB, 0xBF}) {
      if (peek() != mark) {
        if (mark == 0xEF) break;
        return false;  // a byte order mark cut short
      }
      ++pos_;
    }
    for (int c = peek(); c >= 0; c = peek()) {
      if (list_ == List::Reading && depth_ == 2 && !in_string_ && !blank(c) && c != ',' && c != ']' && c != '}') {
        if (!element()) return false;
        continue;
      }
      ++pos_;
      frame_.push_back(static_cast<char>(c));
      frame_byte(c);
      if (pos_ >= kPiece) let_go();
    }
    return true;
  }

  // A character of the frame. Only the members of the top object are followed: a key, its
  // colon, and whether the value of `computations` is a list.
  void frame_byte(int c) {
    if (in_string_) {
      if (escaped_) {
        escaped_ = false;
      } else if (c == '\\') {
        escaped_ = true;
      } else if (c == '"') {
        in_string_ = false;
        if (depth_ == 1) string_end_ = frame_.size();
      }
      return;
    }
    if (depth_ == 1 && top_object_ && member_value_ && !blank(c)) {
      member_value_ = false;
      if (computations_key_) begin_list(c == '[');
    }
    switch (c) {
      case '"':
        in_string_ = true;
        if (depth_ == 1) string_at_ = frame_.size() - 1;
        break;
      case ':':
        if (depth_ == 1 && top_object_) {
          member_value_ = true;
          computations_key_ = is_computations(std::string_view(frame_).substr(string_at_, string_end_ - string_at_));
        }
        break;
      case '{':
      case '[':
        if (depth_ == 0) top_object_ = c == '{';
        ++depth_;
        break;
      case '}':
      case ']':
        if (depth_ > 0) --depth_;
        if (depth_ == 1 && list_ == List::Reading) list_ = List::Read;
        break;
      default:
        break;
    }
  }

  // Is the key (its text with the quotes) "computations", once its escapes are read?
  bool is_computations(std::string_view key) {
    if (key.size() < 2) return false;
    if (key.find('\\') == std::string_view::npos) return key == "\"computations\"";
    std::string_view text;
    return parser_.parse(key.data(), key.size()).get(text) == simdjson::SUCCESS && text == "computations";
  }

  // The member `computations` begins: the last member of the name counts.
  void begin_list(bool list) {
    computations_.clear();
    fault_.reset();
    index_ = 0;
    list_ = list ? List::Reading : List::Wrong;
  }

  // ---- The computations ----

  // An element of the list of computations, from its first character to the comma or bracket
  // that ends it, parsed by simdjson and read as a computation; false where it is not JSON.
  bool element() {
    if (pos_ >= kPiece) let_go();
    const std::size_t start = pos_;
    std::size_t depth = 0;
    bool in_string = false, escaped = false;
    for (bool ended = false; !ended;) {
      if (pos_ == size_ && !more()) return false;  // the document ends inside the list
      // The text at hand, to its end or to the end of the element.
      const char* p = data_ + pos_;
      const char* const end = data_ + size_;
      while (p != end) {
#if defined(__SSE2__)
        // Sixteen characters at a time, where the processor compares them so: only the places
        // of the characters that tell the structure are visited, in order, by the same rules.
        if (!escaped && end - p >= 16) {
          const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
          // A comma counts only where it can end the element: outside its brackets.
          const unsigned commas = places(bytes, {','});
          unsigned mask = places(bytes, {'"', '\\', '{', '}', '[', ']'}) | (depth == 0 ? commas : 0u);
          int next = 0;  // the first place still to look at: past an escape's character
          for (; mask != 0; mask &= mask - 1) {
            const int k = std::countr_zero(mask);
            if (k < next) continue;  // the character of an escape, even a quote
            const char c = p[k];
            if (in_string) {
              if (c == '\\')
                next = k + 2;
              else if (c == '"')
                in_string = false;
            } else if (c == '"') {
              in_string = true;
            } else if (c == '{' || c == '[') {
              ++depth;
            } else if (c == '\\') {
              continue;  // outside a string not JSON at all: simdjson refuses it
            } else if (depth == 0) {
              p += k;
              ended = true;  // the comma or bracket after the element
              break;
            } else if (c != ',' && --depth == 0) {
              mask |= commas & ~((2u << k) - 1);  // the commas after the element's last bracket
            }
          }
          if (ended) break;
          escaped = next > 16;  // a backslash last: the escape's character begins the next sixteen
          p += 16;
          continue;
        }
#endif
        if (escaped) {
          escaped = false;
          ++p;
        } else if (in_string) {
          while (p != end && *p != '"' && *p != '\\') ++p;
          if (p == end) break;
          if (*p == '\\')
            escaped = true;  // the character after it is the escape's, even a quote
          else
            in_string = false;
          ++p;
        } else {
          while (p != end && !kStructural[static_cast<unsigned char>(*p)]) ++p;
          if (p == end) break;
          const char c = *p;
          if (c == '"') {
            in_string = true;
          } else if (c == '{' || c == '[') {
            ++depth;
          } else if (depth == 0) {
            ended = true;  // the comma or bracket after the element
            break;
          } else if (c != ',') {
            --depth;
          }
          ++p;
        }
      }
      pos_ = static_cast<std::size_t>(p - data_);
    }
    // Read from a file, the element is parsed where it stands, in a buffer with the room past its
    // end that simdjson reads into; a text given whole simdjson copies into such a buffer.
    const bool room = file_ != nullptr;
    if (room && storage_.capacity() < pos_ + simdjson::SIMDJSON_PADDING) {
      storage_.reserve(pos_ + simdjson::SIMDJSON_PADDING);
      sync();
    }
    simdjson::dom::element value;
    if (parser_.parse(data_ + start, pos_ - start, !room).get(value) != simdjson::SUCCESS) return false;
    Json::forget_objects();
    frame_.push_back('0');
    if (fault_) return true;
    try {
      computations_.push_back(computation(JsonPlace("computations[" + std::to_string(index_) + "]"), Json(value)));
    } catch (const Fault& fault) {
      fault_ = fault.message;
    } catch (const WrongKind&) {
      // A member of the wrong kind where the reader looked inside it.
      fault_ = "chybna stavba dokumentu";
    }
    ++index_;
    return true;
  }

  InputFile* file_ = nullptr;
  std::string storage_;
  const char* data_ = nullptr;
  std::size_t size_ = 0, pos_ = 0;

  simdjson::dom::parser parser_;
  std::string frame_;  // the document without the elements of its lists of computations
  std::size_t depth_ = 0;
  bool in_string_ = false, escaped_ = false;
  bool top_object_ = false;
  std::size_t string_at_ = 0, string_end_ = 0;  // the last string of the top object, in the frame
  bool member_value_ = false, computations_key_ = false;
  List list_ = List::None;
  std::vector<ResultFile> computations_;
  std::optional<std::string> fault_;
  std::size_t index_ = 0;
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
  outcome.computations = std::move(study.computations);
  outcome.ok = true;
  return outcome;
}

}  // namespace vorta::graf
