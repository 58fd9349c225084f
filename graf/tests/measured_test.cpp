// A vehicle's recording beside the synthesised spectrum: vorta-graf reads the members `measured`
// and `comparison` of vorta-calc's JSON (a document without them reads as before), draws the
// recording's curves dashed in the colour of their stage on the same axes, shows the coast
// distribution apart and the ratios recording / model, and on the comparison page a row per
// variant.
#include <gtest/gtest.h>

#include "comparison.hpp"
#include "page.hpp"
#include "palette.hpp"
#include "study_reader.hpp"
#include "support/paths.hpp"
#include "test_files.hpp"

namespace vorta::graf {
namespace {

using testing::occurrences;

namespace fs = std::filesystem;
using testing::read_text;
using testing::run_command;
using testing::shell_quoted;
using testing::write_text;

std::string calc() { return shell_quoted(test::calc_binary()); }
std::string graf() { return shell_quoted(test::graf_binary()); }

int in_folder(const fs::path& folder, const std::string& command) {
  return run_command("cd " + shell_quoted(folder.string()) + " && " + command + " > out.txt 2> err.txt");
}

std::string between(const std::string& text, const std::string& open, const std::string& close) {
  const std::size_t start = text.find(open);
  if (start == std::string::npos) return {};
  const std::size_t end = text.find(close, start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// A small recording of the long-haul tractor (MM 2500 N.m): 100 s at 0.45 x MM in the stage
// "S 4H", a gap of 10 s, then 20 s of engine braking in the same stage.
std::string small_recording() {
  std::string csv = "time_s,torque_Nm,speed_rpm,gear,vehicle_speed_kmh\n";
  for (int t = 0; t <= 100; ++t) csv += std::to_string(t) + ",1125,1200,S 4H,60\n";
  for (int t = 110; t <= 130; ++t) csv += std::to_string(t) + ",-500,1200,S 4H,60\n";
  return csv;
}

// The sample vehicles with the small recording, a computation with it and one without.
struct Documents {
  fs::path folder;
  std::string with, without;
  ~Documents() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
};

const Documents& documents() {
  static const Documents d = [] {
    Documents docs;
    docs.folder = testing::with_samples("recording");
    write_text(docs.folder / "rec.csv", small_recording());
    EXPECT_EQ(in_folder(docs.folder, calc() + " tahac-16s.dat -c 11 --measured rec.csv --json m.json"), 0)
        << read_text(docs.folder / "err.txt");
    EXPECT_EQ(in_folder(docs.folder, calc() + " tahac-16s.dat -c 11 --json plain.json"), 0);
    docs.with = read_text(docs.folder / "m.json");
    docs.without = read_text(docs.folder / "plain.json");
    return docs;
  }();
  return d;
}

TEST(GrafRecording, TheMembersAreReadAndADocumentWithoutThemHasNone) {
  const StudyOutcome with = parse_study_text(documents().with);
  ASSERT_TRUE(with.ok) << with.error;
  const ResultFile& file = with.computations.front();
  ASSERT_TRUE(file.recording.has_value());
  const Recording& r = *file.recording;
  EXPECT_EQ(r.file, "rec.csv");
  EXPECT_EQ(r.shaft, "clutch");
  ASSERT_EQ(r.gaps.size(), 1u);
  EXPECT_EQ(r.gaps[0].line, 103);  // the sample at 110 s, after the header and 101 samples
  EXPECT_EQ(r.gaps[0].from_s, 100);
  EXPECT_EQ(r.gaps[0].to_s, 110);
  // Counted on the computation's stage list: drive and coast apart, all in "S 4H".
  ASSERT_EQ(r.runs.size(), 1u);
  ASSERT_EQ(r.runs[0].stages.size(), file.runs[0].stages.size());
  for (const RecordingStage& s : r.runs[0].stages) {
    SCOPED_TRACE(s.label);
    const bool driven = s.label == "S 4H";
    EXPECT_EQ(*s.time_share, driven ? 1.0 : 0.0);
    EXPECT_EQ(*s.cycles[4] > 0, driven);  // level 5: 0.4 .. 0.5 x MM
    EXPECT_EQ(*s.coast_cycles[1] > 0, driven);  // level 2: |-500| / 2500 = 0.2
    for (std::size_t l = 0; l < kLevels; ++l) {
      if (l != 4) {
        EXPECT_EQ(*s.cycles[l], 0.0) << l;
      }
    }
  }
  ASSERT_TRUE(file.comparison.has_value());
  const Comparison& c = *file.comparison;
  ASSERT_TRUE(c.levels.has_value());
  EXPECT_GT(*c.levels->measured[4], 0);
  EXPECT_DOUBLE_EQ(*c.levels->ratio[4], *c.levels->measured[4] / *c.levels->synthesised[4]);
  EXPECT_TRUE(c.MI.has_value());
  EXPECT_EQ(c.stages.size(), file.runs[0].stages.size());
  EXPECT_TRUE(c.damage.empty());

  const StudyOutcome without = parse_study_text(documents().without);
  ASSERT_TRUE(without.ok) << without.error;
  EXPECT_FALSE(without.computations.front().recording.has_value());
  EXPECT_FALSE(without.computations.front().comparison.has_value());
  const std::string page = render_page(without.computations.front(), "plain.json");
  EXPECT_EQ(page.find("zaznam"), std::string::npos);
  EXPECT_EQ(page.find("Zaznam"), std::string::npos);
}

// The text with the first `from` after the first `after` replaced by `to`.
std::string replaced(const std::string& text, const std::string& after, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from, text.find(after));
  if (at == std::string::npos) return text;
  return text.substr(0, at) + to + text.substr(at + from.size());
}

// A member of the wrong kind is a fault named by its place; a value the recording could not give
// (null) is read as missing.
TEST(GrafRecording, DamagedMembersAreNamedByTheirPlace) {
  const std::string text = documents().with;
  struct Case {
    std::string after, from, to, error;
  };
  const std::vector<Case> cases{
      {"\"measured\"", "\"measured\": {", "\"measured\": 1, \"x\": {", "computations[0].measured: neni objekt"},
      {"\"measured\"", "\"shaft\": \"clutch\"", "\"shaft\": 7", "computations[0].measured.shaft: neni text"},
      {"\"gaps\"", "\"line\": 103", "\"line\": \"x\"", "computations[0].measured.gaps[0].line: neni cislo"},
      {"\"measured\"", "\"total_cycles\": [0", "\"total_cycles\": [0, 0], \"x\": [0",
       "computations[0].measured.runs[0].total_cycles: chybny seznam cisel"},
      {"\"comparison\"", "\"torques_at\": \"gearbox\"", "\"torques_at\": null",
       "computations[0].comparison.torques_at: neni text"},
      {"\"comparison\"", "\"C\": {", "\"C\": [], \"x\": {", "computations[0].comparison.stages[0].C: neni objekt"},
      {"\"comparison\"", "\"measured\": 1,", "\"measured\": null,", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    const std::string damaged = replaced(text, c.after, c.from, c.to);
    ASSERT_TRUE(damaged != text);
    const StudyOutcome outcome = parse_study_text(damaged);
    EXPECT_EQ(outcome.error, c.error);
    if (c.error.empty()) {
      ASSERT_TRUE(outcome.ok);
      EXPECT_FALSE(outcome.computations.front().comparison->stages.front().time_share.measured.has_value());
      EXPECT_FALSE(render_page(outcome.computations.front(), "m.json").empty());
    }
  }
}

TEST(GrafRecording, ThePageDrawsTheRecordingDashedInTheColoursOfItsStages) {
  const StudyOutcome outcome = parse_study_text(documents().with);
  ASSERT_TRUE(outcome.ok) << outcome.error;
  const ResultFile& file = outcome.computations.front();
  const std::string page = render_page(file, "m.json");
  std::size_t stage = 0;
  while (stage_name(file.runs[0].stages[stage]) != "S 4H") ++stage;
  const std::string stroke = " stroke=\"" + curve_colour(stage) + "\"";

  for (const char* reference : {"clutch", "aggregate"}) {
    SCOPED_TRACE(reference);
    const std::string chart =
        between(page, "data-view=\"run1\" data-reference=\"" + std::string(reference) + "\"", "</svg>");
    ASSERT_FALSE(chart.empty());
    // The computed curve solid, the recorded one beside it dashed in the same colour.
    const std::string computed = between(chart, "data-stage=\"S 4H\" d=", "</path>");
    const std::string recorded = between(chart, "data-stage=\"S 4H zaznam\" d=", "</path>");
    EXPECT_NE(computed.find(stroke + "><title>"), std::string::npos) << computed;
    // Dashed, and unlike any curve of the chart: the tractor's stages from the 13th on are
    // dashed already, in the first dash.
    const std::size_t dash = recorded.find(stroke + " stroke-dasharray=\"");
    ASSERT_NE(dash, std::string::npos) << recorded;
    const std::string look = recorded.substr(dash, recorded.find("><title>") - dash);
    EXPECT_EQ(look, stroke + " stroke-dasharray=\"5 3\"");
    EXPECT_EQ(occurrences(chart, look + "><title>"), 1u);
    EXPECT_NE(between(chart, "<path class=\"curve total\" data-stage=\"CEL. zaznam\"", "</path>").find(" stroke-dasharray=\"5 3\""),
              std::string::npos);
    // Only the stage the recording drove in has a curve of it.
    EXPECT_EQ(occurrences(chart, " zaznam\" d="), 2u);
    // The stage's own small chart holds both.
    const std::string small =
        between(page, "<svg class=\"stage-chart\" data-stage=\"S 4H\" data-reference=\"" + std::string(reference), "</svg>");
    EXPECT_NE(small.find("data-stage=\"S 4H zaznam\""), std::string::npos);
  }
  // The coast distribution on its own chart, never on the spectra.
  const std::string coast = between(page, "<svg class=\"spectrum coast\"", "</svg>");
  EXPECT_NE(coast.find("data-stage=\"S 4H brzdeni\""), std::string::npos);
  EXPECT_EQ(occurrences(page, "brzdeni\" d="), 2u);  // the stage and its total, nowhere else

  // The ratios per stage, the recording's facts, and per level and exponent.
  const std::string stages = between(page, "<table class=\"data ratios stages small\"", "</table>");
  EXPECT_NE(stages.find("<tr data-stage=\"S 4H\"><th>S 4H</th><td>120.0</td><td>1.000</td>"), std::string::npos)
      << stages.substr(0, 2000);
  const std::string section = between(page, "<section class=\"run\" id=\"zaznam\"", "</section>");
  ASSERT_FALSE(section.empty());
  EXPECT_NE(section.find("<b>rec.csv</b>"), std::string::npos);
  EXPECT_NE(section.find("<tr><td>103</td><td>100.000</td><td>110.000</td></tr>"), std::string::npos);
  const std::string levels = between(section, "<table class=\"data ratios levels\">", "</table>");
  EXPECT_EQ(occurrences(levels, "<td"), 3 * kLevels);
  EXPECT_NE(levels.find("<tr class=\"ratio\"><th>pomer</th>"), std::string::npos);
  EXPECT_NE(section.find("<table class=\"data ratios mi\">"), std::string::npos);
  EXPECT_NE(page.find("<a href=\"#zaznam\""), std::string::npos);
}

// A recording without its gear cannot be referred through the stages: at the clutch shaft its
// revolutions are drawn apart, grey, and nothing is drawn as the stages' or their total.
TEST(GrafRecording, WithoutItsGearTheRecordingIsDrawnApartAtTheClutch) {
  const fs::path folder = documents().folder;
  std::string csv = "time_s,torque_Nm,speed_rpm,vehicle_speed_kmh\n";
  for (int t = 0; t <= 100; ++t) csv += std::to_string(t) + ",1125,1200,60\n";
  write_text(folder / "nogear.csv", csv);
  ASSERT_EQ(in_folder(folder, calc() + " tahac-16s.dat -c 11 --measured nogear.csv --json nogear.json"), 0)
      << read_text(folder / "err.txt");
  const StudyOutcome outcome = parse_study_text(read_text(folder / "nogear.json"));
  ASSERT_TRUE(outcome.ok) << outcome.error;
  const std::string page = render_page(outcome.computations.front(), "nogear.json");
  const std::string clutch = between(page, "data-view=\"run1\" data-reference=\"clutch\"", "</svg>");
  EXPECT_NE(clutch.find("data-stage=\"bez stupne zaznam\" d=\"M"), std::string::npos);
  EXPECT_EQ(occurrences(clutch, "zaznam\" d="), 1u);
  const std::string aggregate = between(page, "data-view=\"run1\" data-reference=\"aggregate\"", "</svg>");
  EXPECT_EQ(aggregate.find("zaznam"), std::string::npos);
  EXPECT_EQ(outcome.computations.front().comparison->torques_at, "clutch");
  EXPECT_NE(page.find("<h4>Ekvivalentni momenty MI (hridel spojky)</h4>"), std::string::npos);
}

TEST(GrafRecording, TheComparisonPageSetsEachVariantsRecordingBesideItsModel) {
  const fs::path folder = documents().folder;
  ASSERT_EQ(in_folder(folder, calc() + " tahac-16s.dat -c 11 --vary UIK=3.42,4.11 --measured rec.csv --json uik.json"),
            0)
      << read_text(folder / "err.txt");
  ASSERT_EQ(in_folder(folder, graf() + " uik.json"), 0) << read_text(folder / "err.txt");
  const std::string page = read_text(folder / "uik-srovnani.html");
  const std::string table = between(page, "<table class=\"data ratios variants\">", "</table>");
  for (const char* letter : {"A", "B"}) {
    SCOPED_TRACE(letter);
    const std::string row = between(table, "<tr data-variant=\"" + std::string(letter) + "\">", "</tr>");
    EXPECT_NE(row.find("<td class=\"file\">rec.csv</td>"), std::string::npos) << row;
    EXPECT_EQ(occurrences(row, "<td class=\"ratio"), 7u) << row;  // the total and MI1 .. MI6
  }
  const std::string chart = between(page, "<svg class=\"spectrum comparison\"", "</svg>");
  EXPECT_EQ(occurrences(chart, "<path class=\"curve total variant\""), 4u);
  const std::string recorded = between(chart, "data-variant=\"B zaznam\"", "</path>");
  EXPECT_NE(recorded.find("stroke:" + curve_colour(1) + "\" stroke-dasharray=\"9 4\""), std::string::npos) << recorded;
}

// The example recording of the tractor beside two axle ratios, as headless Chromium shows the
// comparison page; its screenshot stays in the build folder (graf-artifacts/recording.png).
TEST(GrafRecording, TheComparisonPageOfTheExampleRecordingInTheBrowser) {
  const fs::path chromium = "/usr/bin/chromium";
  if (!fs::exists(chromium)) GTEST_SKIP() << "chromium is not installed (scripts/setup.sh installs it)";
  const fs::path folder = documents().folder;
  ASSERT_EQ(in_folder(folder, calc() + " tahac-16s.dat -c 11 --vary UIK=3.42,4.11 --measured "
                                       "tahac-16s-zaznam-synteticky.csv --json example.json"),
            0)
      << read_text(folder / "err.txt");
  const fs::path artifacts = test::graf_artifacts();
  fs::create_directories(artifacts);
  const fs::path page = artifacts / "recording.html", screenshot = artifacts / "recording.png";
  ASSERT_EQ(in_folder(folder, graf() + " example.json -o " + shell_quoted(page.string())), 0);
  fs::remove(screenshot);
  const std::string browser = "timeout 60 " + chromium.string() +
                              " --headless --no-sandbox --disable-gpu --no-first-run --disable-background-networking"
                              " --disable-component-update --disable-sync --hide-scrollbars --user-data-dir=" +
                              shell_quoted((folder / "profile").string());
  ASSERT_EQ(in_folder(folder, browser + " --dump-dom " + shell_quoted("file://" + page.string())), 0);
  const std::string dom = read_text(folder / "out.txt");
  const std::string chart = between(dom, "<svg class=\"spectrum comparison\" data-reference=\"clutch\"", "</svg>");
  for (const char* key : {"A zaznam", "B zaznam"})
    EXPECT_NE(chart.find("data-variant=\"" + std::string(key) + "\""), std::string::npos) << key;
  EXPECT_EQ(occurrences(between(dom, "<table class=\"data ratios variants\">", "</table>"), "<tr data-variant="), 2u);
  ASSERT_EQ(in_folder(folder, browser + " --screenshot=" + shell_quoted(screenshot.string()) +
                                  " --window-size=1300,2700 " + shell_quoted("file://" + page.string())),
            0);
  const std::string png = read_text(screenshot);
  EXPECT_GT(png.size(), 20000u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
}

}  // namespace
}  // namespace vorta::graf

namespace vorta::graf {
namespace {

// The conditions calibrated on the example recording: the triples per class, the objective
// before and after and the fit per stage in the recording's section; the figures the recording
// cannot determine greyed.
TEST(GrafRecording, TheCalibrationStandsInTheRecordingsSection) {
  const fs::path dir = test::fresh_folder("vorta-graf-calibration");
  fs::copy_file(test::examples() / "tahac-16s.dat", dir / "tahac-16s.dat");
  fs::copy_file(test::examples() / "tahac-16s-zaznam-synteticky.csv", dir / "rec.csv");
  ASSERT_EQ(in_folder(dir, calc() + " tahac-16s.dat -c 11 --measured rec.csv --calibrate --json k.json"), 0)
      << read_text(dir / "err.txt");
  ASSERT_EQ(in_folder(dir, graf() + " k.json -o k.html"), 0) << read_text(dir / "err.txt");
  const std::string page = read_text(dir / "k.html");
  const std::string part = between(page, "Provozni podminky kalibrovane", "</section>");
  ASSERT_FALSE(part.empty());
  EXPECT_NE(part.find("Dalnice, rovinata silnice (1)"), std::string::npos);
  // The recording's share of distance with traction beside the model's 1 - EPSLC.
  EXPECT_NE(page.find("podil drahy s tahem"), std::string::npos);
  EXPECT_NE(part.find("<tr><th>DELTA</th><td>1.0000</td>"), std::string::npos);
  EXPECT_NE(part.find("<td class=\"none\">"), std::string::npos);  // BETA(2) .. undetermined
  // The calibrated model's total is the third curve beside the model's and the recording's.
  EXPECT_NE(page.find("CELKEM kalibrovany model"), std::string::npos);
  // The head and a row per stage of the list (16 forward, 2 reverse).
  EXPECT_EQ(occurrences(between(part, "calibration-fit", "</table>"), "<tr><th>"), 1u + 18u);
  fs::remove_all(dir);
}

// A component's life on the recording stands beside the model's in the damage table, with its
// reserve against the required life.
TEST(GrafRecording, TheComponentsLifeOnTheRecordingStandsBesideTheModels) {
  const fs::path dir = test::fresh_folder("vorta-graf-recorded-life");
  fs::copy_file(test::examples() / "tahac-16s.dat", dir / "tahac-16s.dat");
  fs::copy_file(test::examples() / "tahac-16s-zaznam-synteticky.csv", dir / "rec.csv");
  write_text(dir / "life.toml",
             "[defaults]\nrequired_life_km = 1000000\n[[computation]]\nvehicle = \"tahac-16s.dat\"\nconditions = 11\n"
             "measured = \"rec.csv\"\njson = \"life.json\"\n[[component]]\nname = \"pair\"\naggregate = \"gearbox\"\n"
             "stages = [\"S 4H\"]\nexponent = 6.0\ntorque_Nm = 3300.0\ncycles = 3.0e6\n");
  ASSERT_EQ(in_folder(dir, calc() + " --job life.toml"), 0) << read_text(dir / "err.txt");
  ASSERT_EQ(in_folder(dir, graf() + " life.json -o life.html"), 0) << read_text(dir / "err.txt");
  const std::string table = between(read_text(dir / "life.html"), "<table class=\"data ratios damage\">", "</table>");
  EXPECT_NE(table.find("<th>zivot ze zaznamu [km]</th>"), std::string::npos);
  const std::string row = between(table, "<tr data-component=\"pair\">", "</tr>");
  EXPECT_EQ(occurrences(row, "<td"), 7u) << row;  // damage x2, ratio, life x2, reserve, met

  // Two axle ratios: the comparison page gives each variant's life on its recording.
  std::string job = read_text(dir / "life.toml");
  job.replace(job.find("conditions = 11"), 15, "conditions = 11\nvary = { UIK = [3.42, 4.11] }");
  write_text(dir / "life.toml", job);
  ASSERT_EQ(in_folder(dir, calc() + " --job life.toml"), 0) << read_text(dir / "err.txt");
  ASSERT_EQ(in_folder(dir, graf() + " life.json"), 0) << read_text(dir / "err.txt");
  const std::string lives = between(read_text(dir / "life-srovnani.html"), "<table class=\"data component-lives\">", "</table>");
  EXPECT_NE(lives.find("<th>Zivotnost ze zaznamu [km]</th>"), std::string::npos);
  EXPECT_EQ(occurrences(lives, "data-component=\"pair\""), 2u);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vorta::graf
