// The planner: a part of a study (the command line, or one [[computation]] table of a job) as
// the product of its dimensions: the vehicles, every combination of the swept values, and the
// condition sets and mixes. The whole product is checked by the rules the dialogue applies
// before anything is computed, but it is not listed: the k-th computation is made from its
// index when it is wanted, so the plan of a study of any size is small and a shard makes only
// the computations of its own slice. The checks are not run once per combination either: a
// swept item's values fall into classes that every check treats alike (the values of a trip
// length, say, are each within their range or not, whatever the vehicle), and one combination
// of each class stands for all of them.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "study/setting_grammar.hpp"
#include "study/study.hpp"

namespace vorta::study {

/// A swept item: its values, each applied as a --set (special requirement) or a --data of its
/// name.
struct Sweep {
  std::string name;
  std::vector<std::string> values;
  bool setting = true;
};

/// A vehicle of a part: its file, its record as read, and the condition sets it is computed
/// for (those of -c, then the codes `-c all` admits for it).
struct PlannedVehicle {
  std::string file;
  BasicData record;
  std::vector<ConditionSet> sets;
  std::size_t first = 0;  ///< the index of its first computation in the part
  /// Path shares given to this vehicle by name, and the option that gave them as typed.
  std::optional<std::array<float, 2>> own_shares;
  std::string own_shares_option;
};

/// The items set on the command line for one computation, as NAME and the values typed.
struct UsedItems {
  std::vector<std::pair<std::string, std::string>> settings, data;
};

/// A part of a study planned. Its computations run through the vehicles in their order; per
/// vehicle through every combination of the swept values, the first sweep varying slowest; and
/// per combination through the vehicle's condition sets, then the mixes.
class PartPlan {
 public:
  /// The number of computations.
  std::size_t size() const { return size_; }
  /// The k-th computation (0 <= k < size()), numbered `n` in the whole study.
  Planned computation(std::size_t k, int n) const;
  /// What names the files of the k-th computation (its vehicle file, conditions text, aggregate
  /// and number), without its request: cheap enough to run through a study of any size.
  Planned naming(std::size_t k, int n) const;
  /// The vehicles with at least one computation.
  std::vector<std::string> vehicle_files() const;
  /// The items --data, --set and --vary set, by name, in the order the `settings` text names
  /// them: the basic data items, then the special requirements.
  std::vector<std::string> item_names() const;

 private:
  friend struct PartPlanner;

  /// The number of combinations of the swept values.
  std::size_t combinations() const;
  /// The --set and --data items of a combination: those of every computation, then one value
  /// of each sweep.
  UsedItems used_items(std::size_t combination) const;
  /// The request of a vehicle under the items of a combination, before its condition set; the
  /// message of a fault, or empty.
  std::string request_for(const PlannedVehicle& vehicle, const UsedItems& used, Request& request) const;
  Planned planned_for(const PlannedVehicle& vehicle, UsedItems used) const;

  std::string aggregate_name_;  ///< as typed
  std::optional<std::size_t> aggregate_;
  std::optional<std::array<float, 2>> path_shares_;
  std::vector<std::pair<std::string, std::string>> settings_, data_;
  std::vector<Sweep> sweeps_;
  std::vector<MixOfUses> mixes_;
  std::vector<PlannedVehicle> vehicles_;
  const std::vector<DeclaredComponent>* components_ = nullptr;
  std::string measured_, measured_at_;  ///< the recording set beside every computation, or empty
  double measured_gap_s_ = kGapLimit_s;
  bool calibrate_ = false;  ///< the free model fitted to the recording of every computation
  std::size_t size_ = 0;
};

/// A part planned, or the messages of every input error found (then nothing is computed).
struct Plan {
  PartPlan part;
  std::vector<std::string> errors;
  /// Per vehicle the condition codes `-c all` left out.
  std::vector<std::string> skipped;
  /// Faults of the job's components: they name their place in the job themselves.
  std::vector<std::string> component_errors;
  /// Some vehicle takes the part's path shares without a file name; per path shares given
  /// with a file name, whether that file is a vehicle of the part.
  bool bare_shares_used = false;
  std::vector<bool> vehicle_shares_used;
  /// The gear-stage list's notices that change what is computed (path shares taken, a
  /// caution), once per vehicle: "vorta-calc: FILE: zadane vyuziti redukcnich stupnu".
  std::vector<std::string> notices;
  /// The planning was stopped before it ended: the part is empty and nothing is to be computed.
  bool stopped = false;
};

/// Does the gear-stage list of this record need path shares, as the dialogue would ask for
/// them: a road-terrain reduction recognised by its ratios?
bool needs_path_shares(const BasicData& data);

/// The path shares of one part of a study and which of them its vehicles took.
struct PathSharesUse {
  const Options* options = nullptr;
  std::string where;  ///< the part's place in a job, "JOB.toml: [[computation]] 2: ", or empty
  std::vector<std::string> vehicles;
  bool bare_used = false;
  std::vector<bool> vehicle_used;
};

/// The messages of path shares that no vehicle of the study takes: given without a file name
/// while no vehicle needs them, or with the name of a file that is no vehicle of the study.
/// Shares a job's [defaults] give are judged over all the parts that take them.
std::vector<std::string> unused_path_shares(const std::vector<PathSharesUse>& parts);

/// Plans and checks a part of a study. The plan refers to `options`, which must outlive it.
/// `stopped`, when given, is asked before each combination of swept values is checked (an
/// interrupted program): once it says yes, the planning ends with `Plan::stopped`.
Plan plan_study(const Options& options, const std::function<bool()>& stopped = {});

/// A whole study: the plans of its parts one after the other, its computations numbered
/// through all of them from 1.
/// The most computations a study may have: they are numbered in an int.
inline constexpr std::size_t kMaxComputations = 2'147'483'647;

class StudyPlan {
 public:
  void add(PartPlan part);
  std::size_t size() const { return size_; }
  std::size_t parts() const { return parts_.size(); }
  const PartPlan& part(std::size_t p) const { return parts_[p]; }
  /// The part of the k-th computation (from 0).
  std::size_t part_of(std::size_t k) const;
  /// The k-th computation (from 0), numbered k + 1.
  Planned computation(std::size_t k) const;
  /// The naming fields of the k-th computation (PartPlan::naming).
  Planned naming(std::size_t k) const;
  /// The index of the first computation of part p.
  std::size_t first(std::size_t p) const { return first_[p]; }
  /// The items any part sets, each once, in the order of their first appearance: each is a
  /// column of the CSV tables.
  const std::vector<std::string>& item_names() const { return items_; }

 private:
  std::vector<PartPlan> parts_;
  std::vector<std::string> items_;
  std::unordered_set<std::string> item_set_;  ///< the names of items_
  std::vector<std::size_t> first_;  ///< per part, the index of its first computation
  std::size_t size_ = 0;
};

}  // namespace vorta::study
