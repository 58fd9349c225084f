// Pages of a large study as a browser lays them out: the sample vehicles over every admitted code
// and two swept items, grouped by vehicle; a selected subset; the marks of the summary table.
// Headless Chromium loads a copy of each page with a script added at its end that measures the
// boxes of the sections, the small charts and the legends and writes them into the document, whose
// DOM is then read back (the pages themselves have no script). Screenshots are kept in the build
// folder (graf-artifacts/).
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "support/paths.hpp"
#include "test_files.hpp"

namespace vorta::graf {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using testing::read_text;
using testing::run_command;
using testing::shell_quoted;
using testing::with_samples;
using testing::write_text;

using testing::kChromium;

// The grouped study's page is the largest these tests open.
std::string chromium(const fs::path& profile, const std::string& action, const fs::path& page) {
  return testing::chromium(profile, action, page, 90);
}

// Measures the page in the browser: each group's section, the panels of the small multiples (do
// two overlap, does a panel's name leave its panel), the legend texts of the overlay charts (do two
// overlap), the rows of the summary table with their cells' texts and marks, and the mark shown
// after a best value.
constexpr const char* kMeasure = R"(<pre id="boxes"></pre><script>
(function () {
  const box = e => e.getBoundingClientRect();
  const overlap = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 &&
                            b.top < a.bottom - 0.5;
  const out = {sections: [], panels: 0, panelOverlaps: 0, titleOverflows: 0, legends: 0, legendOverlaps: 0,
               heads: [], rows: [], bestMark: "", worstMark: ""};
  for (const s of document.querySelectorAll("section.group")) {
    const r = box(s);
    out.sections.push({group: s.dataset.group, variants: +s.dataset.variants, top: r.top, bottom: r.bottom,
                       heading: s.querySelector("h2").textContent});
  }
  for (const grid of document.querySelectorAll(".multiples")) {
    const panels = [...grid.querySelectorAll("svg.multiple")].filter(p => box(p).width > 0);
    const rects = panels.map(box);
    out.panels += panels.length;
    for (let i = 0; i < rects.length; ++i) {
      for (let j = i + 1; j < rects.length; ++j) if (overlap(rects[i], rects[j])) out.panelOverlaps++;
      const t = box(panels[i].querySelector("text.panel-title"));
      if (t.left < rects[i].left - 0.5 || t.right > rects[i].right + 0.5) out.titleOverflows++;
    }
  }
  for (const svg of document.querySelectorAll("svg.comparison")) {
    const frame = box(svg);
    if (frame.width == 0) continue;
    const texts = [...svg.querySelectorAll("text.legend")].map(box);
    out.legends += texts.length;
    for (let i = 0; i < texts.length; ++i) {
      for (let j = i + 1; j < texts.length; ++j) if (overlap(texts[i], texts[j])) out.legendOverlaps++;
      if (texts[i].right > frame.right + 0.5) out.legendOverlaps++;
    }
  }
  const table = document.querySelector("table.summary");
  if (table) {
    out.heads = [...table.querySelectorAll("thead th")].map(th => th.textContent);
    for (const tr of table.querySelectorAll("tbody tr[data-variant]"))
      out.rows.push({variant: tr.dataset.variant, group: tr.dataset.group,
                     cells: [...tr.children].map(c => [c.textContent, c.className])});
    const best = table.querySelector("td.best"), worst = table.querySelector("td.worst");
    if (best) out.bestMark = getComputedStyle(best, "::after").content;
    if (worst) out.worstMark = getComputedStyle(worst, "::after").content;
  }
  document.getElementById("boxes").textContent = JSON.stringify(out);
})();
</script>
)";

// The boxes of a page as the browser measured them.
Json measured(const fs::path& page, const fs::path& work) {
  std::string text = read_text(page);
  const size_t end = text.rfind("</body>");
  EXPECT_NE(end, std::string::npos);
  if (end == std::string::npos) return Json::object();
  text.insert(end, kMeasure);
  const fs::path copy = work / ("measured-" + page.filename().string());
  write_text(copy, text);
  const fs::path dom = work / (page.stem().string() + "-dom.html");
  EXPECT_EQ(run_command(chromium(work / ("profile-" + page.stem().string()), "--dump-dom", copy) + " > " +
                        shell_quoted(dom.string()) + " 2> " + shell_quoted((work / "chromium.log").string())),
            0)
      << read_text(work / "chromium.log");
  const std::string d = read_text(dom);
  const size_t open = d.find("<pre id=\"boxes\">");
  if (open == std::string::npos) return Json::object();
  const size_t start = open + 16;
  const Json boxes = Json::parse(d.substr(start, d.find("</pre>", start) - start), nullptr, false);
  EXPECT_FALSE(boxes.is_discarded()) << d.substr(start, 300);
  return boxes.is_discarded() ? Json::object() : boxes;
}

