// A study without the dialogue: the command line's options turned into the requests of every
// computation (vehicle files x condition sets x swept values), each checked by the same rules
// the dialogue applies, then computed through the one entry point of the computation.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "compute/component_life.hpp"
#include "compute/computation.hpp"
#include "compute/use_mix.hpp"
#include "text_buffer.hpp"

namespace vorta::calc {

/// A component of a job, whose life is worked out for every computation.
struct DeclaredComponent {
  Component component;
  std::size_t aggregate = 0;  ///< index into kAggregateOptions: where its torque and cycles count
  std::string where;          ///< "JOB.toml: [[component]] 2 (axle drive pinion): "
};

/// What the command line asked, as typed.
struct Options {
  std::vector<std::string> vehicles;    ///< basic data files
  std::vector<std::string> conditions;  ///< -c: "11", "12/16" or "all"
  std::string aggregate = "gearbox";    ///< gearbox | auxiliary | axle | wheel
  std::optional<std::array<float, 2>> path_shares;
  std::vector<std::string> settings;  ///< --set NAME=VALUE[,VALUE...]
  std::vector<std::string> data;      ///< --data NAME=VALUE
  std::vector<std::string> sweeps;    ///< --vary NAME=V1,V2,...
  std::vector<std::string> mixes;     ///< --mix: "11:0.5,12:0.3,14:0.2", one computation each
  std::vector<DeclaredComponent> components;  ///< from a job file
};

/// One use of a mix: its condition set, its request and its share of the distance.
struct PlannedUse {
  std::string conditions_text;
  Request request;
  double weight = 0.0;
};

/// One computation of the study, ready to compute.
struct Planned {
  int n = 0;                      ///< 1-based number in the study
  std::string vehicle_file;       ///< as named on the command line
  std::string conditions_text;    ///< "11" or "12/16"
  std::string aggregate;          ///< gearbox | auxiliary | axle | wheel
  /// The items set on the command line (--set, --data and this computation's --vary values),
  /// as NAME and the values typed.
  std::vector<std::pair<std::string, std::string>> settings, data;
  Request request;  ///< of a mix: the request of its first use
  /// A mix of uses ("mix" in conditions_text, the mix as typed in mix_text), or empty.
  std::vector<PlannedUse> uses;
  std::string mix_text;
  /// The components whose life is worked out (owned by the part of the study), or null.
  const std::vector<DeclaredComponent>* components = nullptr;
};

/// The planned computations, or the messages of every input error found (then nothing is
/// computed). `skipped` lists per vehicle the condition codes `-c all` left out.
struct Plan {
  std::vector<Planned> computations;
  std::vector<std::string> errors;
  std::vector<std::string> skipped;
  /// Faults of the job's components: they name their place in the job themselves.
  std::vector<std::string> component_errors;
};

Plan plan_study(const Options& options);

/// The aggregate names of the command line, in the order of the request's flags.
inline constexpr std::array<const char*, 4> kAggregateOptions{"gearbox", "auxiliary", "axle", "wheel"};

/// The prefix of every message: "vorta-calc: ".
inline constexpr const char* kProgram = "vorta-calc";

/// A computation's part of the JSON document (its object in the list of computations) and its
/// rows of the three CSV tables, made in the thread that computed it.
struct Texts {
  TextBuffer json, runs, stages, spectrum;
  TextBuffer components, component_stages;  ///< rows of the component tables
};

/// The life of one component under one use (0 for a computation that is no mix) or under the
/// mix (use -1).
struct ComponentResult {
  int use = 0;
  const DeclaredComponent* declared = nullptr;
  ComponentLife life;
};

/// One computation done: its computation, or why the model refused it.
struct Done {
  const Planned* planned = nullptr;
  Computation computation;  ///< of a mix: its first use
  std::vector<Computation> uses;  ///< of a mix: every use, the first included
  std::optional<MixedRuns> mix;
  std::vector<ComponentResult> components;
  std::string error;  ///< empty when computed
  /// The request needs path shares it does not hold, or a component names a stage the vehicle
  /// lacks: an input error, not a refusal.
  bool input_error = false;
  bool error_names_its_place = false;  ///< the message names the job file and table itself
  Texts texts;
};

Done compute_planned(const Planned& planned);

/// One job's part of a study: the K-th of N consecutive slices of equal size (they differ by
/// one computation at most). The computations keep their numbers in the whole study.
struct Shard {
  std::size_t index = 1;  ///< K, 1 .. N
  std::size_t count = 1;  ///< N
};

/// Reads "K/N"; the message of a text not understood, or empty.
std::string parse_shard(const std::string& text, Shard& shard);

/// The positions [first, last) of a shard's computations in a study of `total`.
std::pair<std::size_t, std::size_t> shard_range(std::size_t total, const Shard& shard);

/// Called about ten times a second while a study is computed: computations finished, total,
/// time since the start.
using Progress = std::function<void(std::size_t, std::size_t, std::chrono::steady_clock::duration)>;

/// Computes the planned computations in `threads` threads (at least one). `finish` runs in the
/// computing thread right after each computation; `deliver` gets each on the calling thread in
/// the order of the plan, whatever the order the threads finish in. Only a few computations per
/// thread wait for their turn, so a study of any size needs little memory.
/// `stopped`, when given, is asked between computations: once it says yes no further
/// computation is begun or delivered, and the function returns when the running ones end.
void compute_in_order(std::span<const Planned> planned, unsigned threads, const std::function<void(Done&)>& finish,
                      const std::function<void(Done&)>& deliver, const Progress& progress = {},
                      const std::function<bool()>& stopped = {});

}  // namespace vorta::calc
