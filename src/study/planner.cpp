#include "study/planner.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string_view>
#include <unordered_set>

#include "compute/condition_catalogue.hpp"
#include "compute/request_check.hpp"
#include "compute/stage_list.hpp"
#include "compute/vehicle_rules.hpp"
#include "input/basic_data_file.hpp"
#include "study/input_files.hpp"
#include "study/vehicle_file.hpp"

namespace vorta::study {

namespace {

// --- the vehicles ---------------------------------------------------------------------------

// The message of a basic data record's status.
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
std::string read_vehicle(const std::string& file, BasicData& data) { return read_vehicle_file(file, data); }

// The aggregates a vehicle has, "gearbox, axle".
std::string offered_text(const AggregateFlags& offered) {
  std::string has;
  for (std::size_t k = 0; k < offered.size(); ++k)
    if (offered[k] == 1) has += std::string(has.empty() ? "" : ", ") + kAggregateOptions[k];
  return has;
}

// A time in its shortest form: "0.5".
std::string seconds_text(double seconds) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, seconds).ptr;
  return std::string(buffer, end);
}

// --- the path shares ------------------------------------------------------------------------

// A share in its shortest form: "0.7".
std::string share_text(float share) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, share).ptr;
  return std::string(buffer, end);
}

// The path shares as typed: "--path-shares 0.7,0.3" on the command line, "path_shares [0.7, 0.3]"
// in a job; given to one vehicle "--path-shares FILE=0.7,0.3", "path_shares "FILE" = [0.7, 0.3]".
std::string shares_option(const Options& options, const std::array<float, 2>& LAMD, const std::string& file = "") {
  const std::string l1 = share_text(LAMD[0]), l2 = share_text(LAMD[1]);
  if (options.from_job)
    return "path_shares " + (file.empty() ? "" : "\"" + file + "\" = ") + "[" + l1 + ", " + l2 + "]";
  return "--path-shares " + (file.empty() ? "" : file + "=") + l1 + "," + l2;
}

// Do two names lead to one vehicle file ("x.dat" and "./x.dat", a link and its file)?
bool same_file(const std::string& a, const std::string& b) {
  if (a == b) return true;
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
}

// --- the condition sets ---------------------------------------------------------------------

// The codes `-c all` stands for, each a condition set of its own.
constexpr std::array<std::int16_t, 12> kSingleCodes{1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 16};

