#include "session/help_pages.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "compute/vehicle_rules.hpp"

namespace vorta {
namespace {

// What the terminal shows for one help page, line by line.
std::vector<std::string> shown_page(int group) {
  std::istringstream keyboard;
  std::ostringstream screen;
  Console console(keyboard, screen);
  show_help_page(console, group);
  std::vector<std::string> lines;
  std::istringstream text(screen.str());
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

struct PageCase {
  int group;
  const char* title;  // as shown: the layout's X5 leaves four blanks after the line control
  int empty_before;   // empty lines before the title
};

const PageCase kPages[] = {
    {1, "    ZAKLADNI VSTUPNI DATA", 1},
    {2, "    INTERAKTIVNE SE ZADAVA:", 1},
    {3, "    ZVLASTNI POZADAVKY NA SPEKTRA", 10},  // the page is pushed down by ten lines
    {4, "    VYSTUPNI HODNOTY", 3},
};

TEST(HelpPages, EachPageStartsWithItsTitleAndFitsTheScreen) {
  for (const PageCase& page : kPages) {
    SCOPED_TRACE("group " + std::to_string(page.group));
    std::vector<std::string> lines = shown_page(page.group);
    ASSERT_GT(lines.size(), static_cast<size_t>(page.empty_before + 20));
    for (int k = 0; k < page.empty_before; ++k) EXPECT_EQ(lines[k], "") << "line " << k + 1;
    EXPECT_EQ(lines[page.empty_before], page.title);
    for (const std::string& line : lines) {
      EXPECT_LE(line.size(), 79u) << line;
      for (char c : line) EXPECT_TRUE(c >= ' ' && c <= '~') << "not plain ASCII: " << line;
      // A line whose layout lacks the leading blank loses its first letter to the line
      // control and shows at an indent of its own; every text line keeps one of the four.
      if (line.empty()) continue;
      size_t indent = line.find_first_not_of(' ');
      EXPECT_TRUE(indent == 4 || indent == 6 || indent == 9 || indent == 14) << line;
    }
  }
}

// The page on interactive data states the free model's ranges as the dialogue checks them:
// BETA and DELTA are shares of a distance, GAMA the used part of the payload, which an
// overloaded vehicle exceeds.
TEST(HelpPages, FreeModelRangesAsTheDialogueChecksThem) {
  std::string page;
  for (const std::string& line : shown_page(2)) page += line + "\n";
  EXPECT_NE(page.find("BETA a DELTA 0 az 1, GAMA >= 0"), std::string::npos) << page;
  EXPECT_EQ(page.find("hodnoty 0 az 1"), std::string::npos) << page;
  EXPECT_EQ(std::string(kLoadedShareRange.text), "0 .. 1");
  EXPECT_EQ(std::string(kClassShareRange.text), "0 .. 1");
  EXPECT_EQ(std::string(kPayloadUseRange.text), ">= 0");
  EXPECT_TRUE(kPayloadUseRange.admits(1.5f));
}

TEST(HelpPages, OtherGroupsWriteNothing) {
  EXPECT_TRUE(shown_page(0).empty());
  EXPECT_TRUE(shown_page(5).empty());
}

}  // namespace
}  // namespace vorta
