#include "page.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>
#include <vector>

#include "page_numbers.hpp"

#include "test_files.hpp"

namespace vorta::graf {
namespace {

using testing::occurrences;

using testing::data_file;

ResultFile parsed(const std::filesystem::path& path) {
  const ReadOutcome outcome = read_result_file(path);
  EXPECT_TRUE(outcome.ok) << outcome.error.message;
  return outcome.file;
}

// The element that starts with `open` up to its closing tag.
std::string element(const std::string& page, const std::string& open, const std::string& close) {
  const size_t start = page.find(open);
  if (start == std::string::npos) return {};
  return page.substr(start, page.find(close, start) - start);
}

TEST(GrafPage, ExceedanceCountsTheCyclesAtOrAboveEachLevel) {
  std::array<Real, kLevels> row{};
  for (Real& n : row) n = 0.0;
  row[0] = 90.0;
  row[1] = -9.0;  // a reverse stage behind the gearbox
  row[3] = 1.0;
  auto reach = exceedance(row);
  EXPECT_EQ(reach[0], 100.0);
  EXPECT_EQ(reach[1], 10.0);
  EXPECT_EQ(reach[2], 1.0);
  EXPECT_EQ(reach[3], 1.0);
  EXPECT_EQ(reach[4], 0.0);
  EXPECT_EQ(reach[23], 0.0);
  // A missing level: what lies at it and below is not known, never taken as no cycles.
  row[1].reset();
  reach = exceedance(row);
  EXPECT_FALSE(reach[0].has_value());
  EXPECT_FALSE(reach[1].has_value());
  EXPECT_EQ(reach[2], 1.0);
  EXPECT_EQ(reach[23], 0.0);
}

TEST(GrafPage, ExceedanceStepsGatherTheLoadsOfEachTorqueFromTheHighestDown) {
  const double nan = std::nan("");
  struct Case {
    const char* what;
    std::vector<Load> loads;
    std::vector<std::pair<double, double>> steps;
    std::optional<double> cut;
  };
  const std::vector<Case> cases{
      {"two stages of one ratio, rising", {{1, 2.0}, {2, 3.0}, {1, 4.0}, {2, 5.0}}, {{2, 8}, {1, 14}}, {}},
      {"falling, reverse cycles by magnitude", {{3, 1.0}, {2, -1.0}, {1, 1.0}}, {{3, 1}, {2, 2}, {1, 3}}, {}},
      {"stages of different ratios",
       {{0.5, 1.0}, {1.5, 1.0}, {1, 1.0}, {3, 2.0}},
       {{3, 2}, {1.5, 3}, {1, 4}, {0.5, 5}},
       {}},
      {"no step before the first cycles", {{2, 0.0}, {1, 1.0}, {3, 0.0}}, {{1, 1}}, {}},
      {"a missing value cuts the curve", {{1, 1.0}, {3, 1.0}, {2, Real()}, {2, 1.0}}, {{3, 1}}, 2.0},
      {"a torque that is not a number is a step of its own", {{nan, 1.0}, {1, 1.0}}, {{nan, 1}, {1, 2}}, {}},
  };
  for (const Case& c : cases) {
    Curve curve;
    curve.loads = c.loads;
    const Steps s = exceedance_steps(curve);
    ASSERT_EQ(s.steps.size(), c.steps.size()) << c.what;
    for (std::size_t k = 0; k < s.steps.size(); ++k) {
      if (std::isnan(c.steps[k].first))
        EXPECT_TRUE(std::isnan(s.steps[k].first)) << c.what;
      else
        EXPECT_EQ(s.steps[k].first, c.steps[k].first) << c.what;
      EXPECT_EQ(s.steps[k].second, c.steps[k].second) << c.what;
    }
    EXPECT_EQ(s.cut, c.cut) << c.what;
  }
}

// The numbers of the pages and charts are printf's digits, however they are found: a value with
// one decimal below a million by its own way, the rest by to_chars.
TEST(GrafPage, NumbersHaveTheDigitsPrintfGivesThem) {
  auto printf_digits = [](double v, int decimals) {
    char text[512];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    std::string digits(text);
    if (digits[0] == '-' && digits.find_first_not_of("-0.") == std::string::npos) digits.erase(0, 1);
    return digits.substr(0, 63);
  };
  std::vector<double> values{0.0, -0.0, 0.05, -0.05, 0.25, -0.25, 0.35, 2.45, 1e6, -1e6, 999999.95, 1e300, -1e-300,
                             // Ties of v x 10 only after rounding the product, on either side.
                             std::nextafter(0.05, 0.0), std::nextafter(-0.05, 0.0), std::nextafter(2.45, 3.0),
                             std::nextafter(-2.45, -3.0), std::nextafter(0.15, 0.0), -0.049999999999999996};
  for (long k = -2000; k <= 2000; ++k)
    values.push_back(static_cast<double>(k) / 20.0 + 1000.0 * static_cast<double>(k));
  for (long k = 1; k <= 20000; ++k) values.push_back(std::sin(static_cast<double>(k)) * std::pow(10.0, k % 9 - 2));
  for (const double v : values)
    for (const int decimals : {0, 1, 3}) EXPECT_EQ(fixed(v, decimals), printf_digits(v, decimals)) << v;
  EXPECT_EQ(fixed(std::nan(""), 1), "nan");
  EXPECT_EQ(fixed(-INFINITY, 1), "-inf");
}

TEST(GrafPage, TextOfTheFileIsShownAsWritten) {
  const struct {
    std::string cp1250;
    std::string html;
  } cases[] = {
      {"TAHAC 4X2", "TAHAC 4X2"},
      {"\xC8"
       "ESK\xDD \xE8\xED\xF2",
       "ČESKÝ číň"},
      {"A<B & \"C\" 'D'>", "A&lt;B &amp; &quot;C&quot; &#39;D&#39;&gt;"},
      {std::string("X\x01Y"), "X\xEF\xBF\xBDY"},
  };
  for (const auto& c : cases) EXPECT_EQ(html_text(c.cp1250), c.html);
}

TEST(GrafPage, IsSelfContainedWithOneSpectrumChartPerRun) {
  const ResultFile file = parsed(data_file("road_terrain"));
  const std::string page = render_page(file, "VORTA.TXT");
  for (const char* outside : {"<script", "http:", "https:", "src=", "@import", "url(", "@font-face"})
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  EXPECT_EQ(page.rfind("</html>"), page.size() - 8);

  for (const ReductionRun& run : file.runs) {
    const std::string r = std::to_string(run.reduction_stage);
    SCOPED_TRACE("run " + r);
    const std::string chart = element(page, "<svg class=\"spectrum\" data-run=\"" + r + "\"", "</svg>");
    ASSERT_FALSE(chart.empty());
    EXPECT_EQ(occurrences(chart, "<path class=\"curve\""), run.stages.size());
    EXPECT_EQ(occurrences(chart, "<path class=\"curve total\""), 1u);
    for (const StageRow& s : run.stages)
      EXPECT_NE(chart.find("data-stage=\"" + stage_name(s) + "\""), std::string::npos) << stage_name(s);
    EXPECT_NE(page.find("<svg class=\"utilization\" data-run=\"" + r + "\""), std::string::npos);
    EXPECT_NE(page.find("<table class=\"data checks\" data-run=\"" + r + "\""), std::string::npos);
  }
  EXPECT_EQ(occurrences(page, "<td class=\"verdict\">SOUHLASI</td>"), 12u);
  EXPECT_EQ(page.find("NESOUHLASI</td>"), std::string::npos);
}

TEST(GrafPage, SpectrumCurvesAreStepsOnALogarithmicCycleAxis) {
  // One stage: 90 cycles at 0.1 MM, 9 at 0.2 MM, 1 at 0.3 MM: reached 100, 10 and 1 times.
  ResultFile file;
  ReductionRun run;
  run.NRED = 1;
  StageRow stage;
  stage.label = "  1 ";
  for (Real& n : stage.cycles) n = 0.0;
  stage.cycles[0] = 90.0;
  stage.cycles[1] = 9.0;
  stage.cycles[2] = 1.0;
  run.total_cycles = stage.cycles;
  run.stages.push_back(stage);
  file.runs.push_back(run);

  const std::string page = render_page(file, "x");
  std::smatch m;
  const std::string chart = element(page, "<svg class=\"spectrum\"", "</svg>");
  ASSERT_TRUE(std::regex_search(
      chart, m,
      std::regex("data-stage=\"1\" d=\"M([0-9.]+) ([0-9.]+) H([0-9.]+) V([0-9.]+) H([0-9.]+) V([0-9.]+) "
                 "H([0-9.]+) V([0-9.]+)\"")));
  auto v = [&](int i) { return std::stod(m[i].str()); };
  // From the top level down: along 0.3 MM to 1 cycle, down, along 0.2 MM to 10, down, to 100.
  EXPECT_EQ(v(1), v(3));                        // one cycle lies at the start of the axis
  EXPECT_NEAR(v(5) - v(3), v(7) - v(5), 0.15);  // a decade is a decade
  EXPECT_GT(v(5), v(3));
  EXPECT_NEAR(v(4) - v(2), v(6) - v(4), 0.15);  // levels evenly spaced downwards
  EXPECT_GT(v(4), v(2));
  EXPECT_NEAR(v(8) - v(6), v(6) - v(4), 0.15);  // the last step goes down to M = 0
}

TEST(GrafPage, MissingValuesAreShownAndListed) {
  const ResultFile file = parsed(data_file("asterisks"));
  const std::string page = render_page(file, "asterisks.txt");
  const std::string warning = element(page, "<div class=\"warning\"", "</div>");
  EXPECT_NE(warning.find("v souboru chybi 9 hodnot"), std::string::npos);
  EXPECT_EQ(occurrences(warning, "<li>"), 9u);
  EXPECT_NE(warning.find("<li>radek 24, sloupce 61-68: cykly na hladine 8 stupne 2</li>"), std::string::npos);
  // In the tables a missing value is marked, never shown as a number.
  EXPECT_GE(occurrences(page, ">***</span>"), 9u);
  EXPECT_NE(page.find("NELZE OVERIT"), std::string::npos);
  // The curves of the stage and the total with a missing level end where the values do, with
  // a mark on the curve and a word in the legend; the other curves are whole.
  const std::string chart = element(page, "<svg class=\"spectrum\"", "</svg>");
  EXPECT_EQ(occurrences(chart, "<path class=\"curve cut\" data-stage=\"2\" data-cut=\"0.900\""), 1u);
  EXPECT_EQ(occurrences(chart, "<path class=\"curve total cut\" data-stage=\"CEL.\" data-cut=\"0.900\""), 1u);
  EXPECT_EQ(occurrences(chart, "<path class=\"cut-mark\""), 2u);
  EXPECT_EQ(occurrences(chart, "(preruseno)</tspan>"), 2u);
  EXPECT_EQ(occurrences(chart, " cut\""), 2u);
}

TEST(GrafPage, ThePageOfAFileWithoutMissingValuesHasNoWarning) {
  const std::string page = render_page(parsed(data_file("typical")), "VORTA.TXT");
  EXPECT_EQ(page.find("class=\"warning\""), std::string::npos);
  EXPECT_EQ(page.find("***"), std::string::npos);
}

}  // namespace
}  // namespace vorta::graf
