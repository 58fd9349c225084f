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

// What every panel of a group draws alike, written once for the group: the grid, the frame,
// the maximum torque MM and the labels.
std::string panel_frame(const Panel& panel) {
  const Axes& axes = *panel.axes;
  // The grid: every decade of cycles, and the torque at every second step.
  std::string grid;
  for (int k = axes.lowest; k <= axes.highest; ++k)
    write_svg(grid, "M{} {} V{}", Coord{panel.x_of_cycles(std::pow(10.0, k))}, Coord{panel.top}, Coord{panel.bottom});
  const double ratio = axes.top / axes.step;
  const long lines = std::isfinite(ratio) ? std::clamp(std::lround(ratio), 1L, 200L) : 1L;
  for (long k = 0; k <= lines; k += 2)
    write_svg(grid, "M{} {} H{}", Coord{panel.left}, Coord{panel.y_of_torque(static_cast<double>(k) * axes.step)},
              Coord{panel.right});
  std::string frame;
  write_svg(frame,
            "<path class=\"grid major\" d=\"{}\"/><rect class=\"frame\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>",
            PageText::markup(std::move(grid)), Coord{panel.left}, Coord{panel.top}, Coord{panel.right - panel.left},
            Coord{panel.bottom - panel.top});
  if (axes.reference == Reference::ClutchShaft)
    write_svg(frame, "<path class=\"mm\" d=\"M{} {} H{}\"/>", Coord{panel.left}, Coord{panel.y_of_torque(1)},
              Coord{panel.right});
  frame += "\n";
  // Labels: the torque at the bottom, the middle and the top; the cycles at a few decades.
  for (double m : {0.0, axes.top / 2, axes.top})
    write_svg(frame, "<text class=\"tick\" x=\"{}\" y=\"{}\" text-anchor=\"end\">{}</text>", Coord{panel.left - 4},
              Coord{panel.y_of_torque(m) + 4}, torque_label(axes, m));
  const int decades = axes.highest - axes.lowest;
  const int every = decades > 8 ? 4 : decades > 4 ? 2 : 1;
  for (int k = axes.lowest; k <= axes.highest; k += every)
    write_svg(frame,
              "<text class=\"tick\" x=\"{}\" y=\"{}\" text-anchor=\"middle\">10<tspan baseline-shift=\"super\" "
              "font-size=\"9\">{}</tspan></text>",
              Coord{panel.x_of_cycles(std::pow(10.0, k))}, Coord{panel.bottom + 16}, decade_exponent(k));
  frame += "\n";
  return frame;
}

// A curve of a panel with its title.
void write_panel_curve(std::string& page, const Panel& panel, const Curve& curve, const Steps& exceedance) {
  write_svg(page,
            "<path class=\"curve total variant{}\" data-variant=\"{}\" d=\"{}\" style=\"stroke:{}\"{}><title>{}: "
            "{}{} cyklu</title></path>\n",
            PageText::text(exceedance.cut ? " cut" : ""), curve.key, step_path(panel, exceedance),
            PageText::text(curve.colour), PageText::markup(curve.dashed ? " stroke-dasharray=\"6 3\"" : ""), curve.name,
            PageText::text(exceedance.cut ? "nejmene " : ""), PageText::markup(cycles_text(exceedance.total())));
}

// The panel of a variant: its name, the frame, the reference's curve (drawn already, or none
// in the reference's own panel) under the variant's.
void write_panel(std::string& page, const Panel& panel, const PageText& reference_key, const Curve& curve,
                 const std::string& frame, const std::string& reference_curve) {
  write_svg(page,
            "<svg class=\"spectrum multiple\" data-reference=\"{}\" data-variant=\"{}\" viewBox=\"0 0 300 200\" "
            "width=\"300\" height=\"200\" role=\"img\" aria-label=\"Celkove spektrum varianty {}\">\n",
            reference_key, curve.key, curve.key);
  // The name fits the panel: a long one (a mix, a vehicle with its conditions) is pressed together.
  const double room = panel.width - 12;
  if (static_cast<double>(visible_length(curve.name)) * 7.4 > room)
    write_svg(page,
              "<text class=\"legend strong panel-title\" x=\"6\" y=\"17\" textLength=\"{}\" "
              "lengthAdjust=\"spacingAndGlyphs\">{}</text>\n",
              Coord{room}, curve.name);
  else
    write_svg(page, "<text class=\"legend strong panel-title\" x=\"6\" y=\"17\">{}</text>\n", curve.name);
  page += frame;
  page += reference_curve;
  write_panel_curve(page, panel, curve, exceedance_steps(curve));
  page += "</svg>\n";
}

}  // namespace

void spectrum_multiples(std::string& page, const Axes& axes, const std::vector<Curve>& curves, Reference reference) {
  if (curves.empty()) return;
  Curve first = curves.front();
  first.colour = "#9aa3b0";
  first.dashed = true;
  first.name = PageText::text("vychozi ") + first.key;
  Panel panel;
  panel.axes = &axes;
  const PageText key = PageText::text(reference_key(reference));
  const std::string frame = panel_frame(panel);
  std::string reference_curve;
  write_panel_curve(reference_curve, panel, first, exceedance_steps(first));
  write_svg(page, "<div class=\"multiples\" data-reference=\"{}\">\n", key);
  for (const Curve& curve : curves)
    write_panel(page, panel, key, curve, frame, &curve != &curves.front() ? reference_curve : "");
  page += "</div>\n";
}

void utilization_table(std::string& page, int run_number, const std::vector<VariantBars>& variants) {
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
  page += "<div class=\"many\">\n<table class=\"data small utilization\" data-run=\"" + std::to_string(run_number) +
          "\">\n<thead><tr><th>Varianta</th>";
  for (const std::string& l : labels) page += "<th>" + html_text(l) + "</th>";
  page += "</tr></thead>\n<tbody>\n";
  for (const VariantBars& v : variants) {
    std::vector<const StageRow*> cells(labels.size(), nullptr);
    if (v.run)
      for (const StageRow& s : v.run->stages) cells[column.at(stage_name(s))] = &s;
    page += "<tr data-variant=\"" + v.letter + "\"><th>" + v.letter + "</th>";
    for (const StageRow* s : cells) {
      if (!s) {
        page += "<td>&ndash;</td>";
        continue;
      }
      // Ten shades, by class: a style per cell would weigh on a page of many variants.
      const double share = s->TAU ? std::clamp(*s->TAU / most, 0.0, 1.0) : 0.0;
      page += "<td class=\"t" + std::to_string(std::lround(share * 9)) + "\">" + num(s->TAU, 3) + "</td>";
    }
    page += "</tr>\n";
  }
  page += "</tbody>\n</table>\n</div>\n";
}

}  // namespace vorta::graf
