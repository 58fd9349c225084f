// What a study brings for a design review, on a fixture of two computations of the van (axle
// ratio 3.42 and 4.11, the pinion's torque given by an expression of UIK): the plausibility
// warnings, each component's definition and its life against a required life, read and shown on
// the single and the comparison page; a document without them reads and draws as before.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "comparison.hpp"
#include "page.hpp"
#include "study_reader.hpp"
#include "test_files.hpp"

namespace vorta::graf {
namespace {

using testing::occurrences;

using Json = nlohmann::json;

const char* const kNewMembers[] = {"stages",
                                   "class_torque",
                                   "exponent",
                                   "torque_Nm",
                                   "cycles",
                                   "knee_cycles",
                                   "knee_torque_Nm",
                                   "expressions",
                                   "required_life_km",
                                   "required_life_h",
                                   "damage_at_required_life",
                                   "reserve",
                                   "met"};

Json fixture() { return Json::parse(testing::read_text(testing::kData / "design_review.json")); }

// The document as versions of vorta-calc before these members wrote it.
Json without_new_members(Json document) {
  for (Json& computation : document["computations"]) {
    computation.erase("warnings");
    for (Json& component : computation["components"])
      for (const char* member : kNewMembers) component.erase(member);
  }
  return document;
}

std::vector<ResultFile> read(const Json& document) {
  const StudyOutcome outcome = parse_study_text(document.dump());
  EXPECT_TRUE(outcome.ok) << outcome.error;
  return outcome.computations;
}

std::vector<Variant> variants_of(const std::vector<ResultFile>& files) {
  std::vector<Variant> variants;
  for (const ResultFile& f : files)
    variants.push_back({std::string(1, static_cast<char>('A' + variants.size())),
                        "design_review.json #" + std::to_string(f.computation), f});
  return variants;
}

// The element that starts with `open` up to `close`.
std::string element(const std::string& page, const std::string& open, const std::string& close) {
  const std::size_t start = page.find(open);
  if (start == std::string::npos) return {};
  return page.substr(start, page.find(close, start) - start);
}

TEST(GrafReview, ReadsWarningsDefinitionsAndRequiredLives) {
  const std::vector<ResultFile> files = read(fixture());
  ASSERT_EQ(files.size(), 2u);
  ASSERT_EQ(files[0].warnings.size(), 2u);
  EXPECT_EQ(files[0].warnings[1], "zatizeni hnacich kol GK 4100 kg je vetsi nez celkova hmotnost GP+GN 3500 kg");
  EXPECT_TRUE(files[1].warnings.empty());

  ASSERT_EQ(files[0].components.size(), 2u);
  const ComponentLifeRow &pinion = files[0].components[0], &bearing = files[0].components[1];
  ASSERT_TRUE(pinion.definition && bearing.definition);
  EXPECT_TRUE(pinion.definition->stages.empty());  // "all"
  EXPECT_EQ(bearing.definition->stages, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(pinion.definition->class_torque, "upper");
  EXPECT_EQ(bearing.definition->class_torque, "middle");
  EXPECT_EQ(pinion.definition->exponent, 6.0);
  EXPECT_EQ(pinion.definition->torque_Nm, 540.79);
  EXPECT_EQ(files[1].components[0].definition->torque_Nm, 450.0);  // the expression per computation
  EXPECT_EQ(pinion.definition->cycles, 3.0e6);
  EXPECT_EQ(pinion.definition->knee_cycles, 3.0e6);
  EXPECT_EQ(pinion.definition->knee_torque_Nm, 540.79);
  EXPECT_FALSE(bearing.definition->knee_cycles || bearing.definition->knee_torque_Nm);
  using Expressions = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(pinion.definition->expressions, (Expressions{{"torque_Nm", "450 * 4.11 / UIK"}}));
  EXPECT_TRUE(bearing.definition->expressions.empty());

  ASSERT_TRUE(pinion.required && bearing.required);
  EXPECT_EQ(pinion.required->km, 50000.0);
  EXPECT_FALSE(pinion.required->h);
  EXPECT_EQ(bearing.required->h, 2000.0);
  EXPECT_FALSE(bearing.required->km);
  EXPECT_NEAR(*pinion.required->reserve, *pinion.life_km / 50000.0, 1e-12);
  EXPECT_NEAR(*pinion.required->damage, pinion.damage * 500.0, 1e-12);
  EXPECT_EQ(pinion.required->met, true);
  EXPECT_EQ(bearing.required->met, false);
}

TEST(GrafReview, ADocumentWithoutTheNewMembersReadsAndDrawsAsBefore) {
  const std::vector<ResultFile> full = read(fixture()), old = read(without_new_members(fixture()));
  ASSERT_EQ(old.size(), 2u);
  for (const ResultFile& f : old) {
    EXPECT_TRUE(f.warnings.empty());
    for (const ComponentLifeRow& c : f.components) EXPECT_FALSE(c.definition || c.required) << c.name;
  }
  EXPECT_EQ(old[0].components[0].life_km, full[0].components[0].life_km);
  // A component without a required life has none, whether the members are null or absent.
  Json nulls = fixture();
  for (Json& component : nulls["computations"][0]["components"]) {
    component["required_life_km"] = component["required_life_h"] = component["damage_at_required_life"] = nullptr;
    component["reserve"] = component["met"] = nullptr;
  }
  EXPECT_FALSE(read(nulls)[0].components[0].required);

  // Nothing of the design review appears on their pages, not even its stylesheet.
  const std::string page = render_page(old[0], "s.json"), comparison = render_comparison(variants_of(old));
  for (const std::string* p : {&page, &comparison})
    for (const char* part : {"id=\"varovani\"", "class=\"data definitions\"", "td.met", "Pozadovana zivotnost",
                             "id=\"soucasti\"><h2>Zivotnost soucasti po variantach"})
      EXPECT_EQ(p->find(part), std::string::npos) << part;
}

TEST(GrafReview, MembersOfTheWrongKindAreNamedByTheirPlace) {
  const struct {
    const char* member;
    Json value;
    std::string error;
  } cases[] = {
      {"knee_cycles", "3e6", "computations[0].components[1].knee_cycles: neni cislo"},
      {"stages", 7, "computations[0].components[1].stages: neni seznam"},
      {"stages", Json::array({"1", 2}), "computations[0].components[1].stages[1]: neni text"},
      {"expressions", Json::object({{"torque_Nm", 3}}),
       "computations[0].components[1].expressions.torque_Nm: neni text"},
      {"met", "ano", "computations[0].components[1].met: neni true ani false"},
      {"reserve", "1.2", "computations[0].components[1].reserve: neni cislo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.member);
    Json document = fixture();
    document["computations"][0]["components"][1][c.member] = c.value;
    const StudyOutcome outcome = parse_study_text(document.dump());
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, c.error);
  }
  Json document = fixture();
  document["computations"][1]["warnings"] = Json::array({"a", 1});
  EXPECT_EQ(parse_study_text(document.dump()).error, "computations[1].warnings[1]: neni text");
}

TEST(GrafReview, TheSinglePageOpensWithTheWarningsAndShowsWhatEachLifeRestsOn) {
  std::vector<ResultFile> files = read(fixture());
  const std::string page = render_page(files[0], "design_review.json");
  const std::string box = element(page, "<div class=\"warning\" id=\"varovani\">", "</div>");
  EXPECT_NE(box.find("<h2>POZOR: 2 varovani k vstupnim datum</h2>"), std::string::npos) << box;
  EXPECT_NE(box.find("<li>nejvyssi rychlost 4950.3 km/h (NL 2200 1/min v nejvyssim stupni) je mimo meze 20 az 200 "
                     "km/h; je RD v metrech?</li>"),
            std::string::npos);
  EXPECT_EQ(occurrences(box, "<li>"), 2u);
  EXPECT_LT(page.find("id=\"varovani\""), page.find("<section id=\"vstup\">"));
  EXPECT_EQ(render_page(files[1], "x").find("id=\"varovani\""), std::string::npos);  // no warnings, no box

  // The lives against the required lives, met and not met in words and marks, not colour alone.
  const std::string lives = element(page, "<table class=\"data components\">", "</table>");
  EXPECT_NE(
      lives.find("<th>axle drive pinion</th><td>axle</td><td>haibach</td><td>11</td><td>0.001734</td><td>57\u2009662"
                 "</td><td>652</td><td>50\u2009000 km</td><td>0.8671</td><td>1.15</td><td class=\"met yes\">&#10004; "
                 "splneno</td>"),
      std::string::npos)
      << lives;
  EXPECT_NE(
      lives.find("<td>2\u2009000 h jizdy</td><td>1.384</td><td>0.72</td><td class=\"met no\">&#10008; NESPLNENO</td>"),
      std::string::npos);
  // The definitions: S-N line with its knee, the expression the torque came from, the stages.
  const std::string definitions = element(page, "<table class=\"data definitions\">", "</table>");
  EXPECT_NE(
      definitions.find(
          "<th>axle drive pinion</th><td>axle</td><td class=\"text\">vsechny</td><td "
          "class=\"text\">haibach</td><td class=\"text\">upper: hladina L pri L/10 x MM (horni mez "
          "intervalu)</td><td>6</td><td>540.79</td><td>3\u2009000\u2009000</td><td>3\u2009000\u2009000</td><td>540.79"
          "</td><td class=\"text\">torque_Nm = 450 * 4.11 / UIK</td><td>50\u2009000 km</td>"),
      std::string::npos)
      << definitions;
  EXPECT_NE(
      definitions.find("<td class=\"text\">1, 2, 3</td><td class=\"text\">elementary</td><td class=\"text\">"
                       "middle: stred intervalu hladiny</td><td>3.3333333</td><td>700</td><td>2\u2009640\u2009000</td>"
                       "<td>&ndash;</td><td>&ndash;</td>"),
      std::string::npos);
  EXPECT_NE(page.find("table.data td.met.no {"), std::string::npos);

  // A component under several uses and their mix is defined once: its life stands against the
  // requirement per use, its definition does not change with the use.
  ResultFile uses = files[0];
  for (const ComponentLifeRow& c : files[0].components) {
    ComponentLifeRow mix = c;
    mix.conditions = "mix";
    mix.required->reserve = 0.5;
    mix.required->met = false;
    uses.components.push_back(mix);
  }
  const std::string both = render_page(uses, "x");
  EXPECT_EQ(occurrences(element(both, "<table class=\"data components\">", "</table>"), "data-component="), 4u);
  EXPECT_EQ(occurrences(element(both, "<table class=\"data definitions\">", "</table>"), "data-definition="), 2u);

  // A reserve just below 1 is not rounded up to a met 1.00; a component without damage meets
  // any requirement, its reserve has no figure.
  files[0].components[0].required->reserve = 0.99996;
  files[0].components[0].required->met = false;
  files[0].components[1].required->reserve.reset();
  files[0].components[1].required->met = true;
  const std::string edge = render_page(files[0], "x");
  EXPECT_NE(edge.find("<td>0.99996</td><td class=\"met no\">"), std::string::npos);
  EXPECT_NE(edge.find("<td>bez poskozeni</td><td class=\"met yes\">"), std::string::npos);
}

TEST(GrafReview, TheComparisonPageShowsEachVariantsSpeedWarningsAndVerdicts) {
  const std::string page = render_comparison(variants_of(read(fixture())));
  // The warnings under the variant that has them, and only that one.
  const std::string box = element(page, "<div class=\"warning\" id=\"varovani\">", "</div>");
  EXPECT_NE(box.find("<h2>POZOR: 2 varovani k vstupnim datum u 1 z 2 variant</h2>"), std::string::npos) << box;
  EXPECT_NE(box.find("<h3>A: UIK=3.42 (88.4 km/h) <span class=\"sub\">design_review.json #1</span></h3>"),
            std::string::npos);
  EXPECT_EQ(box.find("B: "), std::string::npos);

  // The average speed of each variant beside its results: the table of variants and the key.
  const std::string variants = element(page, "<table class=\"data variants\">", "</table>");
  EXPECT_NE(variants.find("<th>LC [km]</th><th>Prumerna rychlost [km/h]</th>"), std::string::npos);
  EXPECT_NE(variants.find("<td>100</td><td>88.4</td><td>UIK=3.42</td>"), std::string::npos) << variants;
  EXPECT_NE(variants.find("<td>100</td><td>80.5</td><td>UIK=4.11</td>"), std::string::npos);
  const std::string chart = element(page, "<svg class=\"spectrum comparison\"", "</svg>");
  EXPECT_NE(chart.find(">B: UIK=4.11 (80.5 km/h)</text>"), std::string::npos);

  // Per component and variant the life, the reserve and met or not; then the definitions.
  const struct {
    const char* row;
    const char* cells;
  } rows[] = {
      {"axle drive pinion\" data-variant=\"A\"",
       "<td>57\u2009662</td><td>652</td><td>50\u2009000 km</td><td>0.8671</td><td>1.15"
       "</td><td class=\"met yes\">&#10004; splneno</td>"},
      {"axle drive pinion\" data-variant=\"B\"",
       "<td>34\u2009150</td><td>424</td><td>50\u2009000 km</td><td>1.464</td><td>0.68"
       "</td><td class=\"met no\">&#10008; NESPLNENO</td>"},
      {"wheel bearing\" data-variant=\"A\"", "<td>0.72</td><td class=\"met no\">&#10008; NESPLNENO</td>"},
      {"wheel bearing\" data-variant=\"B\"", "<td>1.31</td><td class=\"met yes\">&#10004; splneno</td>"},
  };
  const std::string lives = element(page, "<table class=\"data component-lives\">", "</table>");
  for (const auto& r : rows) {
    SCOPED_TRACE(r.row);
    const std::string row = element(lives, "<tr data-component=\"" + std::string(r.row), "</tr>");
    EXPECT_NE(row.find(r.cells), std::string::npos) << row;
  }
  const std::string definitions = element(page, "<table class=\"data definitions\">", "</table>");
  EXPECT_NE(
      element(definitions, "<tr data-component=\"axle drive pinion\" data-variant=\"B\"", "</tr>")
          .find(
              "<td>450</td><td>3\u2009000\u2009000</td><td>3\u2009000\u2009000</td><td>450</td><td class=\"text\">torque_Nm = "
              "450 * 4.11 / UIK</td>"),
      std::string::npos);
  EXPECT_NE(page.find("<a href=\"#soucasti\">Soucasti</a>"), std::string::npos);
}

}  // namespace
}  // namespace vorta::graf
