#include "job.hpp"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <unordered_set>

#include "job_component.hpp"
#include "job_values.hpp"
#include "study/input_files.hpp"
#include "toml_nesting.hpp"
#include "toml_wording.hpp"

namespace vorta::calc {

using study::DeclaredComponent;
using study::kJobFileLimit;
using study::kProgram;
using study::Options;
using study::read_input;

namespace {

namespace fs = std::filesystem;

const std::string kDefaults = "[defaults]";

// The job file being read: its name and folder, the messages of its faults, and what its
// [defaults] give the components.
class JobFile {
 public:
  JobFile(std::string file, std::vector<std::string>& errors)
      : file_(std::move(file)), folder_(fs::path(file_).parent_path()), errors_(errors) {}

  const std::string& file() const { return file_; }
  ComponentDefaults& component_defaults() { return component_defaults_; }

  // A path of the job, relative to the job file's folder; "-" stays standard output.
  std::string path(const std::string& name) const {
    if (name == "-" || fs::path(name).is_absolute()) return name;
    return (folder_ / name).lexically_normal().string();
  }

  void error(const std::string& table, const std::string& field, const std::string& message) {
    errors_.push_back(std::string(kProgram) + ": " + file_ + ": " + table + ": " + field + ": " + message);
  }

 private:
  std::string file_;
  fs::path folder_;
  std::vector<std::string>& errors_;
  ComponentDefaults component_defaults_;
};

// What the reader of one key works with: the key, the table it stands in and the part that
// table fills.
struct Field {
  JobFile& job;
  const std::string& table;  ///< "[defaults]", "[[computation]] 2"
  const std::string& key;
  Part& part;

