#include "job.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>

#include "study/component_figures.hpp"
#include "study/input_files.hpp"
#include "toml_parser.hpp"
#include "toml_wording.hpp"

namespace vorta::calc {

using study::check_expression;
using study::DeclaredComponent;
using study::Figure;
using study::FigureRange;
using study::kFigureNames;
using study::kJobFileLimit;
using study::kProgram;
using study::Options;
using study::read_input;

namespace {

namespace fs = std::filesystem;

// A number of the job as the command line would type it: integers without a point, others in
// their shortest form.
std::optional<std::string> number_text(const toml::node& node) {
  if (const auto* i = node.as_integer()) return std::to_string(i->get());
  if (const auto* f = node.as_floating_point()) {
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, f->get()).ptr;
    return std::string(buffer, end);
  }
  return std::nullopt;
}

// A number, or an array of numbers, as "V1,V2,...". `count` asks for exactly that many.
std::optional<std::string> numbers_text(const toml::node& node, std::size_t count = 0) {
  if (const auto* list = node.as_array()) {
    if (list->empty() || (count != 0 && list->size() != count)) return std::nullopt;
    std::string text;
    for (const toml::node& element : *list) {
      const auto one = number_text(element);
      if (!one) return std::nullopt;
      text += (text.empty() ? "" : ",") + *one;
    }
    return text;
  }
  if (count > 1) return std::nullopt;
  return number_text(node);
}

// What [defaults] gives every [[component]] that does not say it itself.
struct ComponentDefaults {
  std::optional<RequiredLife> required;
  ClassTorque class_torque = ClassTorque::Upper;
};

// A required life (required_life_km or required_life_h) of a table, or none; a fault is
// reported through `fault(field, message)`.
template <typename Fault>
std::optional<RequiredLife> read_required_life(const toml::table& table, Fault&& fault) {
  const toml::node* km = table.get("required_life_km");
  const toml::node* h = table.get("required_life_h");
  if (km && h) {
    fault("required_life_km, required_life_h",
          "zadejte jen jednu pozadovanou zivotnost: v km (required_life_km) nebo v hodinach jizdy (required_life_h)");
    return std::nullopt;
  }
  if (!km && !h) return std::nullopt;
  const char* field = km ? "required_life_km" : "required_life_h";
  const auto value = (km ? km : h)->value<double>();
  if (!value || !(*value > 0.0) || !std::isfinite(*value) || (km ? km : h)->is_boolean()) {
    fault(field, std::string("ocekavano kladne konecne cislo, napr. ") +
                     (km ? "required_life_km = 1000000" : "required_life_h = 20000"));
    return std::nullopt;
  }
  return RequiredLife{*value, h != nullptr};
}

// class_torque = "upper" | "middle"; false on a fault (reported).
template <typename Fault>
bool read_class_torque(const toml::node& node, ClassTorque& target, Fault&& fault) {
  const auto text = node.value<std::string>();
  if (text == std::optional<std::string>("upper"))
    target = ClassTorque::Upper;
  else if (text == std::optional<std::string>("middle"))
    target = ClassTorque::Middle;
  else {
    fault("class_torque", "povoleno \"upper\" (horni mez tridy L/10 x MM) nebo \"middle\" (stred tridy)");
    return false;
  }
  return true;
}

class Reader {
 public:
  Reader(std::string file, std::vector<std::string>& errors)
      : file_(std::move(file)), folder_(fs::path(file_).parent_path()), errors_(errors) {}

  const ComponentDefaults& component_defaults() const { return component_defaults_; }

  // A path of the job, relative to the job file's folder; "-" stays standard output.
  std::string path(const std::string& name) const {
    if (name == "-" || fs::path(name).is_absolute()) return name;
    return (folder_ / name).lexically_normal().string();
  }

  void error(const std::string& table, const std::string& field, const std::string& message) {
    errors_.push_back(std::string(kProgram) + ": " + file_ + ": " + table + ": " + field + ": " + message);
  }

