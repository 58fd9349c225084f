// The page of a two-run road-terrain computation as a browser builds it: headless Chromium
// loads the file, its DOM is read back, and a screenshot is kept in the build folder
// (graf-artifacts/page.png) for a look by eye.
#include <gtest/gtest.h>

#include "test_files.hpp"

namespace vorta::graf {
namespace {

namespace fs = std::filesystem;
using testing::fresh_folder;
using testing::read_text;
using testing::run_command;
using testing::data_file;
using testing::shell_quoted;

const fs::path kChromium = "/usr/bin/chromium";

// Chromium without a window, network, sync or first-run pages, in a profile of its own,
// stopped after 60 s whatever happens.
std::string chromium(const fs::path& profile, const std::string& action, const fs::path& page) {
  return "timeout 60 " + kChromium.string() +
         " --headless --no-sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking"
         " --disable-component-update --disable-sync --user-data-dir=" +
         shell_quoted(profile.string()) + " " + action + " " + shell_quoted("file://" + page.string());
}

size_t occurrences(const std::string& text, const std::string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

std::string between(const std::string& text, const std::string& open, const std::string& close) {
  const size_t start = text.find(open);
  if (start == std::string::npos) return {};
  const size_t end = text.find(close, start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST(GrafPageInBrowser, EachRunHasItsSpectrumChartWithACurvePerStageAndTheTotal) {
  if (!fs::exists(kChromium)) GTEST_SKIP() << "chromium is not installed (scripts/setup.sh installs it)";
  const fs::path artifacts = VORTA_GRAF_ARTIFACTS;
  fs::create_directories(artifacts);
  const fs::path page = artifacts / "page.html";
  const fs::path work = fresh_folder("browser");
  ASSERT_EQ(run_command(shell_quoted(VORTA_GRAF_BINARY) + " " + shell_quoted(data_file("road_terrain").string()) +
                        " -o " + shell_quoted(page.string()) + " > /dev/null"),
            0);

  ASSERT_EQ(run_command(chromium(work / "profile-dom", "--dump-dom", page) + " > " +
                        shell_quoted((work / "dom.html").string()) + " 2> " +
                        shell_quoted((work / "chromium.log").string())),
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
  ASSERT_EQ(run_command(chromium(work / "profile-shot",
                                 "--screenshot=" + shell_quoted(screenshot.string()) + " --window-size=1400,3000",
                                 page) +
                        " > /dev/null 2>&1"),
            0);
  const std::string png = read_text(screenshot);
  EXPECT_GT(png.size(), 20000u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  fs::remove_all(work);
}

}  // namespace
}  // namespace vorta::graf
