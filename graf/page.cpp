#include "page.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "consistency.hpp"
#include "number_text.hpp"
#include "page_style.hpp"

namespace vorta::graf {

namespace {

// W exponent as the engineer reads it: 2, 3, 3.3333, 6.
std::string exponent(const Real& w) { return w ? trimmed_number(*w, 4) : "***"; }

std::string yes_no(const Whole& flag) { return !flag ? kMissing : *flag == 1 ? "ano" : "ne"; }

// ---- Tables -------------------------------------------------------------------------------

// Cell shading in proportion to the largest value of its column.
std::string shade(const Real& v, double most) {
  if (!v || most <= 0) return "";
  const int alpha = static_cast<int>(std::lround(40 * std::min(1.0, std::fabs(*v) / most)));
  return " style=\"background:rgba(31,119,180," + fixed(alpha / 100.0, 2) + ")\"";
}

void torque_table(std::string& h, const ReductionRun& run, const InputData& in) {
  std::array<double, 6> most{};
  double most_c = 0;
  for (const StageRow& s : run.stages) {
    for (size_t k = 0; k < 6; ++k)
      if (s.MI[k]) most[k] = std::max(most[k], *s.MI[k]);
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
    if (s.C && most_c > 0)
      h += "<span class=\"cfill" + std::string(*s.C < 0 ? " reverse" : "") + "\" style=\"width:" +
           fixed(100 * std::fabs(*s.C) / most_c, 1) + "%\"></span>";
    h += "</td></tr>\n";
  }
  h += "</tbody>\n<tfoot><tr><th>CELE VOZIDLO</th>";
  for (size_t k = 0; k < 6; ++k) h += "<td>" + num(run.summary.MIS[k], 3) + "</td>";
  h += "<td>CC = " + count(run.summary.CC) + "</td><td class=\"cbar\"></td></tr></tfoot>\n</table>\n";
}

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

void consistency_panel(std::string& h, const ReductionRun& run) {
  const std::vector<Check> checks = check_run(run);
  const bool all_agree =
      std::all_of(checks.begin(), checks.end(), [](const Check& c) { return c.verdict == Verdict::Agrees; });
  h += "<table class=\"data checks\" data-run=\"" + std::to_string(run.reduction_stage) +
       "\">\n<thead><tr><th>Kontrola</th><th>V souboru</th><th>Soucet radku</th><th>Rozdil</th>"
       "<th>Tolerance</th><th>Vysledek</th><th>Poznamka</th></tr></thead>\n<tbody>\n";
  for (const Check& c : checks) {
    const char* css = c.verdict == Verdict::Agrees ? "ok" : c.verdict == Verdict::Differs ? "bad" : "unknown";
    const int d = c.decimals;
    auto shown = [d](const Real& v) { return !v ? std::string("&ndash;") : d == 0 ? grouped(*v) : fixed(*v, d); };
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

void stage_table(std::string& h, const ReductionRun& run) {
  h += "<details><summary>Tabulka vyuziti (vsechny sloupce radku stupne)</summary>\n"
       "<table class=\"data wide\">\n<thead><tr><th>Stupen</th><th>MI1</th><th>MI2</th><th>MI3</th><th>MI4</th>"
       "<th>MI5</th><th>MI6</th><th>TAU</th><th>LAM</th><th>NY</th><th>DZETA</th><th>NRAZ</th><th>TR [s]</th>"
       "<th>ETA</th><th>PSI</th><th>C</th><th>prevod v prevodovce</th><th>celkovy prevod</th>"
       "<th>MOMENTOVY</th><th>CYKLOVY</th></tr></thead>\n<tbody>\n";
  for (const StageRow& s : run.stages) {
    h += "<tr><th>" + html_text(stage_name(s)) + "</th>";
    for (const Real& mi : s.MI) h += "<td>" + num(mi, 3) + "</td>";
    for (const Real& v : {s.TAU, s.LAM, s.NY, s.DZETA}) h += "<td>" + num(v, 3) + "</td>";
    h += "<td>" + num(s.NRAZ) + "</td><td>" + num(s.TR, 2) + "</td><td>" + num(s.ETA, 2) + "</td><td>" +
         num(s.PSI, 3) + "</td><td>" + count(s.C) + "</td><td>" + num(s.UIG, 3) + "</td><td>" + num(s.UC, 3) +
         "</td><td>" + num(s.MOMENTOVY, 3) + "</td><td>" + num(s.CYKLOVY, 3) + "</td></tr>\n";
  }
  const RunSummary& t = run.summary;
  h += "</tbody>\n<tfoot><tr><th>CELKEM</th>";
  for (const Real& mis : t.MIS) h += "<td>" + num(mis, 3) + "</td>";
  h += "<td>" + num(t.TAUC, 3) + "</td><td>" + num(t.LAMC, 3) + "</td><td>" + num(t.NYC, 3) + "</td><td>" +
       num(t.DZETC, 3) + "</td><td>" + num(t.NRAZC) + "</td><td>PDR " + num(t.PDR, 2) + "</td><td>" +
       num(t.ETAC, 2) + "</td><td>EPSLC " + num(t.EPSLC, 3) + "</td><td>" + count(t.CC) +
       "</td><td colspan=\"4\">rozsah prevodu " + num(t.ratio_range, 3) + "</td></tr></tfoot>\n</table>\n</details>\n";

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
  return "<tr><th>" + key + "</th><td>" + value + (unit.empty() ? "" : " <span class=\"unit\">" + unit + "</span>") +
         "</td></tr>\n";
}

// The driver's name of a gearbox speed at position i (1-based) of the basic data.
std::string speed_name(int i, int np, int nc, int nz) {
  if (i <= np) return std::to_string(np + nc - i + 1);
  if (i <= np + nc) return "C1";
  return "-" + std::to_string(nz - (i - np - nc) + 1);
}

void input_section(std::string& h, const ResultFile& file) {
  const InputData& in = file.input;
  h += "<section id=\"vstup\"><h2>1. Vstupni data</h2>\n<div class=\"cards\">\n";

  h += "<div class=\"card\"><h3>Vozidlo</h3><table class=\"kv\">\n";
  h += item("jmeno", "<b>" + field_text(in.vehicle) + "</b>");
  h += item("pohotovostni hmotnost GP", num(in.GP, 2), "kg");
  h += item("nosnost GN", num(in.GN, 2), "kg");
  if (in.GP && in.GN) {
    h += item("celkova hmotnost GP+GN", fixed(*in.GP + *in.GN, 2), "kg");
    if (in.LW && *in.LW > 0) h += item("merna hmotnost P", fixed((*in.GP + *in.GN) / *in.LW, 2), "kg/kW");
  }
  h += "</table></div>\n";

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
  for (size_t k = 0; k < in.conditions.size(); ++k) {
    const ConditionSet& c = in.conditions[k];
    h += "<p>";
    if (in.conditions.size() > 1) h += "<span class=\"sub\">pro " + std::to_string(k + 1) + ". redukci:</span> ";
    h += "<b>" + html_text(std::string(1, c.letter)) + " = " + num(c.code) + "</b> " + field_text(c.name) + "</p>\n";
    if (c.free_model) {
      h += "<table class=\"data small\"><thead><tr><th>IS</th>";
      for (int is = 1; is <= 6; ++is) h += "<th>" + std::to_string(is) + "</th>";
      h += "</tr></thead><tbody>\n";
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
  for (size_t k = 0; k < 6; ++k) w += (k ? "&ensp;" : "") + num(in.W[k], 4);
  h += item("exponenty W-krivky W(1..6)", w);
  h += "</table></div>\n";

  h += "</div></section>\n";
}

// ---- Page ---------------------------------------------------------------------------------

void run_section(std::string& h, const ResultFile& file, const ReductionRun& run, const Scale& scale) {
  const InputData& in = file.input;
  const std::string r = std::to_string(run.reduction_stage);
  const bool two = run.NRED == 2;
  h += "<section class=\"run\" id=\"run" + r + "\" data-run=\"" + r + "\">\n<h2>" +
       (two ? "Redukcni stupen " + r : std::string("Vysledky vypoctu")) + "</h2>\n";
  h += "<p class=\"hint\">" + std::to_string(run.stages.size()) + " prevodovych stupnu, druh redukce KRED = " +
       num(run.KRED) + ", pocet redukci NRED = " + num(run.NRED);
  if (two && run.reduction_stage >= 1 && run.reduction_stage <= 2)
    h += ", drahove vyuziti LAMD(" + r + ") = " + num(in.LAMD[static_cast<size_t>(run.reduction_stage - 1)], 3);
  h += ".</p>\n";
  trip_box(h, run);

  h += "<h4>2. Spektrum zatizeni na hrideli spojky (kumulativni)</h4>\n<p class=\"hint\">Kolikrat relativni moment "
       "M/MM dosahne dane hladiny nebo ji prekroci, po stupnich a celkem (CELKEM = radek CEL. souboru). "
       "Zpetne stupne s velikosti cyklu; znamenko minus v souboru znaci opacny smysl momentu za "
       "prevodovkou.</p>\n";
  spectrum_chart(h, run, scale);

  h += "<h4>3. Vyuziti prevodovych stupnu</h4>\n";
  utilization_chart(h, run, scale);

  h += "<h4>4. Ekvivalentni momenty MI (k MM) a cykly C</h4>\n";
  torque_table(h, run, in);

  h += "<h4>5. Kontrola souctu</h4>\n<p class=\"hint\">Hodnoty ze souboru, jak jsou vytisteny; tolerance odpovida "
       "zaokrouhleni na vytistene cislice (u souctu k hodnot (k+1) poloviny posledniho radu).</p>\n";
  consistency_panel(h, run);
  stage_table(h, run);
  h += "</section>\n";
}

}  // namespace

std::string render_page(const ResultFile& file, std::string_view source_name) {
  const InputData& in = file.input;
  const Scale scale = common_scale(file);
  std::string h;
  h.reserve(200000);
  h += "<!DOCTYPE html>\n<html lang=\"cs\">\n<head>\n<meta charset=\"utf-8\">\n"
       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>VORTA - " +
       field_text(in.vehicle) + "</title>\n<style>" + kPageStyle + "</style>\n</head>\n<body>\n";
  h += "<header><div class=\"inner\"><h1>SMLUVNI VYPOCET VYUZITI PREVODOVYCH STUPNU A SPEKTER ZATIZENI</h1>\n"
       "<p>Vozidlo <b>" +
       field_text(in.vehicle) + "</b> &middot; motor <b>" + field_text(in.engine) + "</b> &middot; prevodovka <b>" +
       field_text(in.gearbox) + "</b> &middot; na vstupu do <b>" + field_text(in.aggregate_name) +
       "</b></p>\n<p>Soubor <b>" + html_text(source_name) + "</b></p>\n<nav><a href=\"#vstup\">Vstupni data</a>";
  for (const ReductionRun& run : file.runs) {
    const std::string r = std::to_string(run.reduction_stage);
    h += "<a href=\"#run" + r + "\">" + (run.NRED == 2 ? "Redukcni stupen " + r : std::string("Vysledky")) + "</a>";
  }
  h += "</nav></div></header>\n<main>\n";

  if (!file.missing.empty()) {
    h += "<div class=\"warning\" id=\"chybejici\"><h2>POZOR: v souboru chybi " + std::to_string(file.missing.size()) +
         (file.missing.size() == 1 ? " hodnota" : file.missing.size() < 5 ? " hodnoty" : " hodnot") +
         "</h2>\n<p>Tato pole jsou vyplnena hvezdickami (hodnota se nevesla do sveho sloupce). Na strance jsou "
         "oznacena <span class=\"missing\">***</span>, krivky a kontroly s nimi oznacene * jsou neuplne.</p>\n<ul>\n";
    for (const MissingValue& m : file.missing) h += "<li>" + html_text(describe(m)) + "</li>\n";
    h += "</ul></div>\n";
  }

  input_section(h, file);
  for (const ReductionRun& run : file.runs) run_section(h, file, run, scale);
  h += "</main>\n</body>\n</html>\n";
  return h;
}

}  // namespace vorta::graf
