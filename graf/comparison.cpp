/*
 * Builds the HTML page that compares result-file variants, either all of them together or in
 * groups where each group is compared only within itself and against its own first member.
 * render_comparison opens the page and builds one Labels object over all variants, which every
 * chart and table then uses to name a variant. It shows a warnings box, then per group the variant
 * table, the differing inputs, the stage-comparability note, spectra, utilization, differences and
 * components. After that come the recording comparison and the summary. Every part appends to one
 * string passed by reference, so the order of calls is the order on the page. Above kOverlayLimit
 * variants, overlaid charts and wide tables give way to small multiples, shaded tables and long
 * tables.
 */
#include "comparison.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "charts.hpp"
#include "groups.hpp"
#include "measured_section.hpp"
#include "multiples.hpp"
#include "page_numbers.hpp"
#include "page_skeleton.hpp"
#include "page_text.hpp"
#include "review.hpp"
#include "summary.hpp"

namespace vorta::graf {

namespace {

// A missing value prints as "***". Because changed_inputs compares these texts, two unset values
// count as equal.
std::string value_text(const Real& v) { return v ? trimmed_number(*v, 6) : "***"; }
std::string value_text(const Whole& v) { return v ? std::to_string(*v) : "***"; }

// The total spectrum of the whole trip: the runs' total rows added level by level.
Curve variant_curve(const Variant& v, Reference reference) {
  // The curve is flagged as a total and as a variant curve. Its loads are the loads of each run's
  // total curve, appended in run order; nothing is merged here.
  Curve c;
  c.total = c.variant = true;
  // Each run's total curve gets the variant's own MM, so the relative torque of every run is
  // scaled by the same value.
  const auto& runs = whole_runs(v.file);
  for (const ReductionRun& run : runs) {
    const Curve one = total_curve(run, reference, v.file.input.MM);
    c.loads.insert(c.loads.end(), one.loads.begin(), one.loads.end());
  }
  return c;
}

// "70.6 km/h": what a sweep that keeps the engine-speed utilization of the stages changes too.
std::string speed_text(const ResultFile& f) {
  // Without a known average speed the label shows a dash instead of a number.
  const std::optional<double> speed = average_speed(f);
  return speed ? fixed(*speed, 1) + " km/h" : "&ndash;";
}

// The names of the variants on the charts and in the tables of a page: "A: UIK=3.42 (70.6 km/h)",
// each naming what differs between the variants of its group (the vehicle, the conditions, the
// aggregate, the items the study set), and failing that what the study set, or the vehicle and
// its conditions.
class Labels {
 public:
  // The first pass over a group finds what differs from its first member. The second pass writes a
  // label for every member. texts_ is indexed like variants, so a variant that belongs to no group
  // keeps an empty label.
  Labels(const std::vector<Variant>& variants, const std::vector<VariantGroup>& groups)
      : base_(variants.data()), texts_(variants.size()) {
    for (const VariantGroup& group : groups) {
      // An empty group is skipped because front() would have no element to read.
      if (group.members.empty()) continue;
      const ResultFile& first = variants[group.members.front()].file;
      bool vehicle = false, conditions = false, aggregate = false;
      std::map<std::string, std::string> first_values;
      // With a repeated name in the first member's settings, emplace keeps the first occurrence.
      for (const auto& [name, value] : settings_of(first.settings)) first_values.emplace(name, value);
      std::set<std::string> differing;
      for (std::size_t m : group.members) {
        const ResultFile& f = variants[m].file;
        vehicle = vehicle || f.input.vehicle != first.input.vehicle;
        conditions = conditions || conditions_of(f) != conditions_of(first);
        aggregate = aggregate || f.input.aggregate_name != first.input.aggregate_name;
        // Identical settings strings cannot add a differing name, so the scan is skipped.
        if (f.settings == first.settings) continue;
        // named counts this member's items whose name also occurs in the first member. If it stays
        // below the first member's item count, some first-member item may be unset here. For
        // example, first "A=1, B=2" and this "A=1" give named 1 < 2, so B is found missing and
        // marked as differing.
        std::size_t named = 0;
        for (const auto& [name, value] : settings_of(f.settings)) {
          const auto in_first = first_values.find(name);
          if (in_first == first_values.end() || in_first->second != value) differing.insert(name);
          // The bool adds 0 or 1.
          named += in_first != first_values.end();
        }
        // An item of the first that this variant does not set differs too.
        if (named < first_values.size())
          for (const auto& [name, value] : first_values)
            if (setting_missing(f.settings, name)) differing.insert(name);
      }
      // Parts come in a fixed order: vehicle, conditions, aggregate, then the differing settings
      // in this member's own order. A differing name that this member does not set adds nothing to
      // its label.
      for (std::size_t m : group.members) {
        const Variant& v = variants[m];
        std::string parts;
        auto add = [&parts](const std::string& part) { parts += (parts.empty() ? "" : ", ") + part; };
        if (vehicle) add(field_text(v.file.input.vehicle));
        if (conditions) add(html_text(conditions_of(v.file)));
        if (aggregate) add(field_text(v.file.input.aggregate_name));
        for (const auto& [name, value] : settings_of(v.file.settings))
          if (differing.count(name)) add(html_text(name + "=" + value));
        // When nothing differs, for example in a one-member group, the label falls back to the
        // whole settings string. With no settings at all it falls back to the vehicle and the
        // conditions.
        if (parts.empty())
          parts = v.file.settings.empty() ? field_text(v.file.input.vehicle) + ", " + html_text(conditions_of(v.file))
                                          : html_text(v.file.settings);
        // The text is already escaped HTML; callers pass it on through PageText::markup, or write
        // it straight into a cell.
        texts_[m] = v.letter + ": " + parts + " (" + speed_text(v.file) + ")";
      }
    }
  }
  // The index is the pointer distance from the constructor's vector. v must therefore be an
  // element of that same vector, and that vector must stay alive and unmoved while the labels are
  // used.
  const std::string& operator()(const Variant& v) const { return texts_[static_cast<std::size_t>(&v - base_)]; }

