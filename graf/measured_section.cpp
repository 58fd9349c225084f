/*
 * Builds the HTML for a vehicle recording shown beside the synthesised model: dashed spectrum
 * curves per run, a per-stage ratio table with an engine-braking chart, the section of recording
 * facts and comparison tables, and a row per variant on the comparison page. recording_of is the
 * gate for every per-run part: it finds the recording's counts for a run only when that run object
 * belongs to the counted run list. The per-run curves and tables read the synthesised stages
 * through synthesised_stage and recorded_stage, so recorded counts are scaled with the model's own
 * stage factors. The ratio cells are shaded through the classes in kRecordingStyle.
 */
#include "measured_section.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "page_numbers.hpp"
#include "page_text.hpp"
#include "palette.hpp"
#include "summary.hpp"

namespace vorta::graf {

// Stylesheet for the classes written below: the up1/up2 and down1/down2 shades match the bands
// chosen in ratio_cell, "none" greys the dash cells, and "levels" shrinks the wide per-level
// table.
const char* const kRecordingStyle = R"(
table.ratios td.ratio.up1 { background: #fbe3d6; } table.ratios td.ratio.up2 { background: #f5b99c; }
table.ratios td.ratio.down1 { background: #dde9f7; } table.ratios td.ratio.down2 { background: #b3cdee; }
table.ratios td.none { color: #8a93a3; }
table.ratios.levels td, table.ratios.levels th { font-size: 12px; padding: 2px 5px; }
)";

namespace {

// Torque of level l for the run, or (l + 1) / 10 when the run has none for it, so level 4 falls
// back to 0.5.
double level_torque(const ReductionRun& run, std::size_t l) {
  const Real& m = run.level_torques[l];
  // Used as the x value of every per-level curve point and as the levels table header.
  return m ? *m : static_cast<double>(l + 1) / 10.0;
}

// True only when some level holds a present, non-zero count; all-missing or all-zero counts give
// false.
bool any_cycles(const std::array<Real, kLevels>& cycles) {
  return std::any_of(cycles.begin(), cycles.end(), [](const Real& n) { return n && *n != 0; });
}

// Formats v with at most `digits` significant digits through printf's %g, which switches to
// exponent form for very large or small values.
std::string significant(double v, int digits) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.*g", digits, v);
  return buffer;
}

// A grey cell holding a dash, written wherever a value is missing.
std::string none() { return "<td class=\"none\">&ndash;</td>"; }

// A ratio recording / model, its cell shaded by how far it is from 1 (a tenth, a half).
std::string ratio_cell(const Real& ratio) {
  // A missing, infinite or NaN ratio reads as none rather than as a number.
  if (!ratio || !std::isfinite(*ratio)) return none();
  const double r = *ratio;
  // Bands are symmetric in ratio: 1.2 gives up1, 1.6 up2, 0.7 (at most 1/1.1 but above 1/1.5)
  // down1, 0.5 down2, and 0.95 stays unshaded.
  const char* band = r >= 1.5 ? " up2" : r >= 1.1 ? " up1" : r <= 1 / 1.5 ? " down2" : r <= 1 / 1.1 ? " down1" : "";
  // Three decimals about 1; a ratio far from it in three significant digits, so that a small
  // one does not read as none.
  const std::string text = r == 0 ? "0" : std::fabs(r) >= 0.1 && std::fabs(r) < 1000 ? fixed(r, 3) : significant(r, 3);
  // The band string starts with a space, so it joins the "ratio" class directly.
  return std::string("<td class=\"ratio") + band + "\">" + text + "</td>";
}

// Measured over synthesised; empty when either is missing or the divisor is zero, and ratio_cell
// then writes none.
Real ratio_of(const Real& measured, const Real& synthesised) {
  if (!measured || !synthesised || *synthesised == 0) return {};
  return *measured / *synthesised;
}

// Count cells use grouped digits, value cells a fixed number of decimals; value_text gives the
// same dash as none but without a cell, for callers that build their own cell.
std::string cycles_cell(const Real& v) { return v ? "<td>" + grouped(*v) + "</td>" : none(); }
std::string value_cell(const Real& v, int decimals) { return v ? "<td>" + fixed(*v, decimals) + "</td>" : none(); }
std::string value_text(const Real& v, int decimals) { return v ? fixed(*v, decimals) : std::string("&ndash;"); }

// The shaft a recording was taken at, as the page names it.
std::string shaft_text(const std::string& shaft) {
  // Maps the known shaft identifiers of the recording to the page's wording; any other value is
  // escaped and shown as it stands.
  if (shaft == "clutch") return "hridel spojky";
  if (shaft == "gearbox") return "vstup do prevodovky";
  if (shaft == "auxiliary") return "vstup do pridavne prevodovky";
  if (shaft == "axle") return "vstup do rozvodovky";
  if (shaft == "wheel") return "vstup do kolove redukce";
  return html_text(shaft);
}

// Describes where the distance came from; an empty source adds nothing after the distance.
std::string distance_source_text(const std::string& from) {
  if (from == "distance_km") return "ze sloupce distance_km";
  if (from == "vehicle_speed_kmh") return "z rychlosti vozidla";
  if (from == "gear") return "z otacek a prevodu stupne";
  return from.empty() ? "" : "z " + html_text(from);
}

// One key/value row of a card table; both parts go in as markup, so callers escape any plain text
// themselves.
std::string item(const std::string& key, const std::string& value) {
  return "<tr><th>" + key + "</th><td>" + value + "</td></tr>\n";
}

// The loads of a recorded row at the clutch shaft or, with the factors of the synthesised stage,
// at the aggregate.
Curve recorded_stage(const ResultFile& file, const ReductionRun& run, const StageRow& stage,
                     const std::array<Real, kLevels>& cycles, Reference reference) {
  // Copies the synthesised stage and swaps only its cycles for the recorded ones, so stage_curve
  // applies the model stage's factors and the file's MM to the recorded counts.
  StageRow row = stage;
  row.cycles = cycles;
  return stage_curve(row, run, reference, file.input.MM);
}

// First synthesised stage of the run whose name equals the recording's label, or null when the
// recording names a stage the run does not have.
const StageRow* synthesised_stage(const ReductionRun& run, const std::string& label) {
  for (const StageRow& s : run.stages)
    if (stage_name(s) == label) return &s;
  return nullptr;
}

}  // namespace

// A run matches by address, not by value: a copy of a run from the counted list is rejected even
// if its fields are equal.
const RecordingRun* recording_of(const ResultFile& file, const ReductionRun& run) {
  if (!file.recording) return nullptr;
  // The mix runs are the counted list whenever there are any; the computation's runs are used only
  // without a mix.
  const std::vector<ReductionRun>& counted = file.mix_runs.empty() ? file.runs : file.mix_runs;
  if (std::none_of(counted.begin(), counted.end(), [&](const ReductionRun& r) { return &r == &run; })) return nullptr;
  // The recording run is then picked by the run's reduction stage; a recording without that stage
  // gives null.
  for (const RecordingRun& r : file.recording->runs)
    if (r.run == run.reduction_stage) return &r;
  return nullptr;
}

std::vector<Curve> recording_curves(const ResultFile& file, const ReductionRun& run, Reference reference,
                                    const std::vector<Curve>& synthesised) {
  // Returns the stage curves first, then the recorded total, the calibrated total and the no-stage
  // curve, each only when its conditions below hold.
  std::vector<Curve> curves;
  const RecordingRun* recorded = recording_of(file, run);
  if (recorded == nullptr) return curves;
  // The looks already taken: every synthesised curve's, then each recorded curve's. The
  // recording's dash is one that no synthesised curve of the run has, the same for all of its
  // curves; a second recorded curve of a colour (beyond the twelfth stage) takes the next.
  std::vector<std::pair<std::string, std::string>> taken;
  for (const Curve& c : synthesised) taken.emplace_back(c.colour, c.dash);
  // first is the lowest dash index no synthesised curve uses, stopping at the last index even when
  // that one is used too; with "9 4" taken it becomes 1, "5 3".
  std::size_t first = 0;
  while (first + 1 < kRecordingDashes.size() &&
         std::any_of(synthesised.begin(), synthesised.end(),
                     [&](const Curve& c) { return c.dash == kRecordingDashes[first]; }))
    ++first;
  Curve total;
  total.total = true;
  // Every recorded stage with a matching synthesised stage feeds the total's loads, even one with
  // no cycles, before that stage is dropped from its own curve.
  for (const RecordingStage& s : recorded->stages) {
    const StageRow* stage = synthesised_stage(run, s.label);
    if (stage == nullptr) continue;
    Curve c = recorded_stage(file, run, *stage, s.cycles, reference);
    total.loads.insert(total.loads.end(), c.loads.begin(), c.loads.end());
    if (!any_cycles(s.cycles)) continue;  // a stage the recording never drove in
    const PageText key = PageText::text(s.label);
    const auto own =
        std::find_if(synthesised.begin(), synthesised.end(), [&](const Curve& x) { return !x.total && x.key == key; });
    // A stage gets its own curve only when a synthesised stage curve with the same key exists,
    // since that curve supplies its colour.
    if (own == synthesised.end()) continue;
    c.name = key + PageText::text(" zaznam");
    c.key = c.name;
    c.colour = own->colour;
    // Tries the dashes from first onward, wrapping round, and takes the first whose pairing with
    // this colour is not yet taken; two stages sharing a colour thus get different dashes while
    // free ones remain.
    for (std::size_t k = 0; k < kRecordingDashes.size() && c.dash.empty(); ++k) {
      const char* dash = kRecordingDashes[(first + k) % kRecordingDashes.size()];
      if (std::none_of(taken.begin(), taken.end(),
                       [&](const auto& t) { return t.first == c.colour && t.second == dash; }))
        c.dash = dash;
    }
    // When every dash is taken for this colour it falls back to first, so two curves may then look
    // alike.
    if (c.dash.empty()) c.dash = kRecordingDashes[first];
    // Recording the look here is what makes a later stage of the same colour move on to the next
    // dash.
    taken.emplace_back(c.colour, c.dash);
    curves.push_back(std::move(c));
  }
  // At the clutch shaft the total is redrawn from the recording's per-level totals instead of the
  // stage loads gathered above.
  if (reference == Reference::ClutchShaft) {
    total.loads.clear();
    for (std::size_t l = 0; l < kLevels; ++l) total.loads.push_back({level_torque(run, l), recorded->total_cycles[l]});
  }
  total.name = PageText::text("CELKEM zaznam");
  total.key = PageText::text("CEL. zaznam");
  // The total's colour is left at its default; only its dash is set.
  total.dash = kRecordingDashes[first];
  // Without a known stage nothing is counted on the stages; the total would be an empty curve.
  if (any_cycles(recorded->total_cycles)) curves.push_back(std::move(total));
  // The model under the conditions calibrated on the recording, its total on the clutch shaft: the
  // third curve beside the model's and the recording's (the calibration fits the first run).
  if (reference == Reference::ClutchShaft && file.calibration && any_cycles(file.calibration->total_cycles) &&
      !file.recording->runs.empty() && &file.recording->runs.front() == recorded) {
    Curve c;
    c.total = true;
    for (std::size_t l = 0; l < kLevels; ++l) c.loads.push_back({level_torque(run, l), file.calibration->total_cycles[l]});
    c.name = PageText::text("CELKEM kalibrovany model");
    c.key = PageText::text("CEL. kalibrace");
    c.colour = "#0f766e";
    // The dash one step after first keeps the calibrated total apart from the recorded total drawn
    // with first.
    c.dash = kRecordingDashes[(first + 1) % kRecordingDashes.size()];
    curves.push_back(std::move(c));
  }
  // At the clutch shaft the revolutions without a known stage are clutch revolutions too: drawn
  // apart, with the first run.
  const Recording& r = *file.recording;
  // Needs a recording taken at the clutch shaft itself; other shafts give no such curve, and again
  // only the first recording run draws it.
  if (reference == Reference::ClutchShaft && r.shaft == "clutch" && any_cycles(r.no_stage_cycles) && !r.runs.empty() &&
      &r.runs.front() == recorded) {
    Curve c;
    for (std::size_t l = 0; l < kLevels; ++l) c.loads.push_back({level_torque(run, l), r.no_stage_cycles[l]});
    c.name = PageText::text("bez stupne zaznam");
    c.key = c.name;
    c.colour = "#6b7280";
    c.dash = kRecordingDashes[first];
    curves.push_back(std::move(c));
  }
  return curves;
}

// Finds the recorded curve by the key recording_curves gives a stage curve, the synthesised key
// plus " zaznam"; totals and the no-stage curve carry other keys and are not matched this way.
const Curve* recording_curve_of(const std::vector<Curve>& recorded, const Curve& synthesised) {
  for (const Curve& c : recorded)
    if (c.key == synthesised.key + PageText::text(" zaznam")) return &c;
  return nullptr;
}

// Writes nothing when the run has no recording; otherwise a stage table of time share, cycles and
// six MI ratios, then the engine-braking chart or a note that there is none.
void recording_run_part(std::string& h, const ResultFile& file, const ReductionRun& run) {
  const RecordingRun* recorded = recording_of(file, run);
  if (recorded == nullptr) return;
  h += "<h4>Zaznam vozidla proti modelu po stupnich</h4>\n<p class=\"hint\">Zaznam " + html_text(file.recording->file) +
       " zapocitany do stupnu tohoto vypoctu a prepocteny na " + lc_text(file) +
       "; pomer = zaznam / model. Podil casu je z casu se znamym stupnem.</p>\n";
  h += "<table class=\"data ratios stages small\" data-run=\"" + std::to_string(run.reduction_stage) +
       "\">\n<thead><tr><th rowspan=\"2\">Stupen</th><th rowspan=\"2\">Cas v zaznamu [s]</th>"
       "<th colspan=\"3\">Podil casu</th><th colspan=\"3\">Cykly C</th><th colspan=\"6\">Pomer MI zaznam / model</th>"
       "</tr>\n<tr><th>zaznam</th><th>TAU model</th><th>pomer</th><th>zaznam</th><th>model</th><th>pomer</th>";
  for (std::size_t k = 0; k < 6; ++k) h += "<th>MI" + std::to_string(k + 1) + "</th>";
  h += "</tr></thead>\n<tbody>\n";
  for (const RecordingStage& s : recorded->stages) {
    const StageRow* stage = synthesised_stage(run, s.label);
    // When the file has a comparison the last entry matching this recording run and label is used,
    // and its precomputed ratios take precedence over ratios worked out here.
    const StageComparison* compared = nullptr;
    if (file.comparison)
      for (const StageComparison& c : file.comparison->stages)
        if (c.run == recorded->run && c.label == s.label) compared = &c;
    // Without a synthesised stage TAU falls back to the recording's own TAU, while C and each MI
    // of the model stay missing, so their ratios show as none.
    const Real TAU = stage ? stage->TAU : s.TAU;
    const Real C = stage ? stage->C : Real();
    h += "<tr data-stage=\"" + html_text(s.label) + "\"><th>" + html_text(s.label) + "</th>" + value_cell(s.time_s, 1) +
         value_cell(s.time_share, 3) + value_cell(TAU, 3) +
         ratio_cell(compared ? compared->time_share.ratio : ratio_of(s.time_share, TAU)) + cycles_cell(s.C) +
         cycles_cell(C) + ratio_cell(compared ? compared->C.ratio : ratio_of(s.C, C));
    for (std::size_t k = 0; k < 6; ++k)
      h += ratio_cell(compared ? compared->MI.ratio[k] : ratio_of(s.MI[k], stage ? stage->MI[k] : Real()));
    h += "</tr>\n";
  }
  // The footer compares the recording's totals CC and MIS with the run's summary; its time columns
  // stay blank.
  h += "</tbody>\n<tfoot><tr><th>CELKEM</th><td></td><td></td>" + value_cell(run.summary.TAUC, 3) + "<td></td>" +
       cycles_cell(recorded->CC) + cycles_cell(run.summary.CC) + ratio_cell(ratio_of(recorded->CC, run.summary.CC));
  for (std::size_t k = 0; k < 6; ++k) h += ratio_cell(ratio_of(recorded->MIS[k], run.summary.MIS[k]));
  h += "</tr></tfoot>\n</table>\n";

  // Engine braking: the cycles at negative torque, counted apart and never added to the drive.
  std::vector<Curve> coast;
  Curve total;
  total.total = true;
  total.name = PageText::text("CELKEM brzdeni");
  total.key = PageText::text("CEL. brzdeni");
  // The braking total is built from per-level totals before the stage loop but is appended last,
  // after the stage curves.
  for (std::size_t l = 0; l < kLevels; ++l)
    total.loads.push_back({level_torque(run, l), recorded->total_coast_cycles[l]});
  for (std::size_t i = 0; i < recorded->stages.size(); ++i) {
    const RecordingStage& s = recorded->stages[i];
    // Stages with no braking cycles get no curve.
    if (!any_cycles(s.coast_cycles)) continue;
    Curve c;
    for (std::size_t l = 0; l < kLevels; ++l) c.loads.push_back({level_torque(run, l), s.coast_cycles[l]});
    c.name = PageText::text(s.label + " brzdeni");
    c.key = c.name;
    // The colour of the stage, as the spectra give it: its place in the run's stage list; the
    // stages that share a colour (from the thirteenth on) each a dash of their own.
    for (std::size_t k = 0; k < run.stages.size(); ++k)
      if (stage_name(run.stages[k]) == s.label) {
        c.colour = colour(k);
        c.dash = kRecordingDashes[(k / kPalette.size()) % kRecordingDashes.size()];
      }
    // A label the run does not list leaves the curve uncoloured and gives it the first dash.
    if (c.dash.empty()) c.dash = kRecordingDashes[0];
    coast.push_back(std::move(c));
  }
  // With no braking cycles at all the stage curves built above are dropped and only a note is
  // written.
  if (!any_cycles(recorded->total_coast_cycles)) {
    h += "<p class=\"hint coast\">Zaznam nema zadny cyklus pri zapornem momentu (brzdeni motorem).</p>\n";
    return;
  }
  coast.push_back(std::move(total));
  h += "<h4>Brzdeni motorem v zaznamu (zaporny moment)</h4>\n<p class=\"hint\">Cykly pri zapornem momentu, "
       "zapocitane zvlast a nikdy nepridane ke spektru hnaciho momentu; velikost momentu |M|/MM. CC brzdeni = " +
       (recorded->coast_CC ? grouped(*recorded->coast_CC) : std::string("&ndash;")) + ", MIS brzdeni =";
  for (const Real& mis : recorded->coast_MIS) h += " " + num(mis, 3);
  h += ".</p>\n";
  // Axes are always set for the clutch shaft, as braking is shown as relative torque regardless of
  // the run's reference.
  Axes axes = axes_for({coast}, Reference::ClutchShaft);
  axes.torque_caption = PageText::text("Relativni moment brzdeni |M|/MM [1]");
  axes.cycles_caption =
      PageText::markup("Kumulativni pocet cyklu hridele spojky pri brzdeni motorem za " + lc_text(file) + " [1]");
  ChartFrame frame;
  frame.css = "spectrum coast";
  frame.data = {{"run", PageText::text(std::to_string(run.reduction_stage))}, {"reference", PageText::text("clutch")}};
  frame.height = 480;
  frame.label = PageText::text("Kumulativni spektrum brzdeni motorem ze zaznamu");
  spectrum_chart(h, frame, axes, coast);
}

namespace {

// The conditions calibrated on the recording: the triples per road class, the objective before
// and after, and per stage the equivalent torques model / recording before and after.
void calibration_part(std::string& h, const Calibration& k) {
  // Writes the start conditions and objective, a table of the BETA, GAMA and DELTA figures for
  // classes 1 to 6, and per stage the MI ratios before and after calibration.
  h += "<h4>Provozni podminky kalibrovane na zaznam (volny model 0)</h4>\n";
  h += "<p class=\"hint\">Vychozi nejblizsi podminky: " + html_text(k.start_name) +
       (k.start_code ? " (" + fixed(*k.start_code, 0) + ")" : std::string()) + "; kriterium " +
       (k.objective_before ? significant(*k.objective_before, 4) : std::string(kMissing)) + " &rarr; " +
       (k.objective_after ? significant(*k.objective_after, 4) : std::string(kMissing)) +
       (k.converged ? "" : " <b>NEKONVERGOVANO</b>") + ".</p>\n";
  h += "<table class=\"data ratios calibration\">\n<thead><tr><th>trida S</th>";
  for (int i = 1; i <= 6; ++i) h += "<th>" + std::to_string(i) + "</th>";
  h += "</tr></thead>\n<tbody>\n";
  // Each row walks one of the three arrays by pointer; its name also forms the identifiers checked
  // against the undetermined list.
  for (const auto& [name, figures] : {std::pair{"BETA", &k.BETA}, {"GAMA", &k.GAMA}, {"DELTA", &k.DELTA}}) {
    h += std::string("<tr><th>") + name + "</th>";
    for (std::size_t i = 0; i < 6; ++i) {
      const std::string id = std::string(name) + "(" + std::to_string(i + 1) + ")";
      // A figure counts as undetermined when its identifier, such as "GAMA(3)", is listed; it is
      // shown greyed but with its value still written.
      const bool flat = std::find(k.undetermined.begin(), k.undetermined.end(), id) != k.undetermined.end();
      h += flat ? "<td class=\"none\">" + value_text((*figures)[i], 4) + "</td>" : value_cell((*figures)[i], 4);
    }
    h += "</tr>\n";
  }
  h += "</tbody>\n</table>\n";
  if (!k.undetermined.empty())
    h += "<p class=\"sub\">Sede: zaznam je neurcuje (spektrum se jejich zmenou o 0,1 nemeni).</p>\n";
  h += "<table class=\"data ratios calibration-fit\">\n<thead><tr><th>stupen</th>";
  for (std::size_t e = 0; e < 6; ++e) h += "<th>MI" + std::to_string(e + 1) + " pred</th>";
  for (std::size_t e = 0; e < 6; ++e) h += "<th>MI" + std::to_string(e + 1) + " po</th>";
  h += "</tr></thead>\n<tbody>\n";
  for (const CalibrationStage& s : k.stages) {
    h += "<tr><th>" + html_text(s.label) + "</th>";
    // Each stage row writes its before ratios and then its after ratios, in that order, under the
    // twelve headers above.
    for (const Real& r : s.before) h += ratio_cell(r);
    for (const Real& r : s.after) h += ratio_cell(r);
    h += "</tr>\n";
  }
  h += "</tbody>\n</table>\n<p class=\"sub\">Pomery ekvivalentnich momentu na hrideli spojky model / zaznam, pred "
       "kalibraci (vychozi podminky) a po ni.</p>\n";
}

// The card of the recording: its file, shaft, samples, time, distance, scale, shares and gaps.
void recording_card(std::string& h, const Recording& r) {
  // Writes the card's key/value table and, when gaps were listed, a table of them.
  h += "<div class=\"cards\">\n<div class=\"card wide\"><h3>Zaznam</h3><table class=\"kv recording\">\n";
  h += item("soubor", "<b>" + html_text(r.file) + "</b>");
  h += item("hridel zaznamu", shaft_text(r.shaft));
  h += item("vzorku", r.samples ? grouped(*r.samples) : kMissing);
  // The duration appears in seconds and in hours, 7200 s reading as 2.00 h.
  h += item("doba zaznamu", r.duration_s ? fixed(*r.duration_s, 1) + " s = " + fixed(*r.duration_s / 3600, 2) + " h"
                                         : std::string(kMissing));
  h += item("zapocteny cas", num(r.counted_s, 1) + " s");
  h += item("ujeta draha", num(r.distance_km, 3) + " km " + distance_source_text(r.distance_from));
  h += item("meritko na LC", r.scale ? trimmed_number(*r.scale, 4) + " (LC / draha zaznamu)" : std::string(kMissing));
  // The traction share row appears only when the recording has one; shares are fractions and shown
  // as percent.
  if (r.traction_share)
    h += item("podil drahy s tahem", fixed(*r.traction_share * 100.0, 1) + " % (model 1 - EPSLC: " +
                                         (r.model_traction_share ? fixed(*r.model_traction_share * 100.0, 1) + " %"
                                                                 : std::string(kMissing)) +
                                         ")");
  h += item("cas bez znameho stupne", num(r.no_stage_time_s, 1) + " s");
  h += item("otacky pri nulovem momentu", num(r.zero_torque_revolutions, 1));
  h += item("otacky nad nejvyssi hladinou", num(r.above_top_revolutions, 1));
  h += item("mezery v zaznamu", num(r.gap_count, 0) + " (celkem " + num(r.gap_s, 1) + " s, delsi nez " +
                                    num(r.gap_limit_s, 1) + " s, nezapocteny)");
  h += "</table>\n";
  if (!r.gaps.empty()) {
    h += "<table class=\"data small gaps\"><thead><tr><th>radek</th><th>od [s]</th><th>do [s]</th></tr></thead>"
         "<tbody>\n";
    for (const RecordingGap& g : r.gaps)
      h += "<tr><td>" + std::to_string(g.line) + "</td><td>" + fixed(g.from_s, 3) + "</td><td>" + fixed(g.to_s, 3) +
           "</td></tr>\n";
    h += "</tbody></table>\n";
    // When the reported gap count exceeds the gaps listed, a note says only the first ones are
    // shown.
    if (r.gap_count && *r.gap_count > static_cast<double>(r.gaps.size()))
      h += "<p class=\"sub\">uvedeny prvni " + std::to_string(r.gaps.size()) + " mezery</p>\n";
  }
  h += "</div>\n</div>\n";

}

// The cycles per level, recording beside model, at the clutch shaft.
void levels_table(std::string& h, const ResultFile& file, const Comparison& c) {
  // Level torques for the header come from the first mix run, else the first computation run; with
  // no runs the (l + 1) / 10 fallback is used.
  const ReductionRun* first =
      file.mix_runs.empty() ? (file.runs.empty() ? nullptr : &file.runs.front()) : &file.mix_runs.front();
  if (c.levels) {
    // When no level has a measured value the table is still drawn, preceded by a note that the
    // recording could not be related to the clutch shaft.
    const bool compared =
        std::any_of(c.levels->measured.begin(), c.levels->measured.end(), [](const Real& v) { return v.has_value(); });
    h += "<h4>Cykly po hladinach (hridel spojky, vsechny redukcni stupne)</h4>\n";
    if (!compared)
      h += "<p class=\"hint\">Zaznam nelze vztahnout k hrideli spojky: neni znam stupen a zaznam neni z hridele "
           "spojky.</p>\n";
    h += "<table class=\"data ratios levels\">\n<thead><tr><th>M/MM</th>";
    for (std::size_t l = 0; l < kLevels; ++l)
      h += "<th>" + fixed(first ? level_torque(*first, l) : static_cast<double>(l + 1) / 10.0, 1) + "</th>";
    h += "</tr></thead>\n<tbody>\n<tr><th>zaznam</th>";
    for (const Real& v : c.levels->measured) h += cycles_cell(v);
    h += "</tr>\n<tr><th>model</th>";
    for (const Real& v : c.levels->synthesised) h += cycles_cell(v);
    h += "</tr>\n<tr class=\"ratio\"><th>pomer</th>";
    for (const Real& v : c.levels->ratio) h += ratio_cell(v);
    h += "</tr>\n</tbody>\n</table>\n";
  }
}

// The equivalent torques, recording beside model, or why they cannot be compared.
void equivalent_torques_table(std::string& h, const ResultFile& file, const Comparison& c) {
  // Without MI figures in the comparison only the explanatory note is written.
  if (c.MI) {
    h += "<h4>Ekvivalentni momenty MI (" +
         (c.torques_at == "clutch" ? std::string("hridel spojky") : "na vstupu do " + html_text(c.torques_at)) +
         ")</h4>\n<table class=\"data ratios mi\">\n<thead><tr><th></th>";
    for (std::size_t k = 0; k < 6; ++k)
      h += "<th>MI" + std::to_string(k + 1) + "<br><span class=\"sub\">W = " +
           (file.input.W[k] ? trimmed_number(*file.input.W[k], 4) : std::string("***")) + "</span></th>";
    h += "</tr></thead>\n<tbody>\n<tr><th>zaznam</th>";
    for (const Real& v : c.MI->measured) h += value_cell(v, 3);
    h += "</tr>\n<tr><th>model</th>";
    for (const Real& v : c.MI->synthesised) h += value_cell(v, 3);
    h += "</tr>\n<tr class=\"ratio\"><th>pomer</th>";
    for (const Real& v : c.MI->ratio) h += ratio_cell(v);
    h += "</tr>\n</tbody>\n</table>\n";
  } else {
    h += "<p class=\"hint\">Ekvivalentni momenty zaznamu nelze srovnat s modelem (neni znam stupen a zaznam neni z "
         "hridele spojky).</p>\n";
  }
}

// The damage of each component, recording beside model, with the lives where they are known.
void damage_table(std::string& h, const ResultFile& file, const Comparison& c) {
  // Writes nothing when the comparison has no damage entries.
  if (!c.damage.empty()) {
    // The life on the recording beside the model's, from the components' own rows (the
    // computation's, or the mix's).
    auto life_of = [&](const std::string& name) -> const ComponentLifeRow* {
      const ComponentLifeRow* found = nullptr;
      for (const ComponentLifeRow& row : file.components)
        if (row.name == name && (row.conditions == "mix" || found == nullptr)) found = &row;
      return found;
    };
    // The four life columns are added only when at least one component has a recorded life;
    // otherwise every row stops at its ratio.
    const bool lives = std::any_of(c.damage.begin(), c.damage.end(), [&](const auto& d) {
      const ComponentLifeRow* row = life_of(d.first);
      return row != nullptr && row->recorded_life_km;
    });
    h += "<h4>Poskozeni soucasti za " + lc_text(file) +
         "</h4>\n<table class=\"data ratios damage\">\n<thead><tr><th>Soucast</th><th>ze zaznamu</th>"
         "<th>z modelu</th><th>pomer</th>" +
         std::string(lives ? "<th>zivot ze zaznamu [km]</th><th>zivot z modelu [km]</th><th>rezerva ze zaznamu</th>"
                             "<th>splneno ze zaznamu</th>"
                           : "") +
         "</tr></thead>\n<tbody>\n";
    for (const auto& [name, damage] : c.damage) {
      h += "<tr data-component=\"" + html_text(name) + "\"><th>" + html_text(name) + "</th>" +
           (damage.measured ? "<td>" + significant(*damage.measured, 4) + "</td>" : none()) +
           (damage.synthesised ? "<td>" + significant(*damage.synthesised, 4) + "</td>" : none()) +
           ratio_cell(damage.ratio);
      if (lives) {
        const ComponentLifeRow* row = life_of(name);
        // Lives are rounded to whole kilometres before grouping.
        auto km = [&](const std::optional<double>& v) { return v ? "<td>" + grouped(std::round(*v)) + "</td>" : none(); };
        h += km(row ? row->recorded_life_km : std::nullopt) + km(row ? row->life_km : std::nullopt) +
             (row && row->recorded_reserve ? "<td>" + fixed(*row->recorded_reserve, 3) + "</td>" : none()) +
             (row && row->recorded_met ? std::string(*row->recorded_met ? "<td>ano</td>" : "<td>ne</td>") : none());
      }
      h += "</tr>\n";
    }
    h += "</tbody>\n</table>\n";
    if (lives)
      h += "<p class=\"sub\">Zivot ze zaznamu predpoklada, ze se provoz zaznamu opakuje po celou dobu zivota.</p>\n";
  }
}

}  // namespace

// Writes nothing without a recording; with one but no comparison, only the card, then the section
// is closed.
void recording_section(std::string& h, const ResultFile& file) {
  if (!file.recording) return;
  const Recording& r = *file.recording;
  h += std::string("<section class=\"run\" id=\"") + kRecordingSectionId +
       "\">\n<h2>Zaznam vozidla proti modelu</h2>\n<p class=\"hint\">Zaznam momentu a otacek vozidla, zapocitany do "
       "stejnych 24 hladin jako model (otacky hridele za dobu mezi vzorky na hladine jejiho momentu), vztazeny k "
       "hrideli spojky a prepocteny z ujete drahy zaznamu na " +
       lc_text(file) + ". Krivky zaznamu jsou ve spektrech carkovane, v barve sveho stupne.</p>\n";
  recording_card(h, r);

  if (!file.comparison) {
    h += "</section>\n";
    return;
  }
  const Comparison& c = *file.comparison;
  // The comparison tables follow in a fixed order, each skipping itself when its data is missing;
  // the calibration table is added only when the file has a calibration.
  levels_table(h, file, c);
  equivalent_torques_table(h, file, c);
  damage_table(h, file, c);
  if (file.calibration) calibration_part(h, *file.calibration);
  h += "<p class=\"hint\">Pomer nad 1 (cervene): zaznam zatezuje vic nez model; pod 1 (modre): mene. Sytejsi barva "
       "od odchylky o polovinu.</p>\n</section>\n";
}

namespace {

// The sum of a list, none when any value is missing.
Real sum_of(const std::array<Real, kLevels>& values) {
  // Missing-value rule: one missing level makes the whole sum missing, so the comparison row shows
  // none rather than a partial total.
  double sum = 0;
  for (const Real& v : values) {
    if (!v) return {};
    sum += *v;
  }
  return sum;
}

}  // namespace

void recording_comparison(std::string& h, const std::vector<const Variant*>& variants,
                          const std::function<std::string(const Variant&)>& label) {
  // Writes nothing unless at least one variant has a recording; variants without one get no row.
  if (std::none_of(variants.begin(), variants.end(), [](const Variant* v) { return v->file.recording.has_value(); }))
    return;
  h += std::string("<section class=\"run\" id=\"") + kRecordingSectionId +
       "\">\n<h2>Zaznam vozidla proti modelu</h2>\n<p class=\"hint\">U variant se zaznamem: cykly hridele spojky "
       "celkem za LC ze zaznamu a z modelu a pomery ekvivalentnich momentu MI zaznam / model. Pomer nad 1: zaznam "
       "zatezuje vic nez model.</p>\n<table class=\"data ratios variants\">\n<thead><tr><th>Varianta</th>"
       "<th>Zaznam</th><th>Cykly zaznam</th><th>Cykly model</th><th>Pomer</th>";
  for (std::size_t k = 0; k < 6; ++k) h += "<th>MI" + std::to_string(k + 1) + "</th>";
  h += "</tr></thead>\n<tbody>\n";
  for (const Variant* v : variants) {
    if (!v->file.recording) continue;
    // A variant with a recording but no comparison, or no level figures, still gets a row with its
    // file and dashes in place of numbers.
    const Comparison* c = v->file.comparison ? &*v->file.comparison : nullptr;
    const Real measured = c && c->levels ? sum_of(c->levels->measured) : Real();
    const Real synthesised = c && c->levels ? sum_of(c->levels->synthesised) : Real();
    h += "<tr data-variant=\"" + v->letter + "\"><th>" + label(*v) + "</th><td class=\"file\">" +
         html_text(v->file.recording->file) + "</td>" + cycles_cell(measured) + cycles_cell(synthesised) +
         ratio_cell(ratio_of(measured, synthesised));
    // MI ratios are taken from the comparison as they stand, never recomputed here.
    for (std::size_t k = 0; k < 6; ++k) h += c && c->MI ? ratio_cell(c->MI->ratio[k]) : none();
    h += "</tr>\n";
  }
  h += "</tbody>\n</table>\n</section>\n";
}

// Gathers every run of the file that has a recording into one total curve; its colour is not set
// here, and it is null when no run matched.
std::optional<Curve> recording_variant_curve(const Variant& variant, Reference reference) {
  const ResultFile& file = variant.file;
  if (!file.recording) return std::nullopt;
  Curve c;
  c.total = c.variant = true;
  c.dash = kRecordingDashes[0];
  bool any = false;
  for (const ReductionRun& run : whole_runs(file)) {
    const RecordingRun* recorded = recording_of(file, run);
    if (recorded == nullptr) continue;
    any = true;
    // At the clutch shaft each run adds its per-level totals; other references add each stage's
    // loads through the model's stage factors.
    if (reference == Reference::ClutchShaft) {
      for (std::size_t l = 0; l < kLevels; ++l) c.loads.push_back({level_torque(run, l), recorded->total_cycles[l]});
      continue;
    }
    for (const RecordingStage& s : recorded->stages)
      if (const StageRow* stage = synthesised_stage(run, s.label)) {
        const Curve one = recorded_stage(file, run, *stage, s.cycles, reference);
        c.loads.insert(c.loads.end(), one.loads.begin(), one.loads.end());
      }
  }
  if (!any) return std::nullopt;
  return c;
}

}  // namespace vorta::graf
