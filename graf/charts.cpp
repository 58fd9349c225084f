#include "charts.hpp"

#include <algorithm>
#include <cmath>

#include "page_numbers.hpp"
#include "page_text.hpp"
#include "palette.hpp"

namespace vorta::graf {

namespace {

// A number for an SVG attribute.
std::string at(double v) { return fixed(v, 1); }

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

double legend_text_width(const std::string& html, double font_px, bool mono) {
  double ems = 0;
  bool tag = false, entity = false;
  for (const char ch : html) {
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

namespace {

using Plot = PlotArea;

// A stepped exceedance curve: from the highest loaded torque down, along each torque to the
// cycles that reach it, then down to the next torque; at the lowest down to the axis, or to the
// cut where missing values begin.
std::string step_path(const Plot& plot, const Steps& s) {
  if (s.steps.empty()) return "";
  std::string d = "M" + at(plot.x(0)) + " " + at(plot.y(s.steps.front().first));
  for (std::size_t k = 0; k < s.steps.size(); ++k) {
    const double next = k + 1 < s.steps.size() ? s.steps[k + 1].first : s.cut ? *s.cut : 0.0;
    d += " H" + at(plot.x(s.steps[k].second)) + " V" + at(plot.y(next));
  }
  return d;
}

// Powers of ten throughout: 10^-2 ... 10^0 ... 10^9.
std::string decade_label(int k) {
  return "10<tspan baseline-shift=\"super\" font-size=\"10\">" +
         (k < 0 ? "\u2212" + std::to_string(-k) : std::to_string(k)) + "</tspan>";
}

std::string torque_label(const Axes& axes, double m) {
  return axes.reference == Reference::ClutchShaft ? fixed(m, 1) : grouped(m);
}

}  // namespace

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

double name_width(const Curve& c, bool cut) {
  return legend_text_width(c.name, kLegendFont) + (c.reverse ? 4 + legend_text_width("(vzad)", kNoteFont) : 0) +
         (cut ? 4 + legend_text_width("(preruseno)", kCutFont) : 0);
}

LegendLayout legend_layout(const ChartFrame& frame, double plot_right, double plot_top, double plot_bottom,
                           const std::vector<Curve>& curves, const std::vector<Steps>& steps, bool variants) {
  LegendLayout l;
  const double n = static_cast<double>(std::max<std::size_t>(curves.size(), 1));
  const double head = legend_text_width(variants ? "Varianta" : "Stupen", kLegendFont);
  const double totals_head = legend_text_width("cykly celkem", kLegendFont);
  double names = 0, totals = 0;
  for (std::size_t k = 0; k < curves.size(); ++k) {
    names = std::max(names, name_width(curves[k], steps[k].cut.has_value()));
    totals = std::max(
        totals, legend_text_width((steps[k].cut ? "&#8805; " : "") + cycles_text(steps[k].total()), kLegendFont, true));
  }
  // Beside the plot: the line from plot_right + 34, the name 40 further, the total against the
  // right edge; the heads over the line and the totals.
  const double lx = plot_right + 34, text_room = frame.width - 8 - (lx + 40);
  const double room = (plot_bottom - (plot_top + 6) - 62) / n;
  const bool heads_fit = head + 12 + totals_head <= frame.width - 8 - lx;
  l.totals_below = variants && heads_fit && room >= 34.0 && names <= text_room;
  l.row = std::min(l.totals_below ? 40.0 : 24.0, room);
  if (l.totals_below || (heads_fit && room >= kLineRow && names + 12 + totals <= text_room)) return l;

  l.below = true;
  l.column = std::max(40 + names, head) + 12 + std::max(totals, totals_head) + 28;
  const std::size_t count = curves.size();
  l.columns = std::clamp<std::size_t>(static_cast<std::size_t>((frame.width - 16) / l.column), 1, count);
  l.rows = (count + l.columns - 1) / l.columns;
  l.columns = (count + l.rows - 1) / l.rows;  // as many columns as the rows need, no empty one
  // The heads 70 under the plot, the rows under them, and a margin.
  l.height = plot_bottom + 70 + 22 + kBelowRow * static_cast<double>(l.rows) + 4 - frame.height;
  return l;
}

}  // namespace

void spectrum_chart(std::string& h, const ChartFrame& frame, const Axes& axes, const std::vector<Curve>& curves) {
  Plot plot;
  plot.axes = &axes;
  if (!frame.legend) {
    plot.left = 58;
    plot.right = frame.width - 12;
    plot.top = 30;
    plot.bottom = frame.height - 40;
  } else {
    plot.bottom = frame.height - 62;
  }
  const bool small = !frame.legend;
  // Curves, the totals on top.
  std::vector<std::size_t> order;
  for (std::size_t k = 0; k < curves.size(); ++k)
    if (!curves[k].total) order.push_back(k);
  for (std::size_t k = 0; k < curves.size(); ++k)
    if (curves[k].total) order.push_back(k);
  std::vector<Steps> steps;
  bool any_cut = false;
  for (const Curve& c : curves) {
    steps.push_back(exceedance_steps(c));
    any_cut = any_cut || steps.back().cut.has_value();
  }
  const std::vector<Look> looks = curve_looks(curves);
  // Variants are named at length (vehicle and conditions, or what was set): their cycle totals
  // go on a line of their own under the name, where there is room for it.
  const bool variants = !curves.empty() && curves.front().variant;
  LegendLayout legend;
  if (frame.legend) {
    legend = legend_layout(frame, plot.right, plot.top, plot.bottom, curves, steps, variants);
    if (legend.below) {
      plot.right = frame.width - 24;
      if (any_cut) legend.height += 24;
    }
  }
  const double height = frame.height + legend.height;
  h += "<svg class=\"" + frame.css + "\"" + frame.attributes + " viewBox=\"0 0 " + at(frame.width) + " " + at(height) +
       "\" width=\"" + at(frame.width) + "\" height=\"" + at(height) + "\" role=\"img\" aria-label=\"" + frame.label +
       "\">\n";
  // Grid: torque every step, labelled every second; cycles by decades with 2..9 between.
  const double ratio = axes.top / axes.step;
  const int lines = std::isfinite(ratio) ? static_cast<int>(std::clamp(std::lround(ratio), 1L, 200L)) : 1;
  for (int k = 0; k <= lines; ++k) {
    const double m = k * axes.step;
    const double y = plot.y(m);
    const bool labelled = k % 2 == 0;
    h += "<line class=\"grid" + std::string(labelled ? " major" : "") + "\" x1=\"" + at(plot.left) + "\" x2=\"" +
         at(plot.right) + "\" y1=\"" + at(y) + "\" y2=\"" + at(y) + "\"/>\n";
    if (labelled)
      h += "<text class=\"tick\" x=\"" + at(plot.left - 8) + "\" y=\"" + at(y + 4) + "\" text-anchor=\"end\">" +
           torque_label(axes, m) + "</text>\n";
  }
  const int decades = axes.highest - axes.lowest;
  const int label_every = small ? (decades > 8 ? 3 : decades > 4 ? 2 : 1) : (decades > 12 ? 2 : 1);
  for (int k = axes.lowest; k <= axes.highest; ++k) {
    const double x = plot.x(std::pow(10.0, k));
    h += "<line class=\"grid major\" x1=\"" + at(x) + "\" x2=\"" + at(x) + "\" y1=\"" + at(plot.top) + "\" y2=\"" +
         at(plot.bottom) + "\"/>\n";
    if ((k - axes.lowest) % label_every == 0)
      h += "<text class=\"tick\" x=\"" + at(x) + "\" y=\"" + at(plot.bottom + 20) + "\" text-anchor=\"middle\">" +
           decade_label(k) + "</text>\n";
    if (k == axes.highest || small) continue;
    for (int m = 2; m <= 9; ++m) {
      const double xm = plot.x(m * std::pow(10.0, k));
      h += "<line class=\"grid\" x1=\"" + at(xm) + "\" x2=\"" + at(xm) + "\" y1=\"" + at(plot.top) + "\" y2=\"" +
           at(plot.bottom) + "\"/>\n";
    }
  }
  if (axes.reference == Reference::ClutchShaft) {
    // The engine's maximum torque: above it the shocks of shifting.
    h += "<line class=\"mm\" x1=\"" + at(plot.left) + "\" x2=\"" + at(plot.right) + "\" y1=\"" + at(plot.y(1)) +
         "\" y2=\"" + at(plot.y(1)) + "\"/>\n";
    if (!small)
      h += "<text class=\"mm-label\" x=\"" + at(plot.right - 6) + "\" y=\"" + at(plot.y(1) - 6) +
           "\" text-anchor=\"end\">M = MM</text>\n";
  }
  h += "<rect class=\"frame\" x=\"" + at(plot.left) + "\" y=\"" + at(plot.top) + "\" width=\"" +
       at(plot.right - plot.left) + "\" height=\"" + at(plot.bottom - plot.top) + "\"/>\n";
  if (!small) {
    h += "<text class=\"axis\" transform=\"translate(22 " + at((plot.top + plot.bottom) / 2) +
         ") rotate(-90)\" text-anchor=\"middle\">" + axes.torque_caption + "</text>\n";
    h += "<text class=\"axis\" x=\"" + at((plot.left + plot.right) / 2) + "\" y=\"" + at(plot.bottom + 46) +
         "\" text-anchor=\"middle\">" + axes.cycles_caption + "</text>\n";
  }

  // The legend beside the plot, or under it in columns filled downwards.
  double lx = plot.right + 34;
  double ly = plot.top + 6;
  double right = frame.width - 8;  // where the totals end
  const std::string head = variants ? "Varianta" : "Stupen";
  auto legend_head = [&](double x, double y, double end) {
    h += "<text class=\"legend-head\" x=\"" + at(x) + "\" y=\"" + at(y + 4) + "\">" + head + "</text>";
    h += "<text class=\"legend-head\" x=\"" + at(end) + "\" y=\"" + at(y + 4) +
         "\" text-anchor=\"end\">cykly celkem</text>\n";
  };
  const double below_top = plot.bottom + 70;
  if (frame.legend && !legend.below) {
    legend_head(lx, ly, right);
    ly += 22;
  } else if (frame.legend) {
    for (std::size_t col = 0; col < legend.columns; ++col)
      legend_head(16 + legend.column * static_cast<double>(col), below_top,
                  16 + legend.column * static_cast<double>(col + 1) - 28);
  }
  const double row = legend.row;
  for (std::size_t place = 0; place < order.size(); ++place) {
    const Curve* c = &curves[order[place]];
    const Steps& s = steps[order[place]];
    const Look& look = looks[order[place]];
    // A variant's total keeps its colour against the black of totals.
    const std::string stroke = look.colour.empty() ? ""
                               : c->variant        ? " style=\"stroke:" + look.colour + "\""
                                                   : " stroke=\"" + look.colour + "\"";
    const std::string dash = look.dash.empty() ? "" : " stroke-dasharray=\"" + look.dash + "\"";
    const std::string css = std::string("curve") + (c->total && !c->variant ? " total" : "") +
                            (c->variant ? " total variant" : "") + (s.cut ? " cut" : "");
    const std::string key = c->variant ? " data-variant=\"" + c->key + "\"" : " data-stage=\"" + c->key + "\"";
    const std::string known = s.cut ? " (preruseno: chybi hodnoty pod " + torque_label(axes, *s.cut) + ")" : "";
    h += "<path class=\"" + css + "\"" + key + (s.cut ? " data-cut=\"" + fixed(*s.cut, 3) + "\"" : "") + " d=\"" +
         step_path(plot, s) + "\"" + stroke + dash + "><title>" + c->name + ": " + (s.cut ? "nejmene " : "") +
         cycles_text(s.total()) + " cyklu" + known + "</title></path>\n";
    if (s.cut && !s.steps.empty()) {
      // The mark where the curve breaks off: a cross and a word, on the curve itself.
      const double x = plot.x(s.total()), y = plot.y(*s.cut);
      h += "<path class=\"cut-mark\"" + key + " d=\"M" + at(x - 6) + " " + at(y - 6) + " L" + at(x + 6) + " " +
           at(y + 6) + " M" + at(x - 6) + " " + at(y + 6) + " L" + at(x + 6) + " " + at(y - 6) + "\"/>";
      h += "<text class=\"cut-label\" x=\"" + at(x + 9) + "\" y=\"" + at(y + 4) + "\">preruseno</text>\n";
    }
    if (!frame.legend) continue;
    if (legend.below) {
      const std::size_t col = place / legend.rows, line = place % legend.rows;
      lx = 16 + legend.column * static_cast<double>(col);
      right = lx + legend.column - 28;
      ly = below_top + 22 + kBelowRow * static_cast<double>(line);
    } else if (c->total && !c->variant) {
      ly += 4;
    }
    h += "<line class=\"legend-line" + std::string(c->total && !c->variant ? " total" : "") + "\" x1=\"" + at(lx) +
         "\" x2=\"" + at(lx + 30) + "\" y1=\"" + at(ly) + "\" y2=\"" + at(ly) + "\"" + stroke + dash + "/>";
    h += "<text class=\"legend" + std::string(c->total ? " strong" : "") + "\" x=\"" + at(lx + 40) + "\" y=\"" +
         at(ly + 5) + "\">" + c->name + (c->reverse ? " <tspan class=\"note\">(vzad)</tspan>" : "") +
         (s.cut ? " <tspan class=\"cut-note\">(preruseno)</tspan>" : "") + "</text>";
    h += "<text class=\"legend num" + std::string(c->total ? " strong" : "") + "\" x=\"" + at(right) + "\" y=\"" +
         at(legend.totals_below ? ly + 21 : ly + 5) + "\" text-anchor=\"end\">" + (s.cut ? "&#8805; " : "") +
         cycles_text(s.total()) + "</text>\n";
    if (!legend.below) ly += row;
  }
  if (frame.legend && any_cut) {
    const double x = legend.below ? 16 : lx;
    const double y = legend.below ? below_top + 22 + kBelowRow * static_cast<double>(legend.rows) + 4 : ly + 20;
    h += "<text class=\"cut-note\" x=\"" + at(x) + "\" y=\"" + at(y) +
         "\">preruseno: pod znackou chybi hodnoty (hvezdicky)</text>\n";
  }
  if (small && !curves.empty())
    h += "<text class=\"legend strong\" x=\"" + at(plot.left + 6) + "\" y=\"20\">" + curves.front().name + "</text>\n";
  h += "</svg>\n";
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

void bar(std::string& h, const BarColumn& c, double y, double height, const Real& value, const std::string& shown) {
  const double room = c.width - 62;
  if (value && *value > 0) {
    const double w = std::max(1.5, room * std::min(1.0, *value / c.scale));
    h += "<rect class=\"" + std::string(c.css) + "\" x=\"" + at(c.left) + "\" y=\"" + at(y) + "\" width=\"" + at(w) +
         "\" height=\"" + at(height) + "\"/>";
  }
  h += "<text class=\"num\" x=\"" + at(c.left + c.width - 6) + "\" y=\"" + at(y + height - 3) +
       "\" text-anchor=\"end\">" + shown + "</text>\n";
}

}  // namespace

void utilization_chart(std::string& h, const ReductionRun& run, const BarScales& scale) {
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
  h += "<svg class=\"utilization\" data-run=\"" + std::to_string(run.reduction_stage) + "\" viewBox=\"0 0 1240 " +
       at(height) + "\" width=\"1240\" height=\"" + at(height) +
       "\" role=\"img\" aria-label=\"Vyuziti prevodovych stupnu\">\n";
  h += "<text class=\"legend-head\" x=\"10\" y=\"24\">Stupen</text>\n";
  for (const BarColumn& c : columns) {
    h += "<text class=\"legend-head\" x=\"" + at(c.left) + "\" y=\"24\">" + c.title + "</text>\n";
    h += "<line class=\"grid major\" x1=\"" + at(c.left) + "\" x2=\"" + at(c.left) + "\" y1=\"" + at(head - 8) +
         "\" y2=\"" + at(height - 8) + "\"/>\n";
  }
  double y = head;
  for (size_t i = 0; i < run.stages.size(); ++i) {
    const StageRow& s = run.stages[i];
    if (i % 2 == 1)
      h += "<rect class=\"stripe\" x=\"0\" y=\"" + at(y - 3) + "\" width=\"1240\" height=\"" + at(row) + "\"/>\n";
    h += "<text class=\"legend strong\" x=\"10\" y=\"" + at(y + 14) + "\">" + html_text(stage_name(s)) + "</text>\n";
    bar(h, columns[0], y, row - 6, s.TAU, num(s.TAU, 3));
    bar(h, columns[1], y, row - 6, s.LAM, num(s.LAM, 3));
    bar(h, columns[2], y, row - 6, s.NY, num(s.NY, 3));
    bar(h, columns[3], y, row - 6, s.NRAZ ? Real(*s.NRAZ) : Real(), num(s.NRAZ));
    y += row;
  }
  const RunSummary& t = run.summary;
  h += "<line class=\"rule\" x1=\"0\" x2=\"1240\" y1=\"" + at(y - 2) + "\" y2=\"" + at(y - 2) + "\"/>\n";
  h += "<text class=\"legend strong\" x=\"10\" y=\"" + at(y + 16) + "\">CELKEM</text>\n";
  auto total = [&](const BarColumn& c, const std::string& name, const std::string& shown) {
    h += "<text class=\"num strong\" x=\"" + at(c.left + c.width - 6) + "\" y=\"" + at(y + 16) +
         "\" text-anchor=\"end\">" + name + " " + shown + "</text>\n";
  };
  total(columns[0], "TAUC =", num(t.TAUC, 3));
  total(columns[1], "LAMC =", num(t.LAMC, 3));
  total(columns[2], "NYC =", num(t.NYC, 3));
  total(columns[3], "NRAZC =", num(t.NRAZC));
  h += "</svg>\n";
}

void grouped_utilization_chart(std::string& h, int run_number, const std::vector<VariantBars>& variants) {
  std::vector<std::string> labels;
  double most = 0.1;
  for (const VariantBars& v : variants)
    if (v.run) {
      // A stage the earlier variants lack goes after the stage it follows in this variant's list.
      auto after = labels.begin();
      for (const StageRow& s : v.run->stages) {
        const std::string l = stage_name(s);
        const auto at_label = std::find(labels.begin(), labels.end(), l);
        after = at_label != labels.end() ? at_label + 1 : labels.insert(after, l) + 1;
        for (const Real& x : {s.TAU, s.LAM})
          if (x) most = std::max(most, *x);
      }
    }
  const double group = 11.0 * static_cast<double>(variants.size()) + 10.0;
  const double height = 40 + group * static_cast<double>(labels.size()) + 10;
  h += "<svg class=\"grouped-utilization\" data-run=\"" + std::to_string(run_number) + "\" viewBox=\"0 0 1240 " +
       at(height) + "\" width=\"1240\" height=\"" + at(height) +
       "\" role=\"img\" aria-label=\"Vyuziti stupnu po variantach\">\n";
  h += "<text class=\"legend-head\" x=\"10\" y=\"24\">Stupen</text><text class=\"legend-head\" x=\"90\" "
       "y=\"24\">Casove vyuziti TAU [1]</text><text class=\"legend-head\" x=\"660\" y=\"24\">Drahove vyuziti LAM "
       "[1]</text>\n";
  // Bars have no dash: from the thirteenth variant on, a variant's colour is striped in white,
  // at an angle of its own for each round of the palette, so that no two variants' bars look alike.
  std::vector<std::string> fills;
  for (std::size_t k = 0; k < variants.size(); ++k) {
    const std::size_t round = k / kPalette.size();
    if (round == 0) {
      fills.push_back(colour(k));
      continue;
    }
    const std::string id = "bars-" + std::to_string(run_number) + "-" + std::to_string(k);
    static constexpr std::array<int, 3> kAngles{45, -45, 90};
    h += "<defs><pattern id=\"" + id + "\" width=\"5\" height=\"5\" patternUnits=\"userSpaceOnUse\" " +
         "patternTransform=\"rotate(" + std::to_string(kAngles[(round - 1) % kAngles.size()]) +
         ")\"><rect width=\"5\" height=\"5\" fill=\"" + colour(k) +
         "\"/><rect width=\"1.6\" height=\"5\" fill=\"#fff\"/></pattern></defs>\n";
    fills.push_back("url(#" + id + ")");
  }
  double y = 40;
  for (const std::string& label : labels) {
    h += "<text class=\"legend strong\" x=\"10\" y=\"" + at(y + group / 2) + "\">" + html_text(label) + "</text>\n";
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
          h += "<rect class=\"variant-bar\" data-variant=\"" + variants[k].letter + "\" x=\"" + at(left) + "\" y=\"" +
               at(by) + "\" width=\"" + at(std::max(1.0, 440 * *value / most)) + "\" height=\"8\" fill=\"" + fills[k] +
               "\"/>";
        h += "<text class=\"note\" x=\"" + at(left + 450) + "\" y=\"" + at(by + 8) + "\">" +
             (stage ? num(value, 3) : std::string("&ndash;")) + "</text>";
      }
      h += "\n";
    }
    y += group;
  }
  h += "</svg>\n";
}

}  // namespace vorta::graf
