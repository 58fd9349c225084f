#include "multiples.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "page_numbers.hpp"
#include "page_skeleton.hpp"
#include "page_text.hpp"
#include "svg_writer.hpp"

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

// The characters a reader sees of a page text: an entity is one, a UTF-8 sequence one.
std::size_t visible_length(const PageText& text) {
  const std::string& html = text.html();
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

PageText curve_path(const Panel& p, const Steps& s) {
  if (s.steps.empty()) return {};
  std::string d;
  write_svg(d, "M{} {}", Coord{p.x_of_cycles(0)}, Coord{p.y_of_torque(s.steps.front().first)});
  for (std::size_t k = 0; k < s.steps.size(); ++k) {
    const double next = k + 1 < s.steps.size() ? s.steps[k + 1].first : s.cut ? *s.cut : 0.0;
    write_svg(d, " H{} V{}", Coord{p.x_of_cycles(s.steps[k].second)}, Coord{p.y_of_torque(next)});
  }
  return PageText::markup(std::move(d));
}

// What every panel of a group draws alike, written once for the group: the grid, the frame,
// the maximum torque MM and the labels.
std::string panel_frame(const Panel& p) {
  const Axes& axes = *p.axes;
  // The grid: every decade of cycles, and the torque at every second step.
  std::string grid;
  for (int k = axes.lowest; k <= axes.highest; ++k)
    write_svg(grid, "M{} {} V{}", Coord{p.x_of_cycles(std::pow(10.0, k))}, Coord{p.top}, Coord{p.bottom});
  const double ratio = axes.top / axes.step;
  const long lines = std::isfinite(ratio) ? std::clamp(std::lround(ratio), 1L, 200L) : 1L;
  for (long k = 0; k <= lines; k += 2)
    write_svg(grid, "M{} {} H{}", Coord{p.left}, Coord{p.y_of_torque(static_cast<double>(k) * axes.step)},
              Coord{p.right});
  std::string h;
  write_svg(
      h, "<path class=\"grid major\" d=\"{}\"/><rect class=\"frame\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>",
      PageText::markup(std::move(grid)), Coord{p.left}, Coord{p.top}, Coord{p.right - p.left}, Coord{p.bottom - p.top});
  if (axes.reference == Reference::ClutchShaft)
    write_svg(h, "<path class=\"mm\" d=\"M{} {} H{}\"/>", Coord{p.left}, Coord{p.y_of_torque(1)}, Coord{p.right});
  h += "\n";
  // Labels: the torque at the bottom, the middle and the top; the cycles at a few decades.
  for (double m : {0.0, axes.top / 2, axes.top})
    write_svg(h, "<text class=\"tick\" x=\"{}\" y=\"{}\" text-anchor=\"end\">{}</text>", Coord{p.left - 4},
              Coord{p.y_of_torque(m) + 4},
              PageText::markup(axes.reference == Reference::ClutchShaft ? fixed(m, 1) : grouped(m)));
  const int decades = axes.highest - axes.lowest;
  const int every = decades > 8 ? 4 : decades > 4 ? 2 : 1;
  for (int k = axes.lowest; k <= axes.highest; k += every)
    write_svg(h,
              "<text class=\"tick\" x=\"{}\" y=\"{}\" text-anchor=\"middle\">10<tspan baseline-shift=\"super\" "
              "font-size=\"9\">{}</tspan></text>",
              Coord{p.x_of_cycles(std::pow(10.0, k))}, Coord{p.bottom + 16},
              PageText::markup(k < 0 ? "\u2212" + std::to_string(-k) : std::to_string(k)));
  h += "\n";
  return h;
}

// A curve of a panel with its title.
void write_panel_curve(std::string& h, const Panel& p, const Curve& c, const Steps& s) {
  write_svg(h,
            "<path class=\"curve total variant{}\" data-variant=\"{}\" d=\"{}\" style=\"stroke:{}\"{}><title>{}: "
            "{}{} cyklu</title></path>\n",
            PageText::text(s.cut ? " cut" : ""), c.key, curve_path(p, s), PageText::text(c.colour),
            PageText::markup(c.dashed ? " stroke-dasharray=\"6 3\"" : ""), c.name,
            PageText::text(s.cut ? "nejmene " : ""), PageText::markup(cycles_text(s.total())));
}

// The panel of a variant: its name, the frame, the reference's curve (drawn already, or none
// in the reference's own panel) under the variant's.
void write_panel(std::string& h, const Panel& p, const PageText& reference_key, const Curve& c,
                 const std::string& frame, const std::string& reference_curve) {
  write_svg(h,
            "<svg class=\"spectrum multiple\" data-reference=\"{}\" data-variant=\"{}\" viewBox=\"0 0 300 200\" "
            "width=\"300\" height=\"200\" role=\"img\" aria-label=\"Celkove spektrum varianty {}\">\n",
            reference_key, c.key, c.key);
  // The name fits the panel: a long one (a mix, a vehicle with its conditions) is pressed together.
  const double room = p.width - 12;
  if (static_cast<double>(visible_length(c.name)) * 7.4 > room)
    write_svg(h,
              "<text class=\"legend strong panel-title\" x=\"6\" y=\"17\" textLength=\"{}\" "
              "lengthAdjust=\"spacingAndGlyphs\">{}</text>\n",
              Coord{room}, c.name);
  else
    write_svg(h, "<text class=\"legend strong panel-title\" x=\"6\" y=\"17\">{}</text>\n", c.name);
  h += frame;
  h += reference_curve;
  write_panel_curve(h, p, c, exceedance_steps(c));
  h += "</svg>\n";
}

}  // namespace

void spectrum_multiples(std::string& h, const Axes& axes, const std::vector<Curve>& curves, Reference reference) {
  if (curves.empty()) return;
  Curve first = curves.front();
  first.colour = "#9aa3b0";
  first.dashed = true;
  first.name = PageText::text("vychozi ") + first.key;
  Panel p;
  p.axes = &axes;
  const PageText key = PageText::text(reference_key(reference));
  const std::string frame = panel_frame(p);
  std::string reference_curve;
  write_panel_curve(reference_curve, p, first, exceedance_steps(first));
  write_svg(h, "<div class=\"multiples\" data-reference=\"{}\">\n", key);
  for (const Curve& c : curves) write_panel(h, p, key, c, frame, &c != &curves.front() ? reference_curve : "");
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
