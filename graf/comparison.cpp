#include "comparison.hpp"

#include <algorithm>
#include <cmath>

#include "charts.hpp"
#include "page_numbers.hpp"
#include "page_skeleton.hpp"
#include "page_text.hpp"
#include "review.hpp"

namespace vorta::graf {

namespace {

std::string value_text(const Real& v) { return v ? trimmed_number(*v, 6) : "***"; }
std::string value_text(const Whole& v) { return v ? std::to_string(*v) : "***"; }

std::string conditions_text(const ResultFile& f) { return f.mix_text.empty() ? f.conditions : "smes " + f.mix_text; }

// The runs that stand for a variant's whole trip: the mix's when it has one.
const std::vector<ReductionRun>& whole_runs(const ResultFile& f) { return f.mix_runs.empty() ? f.runs : f.mix_runs; }

// The total spectrum of the whole trip: the runs' total rows added level by level.
Curve variant_curve(const Variant& v, Reference reference) {
  Curve c;
  c.total = c.variant = true;
  const auto& runs = whole_runs(v.file);
  for (const ReductionRun& run : runs) {
    const Curve one = total_curve(run, reference, v.file.input.MM);
    c.loads.insert(c.loads.end(), one.loads.begin(), one.loads.end());
  }
  return c;
}

// The average speed of the whole trip, over every run of it.
std::optional<double> average_speed(const ResultFile& f) {
  double hours = 0, km = 0;
  for (const ReductionRun& run : whole_runs(f)) {
    if (!run.trip.time_s || !run.trip.distance_km) return std::nullopt;
    hours += *run.trip.time_s / 3600.0;
    km += *run.trip.distance_km;
  }
  return hours > 0 ? std::optional<double>(km / hours) : std::nullopt;
}

// "70.6 km/h": what a sweep that keeps the engine-speed utilization of the stages changes too.
std::string speed_text(const ResultFile& f) {
  const std::optional<double> speed = average_speed(f);
  return speed ? fixed(*speed, 1) + " km/h" : "&ndash;";
}

// "A: UIK=3.42 (70.6 km/h)", or the vehicle and its conditions when the study set nothing.
std::string variant_label(const Variant& v) {
  const std::string speed = " (" + speed_text(v.file) + ")";
  if (!v.file.settings.empty()) return v.letter + ": " + html_text(v.file.settings) + speed;
  return v.letter + ": " + field_text(v.file.input.vehicle) + ", " + html_text(conditions_text(v.file)) + speed;
}

// The percent difference to the first variant, coloured by its sign.
std::string difference(double value, double first) {
  if (first == 0) return "<td>&ndash;</td>";
  const double d = 100.0 * (value - first) / std::fabs(first);
  const std::string css = d > 0.05 ? " class=\"up\"" : d < -0.05 ? " class=\"down\"" : "";
  return "<td" + css + ">" + (d > 0.05 ? "+" : "") + fixed(d, 1) + " %</td>";
}

std::vector<std::string> labels_of(const ReductionRun& run) {
  std::vector<std::string> labels;
  for (const StageRow& s : run.stages) labels.push_back(stage_name(s));
  return labels;
}

}  // namespace

std::vector<ChangedItem> changed_inputs(const std::vector<Variant>& variants) {
  std::vector<ChangedItem> items;
  auto add = [&](const std::string& name, auto get) {
    ChangedItem item{name, {}};
    for (const Variant& v : variants) item.values.push_back(get(v.file));
    if (std::adjacent_find(item.values.begin(), item.values.end(), std::not_equal_to<>()) != item.values.end())
      items.push_back(item);
  };
  add("vozidlo", [](const ResultFile& f) { return field_text(f.input.vehicle); });
  add("motor", [](const ResultFile& f) { return field_text(f.input.engine); });
  add("prevodovka", [](const ResultFile& f) { return field_text(f.input.gearbox); });
  add("agregat", [](const ResultFile& f) { return field_text(f.input.aggregate_name); });
  add("podminky", [](const ResultFile& f) { return html_text(conditions_text(f)); });
  const std::vector<std::pair<const char*, Real InputData::*>> reals{
      {"LC", &InputData::LC},   {"MM", &InputData::MM},   {"NM", &InputData::NM},   {"LW", &InputData::LW},
      {"NL", &InputData::NL},   {"GP", &InputData::GP},   {"GN", &InputData::GN},   {"MS", &InputData::MS},
      {"DMD", &InputData::DMD}, {"UIK", &InputData::UIK}, {"DND", &InputData::DND}, {"UIR", &InputData::UIR},
      {"RD", &InputData::RD},   {"GK", &InputData::GK},   {"FI", &InputData::FI}};
  for (const auto& item : reals) {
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
  for (std::size_t k = 0; k < 3; ++k)
    add("UIS(" + std::to_string(k + 1) + ")", [k](const ResultFile& f) { return value_text(f.input.UIS[k]); });
  for (std::size_t k = 0; k < 20; ++k)
    add("UIG(" + std::to_string(k + 1) + ")", [k](const ResultFile& f) { return value_text(f.input.UIG[k]); });
  for (std::size_t k = 0; k < 2; ++k) {
    add("UID(" + std::to_string(k + 1) + ")", [k](const ResultFile& f) { return value_text(f.input.UID[k]); });
    add("LAMD(" + std::to_string(k + 1) + ")", [k](const ResultFile& f) { return value_text(f.input.LAMD[k]); });
  }
  for (std::size_t k = 0; k < 6; ++k)
    add("W(" + std::to_string(k + 1) + ")", [k](const ResultFile& f) { return value_text(f.input.W[k]); });
  return items;
}

namespace {

// ---- Variants -----------------------------------------------------------------------------

void variant_table(std::string& h, const std::vector<Variant>& variants) {
  h += "<table class=\"data variants\">\n<thead><tr><th></th><th>Soubor</th><th>Vozidlo</th><th>Podminky</th>"
       "<th>Na vstupu do</th><th>LC [km]</th><th>Prumerna rychlost [km/h]</th><th>Nastaveno</th></tr></thead>\n"
       "<tbody>\n";
  for (std::size_t k = 0; k < variants.size(); ++k) {
    const Variant& v = variants[k];
    h += "<tr data-variant=\"" + v.letter + "\"><th><span class=\"swatch\" style=\"background:" + colour(k) +
         "\"></span> " + v.letter + "</th><td>" + html_text(v.source) + "</td><td>" + field_text(v.file.input.vehicle) +
         "</td><td>" + html_text(conditions_text(v.file)) + "</td><td>" + field_text(v.file.input.aggregate_name) +
         "</td><td>" + num(v.file.input.LC, 0) + "</td><td>" +
         (average_speed(v.file) ? fixed(*average_speed(v.file), 1) : "&ndash;") + "</td><td>" +
         html_text(v.file.settings) + "</td></tr>\n";
  }
  h += "</tbody>\n</table>\n";
}

void changed_list(std::string& h, const std::vector<Variant>& variants) {
  const std::vector<ChangedItem> changed = changed_inputs(variants);
  h += "<h4>Vstupni data, ktera se lisi</h4>\n";
  if (changed.empty()) {
    h += "<p class=\"hint\">Vstupni data vsech variant jsou stejna.</p>\n";
    return;
  }
  h += "<ul class=\"changed\">\n";
  for (const ChangedItem& item : changed) {
    h += "<li data-item=\"" + item.name + "\"><b>" + item.name + "</b> ";
    for (std::size_t k = 0; k < item.values.size(); ++k) h += (k ? " &rarr; " : "") + item.values[k];
    h += "</li>\n";
  }
  h += "</ul>\n";
}

// What cannot be compared stage by stage is said plainly; the rest is still shown.
void incomparable_note(std::string& h, const std::vector<Variant>& variants) {
  const Variant& first = variants.front();
  const std::vector<ReductionRun>& first_runs = whole_runs(first.file);
  std::vector<std::string> unlike;
  for (const Variant& v : variants) {
    const auto& runs = whole_runs(v.file);
    if (runs.size() != first_runs.size())
      unlike.push_back(v.letter + " ma " + std::to_string(runs.size()) + " redukcni stupne, " + first.letter + " " +
                       std::to_string(first_runs.size()));
    else if (!runs.empty() && labels_of(runs.front()) != labels_of(first_runs.front()))
      unlike.push_back(v.letter + " ma jiny seznam prevodovych stupnu (" + std::to_string(runs.front().stages.size()) +
                       " stupnu) nez " + first.letter + " (" + std::to_string(first_runs.front().stages.size()) +
                       " stupnu)");
  }
  if (unlike.empty()) return;
  h += "<p class=\"incomparable\"><b>Nelze srovnat po stupnich:</b> ";
  for (std::size_t k = 0; k < unlike.size(); ++k) h += (k ? "; " : "") + html_text(unlike[k]);
  h += ". Srovnani po stupnich ukazuje jen stupne se shodnym oznacenim; celkova spektra, ekvivalentni momenty, "
       "cykly a jizda jsou srovnatelne vzdy.</p>\n";
}

// The variants and what differs between them.
void variants_section(std::string& h, const std::vector<Variant>& variants) {
  h += "<section class=\"run\" id=\"varianty\">\n<h2>Varianty</h2>\n";
  variant_table(h, variants);
  changed_list(h, variants);
  incomparable_note(h, variants);
  h += "</section>\n";
}

// ---- Spectra ------------------------------------------------------------------------------

// The total spectra of every variant on one chart.
void spectra_section(std::string& h, const std::vector<Variant>& variants) {
  h += "<section class=\"run\" id=\"spektra\">\n<h2>Celkova spektra zatizeni</h2>\n<p class=\"hint\">Celkove "
       "kumulativni spektrum kazde varianty za celou drahu LC (u smesi pouziti za smes).</p>\n";
  const bool newtons = std::all_of(variants.begin(), variants.end(),
                                   [](const Variant& v) { return torques_known(v.file, whole_runs(v.file)); });
  std::string lcs;
  for (const Variant& v : variants) {
    const std::string lc = lc_text(v.file);
    if (lcs.find(lc) == std::string::npos) lcs += (lcs.empty() ? "" : ", ") + lc;
  }
  std::vector<ReferenceChoice> choices{{Reference::ClutchShaft, "relativni moment M/MM na hrideli spojky"}};
  if (newtons) choices.push_back({Reference::Aggregate, "moment v N.m na vstupu agregatu varianty"});
  reference_switch(h, "ref-srovnani", choices, [&](Reference reference) {
    std::vector<Curve> curves;
    for (std::size_t k = 0; k < variants.size(); ++k) {
      Curve c = variant_curve(variants[k], reference);
      c.name = variant_label(variants[k]);
      c.key = variants[k].letter;
      c.colour = colour(k);
      curves.push_back(c);
    }
    Axes axes = axes_for({curves}, reference);
    const bool clutch = reference == Reference::ClutchShaft;
    axes.torque_caption = clutch ? "Relativni moment M/MM [1]" : "Moment na vstupu agregatu varianty [N.m]";
    axes.cycles_caption = std::string("Kumulativni pocet cyklu ") +
                          (clutch ? "hridele spojky" : "na vstupu agregatu varianty") + " za " + lcs +
                          " (moment dosazen nebo prekrocen) [1]";
    ChartFrame frame;
    frame.css = "spectrum comparison";
    frame.attributes = std::string(" data-reference=\"") + reference_key(reference) + "\" data-variants=\"" +
                       std::to_string(variants.size()) + "\"";
    frame.label = "Celkova spektra variant";
    spectrum_chart(h, frame, axes, curves);
  });
  h += "</section>\n";
}

// ---- Utilization --------------------------------------------------------------------------

// The most runs a variant has for its whole trip: one, or two for a road-terrain reduction.
std::size_t run_count(const std::vector<Variant>& variants) {
  std::size_t count = 0;
  for (const Variant& v : variants) count = std::max(count, whole_runs(v.file).size());
  return count;
}

// Utilization of the stages, grouped by variant, per reduction stage.
void utilization_section(std::string& h, const std::vector<Variant>& variants) {
  h += "<section class=\"run\" id=\"vyuziti\">\n<h2>Vyuziti prevodovych stupnu po variantach</h2>\n";
  const std::size_t runs = run_count(variants);
  for (std::size_t r = 0; r < runs; ++r) {
    if (runs > 1) h += "<h4>Redukcni stupen " + std::to_string(r + 1) + "</h4>\n";
    std::vector<VariantBars> bars;
    for (const Variant& v : variants) {
      const auto& whole = whole_runs(v.file);
      bars.push_back({v.letter, r < whole.size() ? &whole[r] : nullptr});
    }
    grouped_utilization_chart(h, static_cast<int>(r + 1), bars);
  }
  h += "</section>\n";
}

// ---- Differences --------------------------------------------------------------------------

// A row of the table of differences: each variant's value (empty: not known), after the first
// variant's each with its difference to the first. Negative `decimals`: a whole number with
// its thousands grouped.
void difference_row(std::string& h, const std::string& name, const std::vector<std::optional<double>>& values,
                    int decimals) {
  h += "<tr><th>" + name + "</th>";
  for (std::size_t k = 0; k < values.size(); ++k) {
    h +=
        "<td>" + (values[k] ? (decimals < 0 ? grouped(*values[k]) : fixed(*values[k], decimals)) : "&ndash;") + "</td>";
    if (k > 0) h += values[k] && values[0] ? difference(*values[k], *values[0]) : "<td>&ndash;</td>";
  }
  h += "</tr>\n";
}

// A figure of every variant.
template <class Get>
std::vector<std::optional<double>> of_each(const std::vector<Variant>& variants, Get get) {
  std::vector<std::optional<double>> values;
  for (const Variant& v : variants) values.push_back(get(v));
  return values;
}

// The figures of each reduction stage: equivalent torques and cycles.
void summary_rows(std::string& h, const std::vector<Variant>& variants) {
  const std::size_t runs = run_count(variants);
  for (std::size_t r = 0; r < runs; ++r) {
    const std::string suffix = runs > 1 ? " (redukcni stupen " + std::to_string(r + 1) + ")" : "";
    auto summary = [r](const Variant& v) -> const RunSummary* {
      const auto& whole = whole_runs(v.file);
      return r < whole.size() ? &whole[r].summary : nullptr;
    };
    for (std::size_t k = 0; k < 6; ++k)
      difference_row(h, "MIS" + std::to_string(k + 1) + " [1]" + suffix,
                     of_each(variants,
                             [&](const Variant& v) -> std::optional<double> {
                               const RunSummary* s = summary(v);
                               return s && s->MIS[k] ? std::optional<double>(*s->MIS[k]) : std::nullopt;
                             }),
                     3);
    difference_row(h, "CC [1]" + suffix,
                   of_each(variants,
                           [&](const Variant& v) -> std::optional<double> {
                             const RunSummary* s = summary(v);
                             return s && s->CC ? std::optional<double>(*s->CC) : std::nullopt;
                           }),
                   -1);
  }
}

// The time and the average speed of the whole trip, over every run of it.
void trip_rows(std::string& h, const std::vector<Variant>& variants) {
  difference_row(h, "cas jizdy [h]",
                 of_each(variants,
                         [](const Variant& v) -> std::optional<double> {
                           double hours = 0;
                           for (const ReductionRun& run : whole_runs(v.file)) {
                             if (!run.trip.time_s) return std::nullopt;
                             hours += *run.trip.time_s / 3600.0;
                           }
                           return hours;
                         }),
                 2);
  difference_row(h, "prumerna rychlost [km/h]",
                 of_each(variants, [](const Variant& v) { return average_speed(v.file); }), 1);
}

// The names of the components of every variant, in the order they first come.
std::vector<std::string> component_names(const std::vector<Variant>& variants) {
  std::vector<std::string> components;
  for (const Variant& v : variants)
    for (const ComponentLifeRow& c : v.file.components)
      if (std::find(components.begin(), components.end(), c.name) == components.end()) components.push_back(c.name);
  return components;
}

// A variant's life of a component: the mix's where there is one, else the computation's own.
const ComponentLifeRow* variant_component(const Variant& v, const std::string& name) {
  const bool mix = !v.file.mix_runs.empty();
  for (const ComponentLifeRow& c : v.file.components)
    if (c.name == name && (c.conditions == "mix") == mix) return &c;
  return nullptr;
}

void component_rows(std::string& h, const std::vector<Variant>& variants) {
  for (const std::string& name : component_names(variants))
    difference_row(h, "zivotnost " + html_text(name) + " [km]",
                   of_each(variants,
                           [&name](const Variant& v) -> std::optional<double> {
                             const ComponentLifeRow* c = variant_component(v, name);
                             return c ? c->life_km : std::nullopt;
                           }),
                   -1);
}

// The table of figures with the differences to the first variant.
void differences_section(std::string& h, const std::vector<Variant>& variants) {
  h += "<section class=\"run\" id=\"rozdily\">\n<h2>Rozdily vuci variante " + variants.front().letter +
       "</h2>\n<table class=\"data differences\">\n<thead><tr><th>Velicina</th>";
  for (std::size_t k = 0; k < variants.size(); ++k) {
    h += "<th>" + variants[k].letter + "</th>";
    if (k > 0) h += "<th>" + variants[k].letter + " vs " + variants.front().letter + "</th>";
  }
  h += "</tr></thead>\n<tbody>\n";
  summary_rows(h, variants);
  trip_rows(h, variants);
  component_rows(h, variants);
  h += "</tbody>\n</table>\n</section>\n";
}

// ---- Components ---------------------------------------------------------------------------

// Does a variant's component bring its definition or a required life?
bool components_reviewed(const std::vector<Variant>& variants) {
  return std::any_of(variants.begin(), variants.end(), [](const Variant& v) {
    return any_definition(v.file.components) || any_required(v.file.components);
  });
}

// Per component and variant: the life against the required life, and what the life rests on.
void components_section(std::string& h, const std::vector<Variant>& variants) {
  const std::vector<std::string> names = component_names(variants);
  h += "<section class=\"run\" id=\"soucasti\">\n<h2>Zivotnost soucasti po variantach</h2>\n<p class=\"hint\">"
       "Zivotnost smesi pouziti, ma-li ji varianta, jinak zivotnost vypoctu; rezerva = zivotnost / pozadovana "
       "zivotnost, splneno pri rezerve alespon 1.</p>\n<table class=\"data component-lives\">\n<thead><tr>"
       "<th>Soucast</th><th>Varianta</th><th>Zivotnost [km]</th>"
       "<th>Zivotnost [h]</th>" +
       requirement_head() + "</tr></thead>\n<tbody>\n";
  auto row_head = [](const std::string& name, const Variant& v) {
    return "<tr data-component=\"" + html_text(name) + "\" data-variant=\"" + v.letter + "\"><th>" +
           html_text(name) + "</th><th>" + variant_label(v) + "</th>";
  };
  for (const std::string& name : names)
    for (const Variant& v : variants) {
      const ComponentLifeRow* c = variant_component(v, name);
      if (!c) continue;
      h += row_head(name, v) + "<td>" + (c->life_km ? grouped(*c->life_km) : "&ndash;") + "</td><td>" +
           (c->life_h ? grouped(*c->life_h) : "&ndash;") + "</td>" + requirement_cells(*c) + "</tr>\n";
    }
  h += "</tbody>\n</table>\n<h4>Definice soucasti po variantach</h4>\n" + definition_hint() +
       "<table class=\"data definitions\">\n<thead><tr><th>Soucast</th><th>Varianta</th>" + definition_head() +
       "</tr></thead>\n<tbody>\n";
  for (const std::string& name : names)
    for (const Variant& v : variants)
      if (const ComponentLifeRow* c = variant_component(v, name))
        h += row_head(name, v) + definition_cells(*c) + "</tr>\n";
  h += "</tbody>\n</table>\n</section>\n";
}

}  // namespace

std::string render_comparison(const std::vector<Variant>& variants) {
  std::string h;
  h.reserve(300000);
  const std::string count = std::to_string(variants.size());
  const bool reviewed = components_reviewed(variants);
  std::vector<SectionLink> links{
      {"varianty", "Varianty"}, {"spektra", "Spektra"}, {"vyuziti", "Vyuziti stupnu"}, {"rozdily", "Rozdily"}};
  if (reviewed) links.push_back({"soucasti", "Soucasti"});
  open_page(h, "srovnani " + count + " variant", "SROVNANI VARIANT VYUZITI PREVODOVYCH STUPNU A SPEKTER ZATIZENI",
            "<p>" + count + " variant &middot; prvni je vychozi, rozdily jsou vuci ni</p>\n", links,
            reviewed ? kReviewStyle : "");
  std::vector<WarningGroup> warnings;
  for (const Variant& v : variants)
    warnings.push_back(
        {variant_label(v) + " <span class=\"sub\">" + html_text(v.source) + "</span>", &v.file.warnings});
  warnings_box(h, warnings);
  variants_section(h, variants);
  spectra_section(h, variants);
  utilization_section(h, variants);
  differences_section(h, variants);
  if (reviewed) components_section(h, variants);
  close_page(h);
  return h;
}

}  // namespace vorta::graf
