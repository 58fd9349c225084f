#include "multiples.hpp"

#include <algorithm>
#include <map>

#include "page_numbers.hpp"
#include "page_skeleton.hpp"
#include "page_text.hpp"

namespace vorta::graf {

const char* const kMultiplesStyle = R"(
.multiples svg.multiple { flex: 0 0 300px; }
table.utilization td, table.differences.long td { white-space: nowrap; }
table.utilization td.stage-cell { font-size: 12px; }
)";

void spectrum_multiples(std::string& h, const Axes& axes, const std::vector<Curve>& curves, Reference reference) {
  if (curves.empty()) return;
  Curve first = curves.front();
  first.colour = "#9aa3b0";
  first.dashed = true;
  first.name = "vychozi " + first.key;
  h += "<div class=\"multiples\" data-reference=\"" + std::string(reference_key(reference)) + "\">\n";
  for (const Curve& c : curves) {
    ChartFrame frame;
    frame.css = "spectrum multiple";
    frame.attributes = " data-reference=\"" + std::string(reference_key(reference)) + "\" data-variant=\"" + c.key + "\"";
    frame.width = 300;
    frame.height = 220;
    frame.legend = false;
    frame.label = "Celkove spektrum varianty " + c.key;
    std::vector<Curve> pair{c};
    if (&c != &curves.front()) pair.push_back(first);
    spectrum_chart(h, frame, axes, pair);
  }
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
  h += "<table class=\"data small utilization\" data-run=\"" + std::to_string(run_number) +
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
      const double share = s->TAU ? std::clamp(*s->TAU / most, 0.0, 1.0) : 0.0;
      h += "<td class=\"stage-cell\" style=\"background:rgba(31,119,180," + fixed(0.08 + 0.6 * share, 2) + ")\">" +
           num(s->TAU, 3) + "</td>";
    }
    h += "</tr>\n";
  }
  h += "</tbody>\n</table>\n";
}

}  // namespace vorta::graf
