// The page of a two-run road-terrain computation as a browser builds it: headless Chromium
// loads the file, its DOM is read back, and a screenshot is kept in the build folder
// (graf-artifacts/page.png) for a look by eye.
#include <gtest/gtest.h>

#include "support/paths.hpp"
#include "test_files.hpp"

namespace vorta::graf {
namespace {

using testing::occurrences;

namespace fs = std::filesystem;
using testing::data_file;
using testing::fresh_folder;
using testing::read_text;
using testing::run_command;
using testing::shell_quoted;
using testing::with_samples;

using testing::kChromium;
using testing::chromium;


std::string between(const std::string& text, const std::string& open, const std::string& close) {
  const size_t start = text.find(open);
  if (start == std::string::npos) return {};
  const size_t end = text.find(close, start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST(GrafPageInBrowser, EachRunHasItsSpectrumChartWithACurvePerStageAndTheTotal) {
  if (!fs::exists(kChromium)) GTEST_SKIP() << "chromium is not installed (scripts/setup.sh installs it)";
  const fs::path artifacts = test::graf_artifacts();
  fs::create_directories(artifacts);
  const fs::path page = artifacts / "page.html";
  const fs::path work = fresh_folder("browser");
  ASSERT_EQ(run_command(shell_quoted(test::graf_binary()) + " " + shell_quoted(data_file("road_terrain").string()) +
                        " -o " + shell_quoted(page.string()) + " > /dev/null"),
            0);

  ASSERT_EQ(
      run_command(chromium(work / "profile-dom", "--dump-dom", page) + " > " +
                  shell_quoted((work / "dom.html").string()) + " 2> " + shell_quoted((work / "chromium.log").string())),
      0)
      << read_text(work / "chromium.log");
  const std::string dom = read_text(work / "dom.html");
  ASSERT_NE(dom.find("</html>"), std::string::npos) << "no DOM came back";

  EXPECT_EQ(occurrences(dom, "<section class=\"run\""), 2u);
  for (const char* run : {"1", "2"}) {
    SCOPED_TRACE(std::string("run ") + run);
    const std::string section = between(dom, "<section class=\"run\" id=\"run" + std::string(run) + "\"", "</section>");
    ASSERT_FALSE(section.empty());
    const std::string chart = between(section, "<svg class=\"spectrum\"", "</svg>");
    ASSERT_NE(chart.find("data-stages=\"8\""), std::string::npos);
    EXPECT_EQ(occurrences(chart, "<path class=\"curve\""), 8u);
    EXPECT_EQ(occurrences(chart, "<path class=\"curve total\""), 1u);
    // A curve with no points would not be seen: every one is drawn.
    EXPECT_EQ(occurrences(chart, " d=\"M"), 9u);
    const char letter = run[0] == '1' ? 'H' : 'D';
    for (const std::string stage : {"7", "6", "5", "4", "3", "2", "C1", "-1"})
      EXPECT_NE(chart.find("data-stage=\"" + stage + letter + "\""), std::string::npos) << stage << letter;
  }

  const fs::path screenshot = artifacts / "page.png";
  fs::remove(screenshot);
  ASSERT_EQ(
      run_command(chromium(work / "profile-shot",
                           "--screenshot=" + shell_quoted(screenshot.string()) + " --window-size=1400,3000", page) +
                  " > /dev/null 2>&1"),
      0);
  const std::string png = read_text(screenshot);
  EXPECT_GT(png.size(), 20000u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  fs::remove_all(work);
}

// The DOM of a page as headless Chromium builds it.
std::string dom_of(const fs::path& page, const fs::path& work) {
  const fs::path dom = work / (page.stem().string() + "-dom.html");
  const int status = run_command(chromium(work / ("profile-" + page.stem().string()), "--dump-dom", page) + " > " +
                                 shell_quoted(dom.string()) + " 2> " + shell_quoted((work / "chromium.log").string()));
  EXPECT_EQ(status, 0) << read_text(work / "chromium.log");
  return read_text(dom);
}

// A page made by vorta-graf from the files named, in the artefacts folder.
fs::path page_from(const std::string& inputs, const fs::path& work, const std::string& name) {
  const fs::path artifacts = test::graf_artifacts();
  fs::create_directories(artifacts);
  const fs::path page = artifacts / name;
  EXPECT_EQ(run_command("cd " + shell_quoted(work.string()) + " && " + shell_quoted(test::graf_binary()) + " " +
                        inputs + " -o " + shell_quoted(page.string()) + " > /dev/null 2>&1"),
            0);
  return page;
}

TEST(GrafPageInBrowser, ComparisonOfThreeAxleRatiosShowsEveryVariant) {
  if (!fs::exists(kChromium)) GTEST_SKIP() << "chromium is not installed (scripts/setup.sh installs it)";
  const fs::path work = with_samples("browser-compare");
  ASSERT_EQ(run_command("cd " + shell_quoted(work.string()) + " && " + shell_quoted(test::calc_binary()) +
                        " tahac-16s.dat -c 11 --vary UIK=3.42,3.73,4.11 --json uik.json"),
            0);
  const fs::path page = page_from("uik.json", work, "comparison.html");
  const std::string dom = dom_of(page, work);
  ASSERT_NE(dom.find("</html>"), std::string::npos) << "no DOM came back";
  const std::string chart = between(dom, "<svg class=\"spectrum comparison\" data-reference=\"clutch\"", "</svg>");
  EXPECT_EQ(occurrences(chart, "<path class=\"curve total variant\""), 3u);
  EXPECT_EQ(occurrences(chart, " d=\"M"), 3u);  // every curve is drawn
  for (const char* variant : {"A", "B", "C"})
    EXPECT_NE(chart.find("data-variant=\"" + std::string(variant) + "\""), std::string::npos) << variant;
  EXPECT_NE(dom.find("<li data-item=\"UIK\"><b>UIK</b> 3.42 → 3.73 → 4.11</li>"), std::string::npos);
  const std::string table = between(dom, "<table class=\"data differences\">", "</table>");
  ASSERT_FALSE(table.empty());
  EXPECT_NE(table.find("C vs A"), std::string::npos);
  EXPECT_NE(table.find("MIS1"), std::string::npos);

  const fs::path screenshot = test::graf_artifacts() / "comparison.png";
  fs::remove(screenshot);
  ASSERT_EQ(
      run_command(chromium(work / "profile-shot",
                           "--screenshot=" + shell_quoted(screenshot.string()) + " --window-size=1300,2300", page) +
                  " > /dev/null 2>&1"),
      0);
  EXPECT_EQ(read_text(screenshot).substr(0, 8), "\x89PNG\r\n\x1a\n");
  fs::remove_all(work);
}

TEST(GrafPageInBrowser, CurvesOfAResultFileWithAsterisksAreMarkedCut) {
  if (!fs::exists(kChromium)) GTEST_SKIP() << "chromium is not installed (scripts/setup.sh installs it)";
  const fs::path work = fresh_folder("browser-cut");
  const fs::path page = page_from(shell_quoted(data_file("asterisks").string()), work, "asterisks.html");
  const std::string dom = dom_of(page, work);
  const std::string chart = between(dom, "<svg class=\"spectrum\" data-run=\"1\"", "</svg>");
  ASSERT_FALSE(chart.empty());
  EXPECT_EQ(occurrences(chart, "<path class=\"curve cut\""), 1u);
  EXPECT_EQ(occurrences(chart, "<path class=\"curve total cut\""), 1u);
  EXPECT_EQ(occurrences(chart, "<path class=\"cut-mark\""), 2u);
  EXPECT_EQ(occurrences(chart, ">preruseno</text>"), 2u);
  EXPECT_NE(dom.find("<div class=\"warning\""), std::string::npos);
  fs::remove_all(work);
}

TEST(GrafPageInBrowser, AMillionKilometreTripFromJsonHasNoMissingValue) {
  if (!fs::exists(kChromium)) GTEST_SKIP() << "chromium is not installed (scripts/setup.sh installs it)";
  const fs::path work = with_samples("browser-long");
  ASSERT_EQ(run_command("cd " + shell_quoted(work.string()) + " && " + shell_quoted(test::calc_binary()) +
                        " tahac-16s.dat -c 14 -a axle --set LC=1000000 --json long.json"),
            0);
  const fs::path page = page_from("long.json", work, "long-trip.html");
  const std::string dom = dom_of(page, work);
  ASSERT_NE(dom.find("</html>"), std::string::npos);
  EXPECT_EQ(dom.find("***"), std::string::npos);
  EXPECT_EQ(dom.find("class=\"warning\""), std::string::npos);
  EXPECT_EQ(dom.find(" cut\""), std::string::npos);
  EXPECT_EQ(dom.find("NESOUHLASI</td>"), std::string::npos);
  EXPECT_NE(dom.find("za LC = 1000000 km"), std::string::npos);
  // The total of the clutch-shaft chart is complete: more than 10^9 cycles, every one counted.
  const std::string chart = between(dom, "<svg class=\"spectrum\" data-run=\"1\"", "</svg>");
  EXPECT_EQ(occurrences(chart, "<path class=\"curve total\""), 1u);
  fs::remove_all(work);
}

}  // namespace
}  // namespace vorta::graf
