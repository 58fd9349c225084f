#include "session/program_flow.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "support/paths.hpp"
#include "support/session_driver.hpp"

namespace vorta {
namespace {

using testing::run_session;
using testing::WorkFolder;

bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The ways through the menu that end the program: none of them writes a file.
TEST(ProgramFlow, WaysThroughTheMenu) {
  struct Case {
    const char* what;
    const char* keyboard;
    int exit_status;
    const char* screen_end;
    size_t menus;  // times the activity menu is shown
  } cases[] = {
      {"the end choice stops with 7777", "0\n", 0, "Cinnost: 0\nSTOP 7777\n", 1},
      {"the input ending at the menu stops with 51", "", 1, "Cinnost: \nSTOP 51\n", 1},
      {"other choices show the menu again", "x\n5\n-1\n0\n", 0, "Cinnost: 0\nSTOP 7777\n", 4},
      {"a help group shows its page; 7 asks again, 0 returns", "4\n2\n7\n0\n0\n", 0, "Cinnost: 0\nSTOP 7777\n", 2},
      {"the input ending in the help menu stops with 51", "4\n", 1, "Skupina dat: \nSTOP 51\n", 1},
  };
  for (const Case& c : cases) {
    WorkFolder folder;
    auto result = run_session(c.keyboard);
    EXPECT_EQ(result.exit_status, c.exit_status) << c.what;
    EXPECT_TRUE(ends_with(result.screen, c.screen_end)) << c.what << "\n" << result.screen;
    EXPECT_EQ(count(result.screen, "Cinnosti programu: "), c.menus) << c.what;
    EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << c.what;
  }
  WorkFolder folder;
  EXPECT_NE(run_session("4\n2\n0\n0\n").screen.find("INTERAKTIVNE SE ZADAVA:"), std::string::npos);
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

}  // namespace
}  // namespace vorta

namespace vorta {
namespace {

// The program's arguments: --help and --version say what it is and exit 0; anything else is
// refused with the usage and exit 2. Without arguments it is the dialogue (below).
TEST(ProgramBinary, ArgumentsGiveTheUsageOrTheVersion) {
  testing::WorkFolder folder;
  struct Case {
    const char* arguments;
    int exit_status;
    const char* out;  // in standard output, or standard error when refused
  } cases[] = {
      {"--help", 0, "Pouziti: vorta [--help | --version]"},
      {"--version", 0, "vorta " VORTA_VERSION "\n"},
      {"-h", 2, "vorta: neznamy parametr -h\n"},
      {"tahac.dat", 2, "vorta: neznamy parametr tahac.dat\n"},
      {"--help --version", 2, "vorta: prilis mnoho parametru\n"},
  };
  for (const Case& c : cases) {
    const std::string command =
        std::string("'") + test::vorta_binary() + "' " + c.arguments + " > out.txt 2> err.txt < /dev/null";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << c.arguments;
    EXPECT_EQ(WEXITSTATUS(raw), c.exit_status) << c.arguments;
    const std::string out = folder.get("out.txt"), err = folder.get("err.txt");
    const std::string& shown = c.exit_status == 0 ? out : err;
    EXPECT_NE(shown.find(c.out), std::string::npos) << c.arguments << "\n" << shown;
    EXPECT_EQ((c.exit_status == 0 ? err : out), "") << c.arguments;
    if (std::string(c.arguments) != "--version") {
      // The usage: what the program is, that it is a dialogue, where the README and the sample
      // vehicles are.
      EXPECT_NE(shown.find("VORTA " VORTA_VERSION " - smluvni vypocet"), std::string::npos) << shown;
      EXPECT_NE(shown.find("Interaktivni program"), std::string::npos) << shown;
      EXPECT_NE(shown.find("README.md"), std::string::npos) << shown;
      EXPECT_NE(shown.find("examples"), std::string::npos) << shown;
    }
    EXPECT_EQ((out + err).find("STOP "), std::string::npos) << c.arguments;  // no dialogue ran
  }
}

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
  std::string walk = "A\n250\n/\n";            // LC, ZPAT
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

namespace vorta {
namespace {

// Every file dialogue refuses a name longer than its ruler's 34 places and asks again: reading
// a file, saving the basic data, the print file and the result file. Cut to 34 places, the
// name would name another file.
TEST(ProgramFlow, FileNamesLongerThanTheRulerAreRefused) {
  testing::WorkFolder folder;
  const std::string long_name = std::string(31, 'a') + ".dat";  // 35 places
  folder.put("tractor.dat", testing::test_data("tractor.dat"));
  folder.put(long_name, testing::test_data("tractor.dat"));
  std::string keyboard = "2\n" + long_name + "\ntractor.dat\n";
  for (int k = 0; k < 29; ++k) keyboard += "/\n";
  keyboard += "N\nA\n" + long_name + "\ncopy.dat\nA\n";  // save, then go on
  keyboard += "N\n11\nA\n" + long_name + "\nprint.txt\nN\n" + long_name + "\n\n0\n";
  auto result = testing::run_session(keyboard);
  EXPECT_EQ(result.exit_status, 0) << result.screen;
  EXPECT_EQ(count(result.screen, ": " + long_name + "\nVORTA? JMENO SOUBORU MA VICE NEZ 34 ZNAKU, ZADEJTE KRATSI\n"),
            4u)
      << result.screen;
  EXPECT_EQ(result.screen.find("SOUBOR NEEXISTUJE"), std::string::npos);
  EXPECT_EQ(folder.get("copy.dat"), testing::test_data("tractor.dat"));
  EXPECT_TRUE(folder.has("print.txt"));
  EXPECT_TRUE(folder.has("VORTA.TXT"));
  EXPECT_FALSE(folder.has(long_name.substr(0, 34)));
}

}  // namespace
}  // namespace vorta
