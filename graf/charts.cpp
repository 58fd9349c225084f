#include "charts.hpp"

#include <algorithm>
#include <cmath>

#include "number_text.hpp"
#include "page_text.hpp"

namespace vorta::graf {

namespace {

// A number for an SVG attribute.
std::string at(double v) { return fixed(v, 1); }

// The highest level that holds cycles, 0 when none does.
int top_level(const std::array<Real, kLevels>& cycles) {
  for (int l = kLevels; l >= 1; --l) {
    const Real& n = cycles[static_cast<size_t>(l - 1)];
    if (n && std::fabs(*n) >= 0.5) return l;
  }
  return 0;
}

}  // namespace

// ---- Chart scales shared by all runs of the file ------------------------------------------

std::array<double, kLevels> exceedance(const std::array<Real, kLevels>& cycles) {
  std::array<double, kLevels> reach{};
  double sum = 0;
  for (int l = kLevels - 1; l >= 0; --l) {
    const Real& n = cycles[static_cast<size_t>(l)];
    if (n) sum += std::fabs(*n);
    reach[static_cast<size_t>(l)] = sum;
  }
  return reach;
}

Scale common_scale(const ResultFile& file) {
  Scale scale;
  double most = 1;
  int level = 0;
  for (const ReductionRun& run : file.runs) {
    most = std::max(most, exceedance(run.total_cycles)[0]);
    level = std::max(level, top_level(run.total_cycles));
    for (const StageRow& s : run.stages) {
      most = std::max(most, exceedance(s.cycles)[0]);
      level = std::max(level, top_level(s.cycles));
      for (const Real& v : {s.TAU, s.LAM})
        if (v) scale.max_tau = std::max(scale.max_tau, *v);
      if (s.NRAZ) scale.max_nraz = std::max<double>(scale.max_nraz, *s.NRAZ);
    }
  }
  scale.decades = std::max(1, static_cast<int>(std::ceil(std::log10(most) - 1e-9)));
  // Room above the highest loaded level, on a step of 0.2.
  scale.top = std::clamp(std::ceil((level / 10.0 + 0.1) / 0.2 - 1e-9) * 0.2, 1.2, 2.6);
  scale.max_tau = std::ceil(scale.max_tau * 10 - 1e-9) / 10;
  return scale;
}

namespace {

// ---- Spectrum chart -----------------------------------------------------------------------

constexpr std::array<const char*, 10> kColours{"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd",
                                               "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"};

struct Plot {
  double left = 90, right = 960, top = 24, bottom = 548;
  const Scale* scale = nullptr;
  double x(double cycles) const {
    const double decade = cycles <= 1 ? 0.0 : std::log10(cycles);
    return left + (right - left) * decade / scale->decades;
  }
  double y(double torque) const { return bottom - (bottom - top) * torque / scale->top; }
};

// Stepped exceedance curve: from the highest loaded level down, along each level to the
// cycles that reach it, then down to the next level; at the lowest level down to the axis.
std::string step_path(const Plot& plot, const std::array<Real, kLevels>& cycles) {
  const int top = top_level(cycles);
  if (top == 0) return "";
  const auto reach = exceedance(cycles);
  std::string d = "M" + at(plot.x(1)) + " " + at(plot.y(top / 10.0));
  for (int l = top; l >= 1; --l) {
    const double x = plot.x(reach[static_cast<size_t>(l - 1)]);
    d += " H" + at(x) + " V" + at(plot.y((l - 1) / 10.0));
  }
  return d;
}

std::string decade_label(int k) {
  if (k <= 6) return grouped(std::pow(10.0, k));
  return "10<tspan baseline-shift=\"super\" font-size=\"10\">" + std::to_string(k) + "</tspan>";
}

bool incomplete(const std::array<Real, kLevels>& cycles) {
  return std::any_of(cycles.begin(), cycles.end(), [](const Real& n) { return !n; });
}

}  // namespace

void spectrum_chart(std::string& h, const ReductionRun& run, const Scale& scale) {
  Plot plot;
  plot.scale = &scale;
  const double width = 1240, height = 610;
  h += "<svg class=\"spectrum\" data-run=\"" + std::to_string(run.reduction_stage) + "\" data-stages=\"" +
       std::to_string(run.stages.size()) + "\" viewBox=\"0 0 " + at(width) + " " + at(height) + "\" width=\"" +
       at(width) + "\" height=\"" + at(height) +
       "\" role=\"img\" aria-label=\"Kumulativni spektrum zatizeni na hrideli spojky\">\n";
  // Grid: torque every 0.1, labelled every 0.2; cycles by decades with 2..9 between.
  for (int k = 0; k <= static_cast<int>(std::lround(scale.top * 10)); ++k) {
    const double m = k / 10.0;
    const double y = plot.y(m);
    const bool labelled = k % 2 == 0;
    h += "<line class=\"grid" + std::string(labelled ? " major" : "") + "\" x1=\"" + at(plot.left) + "\" x2=\"" +
         at(plot.right) + "\" y1=\"" + at(y) + "\" y2=\"" + at(y) + "\"/>\n";
    if (labelled)
      h += "<text class=\"tick\" x=\"" + at(plot.left - 8) + "\" y=\"" + at(y + 4) + "\" text-anchor=\"end\">" +
           fixed(m, 1) + "</text>\n";
  }
  for (int k = 0; k <= scale.decades; ++k) {
    const double x = plot.x(std::pow(10.0, k));
    h += "<line class=\"grid major\" x1=\"" + at(x) + "\" x2=\"" + at(x) + "\" y1=\"" + at(plot.top) + "\" y2=\"" +
         at(plot.bottom) + "\"/>\n";
    h += "<text class=\"tick\" x=\"" + at(x) + "\" y=\"" + at(plot.bottom + 20) + "\" text-anchor=\"middle\">" +
         decade_label(k) + "</text>\n";
    if (k == scale.decades) break;
    for (int m = 2; m <= 9; ++m) {
      const double xm = plot.x(m * std::pow(10.0, k));
      h += "<line class=\"grid\" x1=\"" + at(xm) + "\" x2=\"" + at(xm) + "\" y1=\"" + at(plot.top) + "\" y2=\"" +
           at(plot.bottom) + "\"/>\n";
    }
  }
  // The engine's maximum torque: above it the shocks of shifting.
  h += "<line class=\"mm\" x1=\"" + at(plot.left) + "\" x2=\"" + at(plot.right) + "\" y1=\"" + at(plot.y(1)) +
       "\" y2=\"" + at(plot.y(1)) + "\"/>\n";
  h += "<text class=\"mm-label\" x=\"" + at(plot.right - 6) + "\" y=\"" + at(plot.y(1) - 6) +
       "\" text-anchor=\"end\">M = MM</text>\n";
  h += "<rect class=\"frame\" x=\"" + at(plot.left) + "\" y=\"" + at(plot.top) + "\" width=\"" +
       at(plot.right - plot.left) + "\" height=\"" + at(plot.bottom - plot.top) + "\"/>\n";
  h += "<text class=\"axis\" transform=\"translate(22 " + at((plot.top + plot.bottom) / 2) +
       ") rotate(-90)\" text-anchor=\"middle\">Relativni moment M/MM [1]</text>\n";
  h += "<text class=\"axis\" x=\"" + at((plot.left + plot.right) / 2) + "\" y=\"" + at(plot.bottom + 48) +
       "\" text-anchor=\"middle\">Kumulativni pocet cyklu hridele spojky (moment dosazen nebo prekrocen) "
       "[1], logaritmicke meritko</text>\n";

  // Curves, then the total on top; the legend beside the plot.
  const double lx = plot.right + 34;
  double ly = plot.top + 6;
  h += "<text class=\"legend-head\" x=\"" + at(lx) + "\" y=\"" + at(ly + 4) + "\">Stupen</text>";
  h += "<text class=\"legend-head\" x=\"" + at(width - 8) + "\" y=\"" + at(ly + 4) +
       "\" text-anchor=\"end\">cykly celkem</text>\n";
  ly += 22;
  const double row = std::min(24.0, (plot.bottom - ly - 30) / static_cast<double>(run.stages.size() + 1));
  for (size_t i = 0; i < run.stages.size(); ++i) {
    const StageRow& s = run.stages[i];
    const std::string colour = kColours[i % kColours.size()];
    const std::string dash = i >= kColours.size() ? " stroke-dasharray=\"9 4\"" : "";
    const std::string name = html_text(stage_name(s));
    const double total = exceedance(s.cycles)[0];
    const std::string flag = incomplete(s.cycles) ? " *" : "";
    h += "<path class=\"curve\" data-stage=\"" + name + "\" d=\"" + step_path(plot, s.cycles) + "\" stroke=\"" +
         colour + "\"" + dash + "><title>" + name + ": " + grouped(total) + " cyklu" + flag + "</title></path>\n";
    h += "<line class=\"legend-line\" x1=\"" + at(lx) + "\" x2=\"" + at(lx + 30) + "\" y1=\"" + at(ly) +
         "\" y2=\"" + at(ly) + "\" stroke=\"" + colour + "\"" + dash + "/>";
    h += "<text class=\"legend\" x=\"" + at(lx + 40) + "\" y=\"" + at(ly + 5) + "\">" + name + flag +
         (is_reverse(s) ? " <tspan class=\"note\">(vzad)</tspan>" : "") + "</text>";
    h += "<text class=\"legend num\" x=\"" + at(width - 8) + "\" y=\"" + at(ly + 5) + "\" text-anchor=\"end\">" +
         (total > 0 ? grouped(total) : "0") + "</text>\n";
    ly += row;
  }
  const double total = exceedance(run.total_cycles)[0];
  const std::string flag = incomplete(run.total_cycles) ? " *" : "";
  h += "<path class=\"curve total\" data-stage=\"CEL.\" d=\"" + step_path(plot, run.total_cycles) +
       "\"><title>CELKEM: " + grouped(total) + " cyklu" + flag + "</title></path>\n";
  ly += 4;
  h += "<line class=\"legend-line total\" x1=\"" + at(lx) + "\" x2=\"" + at(lx + 30) + "\" y1=\"" + at(ly) +
       "\" y2=\"" + at(ly) + "\"/>";
  h += "<text class=\"legend strong\" x=\"" + at(lx + 40) + "\" y=\"" + at(ly + 5) + "\">CELKEM" + flag + "</text>";
  h += "<text class=\"legend num strong\" x=\"" + at(width - 8) + "\" y=\"" + at(ly + 5) +
       "\" text-anchor=\"end\">" + grouped(total) + "</text>\n";
  const bool any_incomplete = incomplete(run.total_cycles) ||
                              std::any_of(run.stages.begin(), run.stages.end(),
                                          [](const StageRow& s) { return incomplete(s.cycles); });
  if (any_incomplete)
    h += "<text class=\"note\" x=\"" + at(lx) + "\" y=\"" + at(ly + 30) +
         "\">* chybi hodnoty: krivka je neuplna</text>\n";
  h += "</svg>\n";
}

namespace {

// ---- Utilization chart --------------------------------------------------------------------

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

void utilization_chart(std::string& h, const ReductionRun& run, const Scale& scale) {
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

}  // namespace vorta::graf
