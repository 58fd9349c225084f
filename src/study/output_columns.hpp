// The columns of a computation's JSON object and CSV tables, each defined once: its member name
// in the JSON, its header in the CSV, its unit and where its value is taken from. The JSON and
// the CSV renderers (computation_text.cpp) both walk these tables, so that a column added to a
// table appears in both outputs, in the same place.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "study/study.hpp"

namespace vorta::study {

enum class ColumnKind {
  Integer,  ///< whole numbers
  Number,   ///< single-precision values in their shortest exact form
  Real,     ///< a double in its shortest exact form (an exponent where due); may be absent
  Text,     ///< may be absent
  Rows,     ///< where the rows of the nested table stand in the JSON object; no CSV column
  Boolean,  ///< true or false (the text of `text`); absent: null in the JSON, empty in the CSV
  Listing,  ///< texts (of `listing`): a JSON list or object, in the CSV one text
};

/// The value of a Listing column: a single word, or texts (named ones make a JSON object
/// {"NAME": "TEXT"} and the CSV text "NAME = TEXT; ...", unnamed ones a JSON list and the CSV
/// text "TEXT, TEXT").
struct ListingValue {
  std::optional<std::string_view> word;  ///< stands alone ("all") when given
  bool named = false;
  std::vector<std::pair<std::string_view, std::string_view>> items;  ///< name (when named) and text
};

/// A column of a table whose rows are `Row`s.
template <typename Row>
struct Column {
  const char* json = nullptr;  ///< the member's name in the JSON object (json_keys.hpp); null: not in the JSON
  /// The header in the CSV table (of several values: followed by 1, 2, ...); null: not in the CSV.
  const char* csv = nullptr;
  const char* unit = nullptr;  ///< listed in the JSON document's units; null: none
  ColumnKind kind = ColumnKind::Number;
  std::size_t count = 1;         ///< values; several make a JSON list (of a level column: kLevels)
  const char* object = nullptr;  ///< the nested JSON object holding the member ("summary"), or null
  bool key = false;              ///< part of the row's key, repeated in the CSV rows of nested tables
  /// A stage label (Text): in the CSV, a label of the stage number alone ("6", "-1": no splitter
  /// or range letter) is written behind a G ("G6", "G-1"), so that the column is a text in every
  /// row, beside "S 4H", for table programs that type a column by its values.
  bool stage_label = false;
  /// Of a level column: the place of its list among the stage object's lists.
  int json_order = 0;
  float (*value)(const Row&) = nullptr;              ///< Integer or Number, one value
  void (*values)(const Row&, float* out) = nullptr;  ///< Integer or Number, `count` values
  std::optional<double> (*real)(const Row&) = nullptr;
  std::optional<std::string_view> (*text)(const Row&) = nullptr;
  ListingValue (*listing)(const Row&) = nullptr;
};

/// What the key of every CSV row is taken from: the computation and the condition set of its
/// runs ("mix" for the mixed runs).
struct KeyRow {
  const Planned& planned;
  const Computation& computation;
  std::string_view conditions, vehicle, settings;
};

struct RunRow {
  const Computation& computation;
  const RunResults& run;
};

struct StageRow {
  const Computation& computation;
  const RunResults& run;
  std::size_t stage;  ///< 0-based
};

struct ComponentRow {
  const ComponentResult& result;
  std::optional<std::string_view> conditions;  ///< the use of a mix the life is worked out under
};

/// A recording set beside the computation: its JSON object "measured".
struct MeasuredRow {
  const MeasuredResult& measured;
};

/// A reduction run of the recording's counts; of a stage, the stage (0-based) too.
struct MeasuredRunRow {
  const MeasuredResult& measured;
  const MeasuredRun& run;
  const RunResults& model;  ///< the synthesised run of the same stage list
  std::size_t stage = 0;
};

/// A level of a row of measured_spectrum.csv: a stage, a run's total ("total") or the counts
/// without a stage at the measured shaft ("no_stage", run 0).
struct MeasuredLevelRow {
  int run = 0;
  int stage = 0;  ///< from 1; 0 for a total
  std::string_view label;
  std::size_t level = 0;  ///< from 0
  const std::array<float, kLevels>& drive;
  const std::array<float, kLevels>& coast;
};

/// A row of measured_comparison.csv: one quantity of the recording beside the model's.
struct ComparisonRow {
  int run = 0;                ///< 0: the whole computation
  std::string_view stage;     ///< a stage label, or "total"
  std::string_view quantity;  ///< cycles, time_share, C, MI, damage
  std::optional<double> index;  ///< the level (cycles) or the exponent's number (MI)
  std::optional<std::string_view> component;
  std::optional<double> measured, synthesised;
};

/// The ratio measured / synthesised where both are given and the synthesised is not 0.
std::optional<double> measured_ratio(std::optional<double> measured, std::optional<double> synthesised);

std::span<const Column<MeasuredRow>> measured_columns();
std::span<const Column<MeasuredRunRow>> measured_run_columns();
std::span<const Column<MeasuredRunRow>> measured_stage_columns();
std::span<const Column<MeasuredLevelRow>> measured_level_columns();
std::span<const Column<ComparisonRow>> comparison_columns();

/// The key columns at the head of every CSV row (no JSON: the computation's object says it).
std::span<const Column<KeyRow>> key_columns();
/// A run: runs.csv, and the run's JSON object around its stages.
std::span<const Column<RunRow>> run_columns();
/// A stage of a run: stages.csv, and the stage's JSON object.
std::span<const Column<StageRow>> stage_columns();
/// The torque levels of a stage: a row of spectrum.csv per level, a list in the stage's JSON
/// object per column.
std::span<const Column<StageRow>> level_columns();
/// A component's life under a use or the mix: components.csv, and its JSON object.
std::span<const Column<ComponentRow>> component_columns();
/// A component's damage in one stage: component_stages.csv, and in the JSON the damage under
/// the stage's label.
std::span<const Column<StageDamage>> stage_damage_columns();

/// An item set by --data, --set or --vary somewhere in the study, as a column of every CSV
/// table after the key: its header, its name with its unit ("MM_Nm", "RD_m", "UIK", "UIG(3)").
std::string item_header(std::string_view name);

/// The item's value in one computation: a single number of the record or of the special
/// requirements is the value in effect, set or not; a list (NY, W, UIG) is the values typed for
/// this computation, a text, and absent where it was not set.
struct ItemValue {
  float number = 0.0f;
  std::optional<std::string_view> text;
  bool is_number = false;
};
ItemValue item_value(std::string_view name, const Planned& planned, const Computation& computation);

/// The units of the JSON document, NAME and unit, in the document's order.
std::vector<std::pair<std::string_view, std::string_view>> units();

}  // namespace vorta::study