// A request under a condition set. One code serves both reduction stages, as the dialogue
// leaves it with one question.
Request with_conditions(const Request& request, const ConditionSet& codes) {
  Request r = request;
  r.conditions.S[0] = codes[0];
  r.conditions.S[1] = codes.size() == 2 ? codes[1] : codes[0];
  return r;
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
    if (g.indices.size() > 1) {
      bool consecutive = true;
      for (std::size_t k = 1; k < g.indices.size(); ++k)
        consecutive = consecutive && g.indices[k] == g.indices[k - 1] + 1;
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

// --- the classes of swept values ---------------------------------------------------------------

// The special requirements no check relates to anything else: a value of one of them passes or
// is refused by its own range alone, whatever the vehicle and the other items.
constexpr std::array<std::string_view, 6> kSelfContainedSettings{"LC", "ZPAT", "PLIZ", "FI", "W", "EPSLC"};

// What a value of a swept item does to the checks of a combination, as a key: two values of a
// sweep with the same key pass or are refused alike in every combination. A value of a
// self-contained setting is known by its fault or its own range's verdict; any other value by
// the fault of its form, or else by its text.
std::string value_class(const Sweep& sweep, const std::string& value, bool self_contained) {
  Request r;
  if (!sweep.setting) {
    if (std::string e = apply_data(sweep.name, value, r.data); !e.empty()) return "!" + e;
    return "=" + value;
  }
  if (!self_contained) return "=" + value;
  set_special_defaults(r.special, r.data);
  if (std::string e = apply_setting(sweep.name, value, r.special, r.conditions); !e.empty()) return "!" + e;
  std::string key = "+";
  for (const RequestProblem& problem : check_request(r))
    if (problem.item.substr(0, problem.item.find('(')) == sweep.name) key += problem.item + ";";
  return key;
}

}  // namespace

// The planning of one part: the dimensions read from the options in turn, then every vehicle
// with the whole product of its computations checked.
struct PartPlanner {
  PartPlanner(const Options& options_read, Plan& plan_made, const std::function<bool()>& stop)
      : options(options_read), plan(plan_made), stopped(stop) {}

  const Options& options;
  Plan& plan;
  const std::function<bool()>& stopped;
  PartPlan& part = plan.part;
  const std::string program = std::string(kProgram) + ": ";
  std::vector<ConditionSet> sets;  // those of -c, without "all"
  bool all_codes = false;
  // Per sweep the first value of each class of its values (value_class), in the values' order.
  std::vector<std::vector<std::size_t>> classes;

  std::unordered_set<std::string> said;

  // A fault is said once, however many combinations of the swept values meet it.
  void error(std::string message) {
    if (said.insert(message).second) plan.errors.push_back(std::move(message));
  }

  void aggregate() {
    part.aggregate_name_ = options.aggregate;
    part.aggregate_ = aggregate_index(options.aggregate);
    if (!part.aggregate_)
      error(program + "--aggregate " + options.aggregate + ": povoleno gearbox, auxiliary, axle, wheel");
  }

  // The condition sets; "all" is expanded per vehicle.
  void conditions() {
    if (options.conditions.empty() && options.mixes.empty())
      error(program + "chybi provozni podminky: -c KOD (0, 1 .. 6, 11 .. 16), -c KOD/KOD nebo -c all");
    for (const std::string& text : options.conditions) {
      if (text == "all") {
        all_codes = true;
        continue;
      }
      ConditionSet codes;
      if (!parse_condition_set(text, codes))
        error(program + "-c " + text + ": povoleno 0, 1 .. 6, 11 .. 16, jeden kod na beh (12/16) nebo all");
      else
        sets.push_back(codes);
    }
  }

  // The mixes of uses: condition sets with distance weights that add up to 1.
  void mixes() {
    for (const std::string& text : options.mixes) {
      MixOfUses mix;
      if (std::string e = parse_mix(text, mix); !e.empty())
        error(program + "--mix " + text + ": " + e);
      else
        part.mixes_.push_back(std::move(mix));
    }
  }

  // The settings and basic data items, --set checked for its names and numbers once; the
  // values of --data are checked per vehicle, whose record they change.
  void settings() {
    for (const std::string& item : options.settings) {
      std::string name, values;
      if (!name_and_values(item, name, values)) {
        error(program + "--set " + item + ": ocekavano NAZEV=HODNOTA[,HODNOTA...]");
        continue;
      }
      SpecialRequirements s;
      Conditions c;
      if (std::string e = apply_setting(name, values, s, c); !e.empty()) error(program + "--set " + e);
      part.settings_.emplace_back(name, values);
    }
    for (const std::string& item : options.data) {
      std::string name, values;
      if (!name_and_values(item, name, values))
        error(program + "--data " + item + ": ocekavano NAZEV=HODNOTA");
      else
        part.data_.emplace_back(name, values);
    }
    part.path_shares_ = options.path_shares;
    plan.vehicle_shares_used.assign(options.vehicle_path_shares.size(), false);
    for (std::size_t i = 0; i < options.vehicle_path_shares.size(); ++i)
      for (std::size_t k = 0; k < i; ++k)
        if (same_file(options.vehicle_path_shares[i].file, options.vehicle_path_shares[k].file)) {
          const VehiclePathShares& twice = options.vehicle_path_shares[i];
          error(program + shares_option(options, twice.LAMD, twice.typed) + ": vozidlu " + twice.typed +
                " uz jsou podily drahy dany (" + shares_option(options, options.vehicle_path_shares[k].LAMD,
                                                                options.vehicle_path_shares[k].typed) +
                ")");
          break;
        }
    part.components_ = options.components.empty() ? nullptr : &options.components;
    part.measured_ = options.measured;
    part.measured_at_ = options.measured_at;
    part.measured_gap_s_ = options.measured_gap_s;
    part.calibrate_ = options.calibrate;
    if (options.calibrate && options.measured.empty())
      error(program + (options.from_job ? "calibrate" : "--calibrate") +
            ": kalibrace provoznich podminek potrebuje zaznam; pridejte --measured ZAZNAM.csv");
    if (options.measured.empty() && !options.measured_detail.empty())
      error(program + options.measured_detail + ": bez zaznamu --measured nema co ridit; pridejte --measured ZAZNAM.csv");
    if (!(options.measured_gap_s >= kGapLimitLeast_s && options.measured_gap_s <= kGapLimitMost_s))
      error(program + "--measured-gap " + seconds_text(options.measured_gap_s) + ": povoleno " +
            seconds_text(kGapLimitLeast_s) + " .. " + seconds_text(kGapLimitMost_s) + " s");
    if (!options.measured.empty() && std::ranges::find(kMeasuredShafts, options.measured_at) == kMeasuredShafts.end())
      error(program + "--measured-at " + options.measured_at + ": povoleno clutch, gearbox, auxiliary, axle, wheel");
  }

  // The sweeps: each value applied as --set or --data of its name.
  void sweeps() {
    for (const std::string& item : options.sweeps) {
      std::string name, values;
      if (!name_and_values(item, name, values)) {
        error(program + "--vary " + item + ": ocekavano NAZEV=H1,H2,...");
        continue;
      }
      Sweep sweep{name, split(values, ','), is_setting_name(name)};
      if (sweep.values.empty()) error(program + "--vary " + item + ": chybi hodnoty");
      part.sweeps_.push_back(std::move(sweep));
    }
  }

  // The study's size, counted before any combination is checked: the computations are numbered
  // in an int, and a product of sweeps past that would wrap and take hours to check.
  void size() {
    std::size_t count = std::max<std::size_t>(options.vehicles.size(), 1);
    const std::size_t per_combination = std::max<std::size_t>(sets.size() + part.mixes_.size(), all_codes ? 12 : 1);
    bool too_many = count > kMaxComputations / per_combination;
    count *= per_combination;
    for (const Sweep& sweep : part.sweeps_) {
      const std::size_t values = std::max<std::size_t>(sweep.values.size(), 1);
      too_many = too_many || count > kMaxComputations / values;
      count *= values;
    }
    if (too_many)
      error(program + "studie by mela vice nez " + std::to_string(kMaxComputations) +
            " vypoctu (vozidla x sady podminek x hodnoty --vary); rozdelte ji do vice uloh");
  }

  // The classes of each sweep's values, each value's form checked once.
  void value_classes() {
    for (const Sweep& sweep : part.sweeps_) {
      const bool self_contained =
          sweep.setting && std::ranges::find(kSelfContainedSettings, sweep.name) != kSelfContainedSettings.end() &&
          std::ranges::count(part.sweeps_, sweep.name, &Sweep::name) == 1 &&
          std::ranges::find(part.settings_, sweep.name, &std::pair<std::string, std::string>::first) ==
              part.settings_.end();
      std::unordered_set<std::string> keys;
      std::vector<std::size_t>& firsts = classes.emplace_back();
      for (std::size_t v = 0; v < sweep.values.size(); ++v)
        if (keys.insert(value_class(sweep, sweep.values[v], self_contained)).second) firsts.push_back(v);
    }
  }

  // A vehicle and all its computations, each checked as the dialogue would check its request.
  void vehicle(const std::string& file) {
    const std::string at = file_prefix(file);
    PlannedVehicle vehicle{file, {}, sets, 0, {}, {}};
    for (std::size_t i = 0; i < options.vehicle_path_shares.size(); ++i)
      if (const VehiclePathShares& own = options.vehicle_path_shares[i]; same_file(file, own.file)) {
        vehicle.own_shares = own.LAMD;
        vehicle.own_shares_option = shares_option(options, own.LAMD, own.typed);
        plan.vehicle_shares_used[i] = true;
      }
    if (std::string e = read_vehicle(file, vehicle.record); !e.empty()) {
      error(at + e);
      return;
    }
    const float P = specific_mass(vehicle.record);
    std::vector<std::int16_t> left_out;
    if (all_codes)
      for (std::int16_t code : kSingleCodes) {
        if (code_admitted(code, P))
          vehicle.sets.push_back({code});
        else
          left_out.push_back(code);
      }
    // Every combination of the sweeps' classes of values: each stands for all the combinations
    // of values of the same classes, which meet the same checks alike, and is the first of them
    // in the order of the product, so that the faults are said in the order the whole product
    // would give them.
    std::vector<std::size_t> place(part.sweeps_.size(), 0);
    for (bool more = true; more;) {
      if (stopped && stopped()) {
        plan.stopped = true;
        return;
      }
      std::size_t c = 0;
      for (std::size_t k = 0; k < place.size(); ++k) c = c * part.sweeps_[k].values.size() + classes[k][place[k]];
      combination(vehicle, c, P, left_out);
      more = false;
      for (std::size_t k = place.size(); k-- > 0 && !more;) {
        more = ++place[k] < classes[k].size();
        if (!more) place[k] = 0;
      }
    }
    vehicle.first = part.size_;
    part.size_ += part.combinations() * (vehicle.sets.size() + part.mixes_.size());
    part.vehicles_.push_back(std::move(vehicle));
  }

  // One combination of swept values of a vehicle checked as the dialogue would check its
  // request under each condition set; the first one also checks what the vehicle alone decides.
  void combination(const PlannedVehicle& vehicle, std::size_t c, float P, const std::vector<std::int16_t>& left_out) {
    const std::string at = file_prefix(vehicle.file);
    Request request;
    if (std::string fault = part.request_for(vehicle, part.used_items(c), request); !fault.empty()) {
      error(at + fault);
      return;
    }
    if (!vehicle.own_shares && part.path_shares_ && needs_path_shares(request.data)) plan.bare_shares_used = true;
    notices(at, request);
    if (c == 0) {
      components_counted(vehicle.file, request.data);
      if (!left_out.empty()) {
        std::string list;
        for (std::int16_t code : left_out) list += (list.empty() ? "" : ", ") + std::to_string(code);
        plan.skipped.push_back(at + "-c all: vynechany kody, ktere vozidlo nepripousti: " + list);
      }
    }
    const int questions = condition_questions(request.data, request.special.LAMD);
    for (const ConditionSet& codes : vehicle.sets)
      check_conditions(request, codes, questions, P, at, "-c " + codes_text(codes));
    for (const MixOfUses& mix : part.mixes_)
      for (const auto& [codes, weight] : mix.uses)
        check_conditions(request, codes, questions, P, at, "--mix " + mix.text);
  }

  // The list's notices that change what is computed, once per vehicle.
  void notices(const std::string& at, const Request& request) {
    BasicData data = request.data;
    SpecialRequirements special = request.special;
    StageList list;
    label_gearbox_speeds(data, list.labels);
    for (const std::string& notice : build_stage_list(data, special, list).notices) {
      std::string text = notice.substr(1);
      if (text.starts_with("VORTA: ")) text.erase(0, 7);
      if (std::ranges::find(plan.notices, at + text) == plan.notices.end()) plan.notices.push_back(at + text);
    }
  }

  // Every component of the job counts at an aggregate the vehicle has.
  void components_counted(const std::string& file, const BasicData& data) {
    const AggregateFlags offered = offered_aggregates(data);
    for (const DeclaredComponent& declared : options.components)
      if (offered[declared.aggregate] != 1)
        plan.component_errors.push_back(program + declared.where + "aggregate: vozidlo " + file +
                                        " tento agregat nema (ma " + offered_text(offered) + ")");
  }

  // The request under one condition set, checked as the dialogue would. `option` names the set
  // as typed: "-c 14" or "--mix 11:0.5,14:0.5".
  void check_conditions(const Request& request, const ConditionSet& codes, int questions, float P,
                        const std::string& at, const std::string& option) {
    if (codes.size() == 2 && questions == 1) {
      error(at + option + ": vozidlo ma jen jeden beh, povolen jeden kod (" + admitted_codes_text(P, 1) + ")");
      return;
    }
    for (const std::string& message : problem_messages(check_request(with_conditions(request, codes))))
      error(at + message + (message.starts_with("S(") ? " [" + option + "]" : ""));
  }
};

Plan plan_study(const Options& options, const std::function<bool()>& stopped) {
  Plan plan;
  PartPlanner planner{options, plan, stopped};
  planner.aggregate();
  planner.conditions();
  planner.mixes();
  planner.settings();
  planner.sweeps();
  planner.size();
  if (!plan.errors.empty()) return plan;
  planner.value_classes();
  for (const std::string& file : options.vehicles) {
    planner.vehicle(file);
    if (plan.stopped) {
      plan.part = PartPlan{};
      return plan;
    }
  }
  return plan;
}

bool needs_path_shares(const BasicData& data) {
  if (data.UID[1] == 0.0f) return false;
  if (road_terrain_shares_needed(data, {})) return true;
  // The list recognises the reduction once more on the combined stage ratios.
  BasicData d = data;
  SpecialRequirements special;
  StageList list;
  label_gearbox_speeds(d, list.labels);
  return build_stage_list(d, special, list).prompt == SharesPrompt::ByRatios;
}

std::vector<std::string> unused_path_shares(const std::vector<PathSharesUse>& parts) {
  std::vector<std::string> messages;
  auto say = [&](std::string message) {
    if (std::ranges::find(messages, message) == messages.end()) messages.push_back(std::move(message));
  };
  auto list = [](const std::vector<std::string>& files) {
    std::string text;
    for (std::size_t k = 0; k < files.size(); ++k)
      if (std::find(files.begin(), files.begin() + static_cast<std::ptrdiff_t>(k), files[k]) ==
          files.begin() + static_cast<std::ptrdiff_t>(k))
        text += (text.empty() ? "" : ", ") + files[k];
    return text;
  };
  // The parts that take their shares from one place: each part alone, or all the parts that
  // take them from the job's defaults.
  std::vector<std::vector<const PathSharesUse*>> groups;
  for (const PathSharesUse& part : parts) {
    const std::string& from = part.options->path_shares_from;
    auto same = std::ranges::find_if(
        groups, [&](const auto& group) { return !from.empty() && group.front()->options->path_shares_from == from; });
    if (same == groups.end())
      groups.push_back({&part});
    else
      same->push_back(&part);
  }
  for (const auto& group : groups) {
    const Options& options = *group.front()->options;
    const std::string head = std::string(kProgram) + ": " +
                             (options.path_shares_from.empty() ? group.front()->where : options.path_shares_from);
    std::vector<std::string> vehicles;
    bool bare_used = false;
    for (const PathSharesUse* part : group) {
      vehicles.insert(vehicles.end(), part->vehicles.begin(), part->vehicles.end());
      bare_used = bare_used || part->bare_used;
    }
    if (options.path_shares && !bare_used && !vehicles.empty()) {
      const std::string shares = share_text((*options.path_shares)[0]) + (options.from_job ? ", " : ",") +
                                 share_text((*options.path_shares)[1]);
      say(head + shares_option(options, *options.path_shares) +
          ": zadne vozidlo studie nema redukci silnice-teren, ktera podily drahy potrebuje (" + list(vehicles) +
          "); vynechte je, nebo je dejte vozidlu zamerne: " +
          (options.from_job ? "path_shares = { \"VOZIDLO.dat\" = [" + shares + "] }"
                            : "--path-shares VOZIDLO.dat=" + shares));
    }
    for (std::size_t i = 0; i < options.vehicle_path_shares.size(); ++i) {
      const bool used = std::ranges::any_of(group, [&](const PathSharesUse* part) {
        return i < part->vehicle_used.size() && part->vehicle_used[i];
      });
      if (used) continue;
      const VehiclePathShares& given = options.vehicle_path_shares[i];
      say(head + shares_option(options, given.LAMD, given.typed) + ": " + given.typed +
          " neni vozidlem studie (" + list(vehicles) + "); uvedte soubor, jak je zadan mezi vozidly");
    }
  }
  return messages;
}

// --- the computations of a part, made from their index ---------------------------------------

std::size_t PartPlan::combinations() const {
  std::size_t count = 1;
  for (const Sweep& sweep : sweeps_) count *= sweep.values.size();
  return count;
}

UsedItems PartPlan::used_items(std::size_t combination) const {
  UsedItems used{settings_, data_};
  // The combination's number in the mixed radix of the sweeps' sizes, the last sweep fastest.
  std::vector<std::size_t> value(sweeps_.size());
  for (std::size_t k = sweeps_.size(); k-- > 0;) {
    value[k] = combination % sweeps_[k].values.size();
    combination /= sweeps_[k].values.size();
  }
  for (std::size_t k = 0; k < sweeps_.size(); ++k)
    (sweeps_[k].setting ? used.settings : used.data).emplace_back(sweeps_[k].name, sweeps_[k].values[value[k]]);
  return used;
}

std::string PartPlan::request_for(const PlannedVehicle& vehicle, const UsedItems& used, Request& request) const {
  request = Request{};
  request.data = vehicle.record;
  // The items of --data come first, those of a swept --vary after them.
  for (std::size_t k = 0; k < used.data.size(); ++k)
    if (std::string e = apply_data(used.data[k].first, used.data[k].second, request.data); !e.empty())
      return (k < data_.size() ? "--data " : "--vary ") + e;
  derive_splitter_count(request.data);
  derive_ratio_count(request.data);
  // A gearbox ratio beyond the record's speeds would be set and never used.
  for (const auto& [name, values] : used.data)
    if (name.starts_with("UIG") &&
        highest_position(name, values) > static_cast<std::size_t>(std::max<int>(request.data.NR, 0)))
      return "--data " + name + "=" + values + ": vozidlo ma " + std::to_string(request.data.NR) +
             " prevodu prevodovky (UIG(1) .. UIG(" + std::to_string(request.data.NR) + "))";
  if (const std::int16_t s = check_basic_data(request.data); s != kOk) return status_text(s);
  // Special requirements: the vehicle's defaults, then what the command line sets. The
  // per-stage items NY, TR and ETA belong to the gearbox speeds of the record in its order.
  set_special_defaults(request.special, request.data);
  std::string fault;
  for (std::size_t k = 0; k < used.settings.size(); ++k) {
    const auto& [name, values] = used.settings[k];
    if (std::string e = apply_setting(name, values, request.special, request.conditions); !e.empty())
      fault = (k < settings_.size() ? "--set " : "--vary ") + e;
    // Values for more gearbox speeds than the record has would be set and never used.
    const std::size_t given = static_cast<std::size_t>(std::count(values.begin(), values.end(), ',')) + 1;
    const auto speeds = static_cast<std::size_t>(std::max<int>(request.data.NR, 0));
    if ((name == "NY" || name == "TR" || name == "ETA") && given > 1 && given > speeds)
      return "--set " + name + "=" + values + ": zadano " + std::to_string(given) + " hodnot, vozidlo ma " +
             std::to_string(speeds) + " prevodu prevodovky (" + name + "(1) .. " + name + "(" + std::to_string(speeds) +
             "))";
  }
  // Path shares given to the vehicle by name are its own; those given without a name only go to
  // a vehicle whose gear-stage list needs them.
  const std::optional<std::array<float, 2>> shares =
      vehicle.own_shares ? vehicle.own_shares
                         : (path_shares_ && needs_path_shares(request.data) ? path_shares_ : std::nullopt);
  if (shares) request.special.LAMD = *shares;
  if (!fault.empty()) return fault;
  if (aggregate_) {
    const AggregateFlags offered = offered_aggregates(request.data);
    if (offered[*aggregate_] != 1)
      return "--aggregate " + aggregate_name_ + ": vozidlo tento agregat nema (ma " + offered_text(offered) + ")";
    request.aggregate[*aggregate_] = 1;
  }
  if (shares && !path_shares_acceptable(*shares))
    return "--path-shares LAMD mimo povoleny rozsah (0 .. 1, LAMD(1) + LAMD(2) = 1)";
  if (vehicle.own_shares && request.data.UID[1] == 0.0f)
    return vehicle.own_shares_option +
           ": vozidlo nema dvoustupnovou pridavnou prevodovku (UID(2) = 0), podily drahy nelze pouzit";
  if (road_terrain_shares_needed(request.data, request.special.LAMD))
    return "redukce silnice-teren: chybi podily drahy --path-shares L1,L2 (0 .. 1, soucet 1)";
  return {};
}

Planned PartPlan::planned_for(const PlannedVehicle& vehicle, UsedItems used) const {
  Planned planned;
  planned.vehicle_file = vehicle.file;
  planned.aggregate = aggregate_name_;
  planned.settings = std::move(used.settings);
  planned.data = std::move(used.data);
  planned.components = components_;
  planned.measured = measured_;
  planned.measured_at = measured_at_;
  planned.measured_gap_s = measured_gap_s_;
  planned.calibrate = calibrate_;
  return planned;
}

Planned PartPlan::computation(std::size_t k, int n) const {
  // The vehicle: the last whose first computation is at k or before.
  const auto after = std::upper_bound(vehicles_.begin(), vehicles_.end(), k,
                                      [](std::size_t index, const PlannedVehicle& v) { return index < v.first; });
  const PlannedVehicle& vehicle = *std::prev(after);
  const std::size_t per_combination = vehicle.sets.size() + mixes_.size();
  const std::size_t within = k - vehicle.first, item = within % per_combination;
  UsedItems used = used_items(within / per_combination);
  Request request;
  request_for(vehicle, used, request);  // found sound when the part was planned
  Planned planned = planned_for(vehicle, std::move(used));
  planned.n = n;
  if (item < vehicle.sets.size()) {
    const ConditionSet& codes = vehicle.sets[item];
    planned.conditions_text = codes_text(codes);
    planned.request = with_conditions(request, codes);
  } else {
    const MixOfUses& mix = mixes_[item - vehicle.sets.size()];
    planned.conditions_text = "mix";
    planned.mix_text = mix.text;
    for (const auto& [codes, weight] : mix.uses)
      planned.uses.push_back({codes_text(codes), with_conditions(request, codes), weight});
    planned.request = planned.uses.front().request;
  }
  return planned;
}

Planned PartPlan::naming(std::size_t k, int n) const {
  const auto after = std::upper_bound(vehicles_.begin(), vehicles_.end(), k,
                                      [](std::size_t index, const PlannedVehicle& v) { return index < v.first; });
  const PlannedVehicle& vehicle = *std::prev(after);
  const std::size_t per_combination = vehicle.sets.size() + mixes_.size();
  const std::size_t item = (k - vehicle.first) % per_combination;
  Planned planned;
  planned.n = n;
  planned.vehicle_file = vehicle.file;
  planned.aggregate = aggregate_name_;
  planned.conditions_text = item < vehicle.sets.size() ? codes_text(vehicle.sets[item]) : "mix";
  return planned;
}

std::vector<std::string> PartPlan::vehicle_files() const {
  std::vector<std::string> files;
  const std::size_t per_vehicle = combinations();
  for (const PlannedVehicle& vehicle : vehicles_)
    if (per_vehicle * (vehicle.sets.size() + mixes_.size()) > 0) files.push_back(vehicle.file);
  return files;
}

std::vector<std::string> PartPlan::item_names() const {
  std::vector<std::string> names;
  std::unordered_set<std::string> named;
  auto add = [&](const std::string& name) {
    if (named.insert(name).second) names.push_back(name);
  };
  for (const bool setting : {false, true}) {
    for (const auto& [name, values] : setting ? settings_ : data_) add(name);
    for (const Sweep& sweep : sweeps_)
      if (sweep.setting == setting) add(sweep.name);
  }
  return names;
}

// --- the whole study --------------------------------------------------------------------------

void StudyPlan::add(PartPlan part) {
  // LC has its column in every key already (LC_km).
  for (const std::string& name : part.item_names())
    if (name != "LC" && item_set_.insert(name).second) items_.push_back(name);
  first_.push_back(size_);
  size_ += part.size();
  parts_.push_back(std::move(part));
}

std::size_t StudyPlan::part_of(std::size_t k) const {
  return static_cast<std::size_t>(std::upper_bound(first_.begin(), first_.end(), k) - first_.begin()) - 1;
}

Planned StudyPlan::computation(std::size_t k) const {
  const std::size_t p = part_of(k);
  Planned planned = parts_[p].computation(k - first_[p], static_cast<int>(k + 1));
  planned.items = &items_;
  return planned;
}

Planned StudyPlan::naming(std::size_t k) const {
  const std::size_t p = part_of(k);
  return parts_[p].naming(k - first_[p], static_cast<int>(k + 1));
}

}  // namespace vorta::study
