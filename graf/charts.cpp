#include "charts.hpp"

#include <algorithm>
#include <cmath>

#include "page_numbers.hpp"
#include "page_text.hpp"
#include "palette.hpp"
#include "svg_writer.hpp"

namespace vorta::graf {

namespace {

double level_torque(const ReductionRun& run, std::size_t l) {
  const Real& m = run.level_torques[l];
  return m ? *m : static_cast<double>(l + 1) / 10.0;
}

}  // namespace

const std::string& colour(std::size_t k) { return curve_colour(k); }

namespace {

// Advance widths of the printable ASCII characters in thousandths of an em: the larger of the
// regular and the bold DejaVu Sans, the first face of the page and the widest of those it names.
constexpr std::array<int, 95> kAdvance{
    349, 457,  521, 838, 696, 1002, 873, 307, 458, 458, 523, 838, 380, 416,  380, 366, 696, 696,  696,
    696, 696,  696, 696, 696, 696,  696, 400, 400, 838, 838, 838, 581, 1000, 774, 763, 734, 831,  684,
    684, 821,  837, 373, 373, 775,  638, 996, 837, 851, 733, 851, 771, 721,  683, 813, 774, 1104, 771,
    725, 726,  458, 366, 458, 838,  500, 500, 675, 716, 593, 716, 679, 436,  716, 712, 343, 343,  666,
    343, 1042, 712, 688, 716, 716,  494, 596, 479, 712, 652, 924, 646, 652,  583, 712, 366, 712,  838};

}  // namespace

double legend_text_width(const PageText& text, double font_px, bool mono) {
  double ems = 0;
  bool tag = false, entity = false;
  for (const char ch : text.html()) {
    const auto b = static_cast<unsigned char>(ch);
    if (tag) {
      tag = ch != '>';
    } else if (ch == '<') {
      tag = true;
    } else if (entity) {
      entity = ch != ';';
    } else if ((b & 0xC0) != 0x80) {  // not a continuation byte of UTF-8
      entity = ch == '&';
      // A monospaced face has 0.6 em a character; an entity or a letter beyond ASCII is taken
      // as wide as an em.
      ems += mono ? 0.61 : b >= 32 && b < 127 && !entity ? kAdvance[b - 32] / 1000.0 : 1.0;
    }
  }
  return ems * font_px;
}

std::string cycles_text(double cycles) {
  if (std::fabs(cycles) >= 9.5) return grouped(cycles);
  if (cycles == 0) return "0";
  return trimmed_number(cycles, std::fabs(cycles) >= 0.95 ? 1 : std::fabs(cycles) >= 0.0095 ? 3 : 6);
}

std::array<Real, kLevels> exceedance(const std::array<Real, kLevels>& cycles) {
  std::array<Real, kLevels> reach{};
  double sum = 0;
  for (int l = kLevels - 1; l >= 0; --l) {
    const Real& n = cycles[static_cast<size_t>(l)];
    if (!n) break;  // this level and those below it are not known
    sum += std::fabs(*n);
    reach[static_cast<size_t>(l)] = sum;
  }
  return reach;
}

namespace {

// A torque of a curve: the cycles of its loads, added in the order of the loads, and whether
// one of them is missing.
struct TorqueStep {
  double torque;
  double cycles = 0;
  bool missing = false;
};

// The torques of the loads from the highest down, each once. The loads come mostly in runs of
// rising torque (the levels of a run, of each stage of a run), so that the torque of the next
// load is looked for first beside the last one's.
std::vector<TorqueStep> torque_steps(const std::vector<Load>& loads) {
  std::vector<TorqueStep> torques;
  std::size_t near = 0;
  for (const Load& load : loads) {
    std::size_t k = near;
    if (k >= torques.size() || torques[k].torque != load.torque) {
      const auto at_or_below = std::lower_bound(torques.begin(), torques.end(), load.torque,
                                                [](const TorqueStep& t, double torque) { return t.torque > torque; });
      k = static_cast<std::size_t>(at_or_below - torques.begin());
      if (at_or_below == torques.end() || at_or_below->torque != load.torque)
        torques.insert(at_or_below, TorqueStep{load.torque});
    }
    if (!load.cycles)
      torques[k].missing = true;
    else
      torques[k].cycles += std::fabs(*load.cycles);
    near = k > 0 ? k - 1 : 0;
  }
  return torques;
}

}  // namespace

Steps exceedance_steps(const Curve& curve) {
  Steps s;
  double sum = 0;
  const bool numbers =
      std::none_of(curve.loads.begin(), curve.loads.end(), [](const Load& l) { return std::isnan(l.torque); });
  if (numbers) {
    // Loads of the same torque (stages of the same ratio) form one step; no sort is needed.
    for (const TorqueStep& t : torque_steps(curve.loads)) {
      if (t.missing) {
        s.cut = t.torque;
        break;
      }
      sum += t.cycles;
      if (sum > 0) s.steps.emplace_back(t.torque, sum);
    }
    return s;
  }
  // A torque that is not a number (a damaged document) has no place among the others: the
  // loads as a stable sort leaves them, such a torque a step of its own.
  std::vector<Load> loads = curve.loads;
  std::stable_sort(loads.begin(), loads.end(), [](const Load& a, const Load& b) { return a.torque > b.torque; });
  for (std::size_t k = 0; k < loads.size();) {
    const double torque = loads[k].torque;
    bool missing = false;
    double here = 0;
    for (const std::size_t first = k; k < loads.size() && (loads[k].torque == torque || k == first); ++k) {
      if (!loads[k].cycles)
        missing = true;
      else
        here += std::fabs(*loads[k].cycles);
    }
    if (missing) {
      s.cut = torque;
      break;
    }
    sum += here;
    if (sum > 0) s.steps.emplace_back(torque, sum);
  }
  return s;
}

namespace {

void add_stage_loads(std::vector<Load>& loads, const StageRow& stage, const ReductionRun& run, Reference reference,
                     const Real& MM) {
  for (std::size_t l = 0; l < kLevels; ++l) {
    const Real& n = stage.cycles[l];
    if (reference == Reference::ClutchShaft) {
      loads.push_back({level_torque(run, l), n});
    } else {
      const bool known = n && MM && stage.MOMENTOVY && stage.CYKLOVY && *stage.CYKLOVY != 0;
      const double torque = level_torque(run, l) * (MM ? *MM : 0) * (stage.MOMENTOVY ? *stage.MOMENTOVY : 0);
      loads.push_back({torque, known ? Real(*n / *stage.CYKLOVY) : Real()});
    }
  }
}

}  // namespace

Curve stage_curve(const StageRow& stage, const ReductionRun& run, Reference reference, const Real& MM) {
  Curve c;
  c.reverse = is_reverse(stage);
  c.loads.reserve(static_cast<std::size_t>(kLevels));
  add_stage_loads(c.loads, stage, run, reference, MM);
  return c;
}

Curve total_curve(const ReductionRun& run, Reference reference, const Real& MM) {
  Curve c;
  c.total = true;
  if (reference == Reference::ClutchShaft) {
    for (std::size_t l = 0; l < kLevels; ++l) c.loads.push_back({level_torque(run, l), run.total_cycles[l]});
  } else {
    c.loads.reserve(run.stages.size() * static_cast<std::size_t>(kLevels));
    for (const StageRow& s : run.stages) add_stage_loads(c.loads, s, run, reference, MM);
  }
  return c;
}

namespace {

// A step of 1, 2 or 5 times a power of ten that divides `span` into at most `parts`.
double nice_step(double span, int parts) {
  const double raw = span / parts;
  const double decade = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
    if (m * decade >= raw) return m * decade;
  return 10 * decade;
}

}  // namespace

Axes axes_for(const std::vector<std::vector<Curve>>& groups, Reference reference) {
  Axes axes;
  axes.reference = reference;
  double most = 1, least = 0, torque = 0;
  for (const auto& curves : groups)
    for (const Curve& c : curves) {
      const Steps s = exceedance_steps(c);
      // Values beyond any reason (a damaged document) do not stretch the axes.
      if (s.steps.empty() || !std::isfinite(s.total()) || !std::isfinite(s.steps.front().first)) continue;
      most = std::max(most, s.total());
      if (s.total() > 0) least = least == 0 ? s.total() : std::min(least, s.total());
      torque = std::max(torque, s.steps.front().first);
    }
  axes.highest = std::clamp(static_cast<int>(std::ceil(std::min(std::log10(most), 60.0) - 1e-9)), 1, 60);
  axes.lowest = 0;
  if (least > 0) axes.lowest = std::min(0, static_cast<int>(std::floor(std::max(std::log10(least), -60.0))) - 1);
  axes.lowest = std::max(axes.lowest, axes.highest - 16);
  if (reference == Reference::ClutchShaft) {
    // Room above the highest loaded level, on a step of 0.2.
    axes.top = std::clamp(std::ceil((torque + 0.1) / 0.2 - 1e-9) * 0.2, 1.2, 2.6);
    axes.step = 0.1;
  } else {
    const double span = std::clamp(torque * 1.08, 1.0, 1e30);
    const double label = nice_step(span, 7);
    axes.step = label / 2;
    axes.top = std::ceil(span / label - 1e-9) * label;
  }
  return axes;
}

// ---- Spectrum chart ------------------------------------------------------------------------

PageText torque_label(const Axes& axes, double torque) {
  return PageText::markup(axes.reference == Reference::ClutchShaft ? fixed(torque, 1) : grouped(torque));
}

PageText decade_exponent(int k) { return PageText::markup(k < 0 ? "\u2212" + std::to_string(-k) : std::to_string(k)); }

PageText step_path(const PlotArea& plot, const Steps& exceedance) {
  if (exceedance.steps.empty()) return {};
  std::string d;
  write_svg(d, "M{} {}", Coord{plot.x_of_cycles(0)}, Coord{plot.y_of_torque(exceedance.steps.front().first)});
  for (std::size_t k = 0; k < exceedance.steps.size(); ++k) {
    const double next = k + 1 < exceedance.steps.size() ? exceedance.steps[k + 1].first
                        : exceedance.cut                ? *exceedance.cut
                                                        : 0.0;
    write_svg(d, " H{} V{}", Coord{plot.x_of_cycles(exceedance.steps[k].second)}, Coord{plot.y_of_torque(next)});
  }
  return PageText::markup(std::move(d));
}

namespace {

// How a curve is drawn.
struct Look {
  std::string colour, dash;
};

// The look of each curve: its own, unless an earlier curve of the chart already has that
// colour and dash; then the first dash its colour has not had yet.
std::vector<Look> curve_looks(const std::vector<Curve>& curves) {
  std::vector<Look> looks;
  for (const Curve& c : curves) {
    Look look{c.colour, !c.dash.empty() ? c.dash : c.dashed ? std::string(kDashes[1]) : std::string()};
    auto taken = [&](const std::string& dash) {
      return std::any_of(looks.begin(), looks.end(),
                         [&](const Look& l) { return l.colour == look.colour && l.dash == dash; });
    };
    if (!look.colour.empty() && taken(look.dash))
      for (const char* dash : kDashes)
        if (!taken(dash)) {
          look.dash = dash;
          break;
        }
    looks.push_back(look);
  }
  return looks;
}

// The attributes that give a curve and its legend line their look: a colour (a variant's total
// keeps its colour against the black of totals by a style) and a dash.
struct Stroke {
  PageText colour, dash;
};
Stroke stroke_of(const Curve& curve, const Look& look) {
  Stroke stroke;
  if (!look.colour.empty())
    stroke.colour = PageText::markup(curve.variant ? " style=\"stroke:" : " stroke=\"") + PageText::text(look.colour) +
                    PageText::markup("\"");
  if (!look.dash.empty())
    stroke.dash = PageText::markup(" stroke-dasharray=\"") + PageText::text(look.dash) + PageText::markup("\"");
  return stroke;
}

constexpr double kLegendFont = 13, kNoteFont = 11, kCutFont = 12;
constexpr double kLineRow = 18;   // the least height of a legend row of one line
constexpr double kBelowRow = 22;  // a row of the legend under the plot

// Where the legend goes and how its rows lie.
struct LegendLayout {
  bool below = false;         // under the plot, in columns
  bool totals_below = false;  // beside: a variant's total on a line of its own under its name
  double row = 24;            // beside: the height of a row
  std::size_t columns = 1, rows = 0;
  double column = 0;  // below: the width of a column
  double height = 0;  // below: what the legend adds to the chart's height
};

double name_width(const Curve& curve, bool cut) {
  return legend_text_width(curve.name, kLegendFont) +
         (curve.reverse ? 4 + legend_text_width(PageText::text("(vzad)"), kNoteFont) : 0) +
         (cut ? 4 + legend_text_width(PageText::text("(preruseno)"), kCutFont) : 0);
}

// The total a curve's legend row shows: at least so many where the curve is cut.
PageText total_text(const Steps& exceedance) {
  return PageText::markup((exceedance.cut ? "&#8805; " : "") + cycles_text(exceedance.total()));
}

PageText legend_head_text(bool variants) { return PageText::text(variants ? "Varianta" : "Stupen"); }

LegendLayout legend_layout(const ChartFrame& frame, const PlotArea& plot, const std::vector<Curve>& curves,
                           const std::vector<Steps>& exceedance, bool variants) {
  LegendLayout layout;
  const double n = static_cast<double>(std::max<std::size_t>(curves.size(), 1));
  const double head = legend_text_width(legend_head_text(variants), kLegendFont);
  const double totals_head = legend_text_width(PageText::text("cykly celkem"), kLegendFont);
  double names = 0, totals = 0;
  for (std::size_t k = 0; k < curves.size(); ++k) {
    names = std::max(names, name_width(curves[k], exceedance[k].cut.has_value()));
    totals = std::max(totals, legend_text_width(total_text(exceedance[k]), kLegendFont, true));
  }
  // Beside the plot: the line from plot.right + 34, the name 40 further, the total against the
  // right edge; the heads over the line and the totals.
  const double lx = plot.right + 34, text_room = frame.width - 8 - (lx + 40);
  const double room = (plot.bottom - (plot.top + 6) - 62) / n;
  const bool heads_fit = head + 12 + totals_head <= frame.width - 8 - lx;
  layout.totals_below = variants && heads_fit && room >= 34.0 && names <= text_room;
  layout.row = std::min(layout.totals_below ? 40.0 : 24.0, room);
  if (layout.totals_below || (heads_fit && room >= kLineRow && names + 12 + totals <= text_room)) return layout;

  layout.below = true;
  layout.column = std::max(40 + names, head) + 12 + std::max(totals, totals_head) + 28;
  const std::size_t count = curves.size();
  layout.columns = std::clamp<std::size_t>(static_cast<std::size_t>((frame.width - 16) / layout.column), 1, count);
  layout.rows = (count + layout.columns - 1) / layout.columns;
  layout.columns = (count + layout.rows - 1) / layout.rows;  // as many columns as the rows need, no empty one
  // The heads 70 under the plot, the rows under them, and a margin.
  layout.height = plot.bottom + 70 + 22 + kBelowRow * static_cast<double>(layout.rows) + 4 - frame.height;
  return layout;
}

// A spectrum chart laid out: the plot on the drawing, each curve's steps and look, the order the
// curves are drawn in (the totals on top) and where the legend goes.
struct SpectrumLayout {
  PlotArea plot;
  bool small = false;     // a chart without a legend, of one stage
  bool variants = false;  // the curves are variants, named at length
  std::vector<Steps> steps;
  std::vector<Look> looks;
  std::vector<std::size_t> order;
  bool any_cut = false;
  LegendLayout legend;
  double height = 0;  // of the whole drawing
};

SpectrumLayout spectrum_layout(const ChartFrame& frame, const Axes& axes, const std::vector<Curve>& curves) {
  SpectrumLayout chart;
  PlotArea& plot = chart.plot;
  plot.axes = &axes;
  chart.small = !frame.legend;
  if (chart.small) {
    plot.left = 58;
    plot.right = frame.width - 12;
    plot.top = 30;
    plot.bottom = frame.height - 40;
  } else {
    plot.bottom = frame.height - 62;
  }
  for (std::size_t k = 0; k < curves.size(); ++k)
    if (!curves[k].total) chart.order.push_back(k);
  for (std::size_t k = 0; k < curves.size(); ++k)
    if (curves[k].total) chart.order.push_back(k);
  for (const Curve& c : curves) {
    chart.steps.push_back(exceedance_steps(c));
    chart.any_cut = chart.any_cut || chart.steps.back().cut.has_value();
  }
  chart.looks = curve_looks(curves);
  // Variants are named at length (vehicle and conditions, or what was set): their cycle totals
  // go on a line of their own under the name, where there is room for it.
  chart.variants = !curves.empty() && curves.front().variant;
  if (frame.legend) {
    chart.legend = legend_layout(frame, plot, curves, chart.steps, chart.variants);
    if (chart.legend.below) {
      plot.right = frame.width - 24;
      if (chart.any_cut) chart.legend.height += 24;
    }
  }
  chart.height = frame.height + chart.legend.height;
  return chart;
}

// The torque lines of the grid, every step, labelled every second.
void write_torque_grid(std::string& page, const PlotArea& plot, const Axes& axes) {
  const double ratio = axes.top / axes.step;
  const int lines = std::isfinite(ratio) ? static_cast<int>(std::clamp(std::lround(ratio), 1L, 200L)) : 1;
  for (int k = 0; k <= lines; ++k) {
    const double m = k * axes.step;
    const Coord y{plot.y_of_torque(m)};
    const bool labelled = k % 2 == 0;
    write_svg(page, "<line class=\"grid{}\" x1=\"{}\" x2=\"{}\" y1=\"{}\" y2=\"{}\"/>\n",
              PageText::text(labelled ? " major" : ""), Coord{plot.left}, Coord{plot.right}, y, y);
    if (labelled)
      write_svg(page, "<text class=\"tick\" x=\"{}\" y=\"{}\" text-anchor=\"end\">{}</text>\n", Coord{plot.left - 8},
                Coord{y.v + 4}, torque_label(axes, m));
  }
}

// The cycle lines of the grid: every decade, labelled as often as there is room, with 2..9
// between on a large chart.
void write_cycle_grid(std::string& page, const PlotArea& plot, const Axes& axes, bool small) {
  const int decades = axes.highest - axes.lowest;
  const int label_every = small ? (decades > 8 ? 3 : decades > 4 ? 2 : 1) : (decades > 12 ? 2 : 1);
  for (int k = axes.lowest; k <= axes.highest; ++k) {
    const Coord x{plot.x_of_cycles(std::pow(10.0, k))};
    write_svg(page, "<line class=\"grid major\" x1=\"{}\" x2=\"{}\" y1=\"{}\" y2=\"{}\"/>\n", x, x, Coord{plot.top},
              Coord{plot.bottom});
    if ((k - axes.lowest) % label_every == 0)
      write_svg(page,
                "<text class=\"tick\" x=\"{}\" y=\"{}\" text-anchor=\"middle\">10<tspan baseline-shift=\"super\" "
                "font-size=\"10\">{}</tspan></text>\n",
                x, Coord{plot.bottom + 20}, decade_exponent(k));
    if (k == axes.highest || small) continue;
    for (int m = 2; m <= 9; ++m) {
      const Coord xm{plot.x_of_cycles(m * std::pow(10.0, k))};
      write_svg(page, "<line class=\"grid\" x1=\"{}\" x2=\"{}\" y1=\"{}\" y2=\"{}\"/>\n", xm, xm, Coord{plot.top},
                Coord{plot.bottom});
    }
  }
}

// The grid of torque and cycles, the engine's maximum torque, the frame and the axes' captions.
void write_grid(std::string& page, const PlotArea& plot, const Axes& axes, bool small) {
  write_torque_grid(page, plot, axes);
  write_cycle_grid(page, plot, axes, small);
  if (axes.reference == Reference::ClutchShaft) {
    // The engine's maximum torque: above it the shocks of shifting.
    const Coord y{plot.y_of_torque(1)};
    write_svg(page, "<line class=\"mm\" x1=\"{}\" x2=\"{}\" y1=\"{}\" y2=\"{}\"/>\n", Coord{plot.left},
              Coord{plot.right}, y, y);
    if (!small)
      write_svg(page, "<text class=\"mm-label\" x=\"{}\" y=\"{}\" text-anchor=\"end\">M = MM</text>\n",
                Coord{plot.right - 6}, Coord{y.v - 6});
  }
  write_svg(page, "<rect class=\"frame\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>\n", Coord{plot.left},
            Coord{plot.top}, Coord{plot.right - plot.left}, Coord{plot.bottom - plot.top});
  if (small) return;
  write_svg(page, "<text class=\"axis\" transform=\"translate(22 {}) rotate(-90)\" text-anchor=\"middle\">{}</text>\n",
            Coord{(plot.top + plot.bottom) / 2}, axes.torque_caption);
  write_svg(page, "<text class=\"axis\" x=\"{}\" y=\"{}\" text-anchor=\"middle\">{}</text>\n",
            Coord{(plot.left + plot.right) / 2}, Coord{plot.bottom + 46}, axes.cycles_caption);
}

// A curve, with its title; where it breaks off, a cross and a word on the curve itself.
void write_curve(std::string& page, const PlotArea& plot, const Axes& axes, const Curve& curve, const Steps& exceedance,
                 const Stroke& stroke) {
  const char* const css = curve.variant ? "curve total variant" : curve.total ? "curve total" : "curve";
  const PageText key =
      PageText::markup(curve.variant ? " data-variant=\"" : " data-stage=\"") + curve.key + PageText::markup("\"");
  PageText cut, at_least, known;
  if (exceedance.cut) {
    cut = PageText::markup(" data-cut=\"" + fixed(*exceedance.cut, 3) + "\"");
    at_least = PageText::text("nejmene ");
    known =
        PageText::text(" (preruseno: chybi hodnoty pod ") + torque_label(axes, *exceedance.cut) + PageText::text(")");
  }
  write_svg(page, "<path class=\"{}{}\"{}{} d=\"{}\"{}{}><title>{}: {}{} cyklu{}</title></path>\n", PageText::text(css),
            PageText::text(exceedance.cut ? " cut" : ""), key, cut, step_path(plot, exceedance), stroke.colour,
            stroke.dash, curve.name, at_least, PageText::markup(cycles_text(exceedance.total())), known);
  if (!exceedance.cut || exceedance.steps.empty()) return;
  const double x = plot.x_of_cycles(exceedance.total()), y = plot.y_of_torque(*exceedance.cut);
  write_svg(page, "<path class=\"cut-mark\"{} d=\"M{} {} L{} {} M{} {} L{} {}\"/>", key, Coord{x - 6}, Coord{y - 6},
            Coord{x + 6}, Coord{y + 6}, Coord{x - 6}, Coord{y + 6}, Coord{x + 6}, Coord{y - 6});
  write_svg(page, "<text class=\"cut-label\" x=\"{}\" y=\"{}\">preruseno</text>\n", Coord{x + 9}, Coord{y + 4});
}

// Where the next row of the legend stands: its line from x, its total ending at `right`.
struct LegendPen {
  double x = 0, y = 0, right = 0;
};

// The heads of the legend: over the lines and names, and over the totals.
void write_legend_head(std::string& page, bool variants, double x, double y, double right) {
  write_svg(page, "<text class=\"legend-head\" x=\"{}\" y=\"{}\">{}</text>", Coord{x}, Coord{y + 4},
            legend_head_text(variants));
  write_svg(page, "<text class=\"legend-head\" x=\"{}\" y=\"{}\" text-anchor=\"end\">cykly celkem</text>\n",
            Coord{right}, Coord{y + 4});
}

// The legend's heads beside the plot, or over each of its columns under the plot; the pen at the
// first row beside the plot.
LegendPen write_legend_heads(std::string& page, const ChartFrame& frame, const SpectrumLayout& chart) {
  LegendPen pen{chart.plot.right + 34, chart.plot.top + 6, frame.width - 8};
  const LegendLayout& legend = chart.legend;
  if (!legend.below) {
    write_legend_head(page, chart.variants, pen.x, pen.y, pen.right);
    pen.y += 22;
    return pen;
  }
  for (std::size_t col = 0; col < legend.columns; ++col)
    write_legend_head(page, chart.variants, 16 + legend.column * static_cast<double>(col), chart.plot.bottom + 70,
                      16 + legend.column * static_cast<double>(col + 1) - 28);
  return pen;
}

// The legend's row of the curve drawn `place`-th: its line, its name and its total. Beside the
// plot the rows follow one another, a run's total a little apart; under it they fill the
// columns downwards.
void write_legend_row(std::string& page, const SpectrumLayout& chart, std::size_t place, const Curve& curve,
                      const Steps& exceedance, const Stroke& stroke, LegendPen& pen) {
  const LegendLayout& legend = chart.legend;
  if (legend.below) {
    const std::size_t col = place / legend.rows, line = place % legend.rows;
    pen.x = 16 + legend.column * static_cast<double>(col);
    pen.right = pen.x + legend.column - 28;
    pen.y = chart.plot.bottom + 70 + 22 + kBelowRow * static_cast<double>(line);
  } else if (curve.total && !curve.variant) {
    pen.y += 4;
  }
  const PageText strong = PageText::text(curve.total ? " strong" : "");
  write_svg(page, "<line class=\"legend-line{}\" x1=\"{}\" x2=\"{}\" y1=\"{}\" y2=\"{}\"{}{}/>",
            PageText::text(curve.total && !curve.variant ? " total" : ""), Coord{pen.x}, Coord{pen.x + 30},
            Coord{pen.y}, Coord{pen.y}, stroke.colour, stroke.dash);
  write_svg(page, "<text class=\"legend{}\" x=\"{}\" y=\"{}\">{}{}{}</text>", strong, Coord{pen.x + 40},
            Coord{pen.y + 5}, curve.name,
            PageText::markup(curve.reverse ? " <tspan class=\"note\">(vzad)</tspan>" : ""),
            PageText::markup(exceedance.cut ? " <tspan class=\"cut-note\">(preruseno)</tspan>" : ""));
  write_svg(page, "<text class=\"legend num{}\" x=\"{}\" y=\"{}\" text-anchor=\"end\">{}</text>\n", strong,
            Coord{pen.right}, Coord{legend.totals_below ? pen.y + 21 : pen.y + 5}, total_text(exceedance));
  if (!legend.below) pen.y += legend.row;
}

// Under the legend, what the mark on a cut curve means.
void write_cut_note(std::string& page, const SpectrumLayout& chart, const LegendPen& pen) {
  const LegendLayout& legend = chart.legend;
  const double x = legend.below ? 16 : pen.x;
  const double y =
      legend.below ? chart.plot.bottom + 70 + 22 + kBelowRow * static_cast<double>(legend.rows) + 4 : pen.y + 20;
  write_svg(page,
            "<text class=\"cut-note\" x=\"{}\" y=\"{}\">preruseno: pod znackou chybi hodnoty (hvezdicky)</text>\n",
            Coord{x}, Coord{y});
}

}  // namespace

void spectrum_chart(std::string& page, const ChartFrame& frame, const Axes& axes, const std::vector<Curve>& curves) {
  const SpectrumLayout chart = spectrum_layout(frame, axes, curves);
  PageText data;
  for (const DataAttribute& attribute : frame.data)
    data += PageText::markup(std::string(" data-") + attribute.name + "=\"") + attribute.value + PageText::markup("\"");
  write_svg(page,
            "<svg class=\"{}\"{} viewBox=\"0 0 {} {}\" width=\"{}\" height=\"{}\" role=\"img\" aria-label=\"{}\">\n",
            PageText::text(frame.css), data, Coord{frame.width}, Coord{chart.height}, Coord{frame.width},
            Coord{chart.height}, frame.label);
  write_grid(page, chart.plot, axes, chart.small);
  LegendPen pen;
  if (frame.legend) pen = write_legend_heads(page, frame, chart);
  for (std::size_t place = 0; place < chart.order.size(); ++place) {
    const std::size_t k = chart.order[place];
    const Stroke stroke = stroke_of(curves[k], chart.looks[k]);
    write_curve(page, chart.plot, axes, curves[k], chart.steps[k], stroke);
    if (frame.legend) write_legend_row(page, chart, place, curves[k], chart.steps[k], stroke, pen);
  }
  if (frame.legend && chart.any_cut) write_cut_note(page, chart, pen);
  if (chart.small && !curves.empty())
    write_svg(page, "<text class=\"legend strong\" x=\"{}\" y=\"20\">{}</text>\n", Coord{chart.plot.left + 6},
              curves.front().name);
  page += "</svg>\n";
}

// ---- Utilization chart --------------------------------------------------------------------

BarScales bar_scales(const std::vector<const ReductionRun*>& runs) {
  BarScales scale;
  for (const ReductionRun* run : runs)
    for (const StageRow& s : run->stages) {
      for (const Real& v : {s.TAU, s.LAM})
        if (v) scale.max_tau = std::max(scale.max_tau, *v);
      if (s.NRAZ) scale.max_nraz = std::max<double>(scale.max_nraz, *s.NRAZ);
    }
  scale.max_tau = std::ceil(scale.max_tau * 10 - 1e-9) / 10;
  return scale;
}

namespace {

struct BarColumn {
  const char* title;
  const char* css;
  double left, width;
  double scale;  // the value that fills the column
};

// A bar of a column, its length the value's share of the column's scale, and the value shown.
void bar(std::string& page, const BarColumn& column, double y, double height, const Real& value,
         const PageText& shown) {
  const double room = column.width - 62;
  if (value && *value > 0) {
    const double w = std::max(1.5, room * std::min(1.0, *value / column.scale));
    write_svg(page, "<rect class=\"{}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>", PageText::text(column.css),
              Coord{column.left}, Coord{y}, Coord{w}, Coord{height});
  }
  write_svg(page, "<text class=\"num\" x=\"{}\" y=\"{}\" text-anchor=\"end\">{}</text>\n",
            Coord{column.left + column.width - 6}, Coord{y + height - 3}, shown);
}

// The figures of the run's summary row under the columns: "TAUC = 0.712".
void utilization_totals(std::string& page, const std::array<BarColumn, 4>& columns, double y, const RunSummary& t) {
  const std::array<std::pair<const char*, std::string>, 4> totals{
      {{"TAUC =", num(t.TAUC, 3)}, {"LAMC =", num(t.LAMC, 3)}, {"NYC =", num(t.NYC, 3)}, {"NRAZC =", num(t.NRAZC)}}};
  for (std::size_t k = 0; k < columns.size(); ++k)
    write_svg(page, "<text class=\"num strong\" x=\"{}\" y=\"{}\" text-anchor=\"end\">{} {}</text>\n",
              Coord{columns[k].left + columns[k].width - 6}, Coord{y + 16}, PageText::text(totals[k].first),
              PageText::markup(totals[k].second));
}

}  // namespace

void utilization_chart(std::string& page, const ReductionRun& run, const BarScales& scale) {
  double ny_scale = 1;
  for (const StageRow& s : run.stages)
    if (s.NY) ny_scale = std::max(ny_scale, *s.NY);
  const std::array<BarColumn, 4> columns{{
      {"Casove vyuziti TAU [1]", "bar-tau", 90, 290, scale.max_tau},
      {"Drahove vyuziti LAM [1]", "bar-lam", 400, 290, scale.max_tau},
      {"Otackove vyuziti NY [1]", "bar-ny", 710, 250, ny_scale},
      {"Pocet razeni NRAZ", "bar-nraz", 980, 250, scale.max_nraz},
  }};
  const double row = 24, head = 40;
  const double height = head + row * static_cast<double>(run.stages.size() + 1) + 16;
  write_svg(page,
            "<svg class=\"utilization\" data-run=\"{}\" viewBox=\"0 0 1240 {}\" width=\"1240\" height=\"{}\" "
            "role=\"img\" aria-label=\"Vyuziti prevodovych stupnu\">\n",
            run.reduction_stage, Coord{height}, Coord{height});
  page += "<text class=\"legend-head\" x=\"10\" y=\"24\">Stupen</text>\n";
  for (const BarColumn& c : columns) {
    write_svg(page, "<text class=\"legend-head\" x=\"{}\" y=\"24\">{}</text>\n", Coord{c.left},
              PageText::text(c.title));
    write_svg(page, "<line class=\"grid major\" x1=\"{}\" x2=\"{}\" y1=\"{}\" y2=\"{}\"/>\n", Coord{c.left},
              Coord{c.left}, Coord{head - 8}, Coord{height - 8});
  }
  double y = head;
  for (size_t i = 0; i < run.stages.size(); ++i) {
    const StageRow& s = run.stages[i];
    if (i % 2 == 1)
      write_svg(page, "<rect class=\"stripe\" x=\"0\" y=\"{}\" width=\"1240\" height=\"{}\"/>\n", Coord{y - 3},
                Coord{row});
    write_svg(page, "<text class=\"legend strong\" x=\"10\" y=\"{}\">{}</text>\n", Coord{y + 14},
              PageText::text(stage_name(s)));
    bar(page, columns[0], y, row - 6, s.TAU, PageText::markup(num(s.TAU, 3)));
    bar(page, columns[1], y, row - 6, s.LAM, PageText::markup(num(s.LAM, 3)));
    bar(page, columns[2], y, row - 6, s.NY, PageText::markup(num(s.NY, 3)));
    bar(page, columns[3], y, row - 6, s.NRAZ ? Real(*s.NRAZ) : Real(), PageText::markup(num(s.NRAZ)));
    y += row;
  }
  write_svg(page, "<line class=\"rule\" x1=\"0\" x2=\"1240\" y1=\"{}\" y2=\"{}\"/>\n", Coord{y - 2}, Coord{y - 2});
  write_svg(page, "<text class=\"legend strong\" x=\"10\" y=\"{}\">CELKEM</text>\n", Coord{y + 16});
  utilization_totals(page, columns, y, run.summary);
  page += "</svg>\n";
}

namespace {

// The stage labels of the variants' runs in gear order: a stage the earlier variants lack goes
// after the stage it follows in the list of the variant that has it.
std::vector<std::string> stages_in_gear_order(const std::vector<VariantBars>& variants) {
  std::vector<std::string> labels;
  for (const VariantBars& v : variants)
    if (v.run) {
      auto after = labels.begin();
      for (const StageRow& s : v.run->stages) {
        const std::string l = stage_name(s);
        const auto at_label = std::find(labels.begin(), labels.end(), l);
        after = at_label != labels.end() ? at_label + 1 : labels.insert(after, l) + 1;
      }
    }
  return labels;
}

// The fill of each variant's bars. Bars have no dash: from the thirteenth variant on, a
// variant's colour is striped in white, at an angle of its own for each round of the palette,
// so that no two variants' bars look alike; the stripes are a pattern of the chart.
std::vector<PageText> bar_fills(std::string& page, int run_number, std::size_t variants) {
  std::vector<PageText> fills;
  for (std::size_t k = 0; k < variants; ++k) {
    const std::size_t round = k / kPalette.size();
    if (round == 0) {
      fills.push_back(PageText::text(colour(k)));
      continue;
    }
    const PageText id = PageText::text("bars-" + std::to_string(run_number) + "-" + std::to_string(k));
    static constexpr std::array<int, 3> kAngles{45, -45, 90};
    write_svg(page,
              "<defs><pattern id=\"{}\" width=\"5\" height=\"5\" patternUnits=\"userSpaceOnUse\" "
              "patternTransform=\"rotate({})\"><rect width=\"5\" height=\"5\" fill=\"{}\"/><rect width=\"1.6\" "
              "height=\"5\" fill=\"#fff\"/></pattern></defs>\n",
              id, kAngles[(round - 1) % kAngles.size()], PageText::text(colour(k)));
    fills.push_back(PageText::markup("url(#") + id + PageText::markup(")"));
  }
  return fills;
}

// The bars of TAU and LAM of every variant at one stage label, a variant without it a dash.
void stage_group_bars(std::string& page, const std::string& label, double y, double most,
                      const std::vector<VariantBars>& variants, const std::vector<PageText>& fills) {
  for (std::size_t k = 0; k < variants.size(); ++k) {
    // The variant's stage of this label (the last, should a list name one twice).
    const StageRow* stage = nullptr;
    if (variants[k].run)
      for (const StageRow& s : variants[k].run->stages)
        if (stage_name(s) == label) stage = &s;
    const double by = y + 11.0 * static_cast<double>(k);
    for (const auto& [left, value] :
         {std::pair{90.0, stage ? stage->TAU : Real()}, {660.0, stage ? stage->LAM : Real()}}) {
      if (value && *value > 0)
        write_svg(page,
                  "<rect class=\"variant-bar\" data-variant=\"{}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"8\" "
                  "fill=\"{}\"/>",
                  PageText::text(variants[k].letter), Coord{left}, Coord{by}, Coord{std::max(1.0, 440 * *value / most)},
                  fills[k]);
      write_svg(page, "<text class=\"note\" x=\"{}\" y=\"{}\">{}</text>", Coord{left + 450}, Coord{by + 8},
                PageText::markup(stage ? num(value, 3) : std::string("&ndash;")));
    }
    page += "\n";
  }
}

}  // namespace

void grouped_utilization_chart(std::string& page, int run_number, const std::vector<VariantBars>& variants) {
  const std::vector<std::string> labels = stages_in_gear_order(variants);
  double most = 0.1;
  for (const VariantBars& v : variants)
    if (v.run)
      for (const StageRow& s : v.run->stages)
        for (const Real& x : {s.TAU, s.LAM})
          if (x) most = std::max(most, *x);
  const double group = 11.0 * static_cast<double>(variants.size()) + 10.0;
  const double height = 40 + group * static_cast<double>(labels.size()) + 10;
  write_svg(page,
            "<svg class=\"grouped-utilization\" data-run=\"{}\" viewBox=\"0 0 1240 {}\" width=\"1240\" height=\"{}\" "
            "role=\"img\" aria-label=\"Vyuziti stupnu po variantach\">\n",
            run_number, Coord{height}, Coord{height});
  page +=
      "<text class=\"legend-head\" x=\"10\" y=\"24\">Stupen</text><text class=\"legend-head\" x=\"90\" "
      "y=\"24\">Casove vyuziti TAU [1]</text><text class=\"legend-head\" x=\"660\" y=\"24\">Drahove vyuziti LAM "
      "[1]</text>\n";
  const std::vector<PageText> fills = bar_fills(page, run_number, variants.size());
  double y = 40;
  for (const std::string& label : labels) {
    write_svg(page, "<text class=\"legend strong\" x=\"10\" y=\"{}\">{}</text>\n", Coord{y + group / 2},
              PageText::text(label));
    stage_group_bars(page, label, y, most, variants, fills);
    y += group;
  }
  page += "</svg>\n";
}

}  // namespace vorta::graf
