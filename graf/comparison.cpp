#include "comparison.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "charts.hpp"
#include "page_numbers.hpp"
#include "page_style.hpp"
#include "page_text.hpp"

namespace vorta::graf {

namespace {

std::string value_text(const Real& v) { return v ? trimmed_number(*v, 6) : "***"; }
std::string value_text(const Whole& v) { return v ? std::to_string(*v) : "***"; }

std::string conditions_text(const ResultFile& f) {
  if (!f.mix_text.empty()) return "smes " + f.mix_text;
  if (!f.conditions.empty()) return f.conditions;
  std::string text;
  for (const ConditionSet& c : f.input.conditions) text += (text.empty() ? "" : "/") + value_text(c.code);
  return text;
}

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

// "A: UIK=3.42", or the vehicle and its conditions when the study set nothing.
std::string variant_label(const Variant& v) {
  if (!v.file.settings.empty()) return v.letter + ": " + html_text(v.file.settings);
  return v.letter + ": " + field_text(v.file.input.vehicle) + ", " + html_text(conditions_text(v.file));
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
      {"LC", &InputData::LC}, {"MM", &InputData::MM},   {"NM", &InputData::NM},   {"LW", &InputData::LW},
      {"NL", &InputData::NL}, {"GP", &InputData::GP},   {"GN", &InputData::GN},   {"MS", &InputData::MS},
      {"DMD", &InputData::DMD}, {"UIK", &InputData::UIK}, {"DND", &InputData::DND}, {"UIR", &InputData::UIR},
      {"RD", &InputData::RD}, {"GK", &InputData::GK},   {"FI", &InputData::FI}};
  for (const auto& item : reals) {
    const auto member = item.second;
    add(item.first, [member](const ResultFile& f) { return value_text(f.input.*member); });
  }
  const std::vector<std::pair<const char*, Whole InputData::*>> wholes{
      {"NP", &InputData::NP}, {"NZ", &InputData::NZ}, {"NC", &InputData::NC}, {"NS", &InputData::NS},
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

std::string render_comparison(const std::vector<Variant>& variants) {
  std::string h;
  h.reserve(300000);
  h += "<!DOCTYPE html>\n<html lang=\"cs\">\n<head>\n<meta charset=\"utf-8\">\n"
       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>VORTA - srovnani " +
       std::to_string(variants.size()) + " variant</title>\n<style>" + kPageStyle +
       "</style>\n</head>\n<body>\n<header><div class=\"inner\"><h1>SROVNANI VARIANT VYUZITI PREVODOVYCH STUPNU A "
       "SPEKTER ZATIZENI</h1>\n<p>" +
       std::to_string(variants.size()) +
       " variant &middot; prvni je vychozi, rozdily jsou vuci ni</p>\n<nav><a href=\"#varianty\">Varianty</a><a "
       "href=\"#spektra\">Spektra</a><a href=\"#vyuziti\">Vyuziti stupnu</a><a href=\"#rozdily\">Rozdily</a></nav>"
       "</div></header>\n<main>\n";

  // The variants and what differs between them.
  h += "<section class=\"run\" id=\"varianty\">\n<h2>Varianty</h2>\n<table class=\"data variants\">\n<thead><tr>"
       "<th></th><th>Soubor</th><th>Vozidlo</th><th>Podminky</th><th>Na vstupu do</th><th>LC [km]</th>"
       "<th>Nastaveno</th></tr></thead>\n<tbody>\n";
  for (std::size_t k = 0; k < variants.size(); ++k) {
    const Variant& v = variants[k];
    h += "<tr data-variant=\"" + v.letter + "\"><th><span class=\"swatch\" style=\"background:" + colour(k) +
         "\"></span> " + v.letter + "</th><td>" + html_text(v.source) + "</td><td>" + field_text(v.file.input.vehicle) +
         "</td><td>" + html_text(conditions_text(v.file)) + "</td><td>" + field_text(v.file.input.aggregate_name) +
         "</td><td>" + num(v.file.input.LC, 0) + "</td><td>" + html_text(v.file.settings) + "</td></tr>\n";
  }
  h += "</tbody>\n</table>\n";
  const std::vector<ChangedItem> changed = changed_inputs(variants);
  h += "<h4>Vstupni data, ktera se lisi</h4>\n";
  if (changed.empty()) {
    h += "<p class=\"hint\">Vstupni data vsech variant jsou stejna.</p>\n";
  } else {
    h += "<ul class=\"changed\">\n";
    for (const ChangedItem& item : changed) {
      h += "<li data-item=\"" + item.name + "\"><b>" + item.name + "</b> ";
      for (std::size_t k = 0; k < item.values.size(); ++k) h += (k ? " &rarr; " : "") + item.values[k];
      h += "</li>\n";
    }
    h += "</ul>\n";
  }

  // What cannot be compared is said plainly; the rest is still shown.
  const std::vector<ReductionRun>& first_runs = whole_runs(variants.front().file);
  std::vector<std::string> unlike;
  for (const Variant& v : variants) {
    const auto& runs = whole_runs(v.file);
    if (runs.size() != first_runs.size())
      unlike.push_back(v.letter + " ma " + std::to_string(runs.size()) + " redukcni stupne, " + variants.front().letter +
                       " " + std::to_string(first_runs.size()));
    else if (!runs.empty() && labels_of(runs.front()) != labels_of(first_runs.front()))
      unlike.push_back(v.letter + " ma jiny seznam prevodovych stupnu (" + std::to_string(runs.front().stages.size()) +
                       " stupnu) nez " + variants.front().letter + " (" +
                       std::to_string(first_runs.front().stages.size()) + " stupnu)");
  }
  if (!unlike.empty()) {
    h += "<p class=\"incomparable\"><b>Nelze srovnat po stupnich:</b> ";
    for (std::size_t k = 0; k < unlike.size(); ++k) h += (k ? "; " : "") + html_text(unlike[k]);
    h += ". Srovnani po stupnich ukazuje jen stupne se shodnym oznacenim; celkova spektra, ekvivalentni momenty, "
         "cykly a jizda jsou srovnatelne vzdy.</p>\n";
  }
  h += "</section>\n";

  // The total spectra of every variant on one chart.
  h += "<section class=\"run\" id=\"spektra\">\n<h2>Celkova spektra zatizeni</h2>\n<p class=\"hint\">Celkove "
       "kumulativni spektrum kazde varianty za celou drahu LC (u smesi pouziti za smes).</p>\n";
  bool newtons = true;
  for (const Variant& v : variants) {
    newtons = newtons && v.file.input.MM.has_value();
    for (const ReductionRun& run : whole_runs(v.file))
      for (const StageRow& s : run.stages) newtons = newtons && s.MOMENTOVY && s.CYKLOVY;
  }
  std::string lcs;
  for (const Variant& v : variants) {
    const std::string lc = "LC = " + num(v.file.input.LC, 0) + " km";
    if (lcs.find(lc) == std::string::npos) lcs += (lcs.empty() ? "" : ", ") + lc;
  }
  h += "<div class=\"reference\">\n";
  const std::vector<Reference> references =
      newtons ? std::vector<Reference>{Reference::ClutchShaft, Reference::Aggregate} : std::vector<Reference>{Reference::ClutchShaft};
  if (references.size() > 1)
    h += "<input type=\"radio\" class=\"by-clutch\" name=\"ref-srovnani\" id=\"ref-srovnani-0\" checked><label "
         "for=\"ref-srovnani-0\">relativni moment M/MM na hrideli spojky</label>\n<input type=\"radio\" "
         "class=\"by-aggregate\" name=\"ref-srovnani\" id=\"ref-srovnani-1\"><label for=\"ref-srovnani-1\">moment v "
         "N.m na vstupu agregatu varianty</label>\n";
  for (const Reference reference : references) {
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
    frame.attributes = std::string(" data-reference=\"") + (clutch ? "clutch" : "aggregate") + "\" data-variants=\"" +
                       std::to_string(variants.size()) + "\"";
    frame.label = "Celkova spektra variant";
    h += std::string("<div class=\"") + (clutch ? "by-clutch" : "by-aggregate") + "\">\n";
    spectrum_chart(h, frame, axes, curves);
    h += "</div>\n";
  }
  h += "</div>\n</section>\n";

  // Utilization of the stages, grouped by variant.
  h += "<section class=\"run\" id=\"vyuziti\">\n<h2>Vyuziti prevodovych stupnu po variantach</h2>\n";
  std::vector<std::string> labels;
  std::size_t run_count = 0;
  for (const Variant& v : variants) run_count = std::max(run_count, whole_runs(v.file).size());
  for (std::size_t r = 0; r < run_count; ++r) {
    labels.clear();
    for (const Variant& v : variants)
      if (r < whole_runs(v.file).size())
        for (const std::string& l : labels_of(whole_runs(v.file)[r]))
          if (std::find(labels.begin(), labels.end(), l) == labels.end()) labels.push_back(l);
    if (run_count > 1) h += "<h4>Redukcni stupen " + std::to_string(r + 1) + "</h4>\n";
    double most = 0.1;
    for (const Variant& v : variants)
      if (r < whole_runs(v.file).size())
        for (const StageRow& s : whole_runs(v.file)[r].stages)
          for (const Real& x : {s.TAU, s.LAM})
            if (x) most = std::max(most, *x);
    const double group = 11.0 * static_cast<double>(variants.size()) + 10.0;
    const double height = 40 + group * static_cast<double>(labels.size()) + 10;
    h += "<svg class=\"grouped-utilization\" data-run=\"" + std::to_string(r + 1) +
         "\" viewBox=\"0 0 1240 " + fixed(height, 1) + "\" width=\"1240\" height=\"" + fixed(height, 1) +
         "\" role=\"img\" aria-label=\"Vyuziti stupnu po variantach\">\n";
    h += "<text class=\"legend-head\" x=\"10\" y=\"24\">Stupen</text><text class=\"legend-head\" x=\"90\" "
         "y=\"24\">Casove vyuziti TAU [1]</text><text class=\"legend-head\" x=\"660\" y=\"24\">Drahove vyuziti LAM "
         "[1]</text>\n";
    double y = 40;
    for (const std::string& label : labels) {
      h += "<text class=\"legend strong\" x=\"10\" y=\"" + fixed(y + group / 2, 1) + "\">" + html_text(label) + "</text>\n";
      for (std::size_t k = 0; k < variants.size(); ++k) {
        const auto& runs = whole_runs(variants[k].file);
        const StageRow* stage = nullptr;
        if (r < runs.size())
          for (const StageRow& s : runs[r].stages)
            if (stage_name(s) == label) stage = &s;
        const double by = y + 11.0 * static_cast<double>(k);
        for (const auto& [left, value] : {std::pair{90.0, stage ? stage->TAU : Real()}, {660.0, stage ? stage->LAM : Real()}}) {
          if (value && *value > 0)
            h += "<rect class=\"variant-bar\" data-variant=\"" + variants[k].letter + "\" x=\"" + fixed(left, 1) +
                 "\" y=\"" + fixed(by, 1) + "\" width=\"" + fixed(std::max(1.0, 440 * *value / most), 1) +
                 "\" height=\"8\" fill=\"" + colour(k) + "\"/>";
          h += "<text class=\"note\" x=\"" + fixed(left + 450, 1) + "\" y=\"" + fixed(by + 8, 1) + "\">" +
               (stage ? num(value, 3) : std::string("&ndash;")) + "</text>";
        }
        h += "\n";
      }
      y += group;
    }
    h += "</svg>\n";
  }
  h += "</section>\n";

  // The table of figures with the differences to the first variant.
  h += "<section class=\"run\" id=\"rozdily\">\n<h2>Rozdily vuci variante " + variants.front().letter +
       "</h2>\n<table class=\"data differences\">\n<thead><tr><th>Velicina</th>";
  for (std::size_t k = 0; k < variants.size(); ++k) {
    h += "<th>" + variants[k].letter + "</th>";
    if (k > 0) h += "<th>" + variants[k].letter + " vs " + variants.front().letter + "</th>";
  }
  h += "</tr></thead>\n<tbody>\n";
  auto row = [&](const std::string& name, auto get, int decimals) {
    std::vector<std::optional<double>> values;
    for (const Variant& v : variants) values.push_back(get(v));
    h += "<tr><th>" + name + "</th>";
    for (std::size_t k = 0; k < values.size(); ++k) {
      h += "<td>" + (values[k] ? (decimals < 0 ? grouped(*values[k]) : fixed(*values[k], decimals)) : "&ndash;") +
           "</td>";
      if (k > 0) h += values[k] && values[0] ? difference(*values[k], *values[0]) : "<td>&ndash;</td>";
    }
    h += "</tr>\n";
  };
  for (std::size_t r = 0; r < run_count; ++r) {
    const std::string suffix = run_count > 1 ? " (redukcni stupen " + std::to_string(r + 1) + ")" : "";
    auto summary = [r](const Variant& v) -> const RunSummary* {
      const auto& runs = whole_runs(v.file);
      return r < runs.size() ? &runs[r].summary : nullptr;
    };
    for (std::size_t k = 0; k < 6; ++k)
      row("MIS" + std::to_string(k + 1) + " [1]" + suffix,
          [&, k](const Variant& v) -> std::optional<double> {
            const RunSummary* s = summary(v);
            return s && s->MIS[k] ? std::optional<double>(*s->MIS[k]) : std::nullopt;
          },
          3);
    row("CC [1]" + suffix,
        [&](const Variant& v) -> std::optional<double> {
          const RunSummary* s = summary(v);
          return s && s->CC ? std::optional<double>(*s->CC) : std::nullopt;
        },
        -1);
  }
  row("cas jizdy [h]",
      [](const Variant& v) -> std::optional<double> {
        double hours = 0;
        for (const ReductionRun& run : whole_runs(v.file)) {
          if (!run.trip.time_s) return std::nullopt;
          hours += *run.trip.time_s / 3600.0;
        }
        return hours;
      },
      2);
  row("prumerna rychlost [km/h]",
      [](const Variant& v) -> std::optional<double> {
        double hours = 0, km = 0;
        for (const ReductionRun& run : whole_runs(v.file)) {
          if (!run.trip.time_s || !run.trip.distance_km) return std::nullopt;
          hours += *run.trip.time_s / 3600.0;
          km += *run.trip.distance_km;
        }
        return hours > 0 ? std::optional<double>(km / hours) : std::nullopt;
      },
      1);
  // Component lives: the mix's where there is one, else the computation's own.
  std::vector<std::string> components;
  for (const Variant& v : variants)
    for (const ComponentLifeRow& c : v.file.components)
      if (std::find(components.begin(), components.end(), c.name) == components.end()) components.push_back(c.name);
  for (const std::string& name : components)
    row("zivotnost " + html_text(name) + " [km]",
        [&name](const Variant& v) -> std::optional<double> {
          const bool mix = !v.file.mix_runs.empty();
          for (const ComponentLifeRow& c : v.file.components)
            if (c.name == name && (c.conditions == "mix") == mix) return c.life_km;
          return std::nullopt;
        },
        -1);
  h += "</tbody>\n</table>\n</section>\n</main>\n</body>\n</html>\n";
  return h;
}

}  // namespace vorta::graf
