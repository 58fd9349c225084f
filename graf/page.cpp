#include "page.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "consistency.hpp"
#include "console/charset.hpp"

namespace vorta::graf {

namespace {

// ---- Text and numbers ---------------------------------------------------------------------

// A fixed-width text without its padding.
std::string_view trimmed(std::string_view s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string text(std::string_view fixed) { return html_text(trimmed(fixed)); }

std::string fixed(double v, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
  std::string s = buffer;
  // No minus sign on a value that rounds to zero.
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

constexpr const char* kMissing = "<span class=\"missing\" title=\"hodnota se nevesla do sveho pole\">***</span>";

std::string num(const Real& v, int decimals) { return v ? fixed(*v, decimals) : kMissing; }
std::string num(const Whole& v) { return v ? std::to_string(*v) : kMissing; }

// A whole number with thin spaces between the thousands.
std::string grouped(double v) {
  std::string digits = fixed(std::fabs(v), 0);
  std::string out;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += "\u2009";
    out += digits[i];
  }
  return (v <= -0.5 ? "-" : "") + out;
}

std::string count(const Real& v) { return v ? grouped(*v) : kMissing; }

// A number without the zeros that end its decimals: 4.5, 0.0045.
std::string trimmed_number(double v, int decimals) {
  std::string s = fixed(v, decimals);
  if (s.find('.') == std::string::npos) return s;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

// A number for an SVG attribute.
std::string at(double v) { return fixed(v, 1); }

// W exponent as the engineer reads it: 2, 3, 3.3333, 6.
std::string exponent(const Real& w) { return w ? trimmed_number(*w, 4) : "***"; }

std::string yes_no(const Whole& flag) { return !flag ? kMissing : *flag == 1 ? "ano" : "ne"; }

// ---- Chart scales shared by all runs of the file ------------------------------------------

struct Scale {
  int decades = 1;      // the cycle axis runs from 1 to 10^decades
  double top = 1.2;     // the torque axis runs from 0 to top (M/MM)
  double max_tau = 0.1;  // common bar scales of the utilization chart
  double max_nraz = 1;
};

int top_level(const std::array<Real, kLevels>& cycles) {
  for (int l = kLevels; l >= 1; --l) {
    const Real& n = cycles[static_cast<size_t>(l - 1)];
    if (n && std::fabs(*n) >= 0.5) return l;
  }
  return 0;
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

// ---- Tables -------------------------------------------------------------------------------

// Cell shading in proportion to the largest value of its column.
std::string shade(const Real& v, double most) {
  if (!v || most <= 0) return "";
  const int alpha = static_cast<int>(std::lround(40 * std::min(1.0, std::fabs(*v) / most)));
  return " style=\"background:rgba(31,119,180," + fixed(alpha / 100.0, 2) + ")\"";
}

void torque_table(std::string& h, const ReductionRun& run, const InputData& in) {
  std::array<double, 6> most{};
  double most_c = 0;
  for (const StageRow& s : run.stages) {
    for (size_t k = 0; k < 6; ++k)
      if (s.MI[k]) most[k] = std::max(most[k], *s.MI[k]);
    if (s.C) most_c = std::max(most_c, std::fabs(*s.C));
  }
  h += "<table class=\"data torques\">\n<thead><tr><th>Stupen</th>";
  for (size_t k = 0; k < 6; ++k)
    h += "<th>MI" + std::to_string(k + 1) + "<br><span class=\"sub\">W = " + exponent(in.W[k]) + "</span></th>";
  h += "<th>C<br><span class=\"sub\">cykly na vstupu agregatu</span></th><th class=\"cbar\"></th></tr></thead>\n"
       "<tbody>\n";
  for (const StageRow& s : run.stages) {
    h += "<tr><th>" + html_text(stage_name(s)) + "</th>";
    for (size_t k = 0; k < 6; ++k) h += "<td" + shade(s.MI[k], most[k]) + ">" + num(s.MI[k], 3) + "</td>";
    h += "<td>" + count(s.C) + "</td><td class=\"cbar\">";
    if (s.C && most_c > 0)
      h += "<span class=\"cfill" + std::string(*s.C < 0 ? " reverse" : "") + "\" style=\"width:" +
           fixed(100 * std::fabs(*s.C) / most_c, 1) + "%\"></span>";
    h += "</td></tr>\n";
  }
  h += "</tbody>\n<tfoot><tr><th>CELE VOZIDLO</th>";
  for (size_t k = 0; k < 6; ++k) h += "<td>" + num(run.summary.MIS[k], 3) + "</td>";
  h += "<td>CC = " + count(run.summary.CC) + "</td><td class=\"cbar\"></td></tr></tfoot>\n</table>\n";
}

void trip_box(std::string& h, const ReductionRun& run) {
  const Trip& t = run.trip;
  h += "<div class=\"trip\">"
       "<div><span class=\"k\">Cas jizdy</span><span class=\"v\">" +
       num(t.time_s, 1) + " s</span><span class=\"sub\">= " + num(t.time_min, 2) + " min = " + num(t.time_h, 2) +
       " hod</span></div>"
       "<div><span class=\"k\">Ujeta draha</span><span class=\"v\">" +
       num(t.distance_km, 0) +
       " km</span></div>"
       "<div><span class=\"k\">Prumerna rychlost</span><span class=\"v\">" +
       num(t.speed_kmh, 1) + " km/h</span></div></div>\n";
}

void consistency_panel(std::string& h, const ReductionRun& run) {
  const std::vector<Check> checks = check_run(run);
  const bool all_agree =
      std::all_of(checks.begin(), checks.end(), [](const Check& c) { return c.verdict == Verdict::Agrees; });
  h += "<table class=\"data checks\" data-run=\"" + std::to_string(run.reduction_stage) +
       "\">\n<thead><tr><th>Kontrola</th><th>V souboru</th><th>Soucet radku</th><th>Rozdil</th>"
       "<th>Tolerance</th><th>Vysledek</th><th>Poznamka</th></tr></thead>\n<tbody>\n";
  for (const Check& c : checks) {
    const char* css = c.verdict == Verdict::Agrees ? "ok" : c.verdict == Verdict::Differs ? "bad" : "unknown";
    const int d = c.decimals;
    auto shown = [d](const Real& v) { return !v ? std::string("&ndash;") : d == 0 ? grouped(*v) : fixed(*v, d); };
    h += std::string("<tr class=\"") + css + "\"><th>" + c.title + "</th><td>" + shown(c.file_value) + "</td><td>" +
         shown(c.sum) + "</td><td>" + (c.file_value && c.sum ? shown(*c.file_value - *c.sum) : "&ndash;") +
         "</td><td>" + (c.tolerance > 0 ? "&plusmn; " + trimmed_number(c.tolerance, d + 1) : "presne") +
         "</td><td class=\"verdict\">" + verdict_text(c.verdict) + "</td><td class=\"note\">" + html_text(c.detail) +
         "</td></tr>\n";
  }
  h += "</tbody>\n</table>\n";
  h += std::string("<p class=\"check-summary ") + (all_agree ? "ok" : "bad") + "\">" +
       (all_agree ? "Vsechny soucty souhlasi: zadny podil ani cyklus se neztratil."
                  : "Nektery soucet nesouhlasi nebo jej nelze overit: viz tabulka.") +
       "</p>\n";
}

void stage_table(std::string& h, const ReductionRun& run) {
  h += "<details><summary>Tabulka vyuziti (vsechny sloupce radku stupne)</summary>\n"
       "<table class=\"data wide\">\n<thead><tr><th>Stupen</th><th>MI1</th><th>MI2</th><th>MI3</th><th>MI4</th>"
       "<th>MI5</th><th>MI6</th><th>TAU</th><th>LAM</th><th>NY</th><th>DZETA</th><th>NRAZ</th><th>TR [s]</th>"
       "<th>ETA</th><th>PSI</th><th>C</th><th>prevod v prevodovce</th><th>celkovy prevod</th>"
       "<th>MOMENTOVY</th><th>CYKLOVY</th></tr></thead>\n<tbody>\n";
  for (const StageRow& s : run.stages) {
    h += "<tr><th>" + html_text(stage_name(s)) + "</th>";
    for (const Real& mi : s.MI) h += "<td>" + num(mi, 3) + "</td>";
    for (const Real& v : {s.TAU, s.LAM, s.NY, s.DZETA}) h += "<td>" + num(v, 3) + "</td>";
    h += "<td>" + num(s.NRAZ) + "</td><td>" + num(s.TR, 2) + "</td><td>" + num(s.ETA, 2) + "</td><td>" +
         num(s.PSI, 3) + "</td><td>" + count(s.C) + "</td><td>" + num(s.UIG, 3) + "</td><td>" + num(s.UC, 3) +
         "</td><td>" + num(s.MOMENTOVY, 3) + "</td><td>" + num(s.CYKLOVY, 3) + "</td></tr>\n";
  }
  const RunSummary& t = run.summary;
  h += "</tbody>\n<tfoot><tr><th>CELKEM</th>";
  for (const Real& mis : t.MIS) h += "<td>" + num(mis, 3) + "</td>";
  h += "<td>" + num(t.TAUC, 3) + "</td><td>" + num(t.LAMC, 3) + "</td><td>" + num(t.NYC, 3) + "</td><td>" +
       num(t.DZETC, 3) + "</td><td>" + num(t.NRAZC) + "</td><td>PDR " + num(t.PDR, 2) + "</td><td>" +
       num(t.ETAC, 2) + "</td><td>EPSLC " + num(t.EPSLC, 3) + "</td><td>" + count(t.CC) +
       "</td><td colspan=\"4\">rozsah prevodu " + num(t.ratio_range, 3) + "</td></tr></tfoot>\n</table>\n</details>\n";

  h += "<details><summary>Spektrum v cyklech hridele spojky (tabulka)</summary>\n<table class=\"data wide small\">\n"
       "<thead><tr><th>M/MM</th>";
  for (const Real& m : run.level_torques) h += "<th>" + num(m, 2) + "</th>";
  h += "</tr></thead>\n<tbody>\n";
  for (const StageRow& s : run.stages) {
    h += "<tr><th>" + html_text(stage_name(s)) + "</th>";
    for (const Real& n : s.cycles) h += "<td>" + num(n, 0) + "</td>";
    h += "</tr>\n";
  }
  h += "</tbody>\n<tfoot><tr><th>CEL.</th>";
  for (const Real& n : run.total_cycles) h += "<td>" + num(n, 0) + "</td>";
  h += "</tr></tfoot>\n</table>\n</details>\n";
}

// ---- Input --------------------------------------------------------------------------------

std::string item(const std::string& key, const std::string& value, const std::string& unit = "") {
  return "<tr><th>" + key + "</th><td>" + value + (unit.empty() ? "" : " <span class=\"unit\">" + unit + "</span>") +
         "</td></tr>\n";
}

// The driver's name of a gearbox speed at position i (1-based) of the basic data.
std::string speed_name(int i, int np, int nc, int nz) {
  if (i <= np) return std::to_string(np + nc - i + 1);
  if (i <= np + nc) return "C1";
  return "-" + std::to_string(nz - (i - np - nc) + 1);
}

void input_section(std::string& h, const ResultFile& file) {
  const InputData& in = file.input;
  h += "<section id=\"vstup\"><h2>1. Vstupni data</h2>\n<div class=\"cards\">\n";

  h += "<div class=\"card\"><h3>Vozidlo</h3><table class=\"kv\">\n";
  h += item("jmeno", "<b>" + text(in.vehicle) + "</b>");
  h += item("pohotovostni hmotnost GP", num(in.GP, 2), "kg");
  h += item("nosnost GN", num(in.GN, 2), "kg");
  if (in.GP && in.GN) {
    h += item("celkova hmotnost GP+GN", fixed(*in.GP + *in.GN, 2), "kg");
    if (in.LW && *in.LW > 0) h += item("merna hmotnost P", fixed((*in.GP + *in.GN) / *in.LW, 2), "kg/kW");
  }
  h += "</table></div>\n";

  const char kind = in.engine_kind;
  const std::string kind_name = kind == 'V' || kind == 'v'   ? "vznetovy"
                                : kind == 'Z' || kind == 'z' ? "zazehovy"
                                                             : html_text(std::string(1, kind));
  h += "<div class=\"card\"><h3>Motor</h3><table class=\"kv\">\n";
  h += item("jmeno", "<b>" + text(in.engine) + "</b>");
  h += item("druh motoru", kind_name);
  h += item("max. moment MM / pri NM", num(in.MM, 2) + " <span class=\"unit\">N.m</span> / " + num(in.NM, 0), "1/min");
  h += item("max. vykon LW / pri NL", num(in.LW, 2) + " <span class=\"unit\">kW</span> / " + num(in.NL, 0), "1/min");
  h += item("prokluzovy moment spojky MS", num(in.MS, 2), "N.m");
  h += "</table></div>\n";

  h += "<div class=\"card\"><h3>Naprava a kola</h3><table class=\"kv\">\n";
  h += item("mezinapravovy diferencial DMD", num(in.DMD, 3));
  h += item("prevod v rozvodovce UIK", num(in.UIK, 3));
  h += item("napravovy diferencial DND", num(in.DND, 3));
  h += item("redukce v kolech UIR", num(in.UIR, 3));
  h += item("dynamicky polomer RD", num(in.RD, 3), "m");
  h += item("zatizeni hnacich kol GK", num(in.GK, 2), "kg");
  h += item("soucinitel adheze FI", num(in.FI, 3));
  h += "</table></div>\n";

  h += "<div class=\"card wide\"><h3>Prevodovka</h3><table class=\"kv\">\n";
  h += item("jmeno", "<b>" + text(in.gearbox) + "</b>");
  h += item("stupne vpred NP / plizive NC / vzad NZ", num(in.NP) + " / " + num(in.NC) + " / " + num(in.NZ));
  h += item("delic (split): NS, UIS(1..3)",
            num(in.NS) + "; " + num(in.UIS[0], 3) + "&ensp;" + num(in.UIS[1], 3) + "&ensp;" + num(in.UIS[2], 3));
  h += "</table>\n";
  if (in.NP && in.NC && in.NZ) {
    const int np = *in.NP, nc = *in.NC, nz = *in.NZ;
    const int nr = std::clamp(np + nc + nz, 0, 20);
    h += "<table class=\"data small\"><thead><tr><th>stupen</th>";
    for (int i = 1; i <= nr; ++i) h += "<th>" + speed_name(i, np, nc, nz) + "</th>";
    h += "</tr></thead><tbody><tr><th>UIG</th>";
    for (int i = 1; i <= nr; ++i) h += "<td>" + num(in.UIG[static_cast<size_t>(i - 1)], 3) + "</td>";
    h += "</tr></tbody></table>\n";
  }
  h += "<table class=\"kv\">\n";
  h += item("pridavna prevodovka UID(1), UID(2)", num(in.UID[0], 3) + "&ensp;" + num(in.UID[1], 3));
  h += item("drahove vyuziti red. stupnu LAMD(1), LAMD(2)", num(in.LAMD[0], 3) + "&ensp;" + num(in.LAMD[1], 3));
  h += "</table></div>\n";

  h += "<div class=\"card\"><h3>Vysledky na vstupu do</h3><p class=\"big\">" + text(in.aggregate_name) + "</p>\n";
  h += "<h3>Provozni podminky</h3>\n";
  for (size_t k = 0; k < in.conditions.size(); ++k) {
    const ConditionSet& c = in.conditions[k];
    h += "<p>";
    if (in.conditions.size() > 1) h += "<span class=\"sub\">pro " + std::to_string(k + 1) + ". redukci:</span> ";
    h += "<b>" + html_text(std::string(1, c.letter)) + " = " + num(c.code) + "</b> " + text(c.name) + "</p>\n";
    if (c.free_model) {
      h += "<table class=\"data small\"><thead><tr><th>IS</th>";
      for (int is = 1; is <= 6; ++is) h += "<th>" + std::to_string(is) + "</th>";
      h += "</tr></thead><tbody>\n";
      const std::array<std::pair<const char*, const std::array<Real, 6>*>, 3> rows{
          {{"BETA", &c.BETA}, {"GAMA", &c.GAMA}, {"DELTA", &c.DELTA}}};
      for (const auto& [name, values] : rows) {
        h += "<tr><th>" + std::string(name) + "</th>";
        for (const Real& v : *values) h += "<td>" + num(v, 3) + "</td>";
        h += "</tr>\n";
      }
      h += "</tbody></table>\n<p class=\"sub\">BETA pomerna draha s nakladem, GAMA vyuziti nosnosti, DELTA drahove "
           "vyuziti v podminkach IS</p>\n";
    }
  }
  h += "</div>\n";

  h += "<div class=\"card\"><h3>Zvlastni pozadavky</h3><table class=\"kv\">\n";
  h += item("celkova ujeta draha LC", num(in.LC, 0), "km");
  h += item("respektovat drahu nezatizeneho hnaciho ustroji", yes_no(in.unloaded_switch));
  std::string w;
  for (size_t k = 0; k < 6; ++k) w += (k ? "&ensp;" : "") + num(in.W[k], 4);
  h += item("exponenty W-krivky W(1..6)", w);
  h += "</table></div>\n";

  h += "</div></section>\n";
}

// ---- Page ---------------------------------------------------------------------------------

constexpr const char* kStyle = R"(
body { font-family: "DejaVu Sans", "Segoe UI", Arial, Helvetica, sans-serif; font-size: 14px; color: #1d2430;
  background: #f4f5f7; margin: 0; }
main { max-width: 1280px; margin: 0 auto; padding: 16px 20px 40px; }
header { background: #24364f; color: #fff; padding: 14px 20px; }
header .inner { max-width: 1280px; margin: 0 auto; }
header h1 { font-size: 22px; margin: 0 0 4px; letter-spacing: 0.5px; }
header p { margin: 2px 0; color: #d4dceb; }
header b { color: #fff; }
nav a { color: #fff; margin-right: 16px; }
h2 { font-size: 20px; margin: 28px 0 10px; padding-bottom: 4px; border-bottom: 2px solid #24364f; }
h3 { font-size: 15px; margin: 4px 0 8px; color: #24364f; }
h4 { font-size: 15px; margin: 22px 0 6px; }
section.run { background: #fff; border: 1px solid #d5d9e0; border-radius: 6px; padding: 4px 18px 18px; margin: 24px 0; }
section.run > h2 { margin-top: 14px; }
.cards { display: flex; flex-wrap: wrap; gap: 12px; }
.card { background: #fff; border: 1px solid #d5d9e0; border-radius: 6px; padding: 10px 14px; flex: 1 1 360px; }
.card.wide { flex-basis: 760px; }
.card p { margin: 4px 0; }
.big { font-size: 17px; font-weight: bold; }
table.kv { border-collapse: collapse; }
table.kv th { text-align: left; font-weight: normal; color: #4b5565; padding: 2px 14px 2px 0; white-space: nowrap; }
table.kv td { font-variant-numeric: tabular-nums; padding: 2px 0; white-space: nowrap; }
table.data { border-collapse: collapse; margin: 6px 0; font-variant-numeric: tabular-nums; }
table.data th, table.data td { border: 1px solid #d5d9e0; padding: 3px 8px; }
table.data td { text-align: right; font-family: "DejaVu Sans Mono", Consolas, monospace; font-size: 13px; }
table.data thead th { background: #e8ecf2; font-weight: bold; }
table.data tbody th, table.data tfoot th { text-align: left; background: #f4f6f9; }
table.data tfoot td, table.data tfoot th { font-weight: bold; border-top: 2px solid #24364f; }
table.small td, table.small th { font-size: 12px; padding: 2px 6px; }
table.wide { width: 100%; }
.sub { font-weight: normal; color: #5b6474; font-size: 12px; }
.unit { color: #5b6474; }
table.data td.cbar { width: 220px; text-align: left; }
.cfill { display: inline-block; height: 11px; background: #1f77b4; }
.cfill.reverse { background: #d62728; }
.trip { display: flex; gap: 14px; margin: 12px 0; }
.trip div { background: #eef3f9; border-radius: 6px; padding: 8px 16px; }
.trip .k { display: block; color: #4b5565; font-size: 12px; }
.trip .v { font-size: 20px; font-weight: bold; margin-right: 8px; }
.warning { background: #fff4d6; border: 2px solid #d89b00; border-radius: 6px; padding: 10px 16px; margin: 16px 0; }
.warning h2 { border: 0; margin: 0 0 6px; font-size: 17px; color: #7a5300; }
.warning li { font-family: "DejaVu Sans Mono", Consolas, monospace; font-size: 13px; }
.missing { color: #b00020; font-weight: bold; }
table.checks tr.ok .verdict { color: #1b7a36; font-weight: bold; }
table.checks tr.bad .verdict { color: #b00020; font-weight: bold; }
table.checks tr.bad { background: #fde8ea; }
table.checks tr.unknown .verdict { color: #7a5300; font-weight: bold; }
table.checks td.note, table.checks td.verdict { text-align: left; font-family: inherit; }
.check-summary { font-weight: bold; }
.check-summary.ok { color: #1b7a36; }
.check-summary.bad { color: #b00020; }
.note { color: #5b6474; }
p.hint { color: #4b5565; margin: 2px 0 8px; }
details { margin: 10px 0; }
summary { cursor: pointer; color: #24364f; font-weight: bold; }
svg { display: block; max-width: 100%; height: auto; font-family: inherit; }
svg .grid { stroke: #e6e9ee; stroke-width: 1; }
svg .grid.major { stroke: #c9ced8; }
svg .frame { fill: none; stroke: #6b7586; stroke-width: 1; }
svg .mm { stroke: #24364f; stroke-width: 1.5; stroke-dasharray: 6 4; }
svg .mm-label { font-size: 12px; fill: #24364f; font-weight: bold; }
svg .tick { font-size: 12px; fill: #3a4352; }
svg .axis { font-size: 13px; fill: #1d2430; }
svg .curve { fill: none; stroke-width: 2; stroke-linejoin: miter; }
svg .curve:hover { stroke-width: 4.5; }
svg .curve.total { stroke: #000; stroke-width: 3.5; }
svg .legend-line { stroke-width: 3; }
svg .legend-line.total { stroke: #000; stroke-width: 4; }
svg .legend, svg .num { font-size: 13px; fill: #1d2430; }
svg .num { font-family: "DejaVu Sans Mono", Consolas, monospace; }
svg .legend-head { font-size: 13px; font-weight: bold; fill: #24364f; }
svg .strong { font-weight: bold; }
svg .note { fill: #5b6474; font-size: 11px; }
svg .stripe { fill: #f4f6f9; }
svg .rule { stroke: #24364f; stroke-width: 1.5; }
svg .bar-tau { fill: #1f77b4; }
svg .bar-lam { fill: #ff7f0e; }
svg .bar-ny { fill: #2ca02c; }
svg .bar-nraz { fill: #9467bd; }
)";

void run_section(std::string& h, const ResultFile& file, const ReductionRun& run, const Scale& scale) {
  const InputData& in = file.input;
  const std::string r = std::to_string(run.reduction_stage);
  const bool two = run.NRED == 2;
  h += "<section class=\"run\" id=\"run" + r + "\" data-run=\"" + r + "\">\n<h2>" +
       (two ? "Redukcni stupen " + r : std::string("Vysledky vypoctu")) + "</h2>\n";
  h += "<p class=\"hint\">" + std::to_string(run.stages.size()) + " prevodovych stupnu, druh redukce KRED = " +
       num(run.KRED) + ", pocet redukci NRED = " + num(run.NRED);
  if (two && run.reduction_stage >= 1 && run.reduction_stage <= 2)
    h += ", drahove vyuziti LAMD(" + r + ") = " + num(in.LAMD[static_cast<size_t>(run.reduction_stage - 1)], 3);
  h += ".</p>\n";
  trip_box(h, run);

  h += "<h4>2. Spektrum zatizeni na hrideli spojky (kumulativni)</h4>\n<p class=\"hint\">Kolikrat relativni moment "
       "M/MM dosahne dane hladiny nebo ji prekroci, po stupnich a celkem (CELKEM = radek CEL. souboru). "
       "Zpetne stupne s velikosti cyklu; znamenko minus v souboru znaci opacny smysl momentu za "
       "prevodovkou.</p>\n";
  spectrum_chart(h, run, scale);

  h += "<h4>3. Vyuziti prevodovych stupnu</h4>\n";
  utilization_chart(h, run, scale);

  h += "<h4>4. Ekvivalentni momenty MI (k MM) a cykly C</h4>\n";
  torque_table(h, run, in);

  h += "<h4>5. Kontrola souctu</h4>\n<p class=\"hint\">Hodnoty ze souboru, jak jsou vytisteny; tolerance odpovida "
       "zaokrouhleni na vytistene cislice (u souctu k hodnot (k+1) poloviny posledniho radu).</p>\n";
  consistency_panel(h, run);
  stage_table(h, run);
  h += "</section>\n";
}

}  // namespace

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

std::string html_text(std::string_view cp1250) {
  std::string out;
  out.reserve(cp1250.size());
  for (char ch : cp1250) {
    const auto b = static_cast<unsigned char>(ch);
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        if (b >= 0x80)
          append_utf8(out, cp1250_code_point(b));
        else if (b < 0x20 || b == 0x7F)
          append_utf8(out, kNoCharacter);
        else
          out += ch;
    }
  }
  return out;
}

std::string render_page(const ResultFile& file, std::string_view source_name) {
  const InputData& in = file.input;
  const Scale scale = common_scale(file);
  std::string h;
  h.reserve(200000);
  h += "<!DOCTYPE html>\n<html lang=\"cs\">\n<head>\n<meta charset=\"utf-8\">\n"
       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>VORTA - " +
       text(in.vehicle) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
  h += "<header><div class=\"inner\"><h1>SMLUVNI VYPOCET VYUZITI PREVODOVYCH STUPNU A SPEKTER ZATIZENI</h1>\n"
       "<p>Vozidlo <b>" +
       text(in.vehicle) + "</b> &middot; motor <b>" + text(in.engine) + "</b> &middot; prevodovka <b>" +
       text(in.gearbox) + "</b> &middot; na vstupu do <b>" + text(in.aggregate_name) + "</b></p>\n<p>Soubor <b>" +
       html_text(source_name) + "</b></p>\n<nav><a href=\"#vstup\">Vstupni data</a>";
  for (const ReductionRun& run : file.runs) {
    const std::string r = std::to_string(run.reduction_stage);
    h += "<a href=\"#run" + r + "\">" + (run.NRED == 2 ? "Redukcni stupen " + r : std::string("Vysledky")) + "</a>";
  }
  h += "</nav></div></header>\n<main>\n";

  if (!file.missing.empty()) {
    h += "<div class=\"warning\" id=\"chybejici\"><h2>POZOR: v souboru chybi " + std::to_string(file.missing.size()) +
         (file.missing.size() == 1 ? " hodnota" : file.missing.size() < 5 ? " hodnoty" : " hodnot") +
         "</h2>\n<p>Tato pole jsou vyplnena hvezdickami (hodnota se nevesla do sveho sloupce). Na strance jsou "
         "oznacena <span class=\"missing\">***</span>, krivky a kontroly s nimi oznacene * jsou neuplne.</p>\n<ul>\n";
    for (const MissingValue& m : file.missing) h += "<li>" + html_text(describe(m)) + "</li>\n";
    h += "</ul></div>\n";
  }

  input_section(h, file);
  for (const ReductionRun& run : file.runs) run_section(h, file, run, scale);
  h += "</main>\n</body>\n</html>\n";
  return h;
}

}  // namespace vorta::graf