  // Reads the fields of one table into a part; a [[computation]] table starts from the defaults.
  void read(const toml::table& table, const std::string& name, Part& part) {
    Options& o = part.options;
    o.from_job = true;
    if (name == "[defaults]")
      component_defaults_.required =
          read_required_life(table, [&](const std::string& field, const std::string& m) { error(name, field, m); });
    for (const auto& [key_node, node] : table) {
      const std::string key(key_node.str());
      if (key == "required_life_km" || key == "required_life_h" || key == "class_torque") {
        // What the components are held to: for all of them, or each in its [[component]].
        if (name != "[defaults]")
          error(name, key, "patri do [defaults] nebo do [[component]]");
        else if (key == "class_torque")
          read_class_torque(node, component_defaults_.class_torque,
                            [&](const std::string& field, const std::string& m) { error(name, field, m); });
      } else if (key == "vehicle") {
        o.vehicles.clear();
        if (const auto* s = node.as_string()) {
          o.vehicles.push_back(path(s->get()));
        } else if (const auto* list = node.as_array(); list && !list->empty()) {
          for (const toml::node& element : *list)
            if (const auto* v = element.as_string())
              o.vehicles.push_back(path(v->get()));
            else
              error(name, key, "ocekavan nazev souboru nebo seznam nazvu");
        } else {
          error(name, key, "ocekavan nazev souboru nebo seznam nazvu");
        }
      } else if (key == "conditions") {
        o.conditions.clear();
        auto one = [&](const toml::node& element) {
          if (const auto* s = element.as_string())
            o.conditions.push_back(s->get());
          else if (const auto* i = element.as_integer())
            o.conditions.push_back(std::to_string(i->get()));
          else
            error(name, key, "ocekavan kod (11), sada (\"12/16\"), \"all\" nebo jejich seznam");
        };
        if (const auto* list = node.as_array()) {
          if (list->empty()) error(name, key, "prazdny seznam");
          for (const toml::node& element : *list) one(element);
        } else {
          one(node);
        }
      } else if (key == "aggregate") {
        if (const auto* s = node.as_string())
          o.aggregate = s->get();
        else
          error(name, key, "ocekavano gearbox, auxiliary, axle nebo wheel");
      } else if (key == "path_shares") {
        // [L1, L2] for every vehicle whose reduction needs them, or { "FILE.dat" = [L1, L2], ... }
        // for the vehicles named; a table's path_shares replace those of the defaults.
        auto pair = [](const toml::node& value) -> std::optional<std::array<float, 2>> {
          const auto* list = value.as_array();
          if (!list || !numbers_text(value, 2)) return std::nullopt;
          return std::array<float, 2>{static_cast<float>(list->at(0).value_or(0.0)),
                                      static_cast<float>(list->at(1).value_or(0.0))};
        };
        o.path_shares.reset();
        o.vehicle_path_shares.clear();
        o.path_shares_from = name == "[defaults]" ? file_ + ": " + name + ": " : "";
        if (const auto* vehicles = node.as_table(); vehicles && !vehicles->empty()) {
          for (const auto& [file_key, value] : *vehicles) {
            const std::string file(file_key.str());
            if (const auto shares = pair(value))
              o.vehicle_path_shares.push_back({path(file), file, *shares});
            else
              error(name, key + ".\"" + file + "\"", "ocekavano [L1, L2]");
          }
        } else if (const auto shares = pair(node)) {
          o.path_shares = *shares;
        } else {
          error(name, key, node.is_table() ? "ocekavano { \"VOZIDLO.dat\" = [L1, L2], ... }" : "ocekavano [L1, L2]");
        }
      } else if (key == "special" || key == "data" || key == "vary" || key == "free_model") {
        const auto* items = node.as_table();
        if (!items) {
          error(name, key, "ocekavana tabulka NAZEV = hodnota");
          continue;
        }
        std::vector<std::string>& target = key == "data" ? o.data : key == "vary" ? o.sweeps : o.settings;
        // In the order written: the first item of `vary` varies slowest, as the first --vary.
        std::vector<std::pair<std::string, const toml::node*>> written;
        for (const auto& [item_key, value] : *items) written.emplace_back(std::string(item_key.str()), &value);
        std::ranges::stable_sort(written, {}, [](const auto& entry) {
          const toml::source_position at = entry.second->source().begin;
          return std::pair{at.line, at.column};
        });
        for (const auto& [item, value_node] : written) {
          const toml::node& value = *value_node;
          const std::string field = key + "." + item;
          std::optional<std::string> text;
          if (key == "free_model") {
            if (item != "BETA" && item != "GAMA" && item != "DELTA") {
              error(name, field, "neznama polozka (BETA, GAMA, DELTA)");
              continue;
            }
            text = numbers_text(value, 6);
            if (!text) error(name, field, "ocekavano 6 cisel, jedno na tridu");
          } else if (key == "vary") {
            if (const auto* list = value.as_array(); list && !list->empty()) {
              std::string joined;
              for (const toml::node& element : *list) {
                const auto one =
                    element.as_string() ? std::optional<std::string>(element.as_string()->get()) : number_text(element);
                if (!one) joined.clear();
                if (!one) break;
                joined += (joined.empty() ? "" : ",") + *one;
              }
              if (!joined.empty()) text = joined;
            }
            if (!text) error(name, field, "ocekavan seznam hodnot [H1, H2, ...]");
          } else {
            text = value.as_string() ? std::optional<std::string>(value.as_string()->get()) : numbers_text(value);
            if (!text) error(name, field, "ocekavano cislo nebo seznam cisel");
          }
          if (text) {
            // A later table replaces what the defaults set for the same item.
            const std::string prefix = item + "=";
            std::erase_if(target, [&](const std::string& s) { return s.starts_with(prefix); });
            target.push_back(prefix + *text);
          }
        }
      } else if (key == "print" || key == "result" || key == "json" || key == "csv") {
        std::string& target = key == "print"    ? part.outputs.print
                              : key == "result" ? part.outputs.result
                              : key == "json"   ? part.outputs.json
                                                : part.outputs.csv;
        if (const auto* s = node.as_string(); s && !s->get().empty())
          target = path(s->get());
        else
          error(name, key, "ocekavan nazev souboru");
      } else if (key == "measured" || key == "measured_at") {
        // The vehicle's recording set beside the model, and the shaft it was taken at.
        if (const auto* s = node.as_string(); s && !s->get().empty())
          (key == "measured" ? o.measured : o.measured_at) = key == "measured" ? path(s->get()) : s->get();
        if (key == "measured_at" && o.measured_detail.empty()) o.measured_detail = "measured_at";
        else
          error(name, key, key == "measured" ? "ocekavan nazev souboru zaznamu (CSV)"
                                             : "ocekavano clutch, gearbox, auxiliary, axle nebo wheel");
      } else if (key == "measured_gap_s") {
        if (o.measured_detail.empty()) o.measured_detail = "measured_gap_s";
        if (const auto* number = node.as_floating_point())
          o.measured_gap_s = number->get();
        else if (const auto* whole = node.as_integer())
          o.measured_gap_s = static_cast<double>(whole->get());
        else
          error(name, key, "ocekavano cislo (sekundy)");
      } else if (key == "mix") {
        // [{conditions = "11", weight = 0.5}, ...] as the command line's 11:0.5,...
        std::string text;
        const auto* list = node.as_array();
        bool fine = list != nullptr && !list->empty();
        if (fine)
          for (const toml::node& element : *list) {
            const auto* use = element.as_table();
            const toml::node* conditions = use ? use->get("conditions") : nullptr;
            const toml::node* weight = use ? use->get("weight") : nullptr;
            std::optional<std::string> set;
            if (conditions && conditions->as_string())
              set = conditions->as_string()->get();
            else if (conditions && conditions->as_integer())
              set = std::to_string(conditions->as_integer()->get());
            const auto share = weight ? number_text(*weight) : std::nullopt;
            if (!set || !share || use->size() != 2) {
              fine = false;
              break;
            }
            text += (text.empty() ? "" : ",") + *set + ":" + *share;
          }
        if (fine) {
          o.mixes.assign(1, text);
        } else {
          error(name, key, "ocekavan seznam [{conditions = \"11\", weight = 0.5}, ...]");
        }
      } else if (key == "csv_sep") {
        if (const auto* s = node.as_string())
          part.outputs.csv_separator = s->get();
        else
          error(name, key, "ocekavan oddelovac, napr. \";\"");
      } else if (key == "decimal_comma") {
        if (const auto* b = node.as_boolean())
          part.outputs.decimal_comma = b->get();
        else
          error(name, key, "ocekavano true nebo false");
      } else {
        error(name, key,
              "neznama polozka (vehicle, conditions, mix, aggregate, path_shares, special, data, vary, free_model, "
              "measured, measured_at, measured_gap_s, print, result, json, csv, csv_sep, decimal_comma" +
                  std::string(name == "[defaults]" ? ", required_life_km, required_life_h, class_torque)" : ")"));
      }
    }
  }

