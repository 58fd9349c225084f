/*
 * Builds the HTML table that compares the variants of a study side by side, one row per variant,
 * in groups. comparison_figures turns the runs and component lives of the variants into figures,
 * each a column with a name, a key, its decimals, its direction and a function that draws its
 * value from a variant. summary_table then fills each group's rows, with column_marks flagging the
 * best and worst value of each column within the group and figure_text formatting each cell. The
 * items the study set come from each variant's settings text and stand as columns before the
 * figures.
 */
#include "summary.hpp"

#include <algorithm>

#include "charts.hpp"
#include "groups.hpp"
#include "page_numbers.hpp"
#include "page_text.hpp"

namespace vorta::graf {

// A file with a mix of uses is measured by its mix runs, otherwise by its plain runs, so every
// figure below reads the same list.
const std::vector<ReductionRun>& whole_runs(const ResultFile& f) { return f.mix_runs.empty() ? f.runs : f.mix_runs; }

// Sums the trip time of the runs in hours; one run without a time makes the whole unknown, and a
// file with no runs gives 0.
std::optional<double> trip_hours(const ResultFile& f) {
  double hours = 0;
  for (const ReductionRun& run : whole_runs(f)) {
    if (!run.trip.time_s) return std::nullopt;
    hours += *run.trip.time_s / 3600.0;
  }
  return hours;
}

// Total distance over total time, not the mean of the runs' speeds: 100 km in 1 h plus 100 km in 3
// h gives 50 km/h. No runs, or zero time, give no value.
std::optional<double> average_speed(const ResultFile& f) {
  double hours = 0, km = 0;
  for (const ReductionRun& run : whole_runs(f)) {
    if (!run.trip.time_s || !run.trip.distance_km) return std::nullopt;
    hours += *run.trip.time_s / 3600.0;
    km += *run.trip.distance_km;
  }
  return hours > 0 ? std::optional<double>(km / hours) : std::nullopt;
}

// Takes only the row whose conditions match the file: "mix" when it has mix runs, any other
// conditions when not; null when no such row exists.
const ComponentLifeRow* variant_component(const Variant& v, const std::string& name) {
  const bool mix = !v.file.mix_runs.empty();
  for (const ComponentLifeRow& c : v.file.components)
    if (c.name == name && (c.conditions == "mix") == mix) return &c;
  return nullptr;
}

// Every component name of any variant, once each, in the order first met, whatever its conditions.
std::vector<std::string> component_names(const std::vector<const Variant*>& variants) {
  std::vector<std::string> components;
  for (const Variant* v : variants)
    for (const ComponentLifeRow& c : v->file.components)
      if (std::find(components.begin(), components.end(), c.name) == components.end()) components.push_back(c.name);
  return components;
}

// The most runs of any variant; a variant with fewer runs has no value in the later run columns.
std::size_t run_count(const std::vector<const Variant*>& variants) {
  std::size_t count = 0;
  for (const Variant* v : variants) count = std::max(count, whole_runs(v->file).size());
  return count;
}

// Columns in order: for each run six MIS and CC, then trip time and average speed, then per
// component its life and, where any variant requires a life, its reserve and a verdict.
std::vector<Figure> comparison_figures(const std::vector<const Variant*>& variants) {
  std::vector<Figure> figures;
  const std::size_t runs = run_count(variants);
  for (std::size_t r = 0; r < runs; ++r) {
    // Run numbers are added to names and keys only when some variant has more than one run, so a
    // single run keeps names such as "MIS1 [1]".
    const std::string suffix = runs > 1 ? " RS" + std::to_string(r + 1) : "";
    const std::string key_suffix = runs > 1 ? "-" + std::to_string(r + 1) : "";
    const std::string row_suffix = runs > 1 ? " (redukcni stupen " + std::to_string(r + 1) + ")" : "";
    // The summary of run r of a variant, or null when the variant has fewer runs.
    auto summary = [r](const Variant& v) -> const RunSummary* {
      const auto& whole = whole_runs(v.file);
      return r < whole.size() ? &whole[r].summary : nullptr;
    };
    // MIS values take three decimals, and a lower value counts as better.
    for (std::size_t k = 0; k < 6; ++k)
      figures.push_back({"MIS" + std::to_string(k + 1) + suffix + " [1]", "MIS" + std::to_string(k + 1) + key_suffix,
                         3, false, [summary, k](const Variant& v) -> std::optional<double> {
                           const RunSummary* s = summary(v);
                           return s && s->MIS[k] ? std::optional<double>(*s->MIS[k]) : std::nullopt;
                         },
                         "MIS" + std::to_string(k + 1) + " [1]" + row_suffix});
    // A negative decimals count makes figure_text print the value grouped rather than with fixed
    // decimals.
    figures.push_back({"CC" + suffix + " [1]", "CC" + key_suffix, -1, false,
                       [summary](const Variant& v) -> std::optional<double> {
                         const RunSummary* s = summary(v);
                         return s && s->CC ? std::optional<double>(*s->CC) : std::nullopt;
                       },
                       "CC [1]" + row_suffix});
  }
  // Trip time takes two decimals with lower counting as better; average speed below takes one
  // decimal with higher counting as better.
  figures.push_back({"cas jizdy [h]", "time", 2, false, [](const Variant& v) { return trip_hours(v.file); },
                     "cas jizdy [h]"});
  figures.push_back(
      {"prumerna rychlost [km/h]", "speed", 1, true, [](const Variant& v) { return average_speed(v.file); },
       "prumerna rychlost [km/h]"});
  // Component names go through html_text here because summary_table writes figure names and keys
  // into the header as they are.
  for (const std::string& name : component_names(variants)) {
    figures.push_back({"zivotnost " + html_text(name) + " [km]", "life-km:" + html_text(name), -1, true,
                       [name](const Variant& v) -> std::optional<double> {
                         const ComponentLifeRow* c = variant_component(v, name);
                         return c ? c->life_km : std::nullopt;
                       },
                       "zivotnost " + html_text(name) + " [km]"});
    // Reserve and verdict columns appear only when at least one variant holds a required life for
    // this component.
    const bool required = std::any_of(variants.begin(), variants.end(), [&name](const Variant* v) {
      const ComponentLifeRow* c = variant_component(*v, name);
      return c && c->required;
    });
    if (!required) continue;
    figures.push_back({"rezerva " + html_text(name) + " [1]", "reserve:" + html_text(name), 2, true,
                       [name](const Variant& v) -> std::optional<double> {
                         const ComponentLifeRow* c = variant_component(v, name);
                         return c && c->required ? c->required->reserve : std::nullopt;
                       },
                       ""});
    // The verdict is held as 1 or 0 so it fits the numeric columns; the final true marks the
    // figure as a verdict, which summary_table leaves out of the best and worst marks.
    figures.push_back({"splneno " + html_text(name), "met:" + html_text(name), 0, true,
                       [name](const Variant& v) -> std::optional<double> {
                         const ComponentLifeRow* c = variant_component(v, name);
                         if (!c || !c->required || !c->required->met) return std::nullopt;
                         return *c->required->met ? 1.0 : 0.0;
                       },
                       "", true});
  }
  return figures;
}

// Formats one cell: a dash where there is no value, a tick or cross for a verdict, otherwise the
// figure's decimals.
std::string figure_text(const Figure& figure, const std::optional<double>& value) {
  if (!value) return "&ndash;";
  if (figure.verdict) return *value > 0 ? "&#10004; splneno" : "&#10008; NESPLNENO";
  if (figure.key.rfind("reserve:", 0) == 0) {
    // A reserve just below 1 is never shown as a met 1.00: as many decimals as that takes.
    std::string text = fixed(*value, 2);
    // If fixed(0.997, 2) gives "1.00", three decimals give "0.997"; the search stops at six
    // decimals whatever the text reads.
    for (int d = 3; d <= 6 && (*value < 1) != (std::stod(text) < 1); ++d) text = fixed(*value, d);
    return text;
  }
  return figure.decimals < 0 ? grouped(*value) : fixed(*value, figure.decimals);
}

// Marks the indices of values equal to the best and the worst known value, every tie included;
// unknown values are skipped but keep their index, so indices match the group's members.
Marks column_marks(const std::vector<std::optional<double>>& values, bool higher_is_better) {
  Marks marks;
  std::optional<double> low, high;
  std::size_t known = 0;
  for (const std::optional<double>& v : values) {
    if (!v) continue;
    ++known;
    low = low ? std::min(*low, *v) : *v;
    high = high ? std::max(*high, *v) : *v;
  }
  // With fewer than two known values, or all of them equal, nothing stands out: {3, 3, none} marks
  // no cell.
  if (known < 2 || *low == *high) return marks;
  const double best = higher_is_better ? *high : *low, worst = higher_is_better ? *low : *high;
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (!values[k]) continue;
    if (*values[k] == best) marks.best.push_back(k);
    if (*values[k] == worst) marks.worst.push_back(k);
  }
  return marks;
}

