// What a reader sees of the charts, as headless Chromium lays the pages out: no two curves of a
// chart alike (by the colours and dashes the browser computes, style sheet included), legends
// that overprint nothing at any number of entries (by the boxes of the laid-out elements), the
// damage bars of a component in gear order and long numbers on one line. A copy of each page
// gets a probe script that writes what it measured into the document, read back with
// --dump-dom; the pages themselves have no script. Screenshots go to graf-artifacts/.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <set>

#include "charts.hpp"
#include "page_skeleton.hpp"
#include "support/paths.hpp"
#include "test_files.hpp"

namespace vorta::graf {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::read_text;
using testing::run_command;
using testing::shell_quoted;
using testing::write_text;

using testing::chromium;
using testing::kChromium;

// Boxes are [left, top, right, bottom] in CSS pixels of the laid-out page.
const char* const kProbe = R"js(<script>
(() => {
  const box = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
  const out = {charts: [], damage: [], numbers: []};
  for (const svg of document.querySelectorAll('svg.spectrum')) {
    const chart = {label: svg.getAttribute('aria-label') + ' ' + (svg.dataset.view || '') + ' ' +
                   (svg.dataset.reference || ''), visible: svg.getBoundingClientRect().width > 0, svg: box(svg),
                   stages: svg.dataset.stages || '', legend: [], obstacles: [], curves: []};
    for (const e of svg.querySelectorAll(':scope > .legend, :scope > .legend-head, :scope > text.cut-note, ' +
                                         ':scope > .legend-line')) {
      const b = box(e);
      if (e.tagName === 'line') { b[1] -= 2; b[3] += 2; }  // its stroke
      chart.legend.push({text: e.textContent || 'line', box: b});
    }
    for (const e of svg.querySelectorAll(':scope > rect.frame, :scope > text.axis, :scope > text.tick'))
      chart.obstacles.push({text: e.textContent || 'frame', box: box(e)});
    for (const p of svg.querySelectorAll(':scope > path.curve')) {
      const s = getComputedStyle(p);
      chart.curves.push({key: p.dataset.stage || p.dataset.variant, stroke: s.stroke, dash: s.strokeDasharray,
                         total: p.classList.contains('total') && !p.classList.contains('variant')});
    }
    out.charts.push(chart);
  }
  for (const row of document.querySelectorAll('table.components tbody tr'))
    out.damage.push(Array.from(row.querySelectorAll('.dlabel'), (e) => e.textContent));
  for (const td of document.querySelectorAll('table.data td')) {
    const text = td.textContent.trim();
    if (!/^[0-9\u2009 .,%-]{7,}$/.test(text)) continue;
    const range = document.createRange();
    range.selectNodeContents(td);
    out.numbers.push({text: text, lines: new Set(Array.from(range.getClientRects(), (r) => Math.round(r.top))).size});
  }
  const pre = document.createElement('pre');
  pre.id = 'probe';
  pre.textContent = JSON.stringify(out);
  document.body.appendChild(pre);
})();
</script>)js";

// What the probe measured on `page` in a window `width` pixels wide.
json probe(const fs::path& page, const fs::path& work, int width) {
  const fs::path copy = work / (page.stem().string() + "-probe.html");
  std::string html = read_text(page);
  html.insert(html.rfind("</body>"), kProbe);
  write_text(copy, html);
  const fs::path dom = work / (page.stem().string() + "-dom.html");
  const int status =
      run_command(chromium(work / ("profile-" + page.stem().string()),
                           "--window-size=" + std::to_string(width) + ",3000 --dump-dom", copy) +
                  " > " + shell_quoted(dom.string()) + " 2> " + shell_quoted((work / "chromium.log").string()));
  EXPECT_EQ(status, 0) << read_text(work / "chromium.log");
  std::string text = read_text(dom);
  const std::size_t start = text.find("<pre id=\"probe\">");
  if (start == std::string::npos) return json::object();
  text = text.substr(start + 16, text.find("</pre>", start) - start - 16);
  for (const auto& [entity, ch] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}})
    for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
      text.replace(at, std::string(entity).size(), ch);
  return json::parse(text);
}

