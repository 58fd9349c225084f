// A study without the dialogue, and what passes along its pipeline: the options of a part as
// typed (command line or job), the computations the planner makes of them (the product of
// vehicles, combinations of swept values, condition sets and mixes), each computation done, and
// its texts for the JSON document and the CSV tables. The stages are in their own headers:
// setting_grammar.hpp, planner.hpp, computation_step.hpp and study_compute.hpp; the check of the
// output files before a study is vorta-calc's own (calc/output_check.hpp).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "compute/component_life.hpp"
#include "compute/computation.hpp"
#include "compute/plausibility.hpp"
#include "compute/use_mix.hpp"
#include "compute/vehicle_rules.hpp"
#include "study/calibration.hpp"
#include "study/measured.hpp"
#include "study/text_buffer.hpp"

namespace vorta::study {

/// A component of a job, whose life is worked out for every computation.
struct DeclaredComponent {
  Component component;
  std::size_t aggregate = 0;  ///< index into kAggregateOptions: where its torque and cycles count
  std::string where;          ///< "JOB.toml: [[component]] 2 (axle drive pinion): "
  /// The figures exponent, torque_Nm, cycles and knee_cycles given as expressions of the
  /// computation's items, as written; empty where a number is given.
  std::array<std::string, 4> expressions;
  std::optional<RequiredLife> required;  ///< the life it must reach, or none
};

/// Path shares given to one vehicle: its file (a job's relative to the job's folder), the file
/// as typed, and the shares.
struct VehiclePathShares {
  std::string file;
  std::string typed;
  std::array<float, 2> LAMD{};
};

/// What the command line asked, as typed.
struct Options {
  std::vector<std::string> vehicles;    ///< basic data files
  std::vector<std::string> conditions;  ///< -c: "11", "12/16" or "all"
  std::string aggregate = "gearbox";    ///< gearbox | auxiliary | axle | wheel
  /// Path shares for every vehicle whose gear-stage list needs them (a road-terrain reduction
  /// by its ratios), and none for the others.
  std::optional<std::array<float, 2>> path_shares;
  /// Path shares given to one vehicle on purpose, whatever its ratios say.
  std::vector<VehiclePathShares> vehicle_path_shares;
  /// Where the path shares were given: empty on the command line and in the part's own job
  /// table, "JOB.toml: [defaults]: " when the part takes them from the job's defaults.
  std::string path_shares_from;
  bool from_job = false;  ///< the part is a table of a job file (messages name its fields)
  std::vector<std::string> settings;          ///< --set NAME=VALUE[,VALUE...]
  std::vector<std::string> data;              ///< --data NAME=VALUE
  std::vector<std::string> sweeps;            ///< --vary NAME=V1,V2,...
  std::vector<std::string> mixes;             ///< --mix: "11:0.5,12:0.3,14:0.2", one computation each
  std::vector<DeclaredComponent> components;  ///< from a job file
  std::string measured;                       ///< --measured: a recording to set beside the model
  std::string measured_at = "clutch";         ///< --measured-at: the shaft it was taken at
  double measured_gap_s = kGapLimit_s;        ///< --measured-gap: a longer interval is a gap
  std::string measured_detail;                ///< the first of --measured-at, --measured-gap given
  bool calibrate = false;                     ///< --calibrate: fit the free model to the recording
};

/// One use of a mix: its condition set, its request and its share of the distance.
struct PlannedUse {
  std::string conditions_text;
  Request request;
  double weight = 0.0;
};

/// One computation of the study, ready to compute.
struct Planned {
  int n = 0;                    ///< 1-based number in the study
  std::string vehicle_file;     ///< as named on the command line
  std::string conditions_text;  ///< "11" or "12/16"
  std::string aggregate;        ///< gearbox | auxiliary | axle | wheel
  /// The items set on the command line (--set, --data and this computation's --vary values),
  /// as NAME and the values typed.
  std::vector<std::pair<std::string, std::string>> settings, data;
  Request request;  ///< of a mix: the request of its first use
  /// A mix of uses ("mix" in conditions_text, the mix as typed in mix_text), or empty.
  std::vector<PlannedUse> uses;
  std::string mix_text;
  /// The components whose life is worked out (owned by the part of the study), or null.
  const std::vector<DeclaredComponent>* components = nullptr;
  /// The items set anywhere in the study (owned by the study's plan), each a CSV column, or null.
  const std::vector<std::string>* items = nullptr;
  std::string measured, measured_at;  ///< the recording and its shaft, or empty
  double measured_gap_s = kGapLimit_s;  ///< a longer interval of the recording is a gap
  bool calibrate = false;             ///< fit the free model to the recording
  unsigned recording_threads = 1;     ///< the threads its recording may be counted in
};

/// The aggregate names of the command line and the JSON, in the order of the request's flags.
using vorta::aggregate_index;
inline constexpr const auto& kAggregateOptions = vorta::kAggregateKeywords;

/// The prefix of every message: "vorta-calc: ". The messages built here are the texts vorta-calc
/// prints, so they carry its name whichever program runs the study.
inline constexpr const char* kProgram = "vorta-calc";

/// The prefix of a message about one input file: "vorta-calc: FILE: ".
inline std::string file_prefix(const std::string& file) { return std::string(kProgram) + ": " + file + ": "; }

/// A computation's part of the JSON document (its object in the list of computations) and its
/// rows of the three CSV tables, made in the thread that computed it.
struct Texts {
  TextBuffer json, runs, stages, spectrum;
  TextBuffer components, component_stages;  ///< rows of the component tables
  TextBuffer measured_spectrum, measured_comparison;  ///< rows of the recording's tables
};

/// The life of one component under one use (0 for a computation that is no mix) or under the
/// mix (use -1).
struct ComponentResult {
  int use = 0;
  const DeclaredComponent* declared = nullptr;
  Component component;  ///< as declared, with the figures given as expressions evaluated
  ComponentLife life;
  std::optional<LifeAgainstRequired> against;  ///< the life against the required life, if one is
  /// The life on the computation's recording (its drive counts scaled to LC, its time scaled
  /// alike), with the same S-N line, and against the required life: none without a recording
  /// with stages, or for the uses of a mix (the recording stands beside the mix).
  std::optional<ComponentLife> recorded;
  std::optional<LifeAgainstRequired> recorded_against;
};

/// One computation done: its computation, or why the model refused it.
struct Done {
  const Planned* planned = nullptr;
  Computation computation;        ///< of a mix: its first use
  std::vector<Computation> uses;  ///< of a mix: every use, the first included
  std::optional<MixedRuns> mix;
  std::vector<ComponentResult> components;
  /// Figures of the vehicle and its trip outside the ranges of road vehicles: computed all the
  /// same, and stated.
  std::vector<PlausibilityWarning> warnings;
  std::optional<MeasuredResult> measured;
  std::optional<Calibration> calibration;  ///< the free model fitted to the recording
  std::string error;  ///< empty when computed
  /// The request needs path shares it does not hold, or a component names a stage the vehicle
  /// lacks: an input error, not a refusal.
  bool input_error = false;
  bool error_names_its_place = false;  ///< the message names the job file and table itself
  Texts texts;
};

}  // namespace vorta::study