 private:
  std::string file_;
  fs::path folder_;
  std::vector<std::string>& errors_;
  ComponentDefaults component_defaults_;
};

// One [[component]] table; false when it has a fault (each is reported).
bool read_component(const toml::table& table, std::size_t number, const std::string& file,
                    const ComponentDefaults& defaults, std::vector<std::string>& errors, DeclaredComponent& declared) {
  const toml::node* name_node = table.get("name");
  const std::string name = name_node && name_node->as_string() ? name_node->as_string()->get() : "";
  declared.where = file + ": [[component]] " + std::to_string(number) + (name.empty() ? "" : " (" + name + ")") + ": ";
  const std::size_t before = errors.size();
  auto fault = [&](const std::string& field, const std::string& message) {
    errors.push_back(std::string(kProgram) + ": " + declared.where + field + ": " + message);
  };
  // Each figure of the S-N line a number within a range in which the damage and the lives stay
  // finite numbers, or an expression evaluated for each computation (and checked there).
  auto figure = [&](Figure which, double& target, bool required) {
    const char* field = kFigureNames[static_cast<std::size_t>(which)];
    const toml::node* node = table.get(field);
    if (!node) {
      if (required) fault(field, "chybi (cislo > 0)");
      return false;
    }
    if (const auto* text = node->as_string()) {
      if (const std::string e = check_expression(text->get()); !e.empty()) {
        fault(field, "vyraz \"" + text->get() + "\": " + e);
        return false;
      }
      declared.expressions[static_cast<std::size_t>(which)] = text->get();
      return true;
    }
    const auto value = node->value<double>();
    if (!value || !(*value > 0.0) || !std::isfinite(*value) || node->is_boolean()) {
      fault(field, node->is_number() ? "ocekavano cislo > 0" : "ocekavano cislo > 0 nebo vyraz v uvozovkach");
      return false;
    }
    const FigureRange range = figure_range(which);
    if (*value < range.low || *value > range.high) {
      fault(field, std::string("mimo povoleny rozsah (") + range.text + ")");
      return false;
    }
    target = *value;
    return true;
  };
  Component& c = declared.component;
  c.name = name;
  if (name.empty()) fault("name", "chybi nazev");
  if (const toml::node* node = table.get("aggregate")) {
    const auto text = node->value<std::string>();
    const std::optional<std::size_t> index = text ? aggregate_index(*text) : std::nullopt;
    if (!index)
      fault("aggregate", "povoleno gearbox, auxiliary, axle, wheel");
    else
      declared.aggregate = *index;
  } else {
    fault("aggregate", "chybi (gearbox, auxiliary, axle, wheel)");
  }
  if (const toml::node* node = table.get("stages")) {
    const auto* list = node->as_array();
    if (node->value<std::string>() == std::optional<std::string>("all")) {
      c.stages.clear();
    } else if (list && !list->empty() && list->is_homogeneous(toml::node_type::string)) {
      for (const toml::node& element : *list) c.stages.push_back(stage_name(element.as_string()->get()));
    } else {
      fault("stages", "ocekavano \"all\" nebo seznam oznaceni stupnu [\"S 4H\", ...]");
    }
  }
  figure(Figure::Exponent, c.exponent, true);
  figure(Figure::Torque, c.torque_Nm, true);
  figure(Figure::Cycles, c.cycles, true);
  // A knee given as an expression holds a value only once evaluated for a computation.
  double knee = 0.0;
  const bool knee_given = figure(Figure::Knee, knee, false);
  if (knee_given && declared.expressions[static_cast<std::size_t>(Figure::Knee)].empty()) c.knee_cycles = knee;
  if (const toml::node* node = table.get("rule")) {
    const auto text = node->value<std::string>();
    if (text == std::optional<std::string>("elementary"))
      c.rule = DamageRule::Elementary;
    else if (text == std::optional<std::string>("haibach"))
      c.rule = DamageRule::Haibach;
    else if (text == std::optional<std::string>("original"))
      c.rule = DamageRule::Original;
    else
      fault("rule", "povoleno elementary, haibach, original");
  }
  // The rules below the knee need a knee; and the declared point must lie on the line above it.
  if (c.rule != DamageRule::Elementary && !knee_given && !table.get("knee_cycles"))
    fault("rule", std::string(c.rule == DamageRule::Haibach ? "haibach" : "original") +
                      " potrebuje koleno krivky: zadejte knee_cycles (>= cycles)");
  if (c.knee_cycles && c.cycles > 0.0 && *c.knee_cycles < c.cycles) {
    auto typed = [&](const char* field) { return number_text(*table.get(field)).value_or("?"); };
    fault("knee_cycles", "koleno " + typed("knee_cycles") + " cyklu lezi pred zadanym bodem krivky (cycles " +
                             typed("cycles") + "): knee_cycles musi byt >= cycles");
  }
  // The requirement and the class torque of [defaults], unless the component says its own.
  c.class_torque = defaults.class_torque;
  if (const toml::node* node = table.get("class_torque")) read_class_torque(*node, c.class_torque, fault);
  declared.required = defaults.required;
  if (table.get("required_life_km") || table.get("required_life_h")) declared.required = read_required_life(table, fault);
  for (const auto& [key, node] : table) {
    const std::string field(key.str());
    static constexpr std::array<std::string_view, 11> kFields{
        "name",        "aggregate", "stages",       "exponent",         "torque_Nm",      "cycles",
        "knee_cycles", "rule",      "class_torque", "required_life_km", "required_life_h"};
    if (std::ranges::find(kFields, std::string_view(field)) == kFields.end())
      fault(field,
            "neznama polozka (name, aggregate, stages, exponent, torque_Nm, cycles, knee_cycles, rule, class_torque, "
            "required_life_km, required_life_h)");
  }
  return errors.size() == before;
}

}  // namespace

