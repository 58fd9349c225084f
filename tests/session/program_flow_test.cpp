#include "session/program_flow.hpp"

#include <gtest/gtest.h>

#include "support/session_driver.hpp"

namespace vorta {
namespace {

using testing::run_session;
using testing::WorkFolder;

bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(ProgramFlow, EndChoiceStopsWith7777AndWritesNoFile) {
  WorkFolder folder;
  auto result = run_session("0\n");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_TRUE(ends_with(result.screen, "Cinnost: 0\nSTOP 7777\n")) << result.screen;
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(ProgramFlow, EndOfInputAtTheMenuStopsWith51) {
  WorkFolder folder;
  auto result = run_session("");
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_TRUE(ends_with(result.screen, "Cinnost: \nSTOP 51\n")) << result.screen;
}

TEST(ProgramFlow, OtherChoicesShowTheMenuAgain) {
  WorkFolder folder;
  auto result = run_session("x\n5\n-1\n0\n");
  EXPECT_EQ(result.exit_status, 0);
  size_t menus = 0;
  for (size_t at = result.screen.find("Cinnosti programu"); at != std::string::npos;
       at = result.screen.find("Cinnosti programu", at + 1))
    ++menus;
  EXPECT_EQ(menus, 4u);
}

TEST(ProgramFlow, TheMenuReadsAsWritten) {
  WorkFolder folder;
  auto result = run_session("0\n");
  EXPECT_EQ(result.screen,
            "\n"
            "    Cinnosti programu: \n"
            "\n"
            "              1  -  vytvareni souboru vstupnich dat\n"
            "              2  -  oprava souboru vstupnich dat\n"
            "              3  -  vypocet spekter a vyuziti z pripraveneho souboru dat\n"
            "              4  -  napoveda\n"
            "\n"
            "              0  -  konec cinnosti\n"
            "\n"
            "    Cinnost: 0\n"
            "STOP 7777\n");
}

TEST(ProgramFlow, HelpGroupsShowTheirPagesAndZeroReturns) {
  WorkFolder folder;
  auto result = run_session("4\n2\n7\n0\n0\n");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_NE(result.screen.find("INTERAKTIVNE SE ZADAVA:"), std::string::npos);
  EXPECT_NE(result.screen.find("Skupina dat: 0\n"), std::string::npos);
  // End of input in the help menu stops the program.
  EXPECT_EQ(run_session("4\n").exit_status, 1);
}

}  // namespace
}  // namespace vorta

namespace vorta {
namespace {

// The real binary, answers piped in: the transcript shows each answer after its prompt.
TEST(ProgramBinary, RunsFromPipedAnswers) {
  testing::WorkFolder folder;
  auto result = testing::run_binary("4\n0\n0\n");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_NE(result.screen.find("Cinnost: 4\n"), std::string::npos) << result.screen;
  EXPECT_NE(result.screen.find("Skupina dat: 0\n"), std::string::npos);
  EXPECT_NE(result.screen.find("STOP 7777\n"), std::string::npos);
  auto ended = testing::run_binary("");
  EXPECT_EQ(ended.exit_status, 1);
  EXPECT_NE(ended.screen.find("STOP 51\n"), std::string::npos);
}

}  // namespace
}  // namespace vorta

namespace vorta {
namespace {

// A Wohler exponent of 0 asks the special requirements again from their defaults.
TEST(ProgramFlow, ANonPositiveExponentAsksTheSpecialRequirementsAgain) {
  testing::WorkFolder folder;
  folder.put("tractor.dat", testing::test_data("tractor.dat"));
  std::string walk = "A\n250\n/\n";  // LC, ZPAT
  for (int i = 0; i < 21; ++i) walk += "/\n";  // NY, TR, ETA of 7 stages
  walk += "/\n0\n/\n/\n/\n/\n/\n";             // FI, exponents
  auto result = testing::run_session("3\ntractor.dat\n" + walk + "A\n");
  const std::string& s = result.screen;
  const size_t message = s.find("VORTA? SMERNICE W-KRIVKY JE MENSI NEBO ROVNA 0\n");
  ASSERT_NE(message, std::string::npos) << s;
  // Asked again, and the walk shows the defaults again.
  EXPECT_NE(s.find("VORTA? ZVLASTNI POZADAVKY NA SPEKTRA     (A/N)' /N/ ? A\n", message), std::string::npos);
  EXPECT_NE(s.find("/Lc =   100.0/ [km] :", message), std::string::npos);
  EXPECT_EQ(result.exit_status, 1);
}

}  // namespace
}  // namespace vorta