namespace {

// The items the study set or swept, in the order they first come: "UIK=3.73, LC=1000".
std::vector<std::string> set_items(const std::vector<Variant>& variants) {
  // Only a run of identical settings is skipped; a list seen earlier is split again, and the find
  // below keeps the items unique.
  std::vector<std::string> items;
  std::string last;  // most variants of a study set the same items: look each list up once
  for (const Variant& v : variants) {
    if (v.file.settings == last) continue;
    last = v.file.settings;
    std::size_t at = 0;
    while (at < last.size()) {
      std::size_t end = last.find(", ", at);
      if (end == std::string::npos) end = last.size();
      const std::string part = last.substr(at, end - at);
      // Each part is read as name=value; the text before '=' goes through item_name, and an empty
      // name is dropped.
      const std::string name = item_name(part.substr(0, part.find('=')));
      if (!name.empty() && std::find(items.begin(), items.end(), name) == items.end()) items.push_back(name);
      // Steps past the ", " separator; after the last part end is the text's size, so at passes it
      // and the loop ends.
      at = end + 2;
    }
  }
  return items;
}

}  // namespace

// Styles the classes summary_table writes: group rows, the underlined reference row, best and
// worst cells with a star or a down-pointing mark, and verdict colours.
const char* const kSummaryStyle = R"(
table.summary td, table.summary th { white-space: nowrap; }
table.summary td.key { text-align: left; font-family: inherit; }
table.summary tr.group-row th { background: #24364f; color: #fff; text-align: left; font-weight: normal; }
table.summary tr.reference > th { text-decoration: underline; }
table.summary td.best { background: #d3eed8; font-weight: bold; }
table.summary td.best::after { content: " \2605"; color: #1b7a36; }
table.summary td.worst { background: #f9ddd8; }
table.summary td.worst::after { content: " \25BC"; color: #b00020; }
table.summary td.verdict.yes { color: #1b7a36; font-weight: bold; }
table.summary td.verdict.no { color: #b00020; font-weight: bold; }
.summary-scroll { overflow-x: auto; }
)";

// Appends the table to h. Group members are indices into variants, and titles needs an entry for
// each group since it is indexed by group; an empty title writes no group row.
void summary_table(std::string& h, const std::vector<Variant>& variants, const std::vector<VariantGroup>& groups,
                   const std::vector<std::string>& titles) {
  std::vector<const Variant*> all;
  all.reserve(variants.size());
  for (const Variant& v : variants) all.push_back(&v);
  const std::vector<Figure> figures = comparison_figures(all);
  const std::vector<std::string> items = set_items(variants);

  h += "<div class=\"summary-scroll\">\n<table class=\"data summary\">\n<thead><tr><th>Varianta</th><th>Vozidlo</th>"
       "<th>Podminky</th><th>Agregat</th>";
  for (const std::string& item : items) h += "<th data-item=\"" + html_text(item) + "\">" + html_text(item) + "</th>";
  for (const Figure& f : figures) h += "<th data-figure=\"" + f.key + "\">" + f.name + "</th>";
  h += "</tr></thead>\n<tbody>\n";
  // Four key columns stand before the items and figures; the group row spans them all.
  const std::size_t columns = 4 + items.size() + figures.size();

  // One column of values per figure, refilled for each group so the marks compare only the members
  // of that group.
  std::vector<std::vector<std::optional<double>>> values(figures.size());
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const VariantGroup& group = groups[g];
    const std::string number = std::to_string(g + 1);
    if (!titles[g].empty())
      h += "<tr class=\"group-row\" data-group=\"" + number + "\"><th colspan=\"" + std::to_string(columns) + "\">" +
           titles[g] + "</th></tr>\n";
    // Every figure of every member once; the marks compare the members of the group.
    std::vector<std::vector<std::string>> marks(group.members.size(), std::vector<std::string>(figures.size()));
    for (std::size_t f = 0; f < figures.size(); ++f) {
      values[f].clear();
      for (std::size_t m : group.members) values[f].push_back(figures[f].value(variants[m]));
      // Verdicts are not ranked; their cells take a yes or no class below instead.
      if (figures[f].verdict) continue;
      const Marks column = column_marks(values[f], figures[f].higher_is_better);
      // k is the member's place in the group, the same as the row written for it below.
      for (std::size_t k : column.best) marks[k][f] = "best";
      for (std::size_t k : column.worst) marks[k][f] += marks[k][f].empty() ? "worst" : " worst";
    }
    for (std::size_t k = 0; k < group.members.size(); ++k) {
      const Variant& v = variants[group.members[k]];
      // The first member of a group of several is the reference row; the swatch colour follows the
      // member's place in its group.
      h += "<tr data-variant=\"" + v.letter + "\" data-group=\"" + number + "\"" +
           (k == 0 && group.members.size() > 1 ? " class=\"reference\"" : "") + "><th><span class=\"swatch\" "
           "style=\"background:" + colour(k) + "\"></span> " + v.letter + "</th><td class=\"key\">" +
           field_text(v.file.input.vehicle) + "</td><td class=\"key\">" +
           html_text(conditions_of(v.file)) +
           "</td><td class=\"key\">" + field_text(v.file.input.aggregate_name) + "</td>";
      for (const std::string& item : items)
        h += "<td>" + html_text(item_value(v.file, item).value_or("-")) + "</td>";
      for (std::size_t f = 0; f < figures.size(); ++f) {
        std::string mark = marks[k][f];
        // A verdict cell takes its class from its value; an unknown verdict gets no class.
        if (figures[f].verdict && values[f][k]) mark = *values[f][k] > 0 ? "verdict yes" : "verdict no";
        h += "<td" + (mark.empty() ? std::string() : " class=\"" + mark + "\"") + ">" +
             figure_text(figures[f], values[f][k]) + "</td>";
      }
      h += "</tr>\n";
    }
  }
  h += "</tbody>\n</table>\n</div>\n";
}

}  // namespace vorta::graf
