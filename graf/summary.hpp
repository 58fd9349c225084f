// The figures engineers compare variants by, and the summary table of every variant: long rather
// than wide, one row per variant with its keys and figures, the best and the worst of each column
// marked within the variant's group.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "comparison.hpp"

namespace vorta::graf {

/// The runs that stand for a variant's whole trip: the mix's when it has one.
const std::vector<ReductionRun>& whole_runs(const ResultFile& f);

/// The time in hours and the average speed of the whole trip, over every run of it.
std::optional<double> trip_hours(const ResultFile& f);
std::optional<double> average_speed(const ResultFile& f);

/// A variant's life of a component: the mix's where there is one, else the computation's own.
const ComponentLifeRow* variant_component(const Variant& v, const std::string& name);

/// The names of the components of the variants, in the order they first come.
std::vector<std::string> component_names(const std::vector<const Variant*>& variants);

/// The most runs a variant has for its whole trip: one, or two for a road-terrain reduction.
std::size_t run_count(const std::vector<const Variant*>& variants);

/// A figure of a variant: MIS1..MIS6 and CC of each reduction stage, the trip's time and average
/// speed, each component's life and, with a required life, its reserve.
struct Figure {
  std::string name;      ///< header text, HTML: "MIS1 [1]", "zivotnost pinion [km]"
  std::string key;       ///< the data-figure attribute: "MIS1", "CC-2", "speed", "life-km:pinion"
  int decimals = 3;      ///< negative: a whole number with its thousands grouped
  bool higher_is_better = false;
  std::function<std::optional<double>(const Variant&)> value;
  /// The row name of the table of differences ("MIS1 [1] (redukcni stupen 2)"); empty for a
  /// figure that table leaves out (the reserve: the lives' differences say it already).
  std::string row_name;
  /// A verdict rather than a measure: 1 met, 0 not met; shown in words, never marked.
  bool verdict = false;
};

/// The figures of a page's variants, in the order the tables give them: the per-stage figures of
/// every reduction stage some variant has, then the trip, then the components (in the order they
/// first come).
std::vector<Figure> comparison_figures(const std::vector<const Variant*>& variants);

/// The text of a figure's value, or a dash when it is not known.
std::string figure_text(const Figure& figure, const std::optional<double>& value);

/// The best and worst of a column among a group's values: indexes into `values` of each. Nothing
/// is marked where fewer than two values are known or all known values are alike.
struct Marks {
  std::vector<std::size_t> best, worst;
};
Marks column_marks(const std::vector<std::optional<double>>& values, bool higher_is_better);

/// The summary table of every variant in its group (`groups`, with their titles, HTML), with its
/// stylesheet part kSummaryStyle.
void summary_table(std::string& h, const std::vector<Variant>& variants, const std::vector<VariantGroup>& groups,
                   const std::vector<std::string>& titles);

extern const char* const kSummaryStyle;

}  // namespace vorta::graf
