// Comparison pages of studies in groups: the items variants are grouped and selected by, groups
// compared each against its own first variant, the marks of the summary table, small multiples
// for large groups; and the program's options for them, and its refusal of a page too large.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "comparison.hpp"
#include "component_uses.hpp"
#include "groups.hpp"
#include "study_reader.hpp"
#include "summary.hpp"
#include "support/paths.hpp"
#include "test_files.hpp"

namespace vorta::graf {
namespace {

using testing::occurrences;

namespace fs = std::filesystem;
using testing::data_file;
using testing::fresh_folder;
using testing::kData;
using testing::read_text;
using testing::run_command;
using testing::shell_quoted;
using testing::with_samples;

// Returns the first `open` in `page` through the end of the first `close` after it, with both tags
// kept. For example, element("a<b>x</b><b>y</b>", "<b>", "</b>") gives "<b>x</b>". A missing
// `open` gives an empty string, so later finds in it fail the test instead of reading a wrong part
// of the page.
std::string element(const std::string& page, const std::string& open, const std::string& close) {
  const size_t start = page.find(open);
  if (start == std::string::npos) return {};
  return page.substr(start, page.find(close, start) + close.size() - start);
}

// Item names typed in Czech or English map to one name. The vehicle and aggregate come back with
// their padding trimmed. A value the study set (UIK 3.73) wins over the basic data's (4.11). Items
// that neither the keys nor the settings know give no value.
TEST(GrafGroups, ItemsComeFromTheKeysWhatTheStudySetAndTheBasicData) {
  ResultFile f;
  f.input.vehicle = "TAHAC 4X2 16S       ";
  f.input.aggregate_name = "PREVODOVKY              ";
  f.source = "studie/tahac-16s.dat";
  f.conditions = "12/16";
  f.settings = "UIK=3.73, LC=1000, TR=[2,3]";
  f.input.UIK = 4.11;  // the basic data's value; the study set 3.73
  f.input.MM = 1500.0;
  const struct {
    const char* typed;
    std::optional<std::string> value;
  } items[] = {
      {"vozidlo", "TAHAC 4X2 16S"}, {"Vehicle", "TAHAC 4X2 16S"}, {"podminky", "12/16"}, {"aggregate", "PREVODOVKY"},
      {"uik", "3.73"},              {"LC", "1000"},               {"TR", "[2,3]"},       {"MM", "1500"},
      {"UIG(3)", std::nullopt},     {"XYZ", std::nullopt},
  };
  for (const auto& c : items) {
    SCOPED_TRACE(c.typed);
    // item_name turns the typed name into the canonical one before item_value looks it up, so
    // "vozidlo" and "Vehicle" find the same item.
    EXPECT_EQ(item_value(f, item_name(c.typed)), c.value);
  }

  // Numbers match by value, so 3.730 matches 3.73 but 3.7 does not. A vehicle matches by its
  // source file's stem, with or without ".dat", or by its name ignoring case. A part of a name or
  // of the conditions does not match.
  const struct {
    const char* item;
    const char* typed;
    bool match;
  } matches[] = {
      {"UIK", "3.730", true},          {"UIK", "3.7", false},           {"vehicle", "tahac-16s", true},
      {"vehicle", "tahac-16s.dat", true}, {"vehicle", "Tahac 4x2 16s", true}, {"vehicle", "tahac", false},
      {"conditions", "12/16", true},   {"conditions", "12", false},
  };
  for (const auto& c : matches) {
    SCOPED_TRACE(std::string(c.item) + "=" + c.typed);
    const std::string item = item_name(c.item);
    // This dereferences without a check, so each item in the table must be one that item_value
    // finds in `f`.
    EXPECT_EQ(value_matches(f, item, *item_value(f, item), c.typed), c.match);
  }
}

// parse_selection returns an empty string on success and a message otherwise. It splits the values
// at commas, dropping the spaces after them, and stores the canonical item name. A missing '=', an
// empty item, no values or an empty value between commas are each refused.
TEST(GrafGroups, SelectionsAreReadOrRefused) {
  Selection s;
  EXPECT_EQ(parse_selection("UIK=3.7, 4.11", s), "");
  EXPECT_EQ(s.item, "UIK");
  EXPECT_EQ(s.values, (std::vector<std::string>{"3.7", "4.11"}));
  EXPECT_EQ(parse_selection("vozidlo=tahac-16s", s), "");
  EXPECT_EQ(s.item, "vehicle");
  for (const char* bad : {"UIK", "=3.7", "UIK=", "UIK=3.7,,4.11"}) {
    SCOPED_TRACE(bad);
    EXPECT_NE(parse_selection(bad, s), "");
  }
}

// Groups appear in the order their first member appears, and members keep the study's order.
// Traced: (B,3.7) gets 0 and 4, (A,3.7) gets 1, (B,4.11) gets 2 and (A,4.11) gets 3.
TEST(GrafGroups, NestedGroupsKeepTheOrderOfTheStudy) {
  std::vector<Variant> variants;
  for (const auto& [vehicle, uik] : std::vector<std::pair<const char*, const char*>>{
           {"B", "3.7"}, {"A", "3.7"}, {"B", "4.11"}, {"A", "4.11"}, {"B", "3.7"}}) {
    Variant v;
    v.file.input.vehicle = vehicle;
    v.file.settings = std::string("UIK=") + uik;
    variants.push_back(v);
  }
  const std::vector<VariantGroup> groups = group_variants(variants, {"vehicle", "UIK"});
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[0].keys, (std::vector<std::pair<std::string, std::string>>{{"vehicle", "B"}, {"UIK", "3.7"}}));
  EXPECT_EQ(groups[0].members, (std::vector<std::size_t>{0, 4}));
  EXPECT_EQ(groups[1].members, (std::vector<std::size_t>{1}));
  EXPECT_EQ(groups[2].members, (std::vector<std::size_t>{2}));
  EXPECT_EQ(groups[3].keys[1].second, "4.11");
  // With no items to group by, all variants form a single group.
  EXPECT_EQ(group_variants(variants, {}).size(), 1u);
  // unknown_item returns the first item that no variant has. Here that is LC, since the settings
  // set only UIK.
  EXPECT_EQ(unknown_item(variants, {"vehicle", "LC", "UIK"}), "LC");
}

// column_marks lists the indices of the best and worst known values. Every index that ties is
// listed. Nothing is marked when fewer than two values are known or when all known values are
// equal.
TEST(GrafGroups, MarksAreTheBestAndWorstOfTheKnownValues) {
  using V = std::vector<std::optional<double>>;
  using I = std::vector<std::size_t>;
  const struct {
    const char* what;
    V values;
    bool higher_is_better;
    I best, worst;
  } cases[] = {
      {"lower is better", {2.0, 1.0, 3.0}, false, {1}, {2}},
      {"higher is better", {2.0, 1.0, 3.0}, true, {2}, {1}},
      {"ties are all marked", {1.0, 3.0, 1.0, 3.0}, false, {0, 2}, {1, 3}},
      {"unknown values are left out", {std::nullopt, 5.0, 4.0}, true, {1}, {2}},
      {"one known value is no comparison", {std::nullopt, 5.0}, true, {}, {}},
      {"alike values are no comparison", {2.0, 2.0}, true, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Marks marks = column_marks(c.values, c.higher_is_better);
    EXPECT_EQ(marks.best, c.best);
    EXPECT_EQ(marks.worst, c.worst);
  }
}

// A reserve is printed with its two decimals unless that would round a value below 1 up to "1.00".
// Then more digits are shown, so 0.996 prints as "0.996", not "1.00". Verdict figures print a
// cross for 0 and a check for 1, and an unknown value prints an en dash.
TEST(GrafGroups, AReserveJustBelowOneIsNeverShownAsMet) {
  Figure reserve;
  reserve.key = "reserve:pinion";
  reserve.decimals = 2;
  Figure met = reserve;
  met.key = "met:pinion";
  met.verdict = true;
  const std::pair<double, const char*> cases[] = {
      {1.004, "1.00"}, {0.996, "0.996"}, {0.99996, "0.99996"}, {1.0, "1.00"}, {0.5, "0.50"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(figure_text(reserve, value), text) << value;
  EXPECT_EQ(figure_text(reserve, std::nullopt), "&ndash;");
  EXPECT_EQ(figure_text(met, 0.0), "&#10008; NESPLNENO");
  EXPECT_EQ(figure_text(met, 1.0), "&#10004; splneno");
}

// Variants of the design-review study (UIK 3.42 at 88.4 km/h, 4.11 at 80.5 km/h) under other
// vehicle names: `order` names for each variant which of the two computations it is.
std::vector<Variant> variants_of(const std::vector<std::pair<const char*, int>>& order) {
  const StudyOutcome study = parse_study_text(read_text(kData / "design_review.json"));
  EXPECT_TRUE(study.ok) << study.error;
  std::vector<Variant> variants;
  for (const auto& [vehicle, n] : order) {
    Variant v;
    // Letters follow position: the size before the push gives A for the first variant, B for the
    // second, and so on.
    v.letter = std::string(1, static_cast<char>('A' + variants.size()));
    v.source = "design_review.json";
    // at() throws if `n` is not the index of one of the study's computations, so `order` may name
    // only 0 or 1.
    v.file = study.computations.at(static_cast<std::size_t>(n));
    v.file.input.vehicle = vehicle;
    variants.push_back(v);
  }
  return variants;
}

// The cells of a table row, as written.
std::vector<std::string> cells_of(const std::string& row) {
  std::vector<std::string> cells;
  // Each cell runs from "<td" up to, but not including, "</td>". Its opening tag stays in, so
  // callers can check the cell's class. The search restarts one past the last match.
  for (size_t at = row.find("<td"); at != std::string::npos; at = row.find("<td", at + 1))
    cells.push_back(row.substr(at, row.find("</td>", at) - at));
  return cells;
}

TEST(GrafGroups, EachGroupIsComparedWithItsOwnFirstVariant) {
  // Group X: A (3.42), B (4.11); group Y: C (4.11), D (3.42).
  const std::vector<Variant> variants = variants_of({{"X", 0}, {"X", 1}, {"Y", 1}, {"Y", 0}});
  // Grouping by vehicle makes X (A, B) and Y (C, D). Their sections are numbered skupina-1 and
  // skupina-2 in that order.
  const std::string page = render_comparison(variants, group_variants(variants, {"vehicle"}), {"vehicle"});
  EXPECT_NE(page.find("4 variant v 2 skupinach podle vozidlo"), std::string::npos);
  const std::string x = element(page, "<section class=\"run group\" id=\"skupina-1\"", "</section>");
  const std::string y = element(page, "<section class=\"run group\" id=\"skupina-2\"", "</section>");
  EXPECT_NE(x.find("<h3>Rozdily vuci variante A</h3>"), std::string::npos);
  EXPECT_NE(y.find("<h3>Rozdily vuci variante C</h3>"), std::string::npos);
  EXPECT_NE(y.find("vychozi varianta C"), std::string::npos);
  // The speed of D against C, not against A (where it would be 0 %); B against A is -9.0 %.
  EXPECT_NE(element(x, "<tr><th>prumerna rychlost [km/h]</th>", "</tr>").find("<td class=\"down\">-9.0 %</td>"),
            std::string::npos);
  // Traced: D's 88.4 km/h against C's 80.5 km/h is 7.9 / 80.5 = +9.8 %. B's 80.5 against A's 88.4
  // is -7.9 / 88.4 = -9.0 %.
  EXPECT_NE(element(y, "<tr><th>prumerna rychlost [km/h]</th>", "</tr>").find("<td class=\"up\">+9.8 %</td>"),
            std::string::npos);
  // Group Y's section never refers to variant A, which belongs to group X.
  EXPECT_EQ(y.find("data-variant=\"A\""), std::string::npos);

  // The summary marks within each group: the faster variant's speed best, the slower's worst.
  const std::string summary = element(page, "<table class=\"data summary\">", "</table>");
  const std::string head = element(summary, "<thead>", "</thead>");
  // Counts the figure columns before the speed column by stepping through each "<th data-figure="
  // that starts before the speed header.
  size_t speed = 0;
  for (size_t at = head.find("<th data-figure="); at < head.find("data-figure=\"speed\""); at = head.find("<th data-figure=", at + 1))
    ++speed;
  // Each group gets one heading row in the summary table.
  EXPECT_EQ(occurrences(summary, "<tr class=\"group-row\""), 2u);
  const struct {
    const char* variant;
    const char* mark;
  } rows[] = {{"A", "best"}, {"B", "worst"}, {"C", "worst"}, {"D", "best"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.variant);
    const std::vector<std::string> cells =
        cells_of(element(summary, "<tr data-variant=\"" + std::string(r.variant) + "\"", "</tr>"));
    // Vehicle, conditions, aggregate and the items the study set come before the figures.
    const size_t at = 3 + occurrences(head, "<th data-item=") + speed;
    ASSERT_GT(cells.size(), at);
    // rfind with position 0 returns 0 only when the cell starts with the given tag, so this checks
    // the cell's class and nothing after it.
    EXPECT_EQ(cells[at].rfind("<td class=\"" + std::string(r.mark) + "\">", 0), 0u) << cells[at];
  }
}

TEST(GrafGroups, AGroupOfMoreThanEightVariantsIsDrawnAsSmallMultiples) {
  // Exactly kOverlayLimit variants are still drawn over each other; one more switches the page to
  // small multiples.
  for (const std::size_t n : {kOverlayLimit, kOverlayLimit + 1}) {
    SCOPED_TRACE(n);
    std::vector<std::pair<const char*, int>> order;
    // The variants alternate between the two computations, so neighbouring curves differ.
    for (std::size_t k = 0; k < n; ++k) order.push_back({"X", static_cast<int>(k % 2)});
    const std::string page = render_comparison(variants_of(order));
    const bool multiples = n > kOverlayLimit;
    // Overlay pages have two comparison spectra. Small multiples replace them with one panel per
    // variant for each of the two spectra, which gives 2 * n panels.
    EXPECT_EQ(occurrences(page, "<svg class=\"spectrum comparison\""), multiples ? 0u : 2u);
    // A panel per variant and reference, each but the reference's own drawn over the reference.
    EXPECT_EQ(occurrences(page, "<svg class=\"spectrum multiple\""), multiples ? 2 * n : 0u);
    // In small multiples, A, the reference, is drawn in every panel, 2 * n times. Overlaid, it
    // appears once in each of the two spectra.
    EXPECT_EQ(occurrences(page, "<path class=\"curve total variant\" data-variant=\"A\""), multiples ? 2 * n : 2u);
    EXPECT_EQ(page.find("<table class=\"data differences long\">") != std::string::npos, multiples);
    EXPECT_EQ(page.find("<table class=\"data small utilization\"") != std::string::npos, multiples);
    // Whatever the drawing, the summary keeps one row per variant.
    EXPECT_EQ(occurrences(element(page, "<table class=\"data summary\">", "</table>"), "<tr data-variant="), n);
  }
}

// Uses appear as columns in their order, with the mix headed "smes". In each row the shortest life
// among the uses other than the mix is marked.
TEST(GrafGroups, ComponentLivesByUseMarkTheUseThatWearsEachMost) {
  ResultFile f;
  const struct {
    const char* name;
    const char* use;
    double life;
  } lives[] = {{"pinion", "11", 100}, {"pinion", "12/16", 50}, {"pinion", "mix", 70},
               {"shaft", "11", 10},   {"shaft", "12/16", 20},  {"shaft", "mix", 5}};
  for (const auto& l : lives) {
    ComponentLifeRow c;
    c.name = l.name;
    c.conditions = l.use;
    c.life_km = l.life;
    f.components.push_back(c);
  }
  std::string h;
  component_use_table(h, f);
  EXPECT_NE(h.find("<th data-use=\"11\">11</th><th data-use=\"12/16\">12/16</th><th data-use=\"mix\">smes</th>"),
            std::string::npos)
      << h;
  // The shortest life among the uses, never the mix's, however short.
  EXPECT_NE(h.find("<tr data-uses-of=\"pinion\"><th>pinion</th><td>100</td><td class=\"shortest\"><b>50 &#9660;</b>"
                   "</td><td>70</td></tr>"),
            std::string::npos);
  // The shaft's 10 km is marked although the mix gives 5 km: the mix is never a candidate.
  EXPECT_NE(h.find("<tr data-uses-of=\"shaft\"><th>shaft</th><td class=\"shortest\"><b>10 &#9660;</b></td><td>20"
                   "</td><td>5</td></tr>"),
            std::string::npos);
  // Without a mix there is nothing to set side by side.
  f.components.erase(std::remove_if(f.components.begin(), f.components.end(),
                                    [](const ComponentLifeRow& c) { return c.conditions == "mix"; }),
                     f.components.end());
  std::string none;
  component_use_table(none, f);
  // Once the mix rows are removed, the table is not written at all, so the output stays empty.
  EXPECT_EQ(none, "");

  // On the page of the sample job: the heavy use (14) wears each of the four components most.
  const fs::path folder = with_samples("groups-uses");
  // The && chain runs graf only when calc has succeeded, so a failure of either gives a non-zero
  // status.
  ASSERT_EQ(run_command("cd " + shell_quoted(folder.string()) + " && " + shell_quoted(test::calc_binary()) +
                        " --job tahac-16s-zivotnost.toml > /dev/null 2>&1 && " + shell_quoted(test::graf_binary()) +
                        " tahac-16s-zivotnost.json > /dev/null"),
            0);
  const std::string table =
      element(read_text(folder / "tahac-16s-zivotnost.html"), "<table class=\"data component-uses\">", "</table>");
  EXPECT_EQ(occurrences(table, "<tr data-uses-of="), 4u);
  for (size_t at = table.find("<tr data-uses-of="); at != std::string::npos; at = table.find("<tr data-uses-of=", at + 1)) {
    const std::vector<std::string> cells = cells_of(table.substr(at, table.find("</tr>", at) - at));
    // The columns are ordered 11, 12, 14 and the mix, so cells[2] is the heavy use.
    ASSERT_EQ(cells.size(), 4u);  // 11, 12, 14 and the mix
    EXPECT_EQ(cells[2].rfind("<td class=\"shortest\">", 0), 0u) << cells[2];
  }
  fs::remove_all(folder);
}

// ---- The program ----------------------------------------------------------------------------

struct Outcome {
  // The status stays -1 until a command has run.
  int status = -1;
  std::string out, err;
};

// The arguments are put into the shell line unquoted, so the shell splits them; this lets "''"
// pass an empty argument. Output goes through .out and .err, which are deleted after reading so
// later runs and existence checks don't see them.
Outcome graf(const fs::path& folder, const std::string& arguments) {
  Outcome r;
  r.status = run_command("cd " + shell_quoted(folder.string()) + " && " + shell_quoted(test::graf_binary()) + " " +
                         arguments + " > .out 2> .err");
  r.out = read_text(folder / ".out");
  r.err = read_text(folder / ".err");
  fs::remove(folder / ".out");
  fs::remove(folder / ".err");
  return r;
}

TEST(GrafGroupsProgram, GroupsAndSelectionsAsAsked) {
  const fs::path folder = with_samples("groups-program");
  // The study has two vehicles times two UIK values, four variants in all.
  ASSERT_EQ(run_command("cd " + shell_quoted(folder.string()) + " && " + shell_quoted(test::calc_binary()) +
                        " tahac-16s.dat autobus.dat -c 11 --vary UIK=3.7,4.11 --json s.json 2> /dev/null"),
            0);
  const struct {
    std::string arguments;
    const char* page;
    size_t groups;  // sections of groups; none: the page of one group
    size_t variants;
  } cases[] = {
      {"s.json", "s-srovnani.html", 2, 4},       // a study of two vehicles: by vehicle
      {"s.json -g none", "s-srovnani.html", 0, 4},
      {"s.json --group-by vozidlo -g UIK", "s-srovnani.html", 4, 4},
      {"s.json -g vehicle,UIK", "s-srovnani.html", 4, 4},
      {"s.json -g UIK --output u.html", "u.html", 2, 4},
      {"s.json -s vehicle=autobus", "s-srovnani.html", 0, 2},  // one vehicle left
      {"s.json -s vehicle=autobus -s UIK=4.110", "s.html", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Outcome r = graf(folder, c.arguments);
    ASSERT_EQ(r.status, 0) << r.err;
    // stdout holds a single line, naming the page written. A comparison page defaults to
    // "<name>-srovnani.html", and a single variant's page to "<name>.html".
    EXPECT_EQ(r.out, "vorta-graf: stranka " + std::string(c.page) + "\n");
    const std::string page = read_text(folder / c.page);
    EXPECT_EQ(occurrences(page, "<section class=\"run group\""), c.groups);
    // A single variant gets its own page with no summary table, so the test checks for its setting
    // instead. "UIK=4.110" selected it by value.
    if (c.variants > 1)
      EXPECT_EQ(occurrences(element(page, "<table class=\"data summary\">", "</table>"), "<tr data-variant="),
                c.variants);
    else
      EXPECT_NE(page.find("UIK=4.11"), std::string::npos);
    fs::remove(folder / c.page);
  }

  // Usage errors exit with status 2 and print nothing on stdout. Messages given with a trailing
  // newline must end the error output as written; the others may be followed by more text.
  const struct {
    std::string arguments;
    int status;
    std::string message;
  } refused[] = {
      {"s.json -g XYZ", 2, "vorta-graf: --group-by XYZ: polozku nema zadna varianta; povoleno vehicle"},
      {"s.json -s XYZ=1", 2, "vorta-graf: --select XYZ: polozku nema zadna varianta"},
      {"s.json -s UIK=5.29", 2, "vorta-graf: --select UIK: zadna varianta nema nekterou z hodnot\n"},
      {"s.json -s UIK", 2, "vorta-graf: --select UIK: ocekavano POLOZKA=H1,H2,...\n"},
      {"s.json -g", 2, "vorta-graf: za -g chybi hodnota\n"},
      {"s.json --output", 2, "vorta-graf: za --output chybi hodnota\n"},
      {"s.json --select ''", 2, "vorta-graf: za --select chybi hodnota\n"},
      {"s.json --pdf --xyz", 2, "vorta-graf: neznamy parametr --pdf\n"},  // the first, as typed
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.arguments);
    const Outcome r = graf(folder, c.arguments);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // Every successful case deleted its page, so this shows that no refused run wrote one.
  EXPECT_FALSE(fs::exists(folder / "s-srovnani.html"));

  const Outcome version = graf(folder, "--version");
  EXPECT_EQ(version.status, 0);
  // VORTA_VERSION is joined to the literals around it at compile time.
  EXPECT_EQ(version.out, "vorta-graf " VORTA_VERSION "\n");
  const Outcome help = graf(folder, "--help");
  EXPECT_NE(help.out.find("-g, --group-by POLOZKA"), std::string::npos);
  EXPECT_NE(help.out.find("vice nez " + std::to_string(kMostVariants) + " variantami se nezapise"), std::string::npos);
  fs::remove_all(folder);
}

// A page of more variants than a browser opens readily is refused whole, before anything is
// written; one of just so many is written.
TEST(GrafGroupsProgram, APageOfTooManyVariantsIsRefusedWithAHint) {
  const fs::path folder = fresh_folder("groups-too-many");
  fs::copy_file(data_file("typical"), folder / "t.txt");
  // Builds an argument string that names the same file `n` times, each read as one variant.
  auto times = [](std::size_t n) {
    std::string arguments;
    for (std::size_t k = 0; k < n; ++k) arguments += " t.txt";
    return arguments;
  };
  const Outcome refused = graf(folder, times(kMostVariants + 1) + " -o page.html --csv tables");
  // Too many variants exits with status 1, not the 2 of usage errors. Neither the page nor the CSV
  // tables folder is created.
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err.find("vorta-graf: " + std::to_string(kMostVariants + 1) +
                             " variant je na jednu stranku prilis mnoho (nejvyse " + std::to_string(kMostVariants) +
                             ": "),
            std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("vyberte varianty (--select POLOZKA=H1,H2,...)"), std::string::npos);
  EXPECT_FALSE(fs::exists(folder / "page.html"));
  EXPECT_FALSE(fs::exists(folder / "tables"));

  // Exactly kMostVariants variants are still written.
  const Outcome written = graf(folder, times(kMostVariants) + " -o page.html");
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_TRUE(fs::exists(folder / "page.html"));
  fs::remove_all(folder);
}

}  // namespace
}  // namespace vorta::graf