void screenshot(const fs::path& page, const fs::path& work, const std::string& name, const std::string& size) {
  const fs::path shot = test::graf_artifacts() / name;
  fs::remove(shot);
  EXPECT_EQ(run_command(chromium(work / "profile-shot", "--screenshot=" + shell_quoted(shot.string()) +
                                                            " --window-size=" + size,
                                 page) +
                        " > /dev/null 2>&1"),
            0);
  EXPECT_EQ(read_text(shot).substr(0, 8), "\x89PNG\r\n\x1a\n");
}

// A number of the summary table as the page writes it: thin spaces between thousands, a mark of
// a best or worst value only in the stylesheet.
std::optional<double> number(const std::string& text) {
  std::string digits;
  for (char c : text)
    if ((c >= '0' && c <= '9') || c == '.' || c == '-') digits += c;
  if (digits.empty() || digits == "-") return std::nullopt;
  return std::stod(digits);
}

// The sample vehicles over every code they admit and two swept items: the study and its pages,
// made once for the tests below.
class GrafGroupsInBrowser : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!fs::exists(kChromium)) return;
    work_ = new fs::path(with_samples("groups-browser"));
    fs::create_directories(test::graf_artifacts());
    const std::string in = "cd " + shell_quoted(work_->string()) + " && ";
    ASSERT_EQ(run_command(in + shell_quoted(test::calc_binary()) +
                          " *.dat -c all --path-shares 0.7,0.3 --vary UIK=3.7,4.11,4.56 --vary LC=100,1000 "
                          "--json study.json 2> /dev/null"),
              0);
    study_ = new Json(Json::parse(read_text(*work_ / "study.json")));
  }
  static void TearDownTestSuite() {
    if (work_) fs::remove_all(*work_);
    delete work_;
    delete study_;
    work_ = nullptr;
    study_ = nullptr;
  }
  void SetUp() override {
    if (!fs::exists(kChromium)) GTEST_SKIP() << "chromium is not installed (scripts/setup.sh installs it)";
  }
  static fs::path page(const std::string& arguments, const std::string& name) {
    const fs::path p = test::graf_artifacts() / name;
    EXPECT_EQ(run_command("cd " + shell_quoted(work_->string()) + " && " + shell_quoted(test::graf_binary()) +
                          " study.json " + arguments + " -o " + shell_quoted(p.string()) + " > /dev/null"),
              0);
    return p;
  }
  static fs::path* work_;
  static Json* study_;
};

fs::path* GrafGroupsInBrowser::work_ = nullptr;
Json* GrafGroupsInBrowser::study_ = nullptr;

TEST_F(GrafGroupsInBrowser, AStudyOfSevenVehiclesHasASectionPerVehicle) {
  // The computations of each vehicle, in the order of the study.
  std::vector<std::string> files;
  std::map<std::string, int> computations;
  for (const Json& c : (*study_)["computations"]) {
    const std::string file = c["request"]["vehicle_file"];
    if (computations[file]++ == 0) files.push_back(file);
  }
  ASSERT_EQ(files.size(), 7u);
  ASSERT_GT((*study_)["computations"].size(), 400u);

  const fs::path p = page("", "grouped.html");
  const Json boxes = measured(p, *work_);
  const Json& sections = boxes["sections"];
  ASSERT_EQ(sections.size(), 7u);
  double bottom = 0;
  int panels = 0;
  for (std::size_t g = 0; g < sections.size(); ++g) {
    SCOPED_TRACE(files[g]);
    EXPECT_EQ(sections[g]["variants"], computations[files[g]]);
    EXPECT_NE(sections[g]["heading"].get<std::string>().find("Skupina " + std::to_string(g + 1) + ": vozidlo "),
              std::string::npos);
    // One below the other, none over another.
    EXPECT_GE(sections[g]["top"].get<double>(), bottom);
    EXPECT_GT(sections[g]["bottom"].get<double>(), sections[g]["top"].get<double>());
    bottom = sections[g]["bottom"];
    panels += computations[files[g]];
  }
  // Every variant of these groups of more than eight has its small chart, none over another and
  // each with its name inside it.
  EXPECT_EQ(boxes["panels"], panels);
  EXPECT_EQ(boxes["panelOverlaps"], 0);
  EXPECT_EQ(boxes["titleOverflows"], 0);
  EXPECT_EQ(boxes["rows"].size(), (*study_)["computations"].size());
  screenshot(p, *work_, "grouped.png", "1400,3200");
}

