#include "job_component.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "job.hpp"
#include "study/component_figures.hpp"

namespace vorta::calc {

using study::check_expression;
using study::DeclaredComponent;
using study::Figure;
using study::FigureRange;
using study::kFigureNames;
using study::kProgram;

namespace {

// What the reader of a key of one [[component]] works with.
struct ComponentTable {
  const toml::table& table;
  const ComponentDefaults& defaults;
  DeclaredComponent& declared;
  std::vector<std::string>& errors;
  bool knee_given = false;  ///< knee_cycles holds a number or an expression

  void fault(const std::string& field, const std::string& message) const {
    errors.push_back(std::string(kProgram) + ": " + declared.where + field + ": " + message);
  }
  FieldFault faults() const {
    return [this](const std::string& field, const std::string& message) { fault(field, message); };
  }
  Component& component() const { return declared.component; }
};

// Reads one key; `node` is null where the table does not hold the key.
using ComponentKeyReader = void (*)(ComponentTable&, const toml::node* node);

struct ComponentKey {
  std::string_view name;
  ComponentKeyReader read;
};

void read_name(ComponentTable& t, const toml::node* node) {
  t.component().name = node && node->as_string() ? node->as_string()->get() : "";
  if (t.component().name.empty()) t.fault("name", "chybi nazev");
}

void read_aggregate(ComponentTable& t, const toml::node* node) {
  if (!node) return t.fault("aggregate", "chybi (gearbox, auxiliary, axle, wheel)");
  const auto text = node->value<std::string>();
  const std::optional<std::size_t> index = text ? aggregate_index(*text) : std::nullopt;
  if (!index)
    t.fault("aggregate", "povoleno gearbox, auxiliary, axle, wheel");
  else
    t.declared.aggregate = *index;
}

// stages = "all" or ["S 4H", ...]; every stage when not given.
void read_stages(ComponentTable& t, const toml::node* node) {
  if (!node) return;
  std::vector<std::string>& stages = t.component().stages;
  const auto* list = node->as_array();
  if (node->value<std::string>() == std::optional<std::string>("all")) {
    stages.clear();
  } else if (list && !list->empty() && list->is_homogeneous(toml::node_type::string)) {
    for (const toml::node& element : *list) stages.push_back(stage_name(element.as_string()->get()));
  } else {
    t.fault("stages", "ocekavano \"all\" nebo seznam oznaceni stupnu [\"S 4H\", ...]");
  }
}

// A figure of the S-N line: a number within a range in which the damage and the lives stay
// finite numbers, or an expression evaluated for each computation (and checked there). True
// when the figure is given and sound.
bool read_figure(ComponentTable& t, const toml::node* node, Figure which, double& target, bool required) {
  const char* field = kFigureNames[static_cast<std::size_t>(which)];
  if (!node) {
    if (required) t.fault(field, "chybi (cislo > 0)");
    return false;
  }
  if (const auto* text = node->as_string()) {
    if (const std::string e = check_expression(text->get()); !e.empty()) {
      t.fault(field, "vyraz \"" + text->get() + "\": " + e);
      return false;
    }
    t.declared.expressions[static_cast<std::size_t>(which)] = text->get();
    return true;
  }
  const auto value = node->value<double>();
  if (!value || !(*value > 0.0) || !std::isfinite(*value) || node->is_boolean()) {
    t.fault(field, node->is_number() ? "ocekavano cislo > 0" : "ocekavano cislo > 0 nebo vyraz v uvozovkach");
    return false;
  }
  const FigureRange range = figure_range(which);
  if (*value < range.low || *value > range.high) {
    t.fault(field, std::string("mimo povoleny rozsah (") + range.text + ")");
    return false;
  }
  target = *value;
  return true;
}

// A knee given as an expression holds a value only once evaluated for a computation.
void read_knee(ComponentTable& t, const toml::node* node) {
  double knee = 0.0;
  t.knee_given = read_figure(t, node, Figure::Knee, knee, false);
  if (t.knee_given && t.declared.expressions[static_cast<std::size_t>(Figure::Knee)].empty())
    t.component().knee_cycles = knee;
}

// The line as a whole, once all its figures are read: the rules below the knee need a knee, and
// the declared point must lie on the line above it.
void check_line(ComponentTable& t) {
  const Component& c = t.component();
  if (c.rule != DamageRule::Elementary && !t.knee_given && !t.table.get("knee_cycles"))
    t.fault("rule", std::string(c.rule == DamageRule::Haibach ? "haibach" : "original") +
                        " potrebuje koleno krivky: zadejte knee_cycles (>= cycles)");
  if (c.knee_cycles && c.cycles > 0.0 && *c.knee_cycles < c.cycles) {
    auto typed = [&](const char* field) { return number_text(*t.table.get(field)).value_or("?"); };
    t.fault("knee_cycles", "koleno " + typed("knee_cycles") + " cyklu lezi pred zadanym bodem krivky (cycles " +
                               typed("cycles") + "): knee_cycles musi byt >= cycles");
  }
}

// The damage rule, the last figure of the line, after which the line is checked whole.
void read_rule(ComponentTable& t, const toml::node* node) {
  if (node) {
    const auto text = node->value<std::string>();
    if (text == std::optional<std::string>("elementary"))
      t.component().rule = DamageRule::Elementary;
    else if (text == std::optional<std::string>("haibach"))
      t.component().rule = DamageRule::Haibach;
    else if (text == std::optional<std::string>("original"))
      t.component().rule = DamageRule::Original;
    else
      t.fault("rule", "povoleno elementary, haibach, original");
  }
  check_line(t);
}

// The class torque and the required life of [defaults], unless the component says its own.
void read_class_torque_key(ComponentTable& t, const toml::node* node) {
  t.component().class_torque = t.defaults.class_torque;
  if (node) read_class_torque(*node, t.component().class_torque, t.faults());
}

// required_life_km and required_life_h are read as a pair: giving both is a fault.
void read_required_life_pair(ComponentTable& t, const toml::node*) {
  t.declared.required = t.defaults.required;
  if (t.table.get("required_life_km") || t.table.get("required_life_h"))
    t.declared.required = read_required_life(t.table, t.faults());
}

// exponent, torque_Nm and cycles: the point of the line and its slope, which every component has.
template <Figure which, double Component::*target>
void read_required_figure(ComponentTable& t, const toml::node* node) {
  read_figure(t, node, which, t.component().*target, true);
}

// The keys in the order they are read, which is the order of their messages.
constexpr std::array<ComponentKey, 11> kComponentKeys{{
    {"name", read_name},
    {"aggregate", read_aggregate},
    {"stages", read_stages},
    {"exponent", read_required_figure<Figure::Exponent, &Component::exponent>},
    {"torque_Nm", read_required_figure<Figure::Torque, &Component::torque_Nm>},
    {"cycles", read_required_figure<Figure::Cycles, &Component::cycles>},
    {"knee_cycles", read_knee},
    {"rule", read_rule},
    {"class_torque", read_class_torque_key},
    {"required_life_km", read_required_life_pair},
    {"required_life_h", [](ComponentTable&, const toml::node*) {}},  // read with required_life_km
}};

}  // namespace

bool read_component(const toml::table& table, std::size_t number, const std::string& file,
                    const ComponentDefaults& defaults, std::vector<std::string>& errors, DeclaredComponent& declared) {
  const toml::node* name_node = table.get("name");
  const std::string name = name_node && name_node->as_string() ? name_node->as_string()->get() : "";
  declared.where = file + ": [[component]] " + std::to_string(number) + (name.empty() ? "" : " (" + name + ")") + ": ";
  const std::size_t before = errors.size();
  ComponentTable t{table, defaults, declared, errors};
  for (const ComponentKey& key : kComponentKeys) key.read(t, table.get(key.name));
  std::string known;
  for (const ComponentKey& key : kComponentKeys) known += (known.empty() ? "" : ", ") + std::string(key.name);
  for (const auto& [key, node] : table)
    if (std::ranges::find(kComponentKeys, key.str(), &ComponentKey::name) == kComponentKeys.end())
      t.fault(std::string(key.str()), "neznama polozka (" + known + ")");
  return errors.size() == before;
}

std::vector<std::string_view> component_keys() {
  std::vector<std::string_view> names;
  for (const ComponentKey& key : kComponentKeys) names.push_back(key.name);
  return names;
}

}  // namespace vorta::calc
