#include "multiples.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "page_numbers.hpp"
#include "page_skeleton.hpp"
#include "page_text.hpp"

namespace vorta::graf {

const char* const kMultiplesStyle = R"(
.multiples svg.multiple { flex: 0 0 300px; }
svg .panel-title { font-size: 12px; }
table.utilization td, table.differences.long td { white-space: nowrap; }
table.utilization td.t0 { background: #f3f7fb; } table.utilization td.t1 { background: #e2ecf5; }
table.utilization td.t2 { background: #d0e1ef; } table.utilization td.t3 { background: #bed5e9; }
table.utilization td.t4 { background: #accae3; } table.utilization td.t5 { background: #9abedd; }
table.utilization td.t6 { background: #88b3d7; } table.utilization td.t7 { background: #76a7d1; }
table.utilization td.t8 { background: #649ccb; } table.utilization td.t9 { background: #5290c5; }
section.group, .multiples, .many { content-visibility: auto; contain-intrinsic-size: auto 600px; }
)";

namespace {

// A coordinate, as fixed(v, 1) writes it. A panel's curve takes a few dozen of them, hundreds of
// panels a page: below a million the digits are those of v x 10 rounded to a whole number,
// which the exact product decides (ties to even, as the digits of fixed are rounded), written
// here; larger values, and those that are not numbers, by fixed itself.
std::string at(double v) {
  if (!(std::fabs(v) < 1e6)) return fixed(v, 1);
  const double product = v * 10;
  const double error = std::fma(v, 10.0, -product);  // product + error is v x 10 exactly
  const double below = std::floor(product);
  double whole = std::nearbyint(product);
  if (product - below == 0.5 && error != 0) whole = error > 0 ? below + 1 : below;
  auto tenths = static_cast<long long>(whole);
  if (tenths == 0) return "0.0";  // no minus sign on a value that rounds to zero
  const bool negative = tenths < 0;
  if (negative) tenths = -tenths;
  char text[24];
  char* first = text + sizeof text;
  *--first = static_cast<char>('0' + tenths % 10);
  *--first = '.';
  tenths /= 10;
  do {
    *--first = static_cast<char>('0' + tenths % 10);
    tenths /= 10;
  } while (tenths != 0);
  if (negative) *--first = '-';
  return std::string(first, text + sizeof text);
}

// The characters a reader sees of an HTML text: an entity is one, a UTF-8 sequence one.
std::size_t visible_length(const std::string& html) {
  std::size_t n = 0;
  for (std::size_t k = 0; k < html.size(); ++k) {
    const auto c = static_cast<unsigned char>(html[k]);
    if (c == '&') {
      const std::size_t end = html.find(';', k);
      if (end != std::string::npos && end - k < 10) k = end;
    } else if ((c & 0xC0) == 0x80) {
      continue;
    }
    ++n;
  }
  return n;
}

// A small chart on the group's axes: the curves (the variant's first), a light grid of decades
// and torque steps in one path, the maximum torque MM, a few labels. Kept lean, as a group of
// hundreds of variants draws hundreds of them.
struct Panel : PlotArea {
  double width = 300, height = 200;
  Panel() : PlotArea{44, 292, 26, 176, nullptr} {}
};

std::string curve_path(const Panel& p, const Steps& s) {
  if (s.steps.empty()) return "";
  std::string d = "M";
  d += at(p.x(0));
  d += ' ';
  d += at(p.y(s.steps.front().first));
  for (std::size_t k = 0; k < s.steps.size(); ++k) {
    const double next = k + 1 < s.steps.size() ? s.steps[k + 1].first : s.cut ? *s.cut : 0.0;
    d += " H";
    d += at(p.x(s.steps[k].second));
    d += " V";
    d += at(p.y(next));
  }
  return d;
}

// What every panel of a group draws alike, written once for the group: the grid, the frame,
// the maximum torque MM and the labels.
std::string panel_frame(const Panel& p) {
  const Axes& axes = *p.axes;
  std::string h;
  // The grid: every decade of cycles, and the torque at every second step.
  std::string grid;
  auto line = [&grid](double x, double y, char to, double end) {
    grid += 'M';
    grid += at(x);
    grid += ' ';
    grid += at(y);
    grid += ' ';
    grid += to;
    grid += at(end);
  };
  for (int k = axes.lowest; k <= axes.highest; ++k) line(p.x(std::pow(10.0, k)), p.top, 'V', p.bottom);
  const double ratio = axes.top / axes.step;
  const long lines = std::isfinite(ratio) ? std::clamp(std::lround(ratio), 1L, 200L) : 1L;
  for (long k = 0; k <= lines; k += 2) line(p.left, p.y(static_cast<double>(k) * axes.step), 'H', p.right);
  h += "<path class=\"grid major\" d=\"" + grid + "\"/><rect class=\"frame\" x=\"" + at(p.left) + "\" y=\"" +
       at(p.top) + "\" width=\"" + at(p.right - p.left) + "\" height=\"" + at(p.bottom - p.top) + "\"/>";
  if (axes.reference == Reference::ClutchShaft)
    h += "<path class=\"mm\" d=\"M" + at(p.left) + " " + at(p.y(1)) + " H" + at(p.right) + "\"/>";
  h += "\n";
  // Labels: the torque at the bottom, the middle and the top; the cycles at a few decades.
  for (double m : {0.0, axes.top / 2, axes.top})
    h += "<text class=\"tick\" x=\"" + at(p.left - 4) + "\" y=\"" + at(p.y(m) + 4) + "\" text-anchor=\"end\">" +
         (axes.reference == Reference::ClutchShaft ? fixed(m, 1) : grouped(m)) + "</text>";
  const int decades = axes.highest - axes.lowest;
  const int every = decades > 8 ? 4 : decades > 4 ? 2 : 1;
  for (int k = axes.lowest; k <= axes.highest; k += every)
    h += "<text class=\"tick\" x=\"" + at(p.x(std::pow(10.0, k))) + "\" y=\"" + at(p.bottom + 16) +
         "\" text-anchor=\"middle\">10<tspan baseline-shift=\"super\" font-size=\"9\">" +
         (k < 0 ? "\u2212" + std::to_string(-k) : std::to_string(k)) + "</tspan></text>";
  h += "\n";
  return h;
}

// A curve of a panel with its title.
std::string panel_curve(const Panel& p, const Curve& c, const Steps& s) {
  return "<path class=\"curve total variant" + std::string(s.cut ? " cut" : "") + "\" data-variant=\"" + c.key +
         "\" d=\"" + curve_path(p, s) + "\" style=\"stroke:" + c.colour + "\"" +
         (c.dashed ? " stroke-dasharray=\"6 3\"" : "") + "><title>" + c.name + ": " + (s.cut ? "nejmene " : "") +
         cycles_text(s.total()) + " cyklu</title></path>\n";
}

// The panel of a variant: its name, the frame, the reference's curve (drawn already, or none
// in the reference's own panel) under the variant's.
void panel(std::string& h, const Panel& p, const std::string& attributes, const Curve& c, const std::string& frame,
           const std::string& reference) {
  h += "<svg class=\"spectrum multiple\"" + attributes + " viewBox=\"0 0 300 200\" width=\"300\" height=\"200\" "
       "role=\"img\" aria-label=\"Celkove spektrum varianty " + c.key + "\">\n";
  // The name fits the panel: a long one (a mix, a vehicle with its conditions) is pressed together.
  const std::string& name = c.name;
  const double room = p.width - 12;
  const bool long_name = static_cast<double>(visible_length(name)) * 7.4 > room;
  h += "<text class=\"legend strong panel-title\" x=\"6\" y=\"17\"" +
       (long_name ? " textLength=\"" + at(room) + "\" lengthAdjust=\"spacingAndGlyphs\"" : std::string()) + ">" +
       name + "</text>\n";
  h += frame;
  h += reference;
  h += panel_curve(p, c, exceedance_steps(c));
  h += "</svg>\n";
}

}  // namespace

void spectrum_multiples(std::string& h, const Axes& axes, const std::vector<Curve>& curves, Reference reference) {
  if (curves.empty()) return;
  Curve first = curves.front();
  first.colour = "#9aa3b0";
  first.dashed = true;
  first.name = "vychozi " + first.key;
  Panel p;
  p.axes = &axes;
  const std::string key = reference_key(reference);
  const std::string frame = panel_frame(p);
  const std::string reference_curve = panel_curve(p, first, exceedance_steps(first)), none;
  h += "<div class=\"multiples\" data-reference=\"" + key + "\">\n";
  for (const Curve& c : curves)
    panel(h, p, " data-reference=\"" + key + "\" data-variant=\"" + c.key + "\"", c, frame,
          &c != &curves.front() ? reference_curve : none);
  h += "</div>\n";
}

void utilization_table(std::string& h, int run_number, const std::vector<VariantBars>& variants) {
  // The stages in the order the variants first name them; each variant's rows found once.
  std::vector<std::string> labels;
  std::map<std::string, std::size_t> column;
  double most = 0.01;
  for (const VariantBars& v : variants)
    if (v.run)
      for (const StageRow& s : v.run->stages) {
        const std::string l = stage_name(s);
        if (column.try_emplace(l, labels.size()).second) labels.push_back(l);
        if (s.TAU) most = std::max(most, *s.TAU);
      }
  h += "<div class=\"many\">\n<table class=\"data small utilization\" data-run=\"" + std::to_string(run_number) +
       "\">\n<thead><tr><th>Varianta</th>";
  for (const std::string& l : labels) h += "<th>" + html_text(l) + "</th>";
  h += "</tr></thead>\n<tbody>\n";
  for (const VariantBars& v : variants) {
    std::vector<const StageRow*> cells(labels.size(), nullptr);
    if (v.run)
      for (const StageRow& s : v.run->stages) cells[column.at(stage_name(s))] = &s;
    h += "<tr data-variant=\"" + v.letter + "\"><th>" + v.letter + "</th>";
    for (const StageRow* s : cells) {
      if (!s) {
        h += "<td>&ndash;</td>";
        continue;
      }
      // Ten shades, by class: a style per cell would weigh on a page of many variants.
      const double share = s->TAU ? std::clamp(*s->TAU / most, 0.0, 1.0) : 0.0;
      h += "<td class=\"t" + std::to_string(std::lround(share * 9)) + "\">" + num(s->TAU, 3) + "</td>";
    }
    h += "</tr>\n";
  }
  h += "</tbody>\n</table>\n</div>\n";
}

}  // namespace vorta::graf
