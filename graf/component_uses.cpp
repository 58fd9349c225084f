/*
 * Builds an HTML table of each component's life under each single use of a mix and under the mix
 * itself, and appends it to the page text h. A first pass over the component rows collects the
 * distinct uses, in order of first appearance, and the distinct names. A second pass for each name
 * fills one optional life per column and marks the shortest among the single uses.
 */
#include "component_uses.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "page_text.hpp"

namespace vorta::graf {

void component_use_table(std::string& h, const ResultFile& file) {
  std::vector<std::string> uses, names;
  bool mix = false;
  for (const ComponentLifeRow& c : file.components) {
    if (c.conditions == "mix")
      mix = true;
    else if (std::find(uses.begin(), uses.end(), c.conditions) == uses.end())
      uses.push_back(c.conditions);
    if (std::find(names.begin(), names.end(), c.name) == names.end()) names.push_back(c.name);
  }
  // Without a mix row, or with fewer than two single uses, there is nothing to compare, and
  // nothing is appended.
  if (!mix || uses.size() < 2) return;
  // The mix is always the last column, so the loops below skip index uses.size() - 1 when they
  // look for the shortest life.
  uses.push_back("mix");
  h += "<h4>Zivotnost soucasti po pouzitich [km]</h4>\n<p class=\"hint\">Zivotnost kazde soucasti pri kazdem "
       "pouziti samotnem a pri smesi; nejkratsi zivotnost mezi pouzitimi je tucne (&#9660;).</p>\n"
       "<table class=\"data component-uses\">\n<thead><tr><th>Soucast</th>";
  for (const std::string& use : uses)
    h += use == "mix" ? "<th data-use=\"mix\">smes</th>" : "<th data-use=\"" + html_text(use) + "\">" + html_text(use) + "</th>";
  h += "</tr></thead>\n<tbody>\n";
  for (const std::string& name : names) {
    std::vector<std::optional<double>> lives(uses.size());
    for (const ComponentLifeRow& c : file.components)
      if (c.name == name)
        for (std::size_t u = 0; u < uses.size(); ++u)
          if (c.conditions == uses[u]) lives[u] = c.life_km;
    std::optional<double> shortest;
    // For example, lives of 120000 and 90000 km with a mix of 100000 km give a shortest of 90000;
    // the mix column never takes part.
    for (std::size_t u = 0; u + 1 < uses.size(); ++u)
      if (lives[u]) shortest = shortest ? std::min(*shortest, *lives[u]) : *lives[u];
    h += "<tr data-uses-of=\"" + html_text(name) + "\"><th>" + html_text(name) + "</th>";
    for (std::size_t u = 0; u < uses.size(); ++u) {
      // If two uses share the shortest life, both are marked; a missing life prints as a dash and
      // is never marked.
      const bool least = u + 1 < uses.size() && lives[u] && lives[u] == shortest;
      h += std::string(least ? "<td class=\"shortest\"><b>" : "<td>") + (lives[u] ? grouped(*lives[u]) : "&ndash;") +
           (least ? " &#9660;</b></td>" : "</td>");
    }
    h += "</tr>\n";
  }
  h += "</tbody>\n</table>\n";
}

}  // namespace vorta::graf