Job read_job(const std::string& file) {
  Job job;
  std::string text;
  if (std::string fault = read_input(file, kJobFileLimit, "ulohy", text); !fault.empty()) {
    job.errors.push_back(std::string(kProgram) + ": " + file + ": " + fault);
    return job;
  }
  toml::table document;
  try {
    document = toml::parse(text, file);
  } catch (const toml::parse_error& e) {
    const auto& at = e.source().begin;
    std::string line_text;
    std::istringstream lines(text);
    for (std::size_t k = 0; k < at.line && std::getline(lines, line_text); ++k) {
    }
    job.errors.push_back(std::string(kProgram) + ": " + file + ":" + std::to_string(at.line) + ":" +
                         std::to_string(at.column) +
                         ": chybny zapis TOML: " + toml_error_text(e.description(), line_text, at.line, at.column));
    return job;
  }
  Reader reader(file, job.errors);
  Part defaults;
  for (const auto& [key_node, node] : document) {
    const std::string key(key_node.str());
    if (key == "defaults") {
      if (const auto* table = node.as_table())
        reader.read(*table, "[defaults]", defaults);
      else
        reader.error("[defaults]", key, "ocekavana tabulka");
    } else if (key != "computation" && key != "component") {
      job.errors.push_back(std::string(kProgram) + ": " + file + ": neznama tabulka nebo polozka " + key +
                           " ([defaults], [[computation]])");
    }
  }
  // The components, for every computation of the job.
  std::vector<DeclaredComponent> components;
  if (document.contains("component")) {
    const toml::array* list = document["component"].as_array();
    if (!list || !list->is_homogeneous(toml::node_type::table)) {
      job.errors.push_back(std::string(kProgram) + ": " + file + ": component: ocekavany tabulky [[component]]");
    } else {
      for (std::size_t k = 0; k < list->size(); ++k) {
        DeclaredComponent declared;
        if (!read_component(*list->at(k).as_table(), k + 1, file, reader.component_defaults(), job.errors, declared))
          continue;
        const bool twice = std::ranges::any_of(components, [&](const DeclaredComponent& other) {
          return other.component.name == declared.component.name;
        });
        if (twice)
          job.errors.push_back(std::string(kProgram) + ": " + declared.where + "name: nazev je uz pouzit");
        else
          components.push_back(std::move(declared));
      }
    }
  }
  const toml::array* computations = document["computation"].as_array();
  if (!computations || computations->empty()) {
    if (document.contains("computation"))
      job.errors.push_back(std::string(kProgram) + ": " + file + ": computation: ocekavany tabulky [[computation]]");
    else
      job.errors.push_back(std::string(kProgram) + ": " + file + ": zadna tabulka [[computation]]");
    return job;
  }
  for (std::size_t k = 0; k < computations->size(); ++k) {
    const std::string name = "[[computation]] " + std::to_string(k + 1);
    const auto* table = computations->at(k).as_table();
    if (!table) {
      job.errors.push_back(std::string(kProgram) + ": " + file + ": " + name + ": ocekavana tabulka");
      continue;
    }
    Part part = defaults;
    // The shaft or gap limit of [defaults] serve the computations that have a recording.
    part.options.measured_detail.clear();
    part.options.components = components;
    part.where = file + ": " + name + ": ";
    const std::size_t before = job.errors.size();
    reader.read(*table, name, part);
    if (job.errors.size() != before) continue;
    if (part.options.vehicles.empty()) reader.error(name, "vehicle", "chybi soubor zakladnich dat");
    if (!part.outputs.any()) reader.error(name, "print, result, json, csv", "neni pozadovan zadny vystup");
    job.parts.push_back(std::move(part));
  }
  return job;
}

}  // namespace vorta::calc