 private:
  // A linear search over the parsed items: true only when no item carries this name.
  static bool setting_missing(const std::string& settings, const std::string& name) {
    for (const auto& item : settings_of(settings))
      if (item.first == name) return false;
    return true;
  }
  // The start of the variants vector, used only to turn a Variant reference back into its index.
  const Variant* base_;
  // One label per variant index, filled group by group.
  std::vector<std::string> texts_;
};

// The percent difference to the first variant, coloured by its sign.
std::string difference(double value, double first) {
  // A zero reference gives a dash, which avoids a division by zero.
  if (first == 0) return "<td>&ndash;</td>";
  // Dividing by the magnitude keeps the sign of d equal to the direction of change even for a
  // negative reference. For example, value -90 against first -100 gives d = +10. Value 105 against
  // 100 gives +5.0.
  const double d = 100.0 * (value - first) / std::fabs(first);
  // A change within ±0.05 % gets no colour and no plus sign, since it would print as 0.0 anyway.
  const std::string css = d > 0.05 ? " class=\"up\"" : d < -0.05 ? " class=\"down\"" : "";
  return "<td" + css + ">" + (d > 0.05 ? "+" : "") + fixed(d, 1) + " %</td>";
}

// The stage names of one run in order. incomparable_note compares these lists to decide whether
// stages match one to one.
std::vector<std::string> labels_of(const ReductionRun& run) {
  std::vector<std::string> labels;
  for (const StageRow& s : run.stages) labels.push_back(stage_name(s));
  return labels;
}

}  // namespace

// Built once, on the first call, as a function-local static. The order of the list is the order of
// the changed-inputs list: text fields, reals, whole numbers, then the indexed entries.
const std::vector<InputItem>& input_items() {
  static const std::vector<InputItem> items = [] {
    std::vector<InputItem> list;
    auto add = [&list](const std::string& name, std::function<std::string(const ResultFile&)> text) {
      list.push_back({name, std::move(text)});
    };
    add("vozidlo", [](const ResultFile& f) { return field_text(f.input.vehicle); });
    add("motor", [](const ResultFile& f) { return field_text(f.input.engine); });
    add("prevodovka", [](const ResultFile& f) { return field_text(f.input.gearbox); });
    add("agregat", [](const ResultFile& f) { return field_text(f.input.aggregate_name); });
    add("podminky", [](const ResultFile& f) { return html_text(conditions_of(f)); });
    // Pointers to members let one lambda shape read any field of InputData; the names are the
    // labels shown on the page.
    const std::vector<std::pair<const char*, Real InputData::*>> reals{
        {"LC", &InputData::LC},   {"MM", &InputData::MM},   {"NM", &InputData::NM},   {"LW", &InputData::LW},
        {"NL", &InputData::NL},   {"GP", &InputData::GP},   {"GN", &InputData::GN},   {"MS", &InputData::MS},
        {"DMD", &InputData::DMD}, {"UIK", &InputData::UIK}, {"DND", &InputData::DND}, {"UIR", &InputData::UIR},
        {"RD", &InputData::RD},   {"GK", &InputData::GK},   {"FI", &InputData::FI}};
    for (const auto& item : reals) {
      // The member pointer is captured by value, because the lambda outlives this loop.
      const auto member = item.second;
      add(item.first, [member](const ResultFile& f) { return value_text(f.input.*member); });
    }
    const std::vector<std::pair<const char*, Whole InputData::*>> wholes{{"NP", &InputData::NP},
                                                                         {"NZ", &InputData::NZ},
                                                                         {"NC", &InputData::NC},
                                                                         {"NS", &InputData::NS},
                                                                         {"EPSLC", &InputData::unloaded_switch}};
    for (const auto& item : wholes) {
      const auto member = item.second;
      add(item.first, [member](const ResultFile& f) { return value_text(f.input.*member); });
    }
    // Fixed counts: entries UIS(1..3), UIG(1..20), UID and LAMD (1..2) and W(1..6) read indexes
    // from 0 up. The arrays must be at least these lengths.
    for (std::size_t k = 0; k < 3; ++k)
      add("UIS(" + std::to_string(k + 1) + ")", [k](const ResultFile& f) { return value_text(f.input.UIS[k]); });
    for (std::size_t k = 0; k < 20; ++k)
      add("UIG(" + std::to_string(k + 1) + ")", [k](const ResultFile& f) { return value_text(f.input.UIG[k]); });
    // UID and LAMD are interleaved: UID(1), LAMD(1), UID(2), LAMD(2).
    for (std::size_t k = 0; k < 2; ++k) {
      add("UID(" + std::to_string(k + 1) + ")", [k](const ResultFile& f) { return value_text(f.input.UID[k]); });
      add("LAMD(" + std::to_string(k + 1) + ")", [k](const ResultFile& f) { return value_text(f.input.LAMD[k]); });
    }
    for (std::size_t k = 0; k < 6; ++k)
      add("W(" + std::to_string(k + 1) + ")", [k](const ResultFile& f) { return value_text(f.input.W[k]); });
    return list;
  }();
  return items;
}

// Wraps every variant by pointer, in order, and delegates to the pointer overload.
std::vector<ChangedItem> changed_inputs(const std::vector<Variant>& variants) {
  std::vector<const Variant*> all;
  all.reserve(variants.size());
  for (const Variant& v : variants) all.push_back(&v);
  return changed_inputs(all);
}

// For each input item, the rendered text of every variant is collected. The item is kept only when
// some neighbouring pair differs, that is, when not all values are equal. With zero or one
// variant, no item is ever kept.
std::vector<ChangedItem> changed_inputs(const std::vector<const Variant*>& variants) {
  std::vector<ChangedItem> items;
  for (const InputItem& input : input_items()) {
    ChangedItem item{input.name, {}};
    item.values.reserve(variants.size());
    for (const Variant* v : variants) item.values.push_back(input.text(v->file));
    if (std::adjacent_find(item.values.begin(), item.values.end(), std::not_equal_to<>()) != item.values.end())
      items.push_back(std::move(item));
  }
  return items;
}

namespace {

using Members = std::vector<const Variant*>;

// Where a part of the page stands: a section of its own on the page of one group, or a part of
// its group's section under a heading of its own on a grouped page.
struct Part {
  // Whether the part sits inside a group's section under an h3 heading, rather than in a section
  // of its own.
  bool grouped = false;
  // Keeps the reference switches of different groups from sharing a name on one page.
  std::string suffix;  // of the names of the reference switches: "" or "-3"
};

// Only the ungrouped form uses id. Those ids ("spektra", "vyuziti", "rozdily", "soucasti") are the
// targets of the page links set in render_comparison. Each call must be paired with close_part on
// the same part.
void open_part(std::string& h, const Part& part, const std::string& id, const std::string& title) {
  if (part.grouped)
    h += "<h3>" + title + "</h3>\n";
  else
    h += "<section class=\"run\" id=\"" + id + "\">\n<h2>" + title + "</h2>\n";
}

// A grouped part opened no section, so it has none to close.
void close_part(std::string& h, const Part& part) {
  if (!part.grouped) h += "</section>\n";
}

// ---- Variants -----------------------------------------------------------------------------

void variant_table(std::string& h, const Members& variants) {
  // One row per variant. The swatch uses colour(k) by position in this list, the same index
  // spectra_part uses, so table and chart colours match.
  h += "<table class=\"data variants\">\n<thead><tr><th></th><th>Soubor</th><th>Vozidlo</th><th>Podminky</th>"
       "<th>Na vstupu do</th><th>LC [km]</th><th>Prumerna rychlost [km/h]</th><th>Nastaveno</th></tr></thead>\n"
       "<tbody>\n";
  for (std::size_t k = 0; k < variants.size(); ++k) {
    const Variant& v = *variants[k];
    const std::optional<double> speed = average_speed(v.file);
    // LC is printed with no decimals. The settings column shows the raw settings string, escaped.
    h += "<tr data-variant=\"" + v.letter + "\"><th><span class=\"swatch\" style=\"background:" + colour(k) +
         "\"></span> " + v.letter + "</th><td>" + html_text(v.source) + "</td><td>" + field_text(v.file.input.vehicle) +
         "</td><td>" + html_text(conditions_of(v.file)) + "</td><td>" + field_text(v.file.input.aggregate_name) +
         "</td><td>" + num(v.file.input.LC, 0) + "</td><td>" + (speed ? fixed(*speed, 1) : "&ndash;") + "</td><td>" +
         html_text(v.file.settings) + "</td></tr>\n";
  }
  h += "</tbody>\n</table>\n";
}

void changed_list(std::string& h, const Members& variants) {
  // Every item listed here has at least two different texts among the variants.
  const std::vector<ChangedItem> changed = changed_inputs(variants);
  h += "<h4>Vstupni data, ktera se lisi</h4>\n";
  if (changed.empty()) {
    h += "<p class=\"hint\">Vstupni data vsech variant jsou stejna.</p>\n";
    return;
  }
  h += "<ul class=\"changed\">\n";
  for (const ChangedItem& item : changed) {
    h += "<li data-item=\"" + item.name + "\"><b>" + item.name + "</b> ";
    // Up to kOverlayLimit variants, every value is shown in variant order, joined by arrows.
    // Beyond that, each distinct value is shown once, in order of first appearance, with the count
    // of distinct values. For example, "1", "2", "1" become "1, 2 (hodnot: 2)".
    if (variants.size() <= kOverlayLimit) {
      for (std::size_t k = 0; k < item.values.size(); ++k) h += (k ? " &rarr; " : "") + item.values[k];
    } else {
      // Of many variants, each value once, in the order they come.
      std::set<std::string> seen;
      std::string list;
      for (const std::string& value : item.values)
        if (seen.insert(value).second) list += (list.empty() ? "" : ", ") + value;
      h += list + " <span class=\"sub\">(hodnot: " + std::to_string(seen.size()) + ")</span>";
    }
    h += "</li>\n";
  }
  h += "</ul>\n";
}

// What cannot be compared stage by stage is said plainly; the rest is still shown.
void incomparable_note(std::string& h, const Members& variants) {
  // Reads front(), so the list must not be empty.
  const Variant& first = *variants.front();
  const std::vector<ReductionRun>& first_runs = whole_runs(first.file);
  // Only the first run's stage names are compared; later runs are not checked.
  const std::vector<std::string> first_labels =
      first_runs.empty() ? std::vector<std::string>{} : labels_of(first_runs.front());
  std::vector<std::string> unlike;
  for (const Variant* v : variants) {
    const auto& runs = whole_runs(v->file);
    // A different number of runs is reported alone; the stage names are then not compared. The
    // first variant meets itself here and adds nothing.
    if (runs.size() != first_runs.size())
      unlike.push_back(v->letter + " ma " + std::to_string(runs.size()) + " redukcni stupne, " + first.letter + " " +
                       std::to_string(first_runs.size()));
    else if (!runs.empty() && labels_of(runs.front()) != first_labels)
      unlike.push_back(v->letter + " ma jiny seznam prevodovych stupnu (" + std::to_string(runs.front().stages.size()) +
                       " stupnu) nez " + first.letter + " (" + std::to_string(first_runs.front().stages.size()) +
                       " stupnu)");
  }
  // Nothing is written when every variant matches the first.
  if (unlike.empty()) return;
  h += "<p class=\"incomparable\"><b>Nelze srovnat po stupnich:</b> ";
  for (std::size_t k = 0; k < unlike.size(); ++k) h += (k ? "; " : "") + html_text(unlike[k]);
  h += ". Srovnani po stupnich ukazuje jen stupne se shodnym oznacenim; celkova spektra, ekvivalentni momenty, "
       "cykly a jizda jsou srovnatelne vzdy.</p>\n";
}

// ---- Spectra ------------------------------------------------------------------------------

// The total spectra of every variant on one chart, or of many as small multiples.
void spectra_part(std::string& h, const Part& part, const Members& variants, const Labels& label) {
  // Above kOverlayLimit variants the spectra become small multiples, and the recorded curves are
  // left out.
  const bool multiples = variants.size() > kOverlayLimit;
  open_part(h, part, "spektra", "Celkova spektra zatizeni");
  if (multiples)
    h += "<p class=\"hint\">Celkove kumulativni spektrum kazde varianty za celou drahu LC (u smesi pouziti za "
         "smes), barevne, proti vychozi variante " +
         variants.front()->letter + " (seda carkovana), vsechny na spolecnych osach.</p>\n";
  else
    h += "<p class=\"hint\">Celkove kumulativni spektrum kazde varianty za celou drahu LC (u smesi pouziti za "
         "smes).</p>\n";
  // The N.m choice is offered only when torques are known for every variant. Otherwise the switch
  // holds the relative clutch-shaft choice alone.
  const bool newtons = std::all_of(variants.begin(), variants.end(),
                                   [](const Variant* v) { return torques_known(v->file, whole_runs(v->file)); });
  std::string lcs;
  for (const Variant* v : variants) {
    const std::string lc = lc_text(v->file);
    // Distinct LC texts are joined for the cycles caption. New ones stop being added once the text
    // reaches 200 characters. Because the test is a substring search, a text already contained in
    // the list is also skipped.
    if (lcs.size() < 200 && lcs.find(lc) == std::string::npos) lcs += (lcs.empty() ? "" : ", ") + lc;
  }
  std::vector<ReferenceChoice> choices{{Reference::ClutchShaft, "relativni moment M/MM na hrideli spojky"}};
  if (newtons) choices.push_back({Reference::Aggregate, "moment v N.m na vstupu agregatu varianty"});
  // The lambda renders the content for one reference. The suffix keeps each group's switch name
  // unique on a grouped page.
  reference_switch(h, "ref-srovnani" + part.suffix, choices, [&](Reference reference) {
    std::vector<Curve> curves;
    curves.reserve(variants.size());
    // colour(k) follows the same order as variant_table, so each variant keeps its colour.
    for (std::size_t k = 0; k < variants.size(); ++k) {
      Curve c = variant_curve(*variants[k], reference);
      c.name = PageText::markup(label(*variants[k]));
      c.key = PageText::text(variants[k]->letter);
      c.colour = colour(k);
      curves.push_back(std::move(c));
    }
    // Beside each variant's total its recorded one, dashed, where it has a recording.
    if (!multiples)
      for (std::size_t k = 0; k < variants.size(); ++k)
        if (std::optional<Curve> c = recording_variant_curve(*variants[k], reference)) {
          // A recorded curve takes its variant's colour; only the name and key mark it as the
          // recording.
          c->name = PageText::markup(label(*variants[k])) + PageText::text(" zaznam");
          c->key = PageText::text(variants[k]->letter + " zaznam");
          c->colour = colour(k);
          curves.push_back(std::move(*c));
        }
    // The axes span every curve, recorded ones included, so all of them fit on one chart.
    Axes axes = axes_for({curves}, reference);
    // The multiples are drawn with the axes as computed; the captions below apply only to the
    // single overlaid chart.
    if (multiples) {
      spectrum_multiples(h, axes, curves, reference);
      return;
    }
    const bool clutch = reference == Reference::ClutchShaft;
    axes.torque_caption =
        PageText::text(clutch ? "Relativni moment M/MM [1]" : "Moment na vstupu agregatu varianty [N.m]");
    axes.cycles_caption = PageText::markup(std::string("Kumulativni pocet cyklu ") +
                                           (clutch ? "hridele spojky" : "na vstupu agregatu varianty") + " za " + lcs +
                                           " (moment dosazen nebo prekrocen) [1]");
    ChartFrame frame;
    frame.css = "spectrum comparison";
    frame.data = {{"reference", PageText::text(reference_key(reference))},
                  {"variants", PageText::text(std::to_string(variants.size()))}};
    frame.label = PageText::text("Celkova spektra variant");
    spectrum_chart(h, frame, axes, curves);
  });
  close_part(h, part);
}

// ---- Utilization --------------------------------------------------------------------------

// Utilization of the stages, grouped by variant (of many: a table of shaded cells), per
// reduction stage.
void utilization_part(std::string& h, const Part& part, const Members& variants) {
  open_part(h, part, "vyuziti", "Vyuziti prevodovych stupnu po variantach");
  // The loop runs over run_count reduction stages. A variant with fewer runs is passed a null run
  // for the stages it lacks, and the table or chart must handle that.
  const std::size_t runs = run_count(variants);
  if (variants.size() > kOverlayLimit)
    h += "<p class=\"hint\">Casove vyuziti TAU kazdeho stupne; cim tmavsi bunka, tim vetsi podil.</p>\n";
  for (std::size_t r = 0; r < runs; ++r) {
    // The heading appears only when there is more than one reduction stage.
    if (runs > 1) h += "<h4>Redukcni stupen " + std::to_string(r + 1) + "</h4>\n";
    std::vector<VariantBars> bars;
    bars.reserve(variants.size());
    for (const Variant* v : variants) {
      const auto& whole = whole_runs(v->file);
      bars.push_back({v->letter, r < whole.size() ? &whole[r] : nullptr});
    }
    // Same threshold as the spectra: shaded cells for many variants, grouped bars otherwise.
    if (variants.size() > kOverlayLimit)
      utilization_table(h, static_cast<int>(r + 1), bars);
    else
      grouped_utilization_chart(h, static_cast<int>(r + 1), bars);
  }
  close_part(h, part);
}

// ---- Differences --------------------------------------------------------------------------

// A row of the table of differences: each variant's value (empty: not known), after the first
// variant's each with its difference to the first. Negative `decimals`: a whole number with
// its thousands grouped.
void difference_row(std::string& h, const std::string& name, const std::vector<std::optional<double>>& values,
                    int decimals) {
  // The cells come in the order value 0, then value 1 and its difference, then value 2 and its
  // difference, and so on. This matches the header of wide_differences. Either value missing gives
  // a dash in the difference cell.
  h += "<tr><th>" + name + "</th>";
  for (std::size_t k = 0; k < values.size(); ++k) {
    h +=
        "<td>" + (values[k] ? (decimals < 0 ? grouped(*values[k]) : fixed(*values[k], decimals)) : "&ndash;") + "</td>";
    if (k > 0) h += values[k] && values[0] ? difference(*values[k], *values[0]) : "<td>&ndash;</td>";
  }
  h += "</tr>\n";
}

// The figures of each variant, once each.
std::vector<std::vector<std::optional<double>>> figure_values(const std::vector<Figure>& figures,
                                                              const Members& variants) {
  // Indexed [figure][variant]. Each figure's value function is called once per variant, and both
  // table layouts read from this array.
  std::vector<std::vector<std::optional<double>>> values(figures.size());
  for (std::size_t f = 0; f < figures.size(); ++f) {
    values[f].reserve(variants.size());
    for (const Variant* v : variants) values[f].push_back(figures[f].value(*v));
  }
  return values;
}

// Rows of figures, columns of variants, with the differences to the first variant.
void wide_differences(std::string& h, const Members& variants, const std::vector<Figure>& figures) {
  // After each later variant's column comes its "vs first" column, in step with difference_row.
  h += "<table class=\"data differences\">\n<thead><tr><th>Velicina</th>";
  for (std::size_t k = 0; k < variants.size(); ++k) {
    h += "<th>" + variants[k]->letter + "</th>";
    if (k > 0) h += "<th>" + variants[k]->letter + " vs " + variants.front()->letter + "</th>";
  }
  h += "</tr></thead>\n<tbody>\n";
  const auto values = figure_values(figures, variants);
  for (std::size_t f = 0; f < figures.size(); ++f)
    if (!figures[f].row_name.empty()) difference_row(h, figures[f].row_name, values[f], figures[f].decimals);
  h += "</tbody>\n</table>\n";
}

// Of many variants: a row per variant, the reference's figures, and the others' differences to
// them in percent.
void long_differences(std::string& h, const Members& variants, const std::vector<Figure>& figures) {
  // The header uses each figure's name, with its key as a data attribute, and not its row_name.
  h += "<div class=\"summary-scroll many\">\n<table class=\"data differences long\">\n<thead><tr><th>Varianta</th>";
  for (const Figure& f : figures)
    if (!f.row_name.empty()) h += "<th data-figure=\"" + f.key + "\">" + f.name + "</th>";
  h += "</tr></thead>\n<tbody>\n";
  const auto values = figure_values(figures, variants);
  for (std::size_t k = 0; k < variants.size(); ++k) {
    h += "<tr data-variant=\"" + variants[k]->letter + "\"" + (k == 0 ? " class=\"reference\"" : "") + "><th>" +
         variants[k]->letter + (k == 0 ? " (vychozi)" : "") + "</th>";
    for (std::size_t f = 0; f < figures.size(); ++f) {
      if (figures[f].row_name.empty()) continue;
      const std::optional<double>& v = values[f][k];
      const std::optional<double>& first = values[f][0];
      // Only the reference row shows the figures themselves, through figure_text. Every other row
      // shows only percent differences to it.
      if (k == 0)
        h += "<td>" + figure_text(figures[f], v) + "</td>";
      else
        h += v && first ? difference(*v, *first) : "<td>&ndash;</td>";
    }
    h += "</tr>\n";
  }
  h += "</tbody>\n</table>\n</div>\n";
}

// The table of figures with the differences to the first variant.
void differences_part(std::string& h, const Part& part, const Members& variants) {
  // The first member is the reference for every difference in this part.
  open_part(h, part, "rozdily", "Rozdily vuci variante " + variants.front()->letter);
  const std::vector<Figure> figures = comparison_figures(variants);
  if (variants.size() > kOverlayLimit) {
    h += "<p class=\"hint\">Hodnoty vychozi varianty " + variants.front()->letter +
         ", u ostatnich rozdil vuci ni v procentech.</p>\n";
    long_differences(h, variants, figures);
  } else {
    wide_differences(h, variants, figures);
  }
  close_part(h, part);
}

// ---- Components ---------------------------------------------------------------------------

// Does a variant's component bring its definition or a required life?
bool components_reviewed(const std::vector<Variant>& variants) {
  // This is decided over all variants rather than per group. When it is true, every group gets a
  // components part.
  return std::any_of(variants.begin(), variants.end(), [](const Variant& v) {
    return any_definition(v.file.components) || any_required(v.file.components);
  });
}

// Per component and variant: the life against the required life, and what the life rests on.
void components_part(std::string& h, const Part& part, const Members& variants, const Labels& label) {
  const std::vector<std::string> names = component_names(variants);
  // The life on each variant's recording, where a variant has one.
  const bool recorded = std::any_of(variants.begin(), variants.end(), [](const Variant* v) {
    return std::any_of(v->file.components.begin(), v->file.components.end(),
                       [](const ComponentLifeRow& c) { return c.recorded_life_km.has_value(); });
  });
  open_part(h, part, "soucasti", "Zivotnost soucasti po variantach");
  h += "<p class=\"hint\">Zivotnost smesi pouziti, ma-li ji varianta, jinak zivotnost vypoctu; rezerva = zivotnost / "
       "pozadovana zivotnost, splneno pri rezerve alespon 1.</p>\n<table class=\"data component-lives\">\n<thead><tr>"
       "<th>Soucast</th><th>Varianta</th><th>Zivotnost [km]</th>"
       "<th>Zivotnost [h]</th>" +
       requirement_head() +
       (recorded ? "<th>Zivotnost ze zaznamu [km]</th><th>Rezerva ze zaznamu</th><th>Splneno ze zaznamu</th>" : "") +
       "</tr></thead>\n<tbody>\n";
  // Shared by both component tables. label(v) is already escaped HTML, while the component name is
  // escaped here.
  auto row_head = [&label](const std::string& name, const Variant& v) {
    return "<tr data-component=\"" + html_text(name) + "\" data-variant=\"" + v.letter + "\"><th>" + html_text(name) +
           "</th><th>" + label(v) + "</th>";
  };
  for (const std::string& name : names)
    for (const Variant* v : variants) {
      const ComponentLifeRow* c = variant_component(*v, name);
      // A variant without this component gets no row; rows are ordered by component, then by
      // variant.
      if (!c) continue;
      h += row_head(name, *v) + "<td>" + (c->life_km ? grouped(*c->life_km) : "&ndash;") + "</td><td>" +
           (c->life_h ? grouped(*c->life_h) : "&ndash;") + "</td>" + requirement_cells(*c);
      if (recorded)
        h += "<td>" + (c->recorded_life_km ? grouped(*c->recorded_life_km) : std::string("&ndash;")) + "</td><td>" +
             (c->recorded_reserve ? fixed(*c->recorded_reserve, 3) : std::string("&ndash;")) + "</td><td>" +
             (c->recorded_met ? std::string(*c->recorded_met ? "ano" : "ne") : std::string("&ndash;")) + "</td>";
      h += "</tr>\n";
    }
  // The second table lists the same component and variant pairs, with their definitions instead of
  // their lives.
  h += "</tbody>\n</table>\n<h4>Definice soucasti po variantach</h4>\n" + definition_hint() +
       "<table class=\"data definitions\">\n<thead><tr><th>Soucast</th><th>Varianta</th>" + definition_head() +
       "</tr></thead>\n<tbody>\n";
  for (const std::string& name : names)
    for (const Variant* v : variants)
      if (const ComponentLifeRow* c = variant_component(*v, name))
        h += row_head(name, *v) + definition_cells(*c) + "</tr>\n";
  h += "</tbody>\n</table>\n";
  close_part(h, part);
}

// ---- Summary ------------------------------------------------------------------------------

void summary_section(std::string& h, const std::vector<Variant>& variants, const std::vector<VariantGroup>& groups,
                     const std::vector<std::string>& titles, bool grouped) {
  // On a grouped page the hint says that best and worst are marked within each group.
  h += "<section class=\"run\" id=\"souhrn\">\n<h2>Souhrn variant</h2>\n<p class=\"hint\">Jeden radek na variantu. "
       "V kazdem sloupci je " +
       std::string(grouped ? "v ramci skupiny " : "") +
       "oznacena nejlepsi (&#9733;) a nejhorsi (&#9660;) hodnota: nejnizsi MIS a CC, nejkratsi cas jizdy, nejvyssi "
       "prumerna rychlost, nejdelsi zivotnost a nejvetsi rezerva jsou nejlepsi.</p>\n";
  summary_table(h, variants, groups, titles);
  h += "</section>\n";
}

// A group's heading text and link text: "vozidlo TAHAC 4X2 16S", "TAHAC 4X2 16S".
std::string link_text(const VariantGroup& group) {
  std::string text;
  // Only the values of the group's keys are joined, escaped and separated by commas.
  for (const auto& [item, value] : group.keys) text += (text.empty() ? "" : ", ") + html_text(value);
  return text;
}

}  // namespace

std::string render_comparison(const std::vector<Variant>& variants) {
  // A single group holding every index, with an empty grouped_by, renders the ungrouped page.
  VariantGroup all;
  for (std::size_t k = 0; k < variants.size(); ++k) all.members.push_back(k);
  return render_comparison(variants, {all}, {});
}

std::string render_comparison(const std::vector<Variant>& variants, const std::vector<VariantGroup>& groups,
                              const std::vector<std::string>& grouped_by) {
  std::string h;
  // A size estimate reserved up front, to cut reallocations while the page is appended.
  h.reserve(300000 + 6000 * variants.size());
  const std::string count = std::to_string(variants.size());
  const bool reviewed = components_reviewed(variants);
  // Grouping is decided by grouped_by alone, not by how many groups there are.
  const bool grouped = !grouped_by.empty();
  const bool recorded =
      std::any_of(variants.begin(), variants.end(), [](const Variant& v) { return v.file.recording.has_value(); });
  std::vector<SectionLink> links;
  std::string lines;
  if (!grouped) {
    links = {{"varianty", "Varianty"},
             {"spektra", "Spektra"},
             {"vyuziti", "Vyuziti stupnu"},
             {"rozdily", "Rozdily"},
             {"souhrn", "Souhrn"}};
    // Components are rendered after the summary, so their link goes last.
    if (reviewed) links.push_back({"soucasti", "Soucasti"});
    // The recording link is inserted just before Souhrn. With the Soucasti link at the end, that
    // is two places back. The link order then follows the render order: differences, recording,
    // summary, components.
    if (recorded) links.insert(links.end() - (reviewed ? 2 : 1), SectionLink{kRecordingSectionId, "Zaznam"});
    lines = "<p>" + count + " variant &middot; prvni je vychozi, rozdily jsou vuci ni</p>\n";
  } else {
    std::string by;
    for (const std::string& item : grouped_by) by += (by.empty() ? "" : ", ") + item_label(item);
    // Up to 12 groups each get a link; more than that get one link to the first group.
    if (groups.size() <= 12)
      for (std::size_t g = 0; g < groups.size(); ++g)
        links.push_back({"skupina-" + std::to_string(g + 1), link_text(groups[g])});
    else
      links.push_back({"skupina-1", "Skupiny"});
    if (recorded) links.push_back(SectionLink{kRecordingSectionId, "Zaznam"});
    links.push_back({"souhrn", "Souhrn"});
    lines = "<p>" + count + " variant v " + std::to_string(groups.size()) + " skupinach podle " + by +
            " &middot; kazda skupina se srovnava sama v sobe: vychozi je jeji prvni varianta, rozdily v procentech "
            "jsou vuci ni</p>\n";
  }
  open_page(h, "srovnani " + count + " variant", "SROVNANI VARIANT VYUZITI PREVODOVYCH STUPNU A SPEKTER ZATIZENI",
            lines, links,
            (reviewed ? std::string(kReviewStyle) : std::string()) + kSummaryStyle + kMultiplesStyle +
                (recorded ? kRecordingStyle : ""));
  // Built once over all groups, so each variant's label names what differs within its own group.
  const Labels label(variants, groups);
  std::vector<WarningGroup> warnings;
  // One entry per variant in input order. It holds a pointer to the file's warnings, so variants
  // must outlive warnings_box.
  for (const Variant& v : variants)
    warnings.push_back({label(v) + " <span class=\"sub\">" + html_text(v.source) + "</span>", &v.file.warnings});
  warnings_box(h, warnings);

  // Per group, pointers into variants in member order; member order decides each group's reference
  // and colours.
  std::vector<Members> members(groups.size());
  for (std::size_t g = 0; g < groups.size(); ++g) {
    members[g].reserve(groups[g].members.size());
    for (std::size_t k : groups[g].members) members[g].push_back(&variants[k]);
  }

  if (!grouped) {
    // The parts below read the first member, so this path needs a non-empty first group.
    const Members& all = members.front();
    // The default part is ungrouped with an empty suffix, so every part opens a section of its
    // own.
    const Part part;
    h += "<section class=\"run\" id=\"varianty\">\n<h2>Varianty</h2>\n";
    variant_table(h, all);
    changed_list(h, all);
    incomparable_note(h, all);
    h += "</section>\n";
    spectra_part(h, part, all, label);
    utilization_part(h, part, all);
    differences_part(h, part, all);
    recording_comparison(h, all, std::cref(label));
    // A single empty title, since the whole page is one group.
    summary_section(h, variants, groups, {""}, false);
    if (reviewed) components_part(h, part, all, label);
    close_page(h);
    return h;
  }

  // Summary titles name each group and its reference variant.
  std::vector<std::string> titles;
  for (std::size_t g = 0; g < groups.size(); ++g)
    titles.push_back("Skupina " + std::to_string(g + 1) + ": " + group_title(groups[g]) + " &middot; vychozi " +
                     members[g].front()->letter);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const Members& group = members[g];
    const std::string number = std::to_string(g + 1);
    // The parts appear as h3 headings inside this group's section, and their switches are named
    // with "-1", "-2" and so on.
    const Part part{true, "-" + number};
    h += "<section class=\"run group\" id=\"skupina-" + number + "\" data-group=\"" + number + "\" data-variants=\"" +
         std::to_string(group.size()) + "\">\n<h2>Skupina " + number + ": " + group_title(groups[g]) +
         " <span class=\"sub\">" + std::to_string(group.size()) + " variant, vychozi varianta " +
         group.front()->letter + "</span></h2>\n";
    // Above kOverlayLimit the variant table is left out; the changed inputs are still listed.
    if (group.size() <= kOverlayLimit) variant_table(h, group);
    changed_list(h, group);
    incomparable_note(h, group);
    spectra_part(h, part, group, label);
    utilization_part(h, part, group);
    differences_part(h, part, group);
    if (reviewed) components_part(h, part, group, label);
    h += "</section>\n";
  }
  // After the groups, so that the page opens with them: the summary is as long as the study.
  Members every;
  // Every variant in input order, regardless of group.
  for (const Variant& v : variants) every.push_back(&v);
  // The recording comparison covers all variants together, not each group.
  recording_comparison(h, every, std::cref(label));
  summary_section(h, variants, groups, titles, true);
  close_page(h);
  return h;
}

}  // namespace vorta::graf
