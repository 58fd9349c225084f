/*
 * Builds HTML fragments for the review of component lives: a box of input-data warnings, table
 * heads with matching rows for component definitions and life requirements, and per-stage damage
 * ordered by gear. Each head function has a cell function that produces the same number of
 * columns, so a table is built from one head and one cell string per ComponentLifeRow. Numbers are
 * formatted with helpers from page_numbers, text goes through html_text, and absent optional
 * values appear as the kNone dash.
 */
#include "review.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "page_numbers.hpp"
#include "page_text.hpp"

namespace vorta::graf {

namespace {

// The en-dash entity shown wherever a value is absent.
const char* const kNone = "&ndash;";

// Up to the given number of significant digits in %g style, so very large or very small values
// switch to exponent form.
std::string significant(double v, int digits) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.*g", digits, v);
  return buffer;
}

std::string torque(double v) { return trimmed_number(v, 2); }

// The life required: "1 000 000 km" or "20 000 h jizdy".
std::string required_text(const std::optional<RequiredLife>& r) {
  // A distance in km takes precedence over hours of driving; with neither, the dash is shown.
  if (!r) return kNone;
  if (r->km) return grouped(*r->km) + " km";
  if (r->h) return grouped(*r->h) + " h jizdy";
  return kNone;
}

// The reserve with two decimals, or as many more as it takes for the figure not to cross 1 by
// rounding: a reserve of 0.9996 is not shown as a met 1.00.
std::string reserve_text(double reserve) {
  int decimals = 2;
  auto rounded = [reserve](int d) { return std::round(reserve * std::pow(10.0, d)) / std::pow(10.0, d); };
  while (decimals < 6 && (reserve < 1.0) != (rounded(decimals) < 1.0)) ++decimals;
  return fixed(reserve, decimals);
}

std::string class_torque_text(const std::string& kind) {
  // The two known kinds get a fixed description; any other kind is shown as given, through
  // html_text.
  if (kind == "upper") return "upper: hladina L pri L/10 x MM (horni mez intervalu)";
  if (kind == "middle") return "middle: stred intervalu hladiny";
  return html_text(kind);
}

}  // namespace

void warnings_box(std::string& h, const std::vector<WarningGroup>& groups) {
  // count totals the warnings of all groups and warned counts the groups with at least one; with
  // no warnings at all, nothing is written.
  std::size_t count = 0, warned = 0;
  for (const WarningGroup& g : groups) {
    count += g.warnings ? g.warnings->size() : 0;
    warned += g.warnings && !g.warnings->empty() ? 1 : 0;
  }
  if (count == 0) return;
  // The part of the heading giving warned out of all variants appears only when there is more than
  // one group.
  const bool several = groups.size() > 1;
  h += "<div class=\"warning\" id=\"varovani\"><h2>POZOR: " + std::to_string(count) + " varovani k vstupnim datum" +
       (several ? " u " + std::to_string(warned) + " z " + std::to_string(groups.size()) + " variant" : "") +
       "</h2>\n<p>Vypocet probehl, ale udaje vozidla lezi mimo meze skutecneho vozidla. Vysledky plati jen pro takto "
       "zadana data: overte je, nez vysledky pouzijete.</p>\n";
  for (const WarningGroup& g : groups) {
    // Groups with a null or empty list are skipped, and a group heading is written only when it is
    // not empty.
    if (!g.warnings || g.warnings->empty()) continue;
    if (!g.heading.empty()) h += "<h3>" + g.heading + "</h3>\n";
    h += "<ul>\n";
    for (const std::string& w : *g.warnings) h += "<li>" + html_text(w) + "</li>\n";
    h += "</ul>\n";
  }
  h += "</div>\n";
}

// False for an empty list; std::any_of stops at the first component that has a definition.
bool any_definition(const std::vector<ComponentLifeRow>& components) {
  return std::any_of(components.begin(), components.end(),
                     [](const ComponentLifeRow& c) { return c.definition.has_value(); });
}

bool any_required(const std::vector<ComponentLifeRow>& components) {
  return std::any_of(components.begin(), components.end(),
                     [](const ComponentLifeRow& c) { return c.required.has_value(); });
}

