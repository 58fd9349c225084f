/*
 * Builds one HTML report page for a result file by appending to a single string: the input data,
 * one section per run, a vehicle recording section and a component life section. render_page first
 * lists the runs to draw with run_views (the file's runs, then its mix runs), then computes the
 * torque and cycle axes and the bar scales once over all of them, so every chart and bar on the
 * page shares one scale. Each section helper takes the page string by reference and appends its
 * markup in the order render_page calls it. Values are formatted through the num, count, fixed and
 * grouped helpers, and free text passes through html_text or field_text before it is inserted.
 */
#include "page.hpp"

#include "component_uses.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "consistency.hpp"
#include "measured_section.hpp"
#include "page_numbers.hpp"
#include "page_skeleton.hpp"
#include "palette.hpp"
#include "review.hpp"

namespace vorta::graf {

namespace {

// W exponent as the engineer reads it: 2, 3, 3.3333, 6.
std::string exponent(const Real& w) { return w ? trimmed_number(*w, 4) : "***"; }

// A missing flag shows kMissing. Only the value 1 reads "ano"; 0, 2 or any other value reads "ne".
std::string yes_no(const Whole& flag) { return !flag ? kMissing : *flag == 1 ? "ano" : "ne"; }

// ---- Tables -------------------------------------------------------------------------------

// Cell shading in proportion to the largest value of its column.
std::string shade(const Real& v, double most) {
  // Returns no style attribute when the value is missing or the column maximum is not positive.
  // Because torque_table starts each maximum at 0 and raises it only with larger signed values, a
  // column whose values are all negative gets no shading.
  if (!v || most <= 0) return "";
  // Opacity runs from 0 to 0.40 in hundredths and is capped at full strength once |v| reaches
  // most. For example, v = 3 and most = 6 give lround(20) = 20, which is written as "0.20".
  const int alpha = static_cast<int>(std::lround(40 * std::min(1.0, std::fabs(*v) / most)));
  return " style=\"background:rgba(31,119,180," + fixed(alpha / 100.0, 2) + ")\"";
}

// Makes two passes over the stages: the first finds each column's largest value, the second writes
// the rows shaded against those maxima.
void torque_table(std::string& h, const ReductionRun& run, const InputData& in) {
  // Zero-initialised, so a column with no positive MI keeps 0, and shade then leaves it unshaded.
  std::array<double, 6> most{};
  double most_c = 0;
  for (const StageRow& s : run.stages) {
    for (size_t k = 0; k < 6; ++k)
      if (s.MI[k]) most[k] = std::max(most[k], *s.MI[k]);
    // C can be negative for reverse stages, so the bar scale uses the largest magnitude.
    if (s.C) most_c = std::max(most_c, std::fabs(*s.C));
  }
  h += "<table class=\"data torques\">\n<thead><tr><th>Stupen</th>";
  for (size_t k = 0; k < 6; ++k)
    h += "<th>MI" + std::to_string(k + 1) + "<br><span class=\"sub\">W = " + exponent(in.W[k]) + "</span></th>";
  h += "<th>C<br><span class=\"sub\">cykly na vstupu agregatu</span></th><th class=\"cbar\"></th></tr></thead>\n"
       "<tbody>\n";
  for (const StageRow& s : run.stages) {
    h += "<tr><th>" + html_text(stage_name(s)) + "</th>";
    for (size_t k = 0; k < 6; ++k) h += "<td" + shade(s.MI[k], most[k]) + ">" + num(s.MI[k], 3) + "</td>";
    h += "<td>" + count(s.C) + "</td><td class=\"cbar\">";
    // Bar width is |C| as a percent of the largest |C|, and negative cycles add the reverse class.
    // For example, C = -500 with most_c = 2000 gives width 25.0% with the reverse class.
    if (s.C && most_c > 0)
      h += "<span class=\"cfill" + std::string(*s.C < 0 ? " reverse" : "") +
           "\" style=\"width:" + fixed(100 * std::fabs(*s.C) / most_c, 1) + "%\"></span>";
    h += "</td></tr>\n";
  }
  // The footer shows the run summary as read from the file, not sums of the rows above;
  // consistency_panel is where the two are compared.
  h += "</tbody>\n<tfoot><tr><th>CELE VOZIDLO</th>";
  for (size_t k = 0; k < 6; ++k) h += "<td>" + num(run.summary.MIS[k], 3) + "</td>";
  h += "<td>CC = " + count(run.summary.CC) + "</td><td class=\"cbar\"></td></tr></tfoot>\n</table>\n";
}

// Shows the trip values exactly as the run holds them. The time in minutes and hours is read from
// the run, not converted here.
void trip_box(std::string& h, const ReductionRun& run) {
  const Trip& t = run.trip;
  h += "<div class=\"trip\">"
       "<div><span class=\"k\">Cas jizdy</span><span class=\"v\">" +
       num(t.time_s, 1) + " s</span><span class=\"sub\">= " + num(t.time_min, 2) + " min = " + num(t.time_h, 2) +
       " hod</span></div>"
       "<div><span class=\"k\">Ujeta draha</span><span class=\"v\">" +
       num(t.distance_km, 0) +
       " km</span></div>"
       "<div><span class=\"k\">Prumerna rychlost</span><span class=\"v\">" +
       num(t.speed_kmh, 1) + " km/h</span></div></div>\n";
}

// Writes one row per check returned by check_run, then a one-line verdict below the table.
void consistency_panel(std::string& h, const ReductionRun& run) {
  const std::vector<Check> checks = check_run(run);
  // all_of is true on an empty range, so a run with no checks is reported as all agreeing.
  const bool all_agree =
      std::all_of(checks.begin(), checks.end(), [](const Check& c) { return c.verdict == Verdict::Agrees; });
  h += "<table class=\"data checks\" data-run=\"" + std::to_string(run.reduction_stage) +
       "\">\n<thead><tr><th>Kontrola</th><th>V souboru</th><th>Soucet radku</th><th>Rozdil</th>"
       "<th>Tolerance</th><th>Vysledek</th><th>Poznamka</th></tr></thead>\n<tbody>\n";
  for (const Check& c : checks) {
    // Agrees and Differs map to the ok and bad classes; any other verdict is styled unknown.
    const char* css = c.verdict == Verdict::Agrees ? "ok" : c.verdict == Verdict::Differs ? "bad" : "unknown";
    const int d = c.decimals;
    // With zero decimals the value is shown as a grouped whole number, otherwise fixed to d
    // places, and a missing value shows a dash.
    auto shown = [d](const Real& v) { return !v ? std::string("&ndash;") : d == 0 ? grouped(*v) : fixed(*v, d); };
    // The difference appears only when both the file value and the sum are present. The tolerance
    // is printed with one more decimal than the values; a tolerance of zero or less reads
    // "presne".
    h += std::string("<tr class=\"") + css + "\"><th>" + c.title + "</th><td>" + shown(c.file_value) + "</td><td>" +
         shown(c.sum) + "</td><td>" + (c.file_value && c.sum ? shown(*c.file_value - *c.sum) : "&ndash;") +
         "</td><td>" + (c.tolerance > 0 ? "&plusmn; " + trimmed_number(c.tolerance, d + 1) : "presne") +
         "</td><td class=\"verdict\">" + verdict_text(c.verdict) + "</td><td class=\"note\">" + html_text(c.detail) +
         "</td></tr>\n";
  }
  h += "</tbody>\n</table>\n";
  h += std::string("<p class=\"check-summary ") + (all_agree ? "ok" : "bad") + "\">" +
       (all_agree ? "Vsechny soucty souhlasi: zadny podil ani cyklus se neztratil."
                  : "Nektery soucet nesouhlasi nebo jej nelze overit: viz tabulka.") +
       "</p>\n";
}

// Writes two collapsible tables: every column of the stage rows with the run summary as footer,
// then the cycles of each stage at each torque level.
void stage_table(std::string& h, const ReductionRun& run) {
  h += "<details><summary>Tabulka vyuziti (vsechny sloupce radku stupne)</summary>\n"
       "<table class=\"data wide\">\n<thead><tr><th>Stupen</th><th>MI1</th><th>MI2</th><th>MI3</th><th>MI4</th>"
       "<th>MI5</th><th>MI6</th><th>TAU</th><th>LAM</th><th>NY</th><th>DZETA</th><th>NRAZ</th><th>TR [s]</th>"
       "<th>ETA</th><th>PSI</th><th>C</th><th>prevod v prevodovce</th><th>celkovy prevod</th>"
       "<th>MOMENTOVY</th><th>CYKLOVY</th></tr></thead>\n<tbody>\n";
  for (const StageRow& s : run.stages) {
    h += "<tr><th>" + html_text(stage_name(s)) + "</th>";
    // Loops over all of s.MI, so the header's six MI columns stay aligned only while MI holds six
    // values.
    for (const Real& mi : s.MI) h += "<td>" + num(mi, 3) + "</td>";
    for (const Real& v : {s.TAU, s.LAM, s.NY, s.DZETA}) h += "<td>" + num(v, 3) + "</td>";
    h += "<td>" + num(s.NRAZ) + "</td><td>" + num(s.TR, 2) + "</td><td>" + num(s.ETA, 2) + "</td><td>" + num(s.PSI, 3) +
         "</td><td>" + count(s.C) + "</td><td>" + num(s.UIG, 3) + "</td><td>" + num(s.UC, 3) + "</td><td>" +
         num(s.MOMENTOVY, 3) + "</td><td>" + num(s.CYKLOVY, 3) + "</td></tr>\n";
  }
  const RunSummary& t = run.summary;
  h += "</tbody>\n<tfoot><tr><th>CELKEM</th>";
  for (const Real& mis : t.MIS) h += "<td>" + num(mis, 3) + "</td>";
  // The footer has no counterpart for several row columns, so summary values fill those slots: PDR
  // sits under TR, ETAC under ETA, EPSLC under PSI, CC under C, and the ratio range spans the last
  // four columns (both ratios, MOMENTOVY, CYKLOVY).
  h += "<td>" + num(t.TAUC, 3) + "</td><td>" + num(t.LAMC, 3) + "</td><td>" + num(t.NYC, 3) + "</td><td>" +
       num(t.DZETC, 3) + "</td><td>" + num(t.NRAZC) + "</td><td>PDR " + num(t.PDR, 2) + "</td><td>" + num(t.ETAC, 2) +
       "</td><td>EPSLC " + num(t.EPSLC, 3) + "</td><td>" + count(t.CC) + "</td><td colspan=\"4\">rozsah prevodu " +
       num(t.ratio_range, 3) + "</td></tr></tfoot>\n</table>\n</details>\n";

  // The header has one column per level torque, and each row writes one cell per entry of its
  // cycles. The columns line up only when each stage's cycles and the totals have as many entries
  // as level_torques.
  h += "<details><summary>Spektrum v cyklech hridele spojky (tabulka)</summary>\n<table class=\"data wide small\">\n"
       "<thead><tr><th>M/MM</th>";
  for (const Real& m : run.level_torques) h += "<th>" + num(m, 2) + "</th>";
  h += "</tr></thead>\n<tbody>\n";
  for (const StageRow& s : run.stages) {
    h += "<tr><th>" + html_text(stage_name(s)) + "</th>";
    for (const Real& n : s.cycles) h += "<td>" + num(n, 0) + "</td>";
    h += "</tr>\n";
  }
  h += "</tbody>\n<tfoot><tr><th>CEL.</th>";
  for (const Real& n : run.total_cycles) h += "<td>" + num(n, 0) + "</td>";
  h += "</tr></tfoot>\n</table>\n</details>\n";
}

// ---- Input --------------------------------------------------------------------------------

std::string item(const std::string& key, const std::string& value, const std::string& unit = "") {
  // Key and value are inserted unescaped, so callers pass markup that is already escaped. The unit
  // span is added only for a non-empty unit.
  return "<tr><th>" + key + "</th><td>" + value + (unit.empty() ? "" : " <span class=\"unit\">" + unit + "</span>") +
         "</td></tr>\n";
}

// The driver's name of a gearbox speed at position i (1-based) of the basic data.
std::string speed_name(int i, int np, int nc, int nz) {
  // Forward positions are numbered downward and count the crawl gears too, every crawl position
  // reads "C1", and reverse positions count down to -1. With np = 5, nc = 1, nz = 2: i = 1 gives
  // "6", i = 5 gives "2", i = 6 gives "C1", i = 7 gives "-2" and i = 8 gives "-1".
  if (i <= np) return std::to_string(np + nc - i + 1);
  if (i <= np + nc) return "C1";
  return "-" + std::to_string(nz - (i - np - nc) + 1);
}

// Writes the input data as cards: vehicle, engine, axle, gearbox, operating conditions and special
// requirements.
void input_section(std::string& h, const ResultFile& file) {
  const InputData& in = file.input;
  h += "<section id=\"vstup\"><h2>1. Vstupni data</h2>\n<div class=\"cards\">\n";

  h += "<div class=\"card\"><h3>Vozidlo</h3><table class=\"kv\">\n";
  h += item("jmeno", "<b>" + field_text(in.vehicle) + "</b>");
  h += item("pohotovostni hmotnost GP", num(in.GP, 2), "kg");
  h += item("nosnost GN", num(in.GN, 2), "kg");
  // Total mass needs both masses. The specific mass also needs a positive LW, which keeps the
  // division away from zero.
  if (in.GP && in.GN) {
    h += item("celkova hmotnost GP+GN", fixed(*in.GP + *in.GN, 2), "kg");
    if (in.LW && *in.LW > 0) h += item("merna hmotnost P", fixed((*in.GP + *in.GN) / *in.LW, 2), "kg/kW");
  }
  h += "</table></div>\n";

  // V or Z in either case is named; any other character is escaped and shown as it stands.
  const char kind = in.engine_kind;
  const std::string kind_name = kind == 'V' || kind == 'v'   ? "vznetovy"
                                : kind == 'Z' || kind == 'z' ? "zazehovy"
                                                             : html_text(std::string(1, kind));
  h += "<div class=\"card\"><h3>Motor</h3><table class=\"kv\">\n";
  h += item("jmeno", "<b>" + field_text(in.engine) + "</b>");
  h += item("druh motoru", kind_name);
  h += item("max. moment MM / pri NM", num(in.MM, 2) + " <span class=\"unit\">N.m</span> / " + num(in.NM, 0), "1/min");
  h += item("max. vykon LW / pri NL", num(in.LW, 2) + " <span class=\"unit\">kW</span> / " + num(in.NL, 0), "1/min");
  h += item("prokluzovy moment spojky MS", num(in.MS, 2), "N.m");
  h += "</table></div>\n";

  h += "<div class=\"card\"><h3>Naprava a kola</h3><table class=\"kv\">\n";
  h += item("mezinapravovy diferencial DMD", num(in.DMD, 3));
  h += item("prevod v rozvodovce UIK", num(in.UIK, 3));
  h += item("napravovy diferencial DND", num(in.DND, 3));
  h += item("redukce v kolech UIR", num(in.UIR, 3));
  h += item("dynamicky polomer RD", num(in.RD, 3), "m");
  h += item("zatizeni hnacich kol GK", num(in.GK, 2), "kg");
  h += item("soucinitel adheze FI", num(in.FI, 3));
  h += "</table></div>\n";

  h += "<div class=\"card wide\"><h3>Prevodovka</h3><table class=\"kv\">\n";
  h += item("jmeno", "<b>" + field_text(in.gearbox) + "</b>");
  h += item("stupne vpred NP / plizive NC / vzad NZ", num(in.NP) + " / " + num(in.NC) + " / " + num(in.NZ));
  h += item("delic (split): NS, UIS(1..3)",
            num(in.NS) + "; " + num(in.UIS[0], 3) + "&ensp;" + num(in.UIS[1], 3) + "&ensp;" + num(in.UIS[2], 3));
  h += "</table>\n";
  // The ratio table appears only when all three gear counts are known. Their sum is clamped to
  // 0..20, so a negative sum writes no columns, at most 20 columns are written, and UIG is read at
  // indices 0 to nr - 1.
  if (in.NP && in.NC && in.NZ) {
    const int np = *in.NP, nc = *in.NC, nz = *in.NZ;
    const int nr = std::clamp(np + nc + nz, 0, 20);
    h += "<table class=\"data small\"><thead><tr><th>stupen</th>";
    for (int i = 1; i <= nr; ++i) h += "<th>" + speed_name(i, np, nc, nz) + "</th>";
    h += "</tr></thead><tbody><tr><th>UIG</th>";
    for (int i = 1; i <= nr; ++i) h += "<td>" + num(in.UIG[static_cast<size_t>(i - 1)], 3) + "</td>";
    h += "</tr></tbody></table>\n";
  }
  h += "<table class=\"kv\">\n";
  h += item("pridavna prevodovka UID(1), UID(2)", num(in.UID[0], 3) + "&ensp;" + num(in.UID[1], 3));
  h += item("drahove vyuziti red. stupnu LAMD(1), LAMD(2)", num(in.LAMD[0], 3) + "&ensp;" + num(in.LAMD[1], 3));
  h += "</table></div>\n";

  h += "<div class=\"card\"><h3>Vysledky na vstupu do</h3><p class=\"big\">" + field_text(in.aggregate_name) + "</p>\n";
  h += "<h3>Provozni podminky</h3>\n";
  if (!file.mix_text.empty()) h += "<p><b>smes pouziti</b> " + html_text(file.mix_text) + "</p>\n";
  // The study line names the computation and the source file, and adds the settings only when
  // there are any.
  if (file.from_study)
    h += "<p class=\"sub\">vypocet " + std::to_string(file.computation) + " studie vorta-calc, soubor " +
         html_text(file.source) + (file.settings.empty() ? "" : ", nastaveno " + html_text(file.settings)) + "</p>\n";
  for (size_t k = 0; k < in.conditions.size(); ++k) {
    const ConditionSet& c = in.conditions[k];
    h += "<p>";
    // The per-reduction prefix appears only when there is more than one condition set.
    if (in.conditions.size() > 1) h += "<span class=\"sub\">pro " + std::to_string(k + 1) + ". redukci:</span> ";
    h += "<b>" + html_text(std::string(1, c.letter)) + " = " + num(c.code) + "</b> " + field_text(c.name) + "</p>\n";
    // Free-model conditions add a table of BETA, GAMA and DELTA over the six IS columns.
    if (c.free_model) {
      h += "<table class=\"data small\"><thead><tr><th>IS</th>";
      for (int is = 1; is <= 6; ++is) h += "<th>" + std::to_string(is) + "</th>";
      h += "</tr></thead><tbody>\n";
      // Holds pointers into c rather than copies; they are used only within this iteration.
      const std::array<std::pair<const char*, const std::array<Real, 6>*>, 3> rows{
          {{"BETA", &c.BETA}, {"GAMA", &c.GAMA}, {"DELTA", &c.DELTA}}};
      for (const auto& [name, values] : rows) {
        h += "<tr><th>" + std::string(name) + "</th>";
        for (const Real& v : *values) h += "<td>" + num(v, 3) + "</td>";
        h += "</tr>\n";
      }
      h += "</tbody></table>\n<p class=\"sub\">BETA pomerna draha s nakladem, GAMA vyuziti nosnosti, DELTA drahove "
           "vyuziti v podminkach IS</p>\n";
    }
  }
  h += "</div>\n";

  h += "<div class=\"card\"><h3>Zvlastni pozadavky</h3><table class=\"kv\">\n";
  h += item("celkova ujeta draha LC", num(in.LC, 0), "km");
  h += item("respektovat drahu nezatizeneho hnaciho ustroji", yes_no(in.unloaded_switch));
  std::string w;
  // The six exponents are joined by en spaces, with no space before the first.
  for (size_t k = 0; k < 6; ++k) w += (k ? "&ensp;" : "") + num(in.W[k], 4);
  h += item("exponenty W-krivky W(1..6)", w);
  h += "</table></div>\n";

  h += "</div></section>\n";
}

// ---- Spectra ------------------------------------------------------------------------------

// Which runs a page draws: its own, those of each use of a mix, and the mix's.
struct RunView {
  // Points into file.runs or file.mix_runs, so a view is valid only while the file it came from is
  // alive.
  const ReductionRun* run;
  std::string id;     // of its section
  std::string title;  // of its section
  std::string trip;   // "za LC = 100 km", with the use or the mix
};

// Without a mix, each run gets id "run" plus its reduction stage. With a mix, the file's runs are
// shown as uses with a share and their conditions. The mix runs follow, with id "mix" plus the
// stage.
std::vector<RunView> run_views(const ResultFile& file) {
  std::vector<RunView> views;
  const bool uses = !file.mix_runs.empty();
  for (const ReductionRun& run : file.runs) {
    const std::string r = std::to_string(run.reduction_stage);
    RunView v{&run, "run" + r, run.NRED == 2 ? "Redukcni stupen " + r : "Vysledky vypoctu", "za " + lc_text(file)};
    if (uses) {
      // At this point views holds only earlier file runs, so uses are numbered use1, use2 and so
      // on in file order.
      v.id = "use" + std::to_string(views.size() + 1);
      // A weight of 0.35 is shown as "35 %"; a run without a weight shows no share.
      const std::string share = run.weight ? fixed(100 * *run.weight, 0) + " %" : "";
      v.title = "Pouziti " + html_text(run.conditions) + (share.empty() ? "" : " (podil drahy " + share + ")") +
                (run.NRED == 2 ? ", redukcni stupen " + r : "");
      v.trip = "za " + lc_text(file) + " pouziti " + html_text(run.conditions);
    }
    views.push_back(v);
  }
  for (const ReductionRun& run : file.mix_runs) {
    const std::string r = std::to_string(run.reduction_stage);
    views.push_back(
        {&run, "mix" + r,
         "Smes pouziti" + std::string(run.NRED == 2 ? ", redukcni stupen " + r : "") + ": " + html_text(file.mix_text),
         "za " + lc_text(file) + " smesi pouziti"});
  }
  return views;
}

// Holds the two axis sets computed once for the whole page and shared by every run section.
struct PageAxes {
  Axes clutch, aggregate;
  bool with_newtons = false;  // the maximum torque and every factor known
};

// Returns one curve per stage, coloured and dashed by its index, with the total appended last.
// spectra relies on the total being last when it draws the per-stage charts.
std::vector<Curve> run_curves(const ResultFile& file, const ReductionRun& run, Reference reference) {
  std::vector<Curve> curves;
  for (size_t i = 0; i < run.stages.size(); ++i) {
    Curve c = stage_curve(run.stages[i], run, reference, file.input.MM);
    c.name = PageText::text(stage_name(run.stages[i]));
    c.key = c.name;
    c.colour = curve_colour(i);
    c.dash = curve_dash(i);
    curves.push_back(c);
  }
  Curve total = total_curve(run, reference, file.input.MM);
  total.name = PageText::text("CELKEM");
  total.key = PageText::text("CEL.");
  curves.push_back(total);
  return curves;
}

PageAxes page_axes(const ResultFile& file, const std::vector<RunView>& views) {
  PageAxes axes;
  std::vector<std::vector<Curve>> clutch, aggregate;
  // The page draws every run of the file and of its mix.
  axes.with_newtons = torques_known(file, file.runs) && torques_known(file, file.mix_runs);
  // Collects every view's computed and recorded curves under both references, so axes_for fits one
  // range that covers them all.
  for (const RunView& v : views) {
    clutch.push_back(run_curves(file, *v.run, Reference::ClutchShaft));
    aggregate.push_back(run_curves(file, *v.run, Reference::Aggregate));
    // A recording's curves stand on the same axes.
    std::vector<Curve> recorded = recording_curves(file, *v.run, Reference::ClutchShaft, clutch.back());
    clutch.push_back(std::move(recorded));
    recorded = recording_curves(file, *v.run, Reference::Aggregate, aggregate.back());
    aggregate.push_back(std::move(recorded));
  }
  axes.clutch = axes_for(clutch, Reference::ClutchShaft);
  axes.aggregate = axes_for(aggregate, Reference::Aggregate);
  return axes;
}

// Draws the spectra of one view under each reference the page offers; the aggregate reference is
// offered only when with_newtons is set.
void spectra(std::string& h, const ResultFile& file, const RunView& view, const PageAxes& page) {
  const ReductionRun& run = *view.run;
  const std::string r = std::to_string(run.reduction_stage);
  const std::string aggregate = field_text(file.input.aggregate_name);
  std::vector<ReferenceChoice> choices{{Reference::ClutchShaft, "relativni moment M/MM na hrideli spojky"}};
  if (page.with_newtons) choices.push_back({Reference::Aggregate, "moment v N.m na vstupu do " + aggregate});
  reference_switch(h, "ref-" + view.id, choices, [&](Reference reference) {
    const bool clutch = reference == Reference::ClutchShaft;
    // A copy, so the captions set below for this view do not alter the shared page axes.
    Axes axes = clutch ? page.clutch : page.aggregate;
    axes.torque_caption =
        PageText::markup(clutch ? "Relativni moment M/MM [1]" : "Moment na vstupu do " + aggregate + " [N.m]");
    axes.cycles_caption = PageText::markup((clutch ? std::string("Kumulativni pocet cyklu hridele spojky ")
                                                   : "Kumulativni pocet cyklu na vstupu do " + aggregate + " ") +
                                           view.trip + " (moment dosazen nebo prekrocen) [1]");
    const std::string key = reference_key(reference);
    const std::vector<Curve> curves = run_curves(file, run, reference);
    const std::vector<Curve> recorded = recording_curves(file, run, reference, curves);
    // The large chart shows the computed curves together with any recorded ones.
    std::vector<Curve> drawn = curves;
    drawn.insert(drawn.end(), recorded.begin(), recorded.end());
    ChartFrame frame;
    frame.data = {{"run", PageText::text(r)},
                  {"view", PageText::text(view.id)},
                  {"reference", PageText::text(key)},
                  {"stages", PageText::text(std::to_string(run.stages.size()))}};
    frame.label = PageText::text("Kumulativni spektrum zatizeni");
    spectrum_chart(h, frame, axes, drawn);
    // Small multiples: every stage on its own, on the same axes, so that low gears stay visible.
    h += "<p class=\"hint\">Kazdy stupen zvlast, ve stejnem meritku:</p>\n<div class=\"multiples\">\n";
    // i + 1 < size skips the last curve, which is the total. run_curves always appends the total,
    // so size is at least 1 and the bound cannot underflow.
    for (size_t i = 0; i + 1 < curves.size(); ++i) {
      ChartFrame small;
      small.css = "stage-chart";
      small.data = {{"stage", curves[i].key}, {"reference", PageText::text(key)}};
      small.width = 300;
      small.height = 210;
      small.legend = false;
      small.label = PageText::text("Spektrum stupne ") + curves[i].name;
      std::vector<Curve> stage{curves[i]};
      // Adds the recorded curve that belongs to this stage, when there is one.
      if (const Curve* own = recording_curve_of(recorded, curves[i])) stage.push_back(*own);
      spectrum_chart(h, small, axes, stage);
    }
    h += "</div>\n";
  });
}

// Writes one run's section: header and trip, spectra and recording part, utilization bars, torque
// table, sum checks, then the full stage tables.
void run_section(std::string& h, const ResultFile& file, const RunView& view, const PageAxes& axes,
                 const BarScales& bars) {
  const ReductionRun& run = *view.run;
  const InputData& in = file.input;
  const std::string r = std::to_string(run.reduction_stage);
  const bool two = run.NRED == 2;
  h += "<section class=\"run\" id=\"" + view.id + "\" data-run=\"" + r + "\">\n<h2>" + view.title + "</h2>\n";
  h += "<p class=\"hint\">" + std::to_string(run.stages.size()) +
       " prevodovych stupnu, druh redukce KRED = " + num(run.KRED) + ", pocet redukci NRED = " + num(run.NRED);
  // LAMD is indexed by reduction stage minus one, so it is shown only for two-reduction runs at
  // stage 1 or 2.
  if (two && run.reduction_stage >= 1 && run.reduction_stage <= 2)
    h += ", drahove vyuziti LAMD(" + r + ") = " + num(in.LAMD[static_cast<size_t>(run.reduction_stage - 1)], 3);
  h += ".</p>\n";
  trip_box(h, run);

  h += "<h4>2. Spektrum zatizeni (kumulativni)</h4>\n<p class=\"hint\">Kolikrat moment dosahne dane hladiny nebo ji "
       "prekroci, po stupnich a celkem (CELKEM = radek CEL.). Zpetne stupne s velikosti cyklu; znamenko minus v "
       "souboru znaci opacny smysl momentu za prevodovkou. Meritko: moment na hrideli spojky vztazeny k MM, nebo "
       "v N.m na vstupu zvoleneho agregatu.</p>\n";
  spectra(h, file, view, axes);
  recording_run_part(h, file, run);

  h += "<h4>3. Vyuziti prevodovych stupnu</h4>\n";
  utilization_chart(h, run, bars);

  h += "<h4>4. Ekvivalentni momenty MI (k MM) a cykly C</h4>\n";
  torque_table(h, run, in);

  h += "<h4>5. Kontrola souctu</h4>\n<p class=\"hint\">Hodnoty, jak jsou zapsany; tolerance odpovida zaokrouhleni "
       "na zapsane cislice (u souctu k hodnot (k+1) poloviny posledniho radu) a zaokrouhleni jednoduche presnosti, "
       "ve ktere program pocita ((k+2) x 2<sup>-24</sup> velikosti souctu).</p>\n";
  consistency_panel(h, run);
  stage_table(h, run);
  h += "</section>\n";
}

// ---- Components ---------------------------------------------------------------------------

std::string significant(double v, int digits) {
  // %g keeps the given number of significant digits and switches to exponent form for large or
  // small values. For example, 4 digits give "0.0001235" for 0.000123456 and "1.235e+06" for
  // 1234567.
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.*g", digits, v);
  return buffer;
}

// What each component's life rests on, once per component (once per use where the definition
// differs between uses).
void definitions_table(std::string& h, const ResultFile& file) {
  // Writes one row per distinct definition; a later row is skipped when an earlier shown row
  // matches its name, aggregate, rule, definition and requirement.
  h += "<h4>Definice soucasti</h4>\n" + definition_hint() +
       "<table class=\"data definitions\">\n<thead><tr><th>Soucast</th><th>Agregat</th>" + definition_head() +
       "</tr></thead>\n<tbody>\n";
  std::vector<const ComponentLifeRow*> shown;
  for (const ComponentLifeRow& c : file.components) {
    // The required life belongs to the definition; how the life stands against it, to the use.
    using Required = std::pair<std::optional<double>, std::optional<double>>;
    // A component without a requirement becomes a pair of empty optionals, so two such rows
    // compare equal on this point.
    auto required = [](const ComponentLifeRow& r) {
      return r.required ? Required{r.required->km, r.required->h} : Required{};
    };
    // A linear scan over the rows already shown, which makes the whole loop quadratic in the
    // number of components.
    const bool same = std::any_of(shown.begin(), shown.end(), [&](const ComponentLifeRow* s) {
      return s->name == c.name && s->aggregate == c.aggregate && s->rule == c.rule && s->definition == c.definition &&
             required(*s) == required(c);
    });
    if (same) continue;
    shown.push_back(&c);
    h += "<tr data-definition=\"" + html_text(c.name) + "\"><th>" + html_text(c.name) + "</th><td>" +
         html_text(c.aggregate) + "</td>" + definition_cells(c) + "</tr>\n";
  }
  h += "</tbody>\n</table>\n";
}

// Writes nothing when there are no components. Otherwise it writes the life table, the table of
// uses and, when any definition exists, the definitions table.
void components_section(std::string& h, const ResultFile& file) {
  if (file.components.empty()) return;
  // The requirement columns are added to the header and to every row only when some component has
  // a requirement, which keeps the columns aligned.
  const bool required = any_required(file.components);
  h += "<section class=\"run\" id=\"soucasti\">\n<h2>Zivotnost soucasti</h2>\n<p class=\"hint\">Linearni "
       "kumulace poskozeni (Palmgren-Miner) po hladinach zvolenych stupnu; poskozeni za " +
       lc_text(file) + ", zivotnost = LC / poskozeni, v hodinach jizdy z casu jizdy.</p>\n";
  h += "<table class=\"data components\">\n<thead><tr><th>Soucast</th><th>Agregat</th><th>Pravidlo</th>"
       "<th>Podminky</th><th>Poskozeni za LC</th><th>Zivotnost [km]</th><th>Zivotnost [h]</th>" +
       (required ? requirement_head() : "") +
       "<th>Rozhodujici stupen</th><th>Ekvivalentni moment [N.m]</th><th>Poskozeni po stupnich</th></tr></thead>\n"
       "<tbody>\n";
  // The file's runs come first, then the mix runs, and gear_order derives the order of the damage
  // bars from them.
  std::vector<const ReductionRun*> runs;
  for (const ReductionRun& run : file.runs) runs.push_back(&run);
  for (const ReductionRun& run : file.mix_runs) runs.push_back(&run);
  const std::vector<std::string> gears = gear_order(runs);
  for (const ComponentLifeRow& c : file.components) {
    double most = 0;
    // Finds the component's largest per-stage damage; the stage bars are scaled to it, so the
    // largest bar is 100% wide.
    for (const auto& [label, damage] : c.damage_per_stage) most = std::max(most, damage);
    // Rows computed for the mix get the mix class and a bold "smes" in place of their conditions
    // text.
    h += std::string("<tr") + (c.conditions == "mix" ? " class=\"mix\"" : "") + " data-component=\"" +
         html_text(c.name) + "\"><th>" + html_text(c.name) + "</th><td>" + html_text(c.aggregate) + "</td><td>" +
         html_text(c.rule) + "</td><td>" + (c.conditions == "mix" ? "<b>smes</b>" : html_text(c.conditions)) +
         "</td><td>" + significant(c.damage, 4) + "</td><td>" + (c.life_km ? grouped(*c.life_km) : "&ndash;") +
         "</td><td>" + (c.life_h ? grouped(*c.life_h) : "&ndash;") + "</td>" + (required ? requirement_cells(c) : "") +
         "<td>" + html_text(c.governing_stage) + "</td><td>" + grouped(c.equivalent_torque_Nm) +
         "</td><td class=\"damage\">";
    for (const auto& [label, damage] : damage_in_gear_order(c, gears)) {
      // Stages with zero or negative damage get no bar.
      if (damage <= 0) continue;
      // Width is relative to the largest stage, while the percentage is the stage's share of the
      // component's total damage. For example, stage damages 3 and 1 with a total of 4 give widths
      // 100.0% and 33.3%, labelled 75.0 % and 25.0 %.
      h += "<div class=\"dbar\"><span class=\"dlabel\">" + html_text(label) + "</span><span class=\"dfill" +
           std::string(label == c.governing_stage ? " governing" : "") +
           "\" style=\"width:" + fixed(most > 0 ? 100 * damage / most : 0, 1) + "%\"></span><span class=\"dnum\">" +
           fixed(c.damage > 0 ? 100 * damage / c.damage : 0, 1) + " %</span></div>";
    }
    h += "</td></tr>\n";
  }
  h += "</tbody>\n</table>\n";
  component_use_table(h, file);
  if (any_definition(file.components)) definitions_table(h, file);
  h += "</section>\n";
}

}  // namespace

std::string render_page(const ResultFile& file, std::string_view source_name) {
  const InputData& in = file.input;
  // Views, axes and bar scales are computed once before any writing, so all run sections draw on
  // the same scales.
  const std::vector<RunView> views = run_views(file);
  const PageAxes axes = page_axes(file, views);
  std::vector<const ReductionRun*> runs;
  for (const RunView& v : views) runs.push_back(v.run);
  const BarScales bars = bar_scales(runs);
  std::string h;
  h.reserve(400000);
  // Link ids must match the section ids written later: "vstup", each view's id, the recording id
  // and "soucasti".
  std::vector<SectionLink> links{{"vstup", "Vstupni data"}};
  for (const RunView& v : views) links.push_back({v.id, v.title});
  if (file.recording) links.push_back({kRecordingSectionId, "Zaznam vozidla"});
  if (!file.components.empty()) links.push_back({"soucasti", "Zivotnost soucasti"});
  // The review and recording stylesheets are added only when the file has definitions or
  // requirements, or a recording.
  open_page(h, field_text(in.vehicle), "SMLUVNI VYPOCET VYUZITI PREVODOVYCH STUPNU A SPEKTER ZATIZENI",
            "<p>Vozidlo <b>" + field_text(in.vehicle) + "</b> &middot; motor <b>" + field_text(in.engine) +
                "</b> &middot; prevodovka <b>" + field_text(in.gearbox) + "</b> &middot; na vstupu do <b>" +
                field_text(in.aggregate_name) + "</b> &middot; <b>" + lc_text(file) + "</b></p>\n<p>Soubor <b>" +
                html_text(source_name) + "</b></p>\n",
            links,
            std::string(any_definition(file.components) || any_required(file.components) ? kReviewStyle : "") +
                (file.recording ? kRecordingStyle : ""));

  warnings_box(h, {{"", &file.warnings}});
  if (!file.missing.empty()) {
    // Chooses the Czech plural form: 1 gives "hodnota", 2 to 4 give "hodnoty", 5 or more give
    // "hodnot".
    h += "<div class=\"warning\" id=\"chybejici\"><h2>POZOR: v souboru chybi " + std::to_string(file.missing.size()) +
         (file.missing.size() == 1  ? " hodnota"
          : file.missing.size() < 5 ? " hodnoty"
                                    : " hodnot") +
         "</h2>\n<p>Tato pole jsou vyplnena hvezdickami (hodnota se nevesla do sveho sloupce). Na strance jsou "
         "oznacena <span class=\"missing\">***</span>; krivky spektra konci tam, kde hodnoty chybi, a jsou oznaceny "
         "jako prerusene. Uplne hodnoty dava JSON programu vorta-calc.</p>\n<ul>\n";
    for (const MissingValue& m : file.missing) h += "<li>" + html_text(describe(m)) + "</li>\n";
    h += "</ul></div>\n";
  }

  // The body follows the order of the links: input, each view's section, recording, components,
  // then the page is closed.
  input_section(h, file);
  for (const RunView& v : views) run_section(h, file, v, axes, bars);
  recording_section(h, file);
  components_section(h, file);
  close_page(h);
  return h;
}

}  // namespace vorta::graf