void screenshot(const fs::path& page, const fs::path& work, const std::string& size) {
  const fs::path png = test::graf_artifacts() / (page.stem().string() + ".png");
  fs::remove(png);
  EXPECT_EQ(run_command(chromium(work / "profile-shot",
                                 "--screenshot=" + shell_quoted(png.string()) + " --window-size=" + size, page) +
                        " > /dev/null 2>&1"),
            0);
  EXPECT_EQ(read_text(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
}

bool overlap(const json& a, const json& b) {
  const double width =
      std::min(a[2].get<double>(), b[2].get<double>()) - std::max(a[0].get<double>(), b[0].get<double>());
  const double height =
      std::min(a[3].get<double>(), b[3].get<double>()) - std::max(a[1].get<double>(), b[1].get<double>());
  return width > 0.5 && height > 0.5;
}

// Every curve of a chart but the black total in a look of its own; a visible chart's legend
// within the chart, its entries apart from each other, from the plot and from the axis texts.
void expect_legible(const json& chart) {
  SCOPED_TRACE(chart["label"].get<std::string>());
  std::set<std::pair<std::string, std::string>> looks;
  for (const json& c : chart["curves"]) {
    if (c["total"].get<bool>()) continue;
    EXPECT_TRUE(looks.emplace(c["stroke"], c["dash"]).second)
        << c["key"] << " is drawn like another curve: " << c["stroke"] << " " << c["dash"];
  }
  if (!chart["visible"].get<bool>()) return;
  const json& legend = chart["legend"];
  const json& svg = chart["svg"];
  for (std::size_t i = 0; i < legend.size(); ++i) {
    const json& b = legend[i]["box"];
    EXPECT_TRUE(b[0] >= svg[0].get<double>() - 0.5 && b[2] <= svg[2].get<double>() + 0.5 &&
                b[1] >= svg[1].get<double>() - 0.5 && b[3] <= svg[3].get<double>() + 0.5)
        << legend[i]["text"] << " outside the chart";
    for (std::size_t j = i + 1; j < legend.size(); ++j)
      EXPECT_FALSE(overlap(b, legend[j]["box"])) << legend[i]["text"] << " over " << legend[j]["text"];
    for (const json& o : chart["obstacles"])
      EXPECT_FALSE(overlap(b, o["box"])) << legend[i]["text"] << " over " << o["text"];
  }
}

TEST(GrafLookInBrowser, TheLongHaulTractorsEighteenStagesAreLegibleInGearOrderAndLivesStayOnALine) {
  if (!fs::exists(kChromium)) GTEST_SKIP() << "chromium is not installed (scripts/setup.sh installs it)";
  const fs::path work = testing::with_samples("browser-look");
  ASSERT_EQ(run_command("cd " + shell_quoted(work.string()) + " && " + shell_quoted(test::calc_binary()) +
                        " --job tahac-16s-zivotnost.toml > /dev/null 2>&1"),
            0);
  fs::create_directories(test::graf_artifacts());
  const fs::path page = test::graf_artifacts() / "tahac-16s.html";
  ASSERT_EQ(
      run_command(shell_quoted(test::graf_binary()) + " " + shell_quoted((work / "tahac-16s-zivotnost.json").string()) +
                  " -o " + shell_quoted(page.string()) + " > /dev/null 2>&1"),
      0);
  // A narrow window, where a table of many columns would squeeze its numbers.
  const json seen = probe(page, work, 1000);
  ASSERT_TRUE(seen.contains("charts")) << "the probe wrote nothing";

  std::vector<std::string> gears;  // the stage list of the overview, as drawn
  std::size_t overviews = 0;
  for (const json& chart : seen["charts"]) {
    expect_legible(chart);
    if (chart["stages"] != "18") continue;
    ++overviews;
    EXPECT_EQ(chart["curves"].size(), 19u);
    if (gears.empty())
      for (const json& c : chart["curves"])
        if (!c["total"].get<bool>()) gears.push_back(c["key"]);
  }
  EXPECT_GE(overviews, 4u);  // three uses and their mix
  ASSERT_EQ(gears.size(), 18u);
  EXPECT_EQ(gears.front(), "S 4H");
  EXPECT_EQ(gears.back(), "L-1D");

  // Damage bars in the order of the stage list; a component of every stage lists all 18.
  std::size_t whole = 0;
  for (const json& row : seen["damage"]) {
    std::vector<std::string> labels = row.get<std::vector<std::string>>();
    std::vector<std::string> expected;
    for (const std::string& g : gears)
      if (std::find(labels.begin(), labels.end(), g) != labels.end()) expected.push_back(g);
    EXPECT_EQ(labels, expected);
    whole += labels.size() == 18 ? 1 : 0;
  }
  EXPECT_GE(whole, 4u);

  // Lives of nine digits and more, each on one line.
  const std::regex nine("^[0-9]{3}\u2009[0-9]{3}\u2009[0-9]{3}$");
  std::size_t nine_digits = 0;
  for (const json& n : seen["numbers"]) {
    const std::string text = n["text"];
    EXPECT_EQ(n["lines"], 1) << text << " breaks";
    nine_digits += std::regex_match(text, nine) ? 1 : 0;
  }
  EXPECT_GT(nine_digits, 0u) << "the page shows no nine-digit number";
  screenshot(page, work, "1400,2200");
  fs::remove_all(work);
}

// A chart of `count` curves named `name` and a number, stages or variants, some cut short.
void chart_of(std::string& h, std::size_t count, const std::string& name, bool variants) {
  std::vector<Curve> curves;
  for (std::size_t k = 0; k < count; ++k) {
    Curve c;
    for (int l = 1; l <= 12; ++l)
      c.loads.push_back(
          {l / 10.0, std::pow(10.0, static_cast<double>(k % 7)) * (13 - l) * (1 + 0.1 * static_cast<double>(k))});
    if (k % 9 == 4) c.loads[6].cycles.reset();  // cut short by a missing value
    c.reverse = !variants && k + 1 == count;
    c.variant = variants;
    c.name = c.key = PageText::text(name + std::to_string(k + 1));
    c.colour = colour(k);
    curves.push_back(c);
  }
  if (!variants) {
    Curve total;
    total.total = true;
    total.name = PageText::text("CELKEM");
    total.key = PageText::text("CEL.");
    for (const Curve& c : curves) total.loads.insert(total.loads.end(), c.loads.begin(), c.loads.end());
    curves.push_back(total);
  }
  Axes axes = axes_for({curves}, Reference::ClutchShaft);
  axes.torque_caption = PageText::text("Relativni moment M/MM [1]");
  axes.cycles_caption = PageText::text("Kumulativni pocet cyklu [1]");
  ChartFrame frame;
  frame.label = PageText::text(std::to_string(count) + " x " + name);
  spectrum_chart(h, frame, axes, curves);
}

TEST(GrafLookInBrowser, LegendsOfAnySizeOverprintNothing) {
  if (!fs::exists(kChromium)) GTEST_SKIP() << "chromium is not installed (scripts/setup.sh installs it)";
  const fs::path work = testing::fresh_folder("browser-legends");
  std::string h;
  open_page(h, "legendy", "LEGENDY", "", {});
  const struct {
    std::size_t count;
    const char* name;
    bool variants;
  } charts[] = {
      {3, "S ", false},
      {19, "L ", false},
      {24, "S ", false},
      {40, "S ", false},
      {3, "TAHAC 4X2 16S, 11, UIK=3.42 (55.1 km/h) ", true},
      {12, "V: UIK=3.42 (55.1 km/h) ", true},
      {30, "TAHAC 4X2 16S, 11 + 12 + 14 (smes), UIK=3.42, MM=2500 (55.1 km/h) ", true},
      {48, "X", true},  // as many as twelve colours and four dashes tell apart
  };
  for (const auto& c : charts) chart_of(h, c.count, c.name, c.variants);
  close_page(h);
  fs::create_directories(test::graf_artifacts());
  const fs::path page = test::graf_artifacts() / "legends.html";
  write_text(page, h);

  const json seen = probe(page, work, 1400);
  ASSERT_TRUE(seen.contains("charts")) << "the probe wrote nothing";
  ASSERT_EQ(seen["charts"].size(), std::size(charts));
  for (const json& chart : seen["charts"]) {
    EXPECT_TRUE(chart["visible"].get<bool>());
    expect_legible(chart);
  }
  screenshot(page, work, "1400,6000");
  fs::remove_all(work);
}

}  // namespace
}  // namespace vorta::graf
