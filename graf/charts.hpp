// The charts of the pages, as inline SVG: cumulative load spectra (exceedance curves) and the
// utilization of the gear stages.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "page_text.hpp"
#include "report/records.hpp"

namespace vorta::graf {

/// Cumulative cycles of a spectrum row: entry L-1 holds the cycles at level L or above, the
/// number of times the relative torque L/10 is reached or exceeded. Reverse rows count with
/// their magnitude. Below a missing level nothing is known: those entries are empty, never
/// taken as if the missing cells held no cycles.
std::array<Real, kLevels> exceedance(const std::array<Real, kLevels>& cycles);

/// What the torque axis of a spectrum chart is referred to.
enum class Reference {
  ClutchShaft,  ///< relative torque M/MM, engine revolutions on the clutch shaft
  Aggregate,    ///< torque in N.m and revolutions at the input of the chosen aggregate
};

/// One load of a spectrum: a torque (M/MM or N.m) and the cycles that see it (empty: missing).
struct Load {
  double torque = 0;
  Real cycles;
};

/// An exceedance curve and its legend.
struct Curve {
  PageText name;       ///< legend text
  PageText key;        ///< the data-stage (or data-variant) attribute
  std::string colour;  ///< #rrggbb; empty for a total, drawn black
  std::string dash;    ///< stroke-dasharray (curve_dash); empty: solid, or "9 4" where `dashed`
  bool dashed = false, total = false, reverse = false;
  bool variant = false;  ///< a variant's total on a comparison chart
  std::vector<Load> loads;
};

/// The steps of an exceedance curve: from the highest torque down, each torque with the cycles
/// at it or above. `cut` is the highest torque whose cycles are missing: below it the curve is
/// not known.
struct Steps {
  std::vector<std::pair<double, double>> steps;
  std::optional<double> cut;
  double total() const { return steps.empty() ? 0.0 : steps.back().second; }
};
Steps exceedance_steps(const Curve& curve);

/// The loads of a stage's row, and of a run's total row, referred to the clutch shaft or to the
/// aggregate (torque L/10 x MM x MOMENTOVY, cycles / CYKLOVY).
Curve stage_curve(const StageRow& stage, const ReductionRun& run, Reference reference, const Real& MM);
Curve total_curve(const ReductionRun& run, Reference reference, const Real& MM);

/// Axes shared by the charts of a page, so that runs, stages and variants compare at a glance.
struct Axes {
  int lowest = 0;     ///< the cycle axis runs from 10^lowest ...
  int highest = 1;    ///< ... to 10^highest
  double top = 1.2;   ///< the torque axis runs from 0 to top
  double step = 0.1;  ///< torque grid step; every second is labelled
  Reference reference = Reference::ClutchShaft;
  PageText torque_caption, cycles_caption;
};

/// Where the plot of a spectrum chart lies on its drawing and how cycles (by decades, from
/// 10^lowest) and torque (from 0 to top) map onto it. The defaults are the large chart's.
struct PlotArea {
  double left = 90, right = 960, top = 24, bottom = 548;
  const Axes* axes = nullptr;
  /// The x of a count of cycles: none or fewer than 10^lowest at the left edge.
  double x_of_cycles(double cycles) const {
    const double span = axes->highest - axes->lowest;
    const double decade = cycles <= 0 ? axes->lowest : std::max<double>(axes->lowest, std::log10(cycles));
    return left + (right - left) * (decade - axes->lowest) / span;
  }
  /// The y of a torque.
  double y_of_torque(double torque) const { return bottom - (bottom - top) * torque / axes->top; }
};

/// The path of a stepped exceedance curve on the plot: from the highest loaded torque down,
/// along each torque to the cycles that reach it, then down to the next torque; at the lowest
/// down to the axis, or to the cut where missing values begin.
PageText step_path(const PlotArea& plot, const Steps& exceedance);

/// A torque as the axis labels it: M/MM with one decimal, or N.m grouped.
PageText torque_label(const Axes& axes, double torque);

/// The exponent of a power of ten on the cycle axis, with a true minus sign: 10^-2 ... 10^9.
PageText decade_exponent(int k);

/// Axes that hold every curve: the cycle axis reaches a decade below the smallest total of a
/// curve, so that a stage with under one cycle still shows.
Axes axes_for(const std::vector<std::vector<Curve>>& groups, Reference reference);

/// An attribute data-NAME="value" of a chart, for the page's script and its tests.
struct DataAttribute {
  const char* name;
  PageText value;
};

struct ChartFrame {
  std::string css = "spectrum";     ///< the svg's class
  std::vector<DataAttribute> data;  ///< the svg's data attributes, in order
  double width = 1240, height = 610;
  bool legend = true;
  PageText label;  ///< aria-label
};

/// The exceedance curves on logarithmic cycle axes with their legend; a curve cut by missing
/// values ends at the cut with a mark, and says so in the legend. No two curves of a chart are
/// drawn alike: a curve whose colour and dash an earlier curve already has takes the next dash
/// that its colour has not. The legend stands beside the plot while its rows fit there at a
/// legible height and width; otherwise it goes under the plot, in as many columns as the width
/// holds, and the chart grows by its height.
void spectrum_chart(std::string& page, const ChartFrame& frame, const Axes& axes, const std::vector<Curve>& curves);

/// Bars of TAU, LAM, NY and NRAZ per stage, with the sums of the summary row.
struct BarScales {
  double max_tau = 0.1;
  double max_nraz = 1;
};
BarScales bar_scales(const std::vector<const ReductionRun*>& runs);
void utilization_chart(std::string& page, const ReductionRun& run, const BarScales& scale);

/// One variant on a chart of several: its letter and the run that stands for it at the chart's
/// place (null when it has none there).
struct VariantBars {
  std::string letter;
  const ReductionRun* run = nullptr;
};

/// Bars of TAU and LAM of several variants, grouped by stage: the stages in gear order (the
/// order of the variants' stage lists, a stage that only a later variant has after the stage it
/// follows there), in each group a bar of every variant in its colour (a variant
/// without the stage shows a dash). `run_number` is the reduction stage the chart is of.
void grouped_utilization_chart(std::string& page, int run_number, const std::vector<VariantBars>& variants);

/// A number of cycles as the legend shows it: grouped thousands, decimals below 10.
std::string cycles_text(double cycles);

/// Colours of curves and variants, in order: curve_colour (palette.hpp).
const std::string& colour(std::size_t k);

/// The width a text of the legend takes at most at `font_px`, from its count of characters
/// (tags left out, an entity or a UTF-8 sequence one character), for laying out the legend.
double legend_text_width(const PageText& text, double font_px, bool mono = false);

}  // namespace vorta::graf