TEST_F(GrafGroupsInBrowser, ASelectedSubsetShowsOnlyTheVariantsThatMatch) {
  const fs::path p = page("-s vehicle=tahac-16s,autobus -s UIK=3.7 -s LC=1000 -s conditions=11,12,13", "selected.html");
  const Json boxes = measured(p, *work_);
  ASSERT_EQ(boxes["sections"].size(), 2u);
  for (const Json& s : boxes["sections"]) EXPECT_EQ(s["variants"], 3);
  // Groups of three: one chart of them all with its legend, no two names over each other.
  EXPECT_EQ(boxes["panels"], 0);
  EXPECT_GE(boxes["legends"], 6);
  EXPECT_EQ(boxes["legendOverlaps"], 0);
  // The rows of the summary: both vehicles, each only with the values asked for.
  const Json& heads = boxes["heads"];
  auto column = [&heads](const std::string& name) {
    for (std::size_t k = 0; k < heads.size(); ++k)
      if (heads[k] == name) return k;
    return heads.size();
  };
  ASSERT_EQ(boxes["rows"].size(), 6u);
  std::map<std::string, int> vehicles;
  for (const Json& row : boxes["rows"]) {
    const Json& cells = row["cells"];
    ++vehicles[cells[column("Vozidlo")][0].get<std::string>()];
    EXPECT_EQ(cells[column("UIK")][0], "3.7");
    EXPECT_EQ(cells[column("LC")][0], "1000");
    const std::string code = cells[column("Podminky")][0];
    EXPECT_TRUE(code == "11" || code == "12" || code == "13") << code;
  }
  EXPECT_EQ(vehicles.size(), 2u);
  screenshot(p, *work_, "selected.png", "1400,2600");
}

TEST_F(GrafGroupsInBrowser, TheSummaryMarksTheBestAndWorstOfEachColumnWithinItsGroup) {
  const fs::path p = page("", "grouped.html");
  const Json boxes = measured(p, *work_);
  EXPECT_EQ(boxes["bestMark"], "\" \u2605\"");
  EXPECT_EQ(boxes["worstMark"], "\" \u25BC\"");
  // Each figure's column: which way is better, from its header.
  const Json& heads = boxes["heads"];
  std::size_t first = heads.size();
  for (std::size_t k = 0; k < heads.size(); ++k)
    if (heads[k].get<std::string>().rfind("MIS1", 0) == 0) {
      first = k;
      break;
    }
  ASSERT_LT(first, heads.size());
  std::size_t marked = 0;
  for (std::size_t k = first; k < heads.size(); ++k) {
    const std::string head = heads[k];
    SCOPED_TRACE(head);
    if (head.rfind("splneno", 0) == 0) continue;  // met or not: no best or worst
    const bool higher = head.find("rychlost") != std::string::npos || head.find("zivotnost") != std::string::npos ||
                        head.find("rezerva") != std::string::npos;
    // The values of each group, and its marked cells.
    std::map<std::string, std::vector<std::pair<double, std::string>>> groups;
    for (const Json& row : boxes["rows"]) {
      const std::optional<double> v = number(row["cells"][k][0]);
      if (v) groups[row["group"]].push_back({*v, row["cells"][k][1]});
    }
    for (const auto& [group, values] : groups) {
      double low = values.front().first, high = low;
      for (const auto& [v, css] : values) low = std::min(low, v), high = std::max(high, v);
      const double best = higher ? high : low, worst = higher ? low : high;
      std::size_t bests = 0, worsts = 0;
      for (const auto& [v, css] : values) {
        // A marked value is the group's extreme as shown (values apart by less than the shown
        // decimals may show alike).
        if (css.find("best") != std::string::npos) {
          EXPECT_EQ(v, best) << "group " << group;
          ++bests;
        }
        if (css.find("worst") != std::string::npos) {
          EXPECT_EQ(v, worst) << "group " << group;
          ++worsts;
        }
      }
      // Where the group's values differ, both ends are marked.
      if (low != high) {
        EXPECT_GE(bests, 1u) << "group " << group;
        EXPECT_GE(worsts, 1u) << "group " << group;
      }
      marked += bests + worsts;
    }
  }
  EXPECT_GT(marked, 100u);
}

}  // namespace
}  // namespace vorta::graf