  Options& options() const { return part.options; }
  bool in_defaults() const { return table == kDefaults; }
  void fault(const std::string& message) const { job.error(table, key, message); }
  void fault_at(const std::string& field, const std::string& message) const { job.error(table, field, message); }
  std::string path(const std::string& name) const { return job.path(name); }
};

// --- the readers of the keys ------------------------------------------------------------------

// vehicle = "FILE.dat" or ["FILE.dat", ...]
void read_vehicle(const Field& f, const toml::node& node) {
  std::vector<std::string>& vehicles = f.options().vehicles;
  vehicles.clear();
  if (const auto* s = node.as_string()) {
    vehicles.push_back(f.path(s->get()));
    return;
  }
  const auto* list = node.as_array();
  if (!list || list->empty()) return f.fault("ocekavan nazev souboru nebo seznam nazvu");
  for (const toml::node& element : *list)
    if (const auto* v = element.as_string())
      vehicles.push_back(f.path(v->get()));
    else
      f.fault("ocekavan nazev souboru nebo seznam nazvu");
}

// conditions = 11, "12/16", "all", or a list of them: one computation each, as -c.
void read_conditions(const Field& f, const toml::node& node) {
  std::vector<std::string>& conditions = f.options().conditions;
  conditions.clear();
  auto one = [&](const toml::node& element) {
    if (const auto* s = element.as_string())
      conditions.push_back(s->get());
    else if (const auto* i = element.as_integer())
      conditions.push_back(std::to_string(i->get()));
    else
      f.fault("ocekavan kod (11), sada (\"12/16\"), \"all\" nebo jejich seznam");
  };
  if (const auto* list = node.as_array()) {
    if (list->empty()) f.fault("prazdny seznam");
    for (const toml::node& element : *list) one(element);
  } else {
    one(node);
  }
}

// mix = [{conditions = "11", weight = 0.5}, ...] as the command line's 11:0.5,...
std::optional<std::string> mix_text(const toml::node& node) {
  const auto* list = node.as_array();
  if (!list || list->empty()) return std::nullopt;
  std::string text;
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
    if (!set || !share || use->size() != 2) return std::nullopt;
    text += (text.empty() ? "" : ",") + *set + ":" + *share;
  }
  return text;
}

void read_mix(const Field& f, const toml::node& node) {
  if (const auto text = mix_text(node))
    f.options().mixes.assign(1, *text);
  else
    f.fault("ocekavan seznam [{conditions = \"11\", weight = 0.5}, ...]");
}

void read_aggregate(const Field& f, const toml::node& node) {
  if (const auto* s = node.as_string())
    f.options().aggregate = s->get();
  else
    f.fault("ocekavano gearbox, auxiliary, axle nebo wheel");
}

// path_shares = [L1, L2] for every vehicle whose reduction needs them, or
// { "FILE.dat" = [L1, L2], ... } for the vehicles named; a table's path_shares replace those of
// the defaults.
void read_path_shares(const Field& f, const toml::node& node) {
  auto pair = [](const toml::node& value) -> std::optional<std::array<float, 2>> {
    const auto* list = value.as_array();
    if (!list || !numbers_text(value, 2)) return std::nullopt;
    return std::array<float, 2>{static_cast<float>(list->at(0).value_or(0.0)),
                                static_cast<float>(list->at(1).value_or(0.0))};
  };
  Options& o = f.options();
  o.path_shares.reset();
  o.vehicle_path_shares.clear();
  o.path_shares_from = f.in_defaults() ? f.job.file() + ": " + f.table + ": " : "";
  if (const auto* vehicles = node.as_table(); vehicles && !vehicles->empty()) {
    for (const auto& [file_key, value] : *vehicles) {
      const std::string file(file_key.str());
      if (const auto shares = pair(value))
        o.vehicle_path_shares.push_back({f.path(file), file, *shares});
      else
        f.fault_at(f.key + ".\"" + file + "\"", "ocekavano [L1, L2]");
    }
  } else if (const auto shares = pair(node)) {
    o.path_shares = *shares;
  } else {
    f.fault(node.is_table() ? "ocekavano { \"VOZIDLO.dat\" = [L1, L2], ... }" : "ocekavano [L1, L2]");
  }
}

// The value of one item of special, data, vary or free_model as the command line types it after
// NAME=, or none (the fault reported).
using ItemText = std::optional<std::string> (*)(const Field& f, const std::string& field, const std::string& item,
                                                const toml::node& value);

// special and data: a number, a list of numbers or a text.
std::optional<std::string> setting_text(const Field& f, const std::string& field, const std::string&,
                                        const toml::node& value) {
  auto text = value.as_string() ? std::optional<std::string>(value.as_string()->get()) : numbers_text(value);
  if (!text) f.fault_at(field, "ocekavano cislo nebo seznam cisel");
  return text;
}

// vary: the values of the item, numbers or texts.
std::optional<std::string> sweep_text(const Field& f, const std::string& field, const std::string&,
                                      const toml::node& value) {
  std::string joined;
  if (const auto* list = value.as_array(); list && !list->empty())
    for (const toml::node& element : *list) {
      const auto one =
          element.as_string() ? std::optional<std::string>(element.as_string()->get()) : number_text(element);
      if (!one) {
        joined.clear();
        break;
      }
      joined += (joined.empty() ? "" : ",") + *one;
    }
  if (joined.empty()) {
    f.fault_at(field, "ocekavan seznam hodnot [H1, H2, ...]");
    return std::nullopt;
  }
  return joined;
}

// free_model: the class weights BETA, GAMA and DELTA, one number per class.
std::optional<std::string> class_weights_text(const Field& f, const std::string& field, const std::string& item,
                                              const toml::node& value) {
  if (item != "BETA" && item != "GAMA" && item != "DELTA") {
    f.fault_at(field, "neznama polozka (BETA, GAMA, DELTA)");
    return std::nullopt;
  }
  auto text = numbers_text(value, 6);
  if (!text) f.fault_at(field, "ocekavano 6 cisel, jedno na tridu");
  return text;
}

// Does NAME=VALUES set the item of one of `names`? A name may hold a '=' of its own.
bool sets_one_of(const std::string& entry, const std::unordered_set<std::string>& names) {
  for (auto eq = entry.find('='); eq != std::string::npos; eq = entry.find('=', eq + 1))
    if (names.contains(entry.substr(0, eq))) return true;
  return false;
}

// A table NAME = value of items into NAME=VALUES entries of `target`, as the command line's
// --set, --data or --vary.
void read_items(const Field& f, const toml::node& node, std::vector<std::string>& target, ItemText item_text) {
  const auto* items = node.as_table();
  if (!items) return f.fault("ocekavana tabulka NAZEV = hodnota");
  // In the order written: the first item of `vary` varies slowest, as the first --vary.
  std::vector<std::pair<std::string, const toml::node*>> written;
  for (const auto& [item_key, value] : *items) written.emplace_back(std::string(item_key.str()), &value);
  std::ranges::stable_sort(written, {}, [](const auto& entry) {
    const toml::source_position at = entry.second->source().begin;
    return std::pair{at.line, at.column};
  });
  std::vector<std::string> entries;
  std::unordered_set<std::string> names;
  for (const auto& [item, value] : written)
    if (const auto text = item_text(f, f.key + "." + item, item, *value)) {
      entries.push_back(item + "=" + *text);
      names.insert(item);
    }
  // A later table replaces what the defaults set for the same item.
  std::erase_if(target, [&](const std::string& entry) { return sets_one_of(entry, names); });
  target.insert(target.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
}

// print, result, json, csv: a file (a folder for csv) relative to the job's folder.
void read_output(const Field& f, const toml::node& node, std::string& target) {
  if (const auto* s = node.as_string(); s && !s->get().empty())
    target = f.path(s->get());
  else
    f.fault("ocekavan nazev souboru");
}

// measured = "RECORDING.csv": the vehicle's recording set beside the model.
void read_measured(const Field& f, const toml::node& node) {
  if (const auto* s = node.as_string(); s && !s->get().empty())
    f.options().measured = f.path(s->get());
  else
    f.fault("ocekavan nazev souboru zaznamu (CSV)");
}

// measured_at = "gearbox": the shaft the recording was taken at.
void read_measured_at(const Field& f, const toml::node& node) {
  Options& o = f.options();
  if (o.measured_detail.empty()) o.measured_detail = "measured_at";
  if (const auto* s = node.as_string(); s && !s->get().empty())
    o.measured_at = s->get();
  else
    f.fault("ocekavano clutch, gearbox, auxiliary, axle nebo wheel");
}

// measured_gap_s = 15: the longest interval between two samples that is not a gap.
void read_measured_gap(const Field& f, const toml::node& node) {
  Options& o = f.options();
  if (o.measured_detail.empty()) o.measured_detail = "measured_gap_s";
  if (const auto* number = node.as_floating_point())
    o.measured_gap_s = number->get();
  else if (const auto* whole = node.as_integer())
    o.measured_gap_s = static_cast<double>(whole->get());
  else
    f.fault("ocekavano cislo (sekundy)");
}

// calibrate = true: the free model fitted to the recording.
void read_calibrate(const Field& f, const toml::node& node) {
  if (const auto* b = node.as_boolean())
    f.options().calibrate = b->get();
  else
    f.fault("ocekavano true nebo false");
}

void read_csv_separator(const Field& f, const toml::node& node) {
  if (const auto* s = node.as_string())
    f.part.outputs.csv_separator = s->get();
  else
    f.fault("ocekavan oddelovac, napr. \";\"");
}

void read_decimal_comma(const Field& f, const toml::node& node) {
  if (const auto* b = node.as_boolean())
    f.part.outputs.decimal_comma = b->get();
  else
    f.fault("ocekavano true nebo false");
}

// class_torque of [defaults]: for every component that does not say its own.
void read_class_torque_default(const Field& f, const toml::node& node) {
  read_class_torque(node, f.job.component_defaults().class_torque,
                    [&](const std::string& field, const std::string& m) { f.fault_at(field, m); });
}

// --- the table of keys ------------------------------------------------------------------------

// Where a key may stand: in [defaults] and in every [[computation]], or only in [defaults] (what
// the components are held to, which each [[component]] may also say for itself).
enum class Allowed { Everywhere, DefaultsOnly };

using KeyReader = void (*)(const Field& f, const toml::node& node);

struct Key {
  std::string_view name;
  Allowed allowed;
  KeyReader read;
};

// The keys of [defaults] and [[computation]], in the order the message of an unknown key names them.
constexpr std::array<Key, 22> kKeys{{
    {"vehicle", Allowed::Everywhere, read_vehicle},
    {"conditions", Allowed::Everywhere, read_conditions},
    {"mix", Allowed::Everywhere, read_mix},
    {"aggregate", Allowed::Everywhere, read_aggregate},
    {"path_shares", Allowed::Everywhere, read_path_shares},
    {"special", Allowed::Everywhere,
     [](const Field& f, const toml::node& n) { read_items(f, n, f.options().settings, setting_text); }},
    {"data", Allowed::Everywhere,
     [](const Field& f, const toml::node& n) { read_items(f, n, f.options().data, setting_text); }},
    {"vary", Allowed::Everywhere,
     [](const Field& f, const toml::node& n) { read_items(f, n, f.options().sweeps, sweep_text); }},
    {"free_model", Allowed::Everywhere,
     [](const Field& f, const toml::node& n) { read_items(f, n, f.options().settings, class_weights_text); }},
    {"measured", Allowed::Everywhere, read_measured},
    {"measured_at", Allowed::Everywhere, read_measured_at},
    {"measured_gap_s", Allowed::Everywhere, read_measured_gap},
    {"calibrate", Allowed::Everywhere, read_calibrate},
    {"print", Allowed::Everywhere,
     [](const Field& f, const toml::node& n) { read_output(f, n, f.part.outputs.print); }},
    {"result", Allowed::Everywhere,
     [](const Field& f, const toml::node& n) { read_output(f, n, f.part.outputs.result); }},
    {"json", Allowed::Everywhere, [](const Field& f, const toml::node& n) { read_output(f, n, f.part.outputs.json); }},
    {"csv", Allowed::Everywhere, [](const Field& f, const toml::node& n) { read_output(f, n, f.part.outputs.csv); }},
    {"csv_sep", Allowed::Everywhere, read_csv_separator},
    {"decimal_comma", Allowed::Everywhere, read_decimal_comma},
    // Read as a pair before the other keys of [defaults]: giving both is one fault.
    {"required_life_km", Allowed::DefaultsOnly, [](const Field&, const toml::node&) {}},
    {"required_life_h", Allowed::DefaultsOnly, [](const Field&, const toml::node&) {}},
    {"class_torque", Allowed::DefaultsOnly, read_class_torque_default},
}};

// "neznama polozka (vehicle, conditions, ...)": the keys a table of this kind may hold.
std::string unknown_key_text(bool defaults) {
  std::string names;
  for (const Key& key : kKeys)
    if (defaults || key.allowed == Allowed::Everywhere) names += (names.empty() ? "" : ", ") + std::string(key.name);
  return "neznama polozka (" + names + ")";
}

// Reads the keys of one table into a part; a [[computation]] table starts from the defaults.
void read_table(JobFile& job, const toml::table& table, const std::string& name, Part& part) {
  part.options.from_job = true;
  const bool defaults = name == kDefaults;
  if (defaults)
    job.component_defaults().required =
        read_required_life(table, [&](const std::string& field, const std::string& m) { job.error(name, field, m); });
  for (const auto& [key_node, node] : table) {
    const std::string key(key_node.str());
    const auto* row = std::ranges::find(kKeys, std::string_view(key), &Key::name);
    if (row == kKeys.end())
      job.error(name, key, unknown_key_text(defaults));
    else if (row->allowed == Allowed::DefaultsOnly && !defaults)
      job.error(name, key, "patri do [defaults] nebo do [[component]]");
    else
      row->read(Field{job, name, key, part}, node);
  }
}

// --- the whole job ----------------------------------------------------------------------------

// The fields under `node` whose text or key holds a NUL character, which would cut a file name
// short; each named once, from `field`.
void nul_fields(const toml::node& node, const std::string& field, std::set<std::string>& said,
                std::vector<std::string>& found) {
  auto add = [&](const std::string& name) {
    if (said.insert(name).second) found.push_back(name);
  };
  if (const auto* text = node.as_string()) {
    if (text->get().find('\0') != std::string::npos) add(field);
  } else if (const auto* list = node.as_array()) {
    for (const toml::node& element : *list) nul_fields(element, field, said, found);
  } else if (const auto* table = node.as_table()) {
    for (const auto& [key, value] : *table) {
      const std::string name = (field.empty() ? "" : field + ".") + nul_shown(key.str());
      if (key.str().find('\0') != std::string_view::npos)
        add(name);
      else
        nul_fields(value, name, said, found);
    }
  }
}

// The messages of every text of the job that holds a NUL character, naming its table and field.
std::vector<std::string> nul_faults(const toml::table& document, const std::string& file) {
  std::vector<std::string> faults;
  auto fault = [&](const std::string& where) {
    faults.push_back(std::string(kProgram) + ": " + file + ": " + where + ": text nesmi obsahovat znak NUL (\\u0000)");
  };
  auto scan = [&](const std::string& table, const toml::node& node, const std::string& field) {
    std::set<std::string> said;
    std::vector<std::string> found;
    nul_fields(node, field, said, found);
    for (const std::string& name : found) fault(table + name);
  };
  for (const auto& [key, node] : document) {
    const std::string name(key.str());
    const auto* tables = node.as_array();
    if ((name == "computation" || name == "component") && tables) {
      for (std::size_t k = 0; k < tables->size(); ++k) {
        const toml::node& table = tables->at(k);
        const auto title = table.as_table() ? table.as_table()->get_as<std::string>("name") : nullptr;
        const bool titled = name == "component" && title && title->get().find('\0') == std::string::npos;
        scan("[[" + name + "]] " + std::to_string(k + 1) + (titled ? " (" + title->get() + ")" : "") + ": ", table,
             table.is_table() ? "" : name);
      }
    } else if (name == "defaults" && node.is_table()) {
      scan(kDefaults + ": ", node, "");
    } else if (name.find('\0') != std::string::npos) {
      fault(nul_shown(name));
    } else {
      scan("", node, name);
    }
  }
  return faults;
}

// The job's text parsed, or the message of why it cannot be.
std::optional<toml::table> parse_job(const std::string& file, std::vector<std::string>& errors) {
  std::string text;
  if (std::string fault = read_input(file, kJobFileLimit, "ulohy", text); !fault.empty()) {
    errors.push_back(std::string(kProgram) + ": " + file + ": " + fault);
    return std::nullopt;
  }
  auto syntax_error = [&](std::size_t line, std::size_t column, const std::string& message) {
    errors.push_back(std::string(kProgram) + ": " + file + ":" + std::to_string(line) + ":" + std::to_string(column) +
                     ": chybny zapis TOML: " + message);
  };
  // The parser would follow a deep nesting until the stack runs out.
  if (const std::optional<TextPlace> at = too_deep(text)) {
    syntax_error(at->line, at->column,
                 "vnoreni hlubsi nez " + std::to_string(kMaxNesting) +
                     " urovni (tecky v nazvu polozky, zahlavi tabulky, pole [ ] a tabulky { })");
    return std::nullopt;
  }
  try {
    return toml::parse(text, file);
  } catch (const toml::parse_error& e) {
    const auto& at = e.source().begin;
    std::string line_text;
    std::istringstream lines(text);
    for (std::size_t k = 0; k < at.line && std::getline(lines, line_text); ++k) {
    }
    syntax_error(at.line, at.column, toml_error_text(e.description(), line_text, at.line, at.column));
    return std::nullopt;
  }
}

// The [[component]] tables, for every computation of the job.
std::vector<DeclaredComponent> read_components(const toml::table& document, JobFile& job,
                                               std::vector<std::string>& errors) {
  std::vector<DeclaredComponent> components;
  if (!document.contains("component")) return components;
  const toml::array* list = document["component"].as_array();
  if (!list || !list->is_homogeneous(toml::node_type::table)) {
    errors.push_back(std::string(kProgram) + ": " + job.file() + ": component: ocekavany tabulky [[component]]");
    return components;
  }
  for (std::size_t k = 0; k < list->size(); ++k) {
    DeclaredComponent declared;
    if (!read_component(*list->at(k).as_table(), k + 1, job.file(), job.component_defaults(), errors, declared))
      continue;
    const bool twice = std::ranges::any_of(
        components, [&](const DeclaredComponent& other) { return other.component.name == declared.component.name; });
    if (twice)
      errors.push_back(std::string(kProgram) + ": " + declared.where + "name: nazev je uz pouzit");
    else
      components.push_back(std::move(declared));
  }
  return components;
}

// Each [[computation]] table as a part, starting from the defaults.
void read_computations(const toml::table& document, JobFile& job, const Part& defaults,
                       const std::vector<DeclaredComponent>& components, Job& read) {
  const std::string& file = job.file();
  const toml::array* computations = document["computation"].as_array();
  if (!computations || computations->empty()) {
    if (document.contains("computation"))
      read.errors.push_back(std::string(kProgram) + ": " + file + ": computation: ocekavany tabulky [[computation]]");
    else
      read.errors.push_back(std::string(kProgram) + ": " + file + ": zadna tabulka [[computation]]");
    return;
  }
  for (std::size_t k = 0; k < computations->size(); ++k) {
    const std::string name = "[[computation]] " + std::to_string(k + 1);
    const auto* table = computations->at(k).as_table();
    if (!table) {
      read.errors.push_back(std::string(kProgram) + ": " + file + ": " + name + ": ocekavana tabulka");
      continue;
    }
    Part part = defaults;
    // The shaft or gap limit of [defaults] serve the computations that have a recording.
    part.options.measured_detail.clear();
    part.options.components = components;
    part.where = file + ": " + name + ": ";
    const std::size_t before = read.errors.size();
    read_table(job, *table, name, part);
    if (read.errors.size() != before) continue;
    if (part.options.vehicles.empty()) job.error(name, "vehicle", "chybi soubor zakladnich dat");
    if (!part.outputs.any()) job.error(name, "print, result, json, csv", "neni pozadovan zadny vystup");
    read.parts.push_back(std::move(part));
  }
}

}  // namespace

Job read_job(const std::string& file) {
  Job job;
  const std::optional<toml::table> document = parse_job(file, job.errors);
  if (!document) return job;
  job.errors = nul_faults(*document, file);
  if (!job.errors.empty()) return job;
  JobFile reader(file, job.errors);
  Part defaults;
  for (const auto& [key_node, node] : *document) {
    const std::string key(key_node.str());
    if (key == "defaults") {
      if (const auto* table = node.as_table())
        read_table(reader, *table, kDefaults, defaults);
      else
        reader.error(kDefaults, key, "ocekavana tabulka");
    } else if (key != "computation" && key != "component") {
      job.errors.push_back(std::string(kProgram) + ": " + file + ": neznama tabulka nebo polozka " + key +
                           " ([defaults], [[computation]])");
    }
  }
  const std::vector<DeclaredComponent> components = read_components(*document, reader, job.errors);
  read_computations(*document, reader, defaults, components, job);
  return job;
}

std::vector<std::string_view> job_keys() {
  std::vector<std::string_view> names;
  for (const Key& key : kKeys) names.push_back(key.name);
  return names;
}

}  // namespace vorta::calc
