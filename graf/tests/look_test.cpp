// How the charts and tables tell things apart: no two curves of a chart alike, a legend that
// goes under the plot when it does not fit beside it, and stages in gear order wherever they
// are listed.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "page.hpp"
#include "palette.hpp"
#include "review.hpp"

namespace vorta::graf {
namespace {

// A run whose stages bear `labels`, in that order, each with cycles at a few levels.
ReductionRun run_of(const std::vector<std::string>& labels) {
  ReductionRun run;
  run.NRED = 1;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    StageRow s;
    s.label = labels[i];
    for (Real& n : s.cycles) n = 0.0;
    s.cycles[0] = 1000.0 * static_cast<double>(i + 1);
    s.cycles[4] = 10.0;
    s.TAU = s.LAM = 0.1;
    run.stages.push_back(s);
  }
  for (std::size_t l = 0; l < kLevels; ++l) {
    double sum = 0;
    for (const StageRow& s : run.stages) sum += *s.cycles[l];
    run.total_cycles[l] = sum;
  }
  return run;
}

std::vector<std::string> numbered(const std::string& prefix, std::size_t count) {
  std::vector<std::string> labels;
  for (std::size_t i = 0; i < count; ++i) labels.push_back(prefix + std::to_string(i + 1));
  return labels;
}

// Colour and dash of every curve but the black total in a chart.
std::vector<std::pair<std::string, std::string>> curve_looks(const std::string& chart) {
  std::vector<std::pair<std::string, std::string>> looks;
  const std::regex path(
      R"re(<path class="curve[^"]*" data-(?:stage|variant)="[^"]*" d="[^"]*"((?: [a-z-]+="[^"]*")*)>)re");
  const std::regex colour(R"re((?:stroke="|stroke:)(#[0-9a-f]{6}))re"), dash(R"re(stroke-dasharray="([^"]*)\")re");
  for (auto it = std::sregex_iterator(chart.begin(), chart.end(), path); it != std::sregex_iterator(); ++it) {
    const std::string attributes = (*it)[1].str();
    std::smatch c, d;
    if (!std::regex_search(attributes, c, colour)) continue;  // the total
    looks.emplace_back(c[1].str(), std::regex_search(attributes, d, dash) ? d[1].str() : "");
  }
  return looks;
}

std::string first_chart(const std::string& page) {
  const std::size_t start = page.find("<svg class=\"spectrum");
  return start == std::string::npos ? "" : page.substr(start, page.find("</svg>", start) - start);
}

TEST(GrafLook, NoTwoCurvesOfAChartAreDrawnAlike) {
  // A page of a run of 24 stages, and a comparison chart of 30 variants whose colours repeat
  // after the palette and come without a dash: each chart shows every curve in a look of its own.
  ResultFile file;
  file.runs.push_back(run_of(numbered("S", 24)));
  const std::string page = render_page(file, "x");

  std::vector<Curve> variants;
  for (std::size_t k = 0; k < 30; ++k) {
    Curve c = total_curve(run_of({"S 1"}), Reference::ClutchShaft, Real());
    c.variant = true;
    c.name = c.key = PageText::text("V" + std::to_string(k));
    c.colour = colour(k);
    variants.push_back(c);
  }
  std::string comparison;
  spectrum_chart(comparison, ChartFrame{}, axes_for({variants}, Reference::ClutchShaft), variants);

  for (const auto& [chart, curves] : {std::pair{first_chart(page), 24u}, {comparison, 30u}}) {
    const auto looks = curve_looks(chart);
    EXPECT_EQ(looks.size(), curves);
    EXPECT_EQ(std::set(looks.begin(), looks.end()).size(), looks.size());
  }
  // Bars cannot be dashed: the bars of 30 variants are filled each in a way of its own.
  const ReductionRun one = run_of({"1"});
  std::vector<VariantBars> bars;
  for (std::size_t k = 0; k < 30; ++k) bars.push_back({"V" + std::to_string(k), &one});
  std::string grouped;
  grouped_utilization_chart(grouped, 1, bars);
  std::set<std::string> fills;  // a colour, or a pattern's colour and angle
  const std::regex fill(R"re(<rect class="variant-bar" data-variant="V[0-9]+" [^>]* fill="([^"]+)")re");
  for (auto it = std::sregex_iterator(grouped.begin(), grouped.end(), fill); it != std::sregex_iterator(); ++it) {
    std::string look = (*it)[1].str();
    std::smatch pattern;
    if (look.starts_with("url(#"))
      if (std::regex_search(grouped, pattern,
                            std::regex("<pattern id=\"" + look.substr(5, look.size() - 6) +
                                       R"re(" [^>]*rotate\(([-0-9]+)\)"><rect [^>]*fill="([^"]+)")re")))
        look = pattern[2].str() + " " + pattern[1].str();
    fills.insert(look);
  }
  EXPECT_EQ(fills.size(), 30u);

  // The stages take the palette in gear order, then its colours again dashed.
  const auto stages = curve_looks(first_chart(page));
  ASSERT_EQ(stages.size(), 24u);
  EXPECT_EQ(stages[0], std::pair(std::string(kPalette[0]), std::string()));
  EXPECT_EQ(stages[12], std::pair(std::string(kPalette[0]), std::string(kDashes[1])));
}

// The legend lines of a chart: their x1 and y1.
std::vector<std::pair<double, double>> legend_lines(const std::string& chart) {
  std::vector<std::pair<double, double>> lines;
  const std::regex line(R"re(<line class="legend-line[^"]*" x1="([0-9.]+)" x2="[0-9.]+" y1="([0-9.]+)")re");
  for (auto it = std::sregex_iterator(chart.begin(), chart.end(), line); it != std::sregex_iterator(); ++it)
    lines.emplace_back(std::stod((*it)[1].str()), std::stod((*it)[2].str()));
  return lines;
}

TEST(GrafLook, TheLegendGoesUnderThePlotWhenItsRowsDoNotFitBeside) {
  const struct {
    std::size_t stages;
    std::string prefix;
    bool below;
  } cases[] = {
      {18, "S ", false},  // the long-haul tractor: beside the plot, as always
      {40, "S ", true},   // rows would be under 18 px
      {4, "Stupen s velmi dlouhym nazvem, ktery se vedle grafu nevejde ", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.stages) + " " + c.prefix);
    ResultFile file;
    file.runs.push_back(run_of(numbered(c.prefix, c.stages)));
    const std::string chart = first_chart(render_page(file, "x"));
    const auto lines = legend_lines(chart);
    ASSERT_EQ(lines.size(), c.stages + 1);  // and the total
    std::smatch height;
    ASSERT_TRUE(std::regex_search(chart, height, std::regex(R"re(height="([0-9.]+)" role)re")));
    std::set<std::pair<double, double>> places(lines.begin(), lines.end());
    EXPECT_EQ(places.size(), lines.size()) << "two entries in one place";
    for (const auto& [x, y] : lines) {
      if (c.below) {
        EXPECT_GT(y, 548 + 70) << "under the plot and its caption";
        EXPECT_LT(y, std::stod(height[1].str())) << "inside the chart, which grows by the legend";
      } else {
        EXPECT_GE(x, 960 + 34) << "beside the plot";
        EXPECT_LT(y, 548);
      }
    }
    if (c.below) {
      EXPECT_GT(std::stod(height[1].str()), 610);
    }
  }
}

TEST(GrafLook, StagesStandInGearOrderInTheDamageBarsAndTheGroupedBars) {
  ResultFile file;
  file.runs.push_back(run_of({"S 4H", "L 4H", "S 1D", "L 1D", "S-1D"}));
  file.from_study = true;
  ComponentLifeRow pinion;
  pinion.name = "pinion";
  pinion.conditions = "11";
  pinion.damage = 1;
  // As a JSON object reaches the reader: sorted by name; "X 9" is a stage no run names.
  pinion.damage_per_stage = {{"L 1D", 0.1}, {"L 4H", 0.2}, {"S 1D", 0.1}, {"S 4H", 0.3}, {"S-1D", 0.1}, {"X 9", 0.2}};
  file.components.push_back(pinion);
  const std::string page = render_page(file, "x");
  std::vector<std::string> bars;
  const std::regex label(R"re(<span class="dlabel">([^<]*)</span>)re");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), label); it != std::sregex_iterator(); ++it)
    bars.push_back((*it)[1].str());
  EXPECT_EQ(bars, (std::vector<std::string>{"S 4H", "L 4H", "S 1D", "L 1D", "S-1D", "X 9"}));

  // Variants whose stage lists differ: a stage only a later variant has goes where its own list
  // puts it.
  const ReductionRun a = run_of({"4", "3", "1"}), b = run_of({"4", "3", "2", "1"}), c = run_of({"5", "4", "1", "-1"});
  std::string chart;
  grouped_utilization_chart(chart, 1, {{"A", &a}, {"B", &b}, {"C", &c}});
  std::vector<std::string> groups;
  const std::regex group(R"re(<text class="legend strong" x="10" y="[0-9.]+">([^<]*)</text>)re");
  for (auto it = std::sregex_iterator(chart.begin(), chart.end(), group); it != std::sregex_iterator(); ++it)
    groups.push_back((*it)[1].str());
  EXPECT_EQ(groups, (std::vector<std::string>{"5", "4", "3", "2", "1", "-1"}));
}

}  // namespace
}  // namespace vorta::graf