// Styles for the review tables; met cells are coloured by the yes and no classes that
// requirement_cells assigns.
const char* const kReviewStyle = R"(table.data td.text { text-align: left; font-family: inherit; white-space: normal; }
table.data td.met { text-align: left; font-family: inherit; font-weight: bold; white-space: nowrap; }
table.data td.met.yes { color: #1b7a36; }
table.data td.met.no { color: #b00020; background: #fde8ea; }
table.definitions td:not(.text), table.component-lives td { white-space: nowrap; }
)";

std::string definition_hint() {
  return "<p class=\"hint\">Na cem zivotnost stoji: primka W-krivky prochazi bodem T pri N cyklech se sklonem k; "
         "koleno pri N_D cyklech ma moment T_D = T x (N / N_D)^(1/k). Momenty hladin: upper = hladina L pri "
         "L/10 x MM, horni mez jejiho intervalu (jako u ekvivalentnich momentu); middle = stred intervalu hladiny. "
         "Cisla jsou vycislena pro tento vypocet; kde byla zadana vyrazem, je uveden i vyraz.</p>\n";
}

std::string definition_head() {
  return "<th>Stupne</th><th>Pravidlo</th><th>Momenty hladin</th><th>k</th><th>T [N.m]</th><th>N [cyklu]</th>"
         "<th>Koleno N_D [cyklu]</th><th>T_D [N.m]</th><th>Zadano vyrazem</th><th>Pozadovana zivotnost</th>";
}

std::string definition_cells(const ComponentLifeRow& c) {
  // A component without a definition fills all ten columns of definition_head with one spanning
  // cell.
  if (!c.definition) return "<td colspan=\"10\" class=\"text\">definici soucasti dokument neuvadi</td>";
  const ComponentDefinition& d = *c.definition;
  std::string stages;
  // Stages are joined with commas; an empty list shows "vsechny" instead.
  for (const std::string& s : d.stages) stages += (stages.empty() ? "" : ", ") + html_text(s);
  std::string expressions;
  // Each expression becomes "figure = expression", one per line.
  for (const auto& [figure, expression] : d.expressions)
    expressions += (expressions.empty() ? "" : "<br>") + html_text(figure) + " = " + html_text(expression);
  return "<td class=\"text\">" + (d.stages.empty() ? std::string("vsechny") : stages) + "</td><td class=\"text\">" +
         html_text(c.rule) + "</td><td class=\"text\">" + class_torque_text(d.class_torque) + "</td><td>" +
         trimmed_number(d.exponent, 7) + "</td><td>" + torque(d.torque_Nm) + "</td><td>" + grouped(d.cycles) +
         "</td><td>" + (d.knee_cycles ? grouped(*d.knee_cycles) : kNone) + "</td><td>" +
         (d.knee_torque_Nm ? torque(*d.knee_torque_Nm) : kNone) + "</td><td class=\"text\">" +
         (expressions.empty() ? kNone : expressions) + "</td><td>" + required_text(c.required) + "</td>";
}

std::vector<std::string> gear_order(const std::vector<const ReductionRun*>& runs) {
  // Collects stage names across all runs in order of first appearance without duplicates; runs
  // with stages 1, 2 and 2, 3 give 1, 2, 3.
  std::vector<std::string> gears;
  for (const ReductionRun* run : runs)
    for (const StageRow& s : run->stages)
      if (std::string name = stage_name(s); std::find(gears.begin(), gears.end(), name) == gears.end())
        gears.push_back(std::move(name));
  return gears;
}

std::vector<std::pair<std::string, double>> damage_in_gear_order(const ComponentLifeRow& c,
                                                                 const std::vector<std::string>& gears) {
  std::vector<std::pair<std::string, double>> damage = c.damage_per_stage;
  // A label not found in gears gets the position gears.size(), so such entries sort last.
  auto place = [&](const std::string& label) {
    return static_cast<std::size_t>(std::find(gears.begin(), gears.end(), label) - gears.begin());
  };
  // stable_sort keeps the original order among entries with the same position.
  std::stable_sort(damage.begin(), damage.end(),
                   [&](const auto& a, const auto& b) { return place(a.first) < place(b.first); });
  return damage;
}

std::string requirement_head() {
  return "<th>Pozadovana zivotnost</th><th>Poskozeni za pozadovanou zivotnost</th><th>Rezerva<br><span "
         "class=\"sub\">zivotnost / pozadovana</span></th><th>Pozadavek</th>";
}

std::string requirement_cells(const ComponentLifeRow& c) {
  // Without a requirement, all four columns are still filled: three dashes and a "bez pozadavku"
  // cell.
  if (!c.required)
    return "<td>" + std::string(kNone) + "</td><td>" + kNone + "</td><td>" + kNone +
           "</td><td class=\"met\">bez pozadavku</td>";
  const RequiredLife& r = *c.required;
  // Whether the requirement is met may be unknown, which leaves a dash.
  std::string met = "<td class=\"met\">" + std::string(kNone) + "</td>";
  if (r.met)
    met = *r.met ? "<td class=\"met yes\">&#10004; splneno</td>" : "<td class=\"met no\">&#10008; NESPLNENO</td>";
  // With no reserve figure, a met requirement shows "bez poskozeni", and anything else a dash.
  const std::string reserve = r.reserve ? reserve_text(*r.reserve) : r.met && *r.met ? "bez poskozeni" : kNone;
  // Damage over the required life is shown with four significant digits.
  return "<td>" + required_text(c.required) + "</td><td>" + (r.damage ? significant(*r.damage, 4) : kNone) +
         "</td><td>" + reserve + "</td>" + met;
}

}  // namespace vorta::graf
