#include "input/entry_dialogues.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "session/program_flow.hpp"
#include "support/session_driver.hpp"

namespace vorta {
namespace {

using testing::run_session;
using testing::WorkFolder;

// A truck typed in through activity 1: 5 forward speeds, a creeper and a reverse speed.
const char* kCreation =
    "1\n"
    "NAKLADNI 6X6\n"
    "V8 DIESEL\n"
    "10 RYCHLOSTI\n"
    "q\n"  // not an engine kind: asked again
    "V\n"
    "1700\n1200\n300\n2100\n"
    "9000\n6000\n2500\n"
    "0 0 0\n"
    "6\n1\n1\n"  // NP, NZ, NC (asked: 6 x 1 >= 6 and 15000 kg)
    "0.8 / \n1\n1.3\n1.8\n2.6\n3.9\n"
    "7.2\n"  // creeper
    "-6\n"   // reverse
    "1 1.6\n0.5\n4.1\n1\n0\n0.55\n10000\n";

const char* kCreatedFile =
    "NAKLADNI 6X6        \n"
    "V8 DIESEL           \n"
    "10 RYCHLOSTI        \n"
    " V\n"
    "  1700.00  1200.00   300.00  2100.00    9000.    6000.  2500.00\n"
    "   0.000   0.000   0.000\n"
    "  6  1  1\n"
    "   0.800\n"
    "   1.000\n"
    "   1.300\n"
    "   1.800\n"
    "   2.600\n"
    "   3.900\n"
    "   7.200\n"
    "  -6.000\n"
    "   1.000   1.600   0.500   4.100   1.000   1.000   0.550   10000.\n";

TEST(CreationDialogue, TypedRecordIsSavedInTheFileLayout) {
  WorkFolder folder;
  auto result = run_session(std::string(kCreation) + "N\nA\ntruck.dat\nN\n0\n");
  EXPECT_EQ(result.exit_status, 0) << result.screen;
  EXPECT_EQ(folder.get("truck.dat"), kCreatedFile);
  // The speeds are numbered as the driver counts them.
  for (const char* prompt : {"UIG( 7) - PREVODOVY POMER V PREVODOVCE        (1R) : 0.8 / \n",
                             "UIG( 2) - PREVODOVY POMER V PREVODOVCE        (1R) : 3.9\n",
                             "UIG(C1) - PREVODOVY POMER PLIZIVEHO STUPNE    (1R) : 7.2\n",
                             "UIG(-1) - PREVODOVY POMER V PREVODOVCE        (1R) : -6\n"})
    EXPECT_NE(result.screen.find(prompt), std::string::npos) << prompt;
  // The ruler's 1 stands above the answer's first column.
  EXPECT_NE(result.screen.find("\n             1.................20\nVOZIDLO    : NAKLADNI"), std::string::npos);
}

TEST(CreationDialogue, CountFaultGoesBackToTheSplitter) {
  WorkFolder folder;
  // 3000 kg: no creeper question. 8 speeds x 3 splitter ratios is too many; "/" keeps them.
  auto result = run_session(
      "1\nA\nB\nC\nz\n150\n3000\n80\n5500\n2500\n500\n0\n"
      "1 1.1 1.2\n8\n1\n/\n2\n1\n"
      "1\n2\n-3\n"
      "/\n/\n/\n/\n/\n0.3\n1200\n"
      "N\nN\nN\n0\n");
  EXPECT_EQ(result.exit_status, 0) << result.screen;
  EXPECT_NE(result.screen.find("NZ - POCET PREV.STUPNU VZAD      0<=x<=2           : 1\n\n*****  CHYBNY CELKOVY "
                               "POCET PREV. STUPNU\n\nUIS(IS) - PREVODOVE POMERY V DELICI (SPLITU)  (3R) : /\n"),
            std::string::npos)
      << result.screen;
  EXPECT_EQ(result.screen.find("NC - POCET"), std::string::npos);
}

TEST(CreationDialogue, RangesAskAgain) {
  WorkFolder folder;
  auto result = run_session(
      "1\nA\nB\nC\nV\n-1\n0\n150\n1500\n80\n5500\n1000\n-5\n500\n0\n"
      "-1 0 0\n0 0 0\n1\n2\n3\n1\n"  // NP 1 without splitter refused, NZ 3 refused
      "1\n2\n-3\n"
      "/\n/\n/\n/\n0\n0\n0.3\n1200\n"  // RD 0 refused
      "N\nA\n\nN\n0\n");
  EXPECT_EQ(result.exit_status, 0) << result.screen;
  std::string saved = folder.get("vorta.dat");
  EXPECT_NE(saved.find("\n   150.00  1500.00    80.00  5500.00    1000.     500.     0.00\n"), std::string::npos)
      << saved;
  EXPECT_NE(saved.find("  2  1  0\n"), std::string::npos) << saved;
  // UIR 0 becomes 1.0 in creation.
  EXPECT_NE(saved.find("\n   0.000   0.000   1.000   0.000   1.000   1.000   0.300    1200.\n"), std::string::npos)
      << saved;
}

// Where answer line `index` of kCreation begins (0: the menu choice).
size_t answer_begin(size_t index) {
  const std::string typed = kCreation;
  size_t begin = 0;
  for (size_t k = 0; k < index; ++k) begin = typed.find('\n', begin) + 1;
  return begin;
}

// kCreation with `lines` typed before its answer line `index`.
std::string creation_with(size_t index, const std::string& lines) {
  return std::string(kCreation).insert(answer_begin(index), lines);
}

// A refused value is asked again with one line naming the item and its range: the ranges of
// the values' meaning and what their fields of the basic data file hold, so that every
// record the dialogue accepts reads back from its file. The truck of kCreation is typed with
// one answer refused before the one it keeps.
TEST(CreationDialogue, RefusalsNameTheItemAndItsRange) {
  struct Case {
    size_t line;  // the answer line of kCreation that the refused answer comes before
    const char* refused;
    const char* reason;  // the line that says why
  } cases[] = {
      {10, "15000000", "VORTA? NEPRIPUSTNA HODNOTA GP (PRIPUSTNE 1 .. 9999999)"},
      {11, "10000000", "VORTA? NEPRIPUSTNA HODNOTA GN (PRIPUSTNE 0 .. 9999999)"},
      {6, "0", "VORTA? NEPRIPUSTNA HODNOTA MM (PRIPUSTNE 0.01 .. 99999.99)"},
      {6, "0.004", "VORTA? NEPRIPUSTNA HODNOTA MM (PRIPUSTNE 0.01 .. 99999.99)"},  // the file would hold 0.00
      {7, "100000", "VORTA? NEPRIPUSTNA HODNOTA NM (PRIPUSTNE 0.01 .. 99999.99)"},
      {13, "0 -1 0", "VORTA? NEPRIPUSTNA HODNOTA UIS(2) (PRIPUSTNE 0 .. 999.999)"},
      {14, "0", "VORTA? NEPRIPUSTNA HODNOTA NP (PRIPUSTNE NP*NS >= 2)"},
      {15, "3", "VORTA? NEPRIPUSTNA HODNOTA NZ (PRIPUSTNE 0 .. 2)"},
      {16, "2", "VORTA? NEPRIPUSTNA HODNOTA NC (PRIPUSTNE 0 .. 1)"},
      {18, "1000", "VORTA? NEPRIPUSTNA HODNOTA UIG(6) (PRIPUSTNE -99.999 .. 999.999)"},
      {23, "-100", "VORTA? NEPRIPUSTNA HODNOTA UIG(C1) (PRIPUSTNE -99.999 .. 999.999)"},
      {24, "-100", "VORTA? NEPRIPUSTNA HODNOTA UIG(-1) (PRIPUSTNE -99.999 .. 999.999)"},
      {25, "1 -100", "VORTA? NEPRIPUSTNA HODNOTA UID(2) (PRIPUSTNE -99.999 .. 999.999)"},
      {25, "-1 2", "VORTA? NEPRIPUSTNA HODNOTA UID(1) (PRIPUSTNE 0 .. 999.999)"},
      {27, "-1", "VORTA? NEPRIPUSTNA HODNOTA UIK (PRIPUSTNE 0 .. 999.999)"},
      {30, "0", "VORTA? NEPRIPUSTNA HODNOTA RD (PRIPUSTNE 0.001 .. 999.999)"},
      {31, "0", "VORTA? NEPRIPUSTNA HODNOTA GK (PRIPUSTNE 1 .. 9999999)"},
      {31, "11500000", "VORTA? NEPRIPUSTNA HODNOTA GK (PRIPUSTNE 1 .. 9999999)"},
      {5, "w", "VORTA? NEPRIPUSTNA HODNOTA DRUH MOTORU (PRIPUSTNE V, Z, v, z)"},
      // A decimal comma would be read as two values: UIK 4 and RD 0.
      {27, "4,1", "VORTA? DESETINNA MISTA SE PISI S TECKOU: 4.1 (CARKA ODDELUJE HODNOTY)"},
      {30, "0,55", "VORTA? DESETINNA MISTA SE PISI S TECKOU: 0.55 (CARKA ODDELUJE HODNOTY)"},
  };
  for (const Case& c : cases) {
    WorkFolder folder;
    auto result = run_session(creation_with(c.line, std::string(c.refused) + "\n") + "N\nA\ntruck.dat\nN\n0\n");
    EXPECT_EQ(result.exit_status, 0) << c.refused << "\n" << result.screen;
    EXPECT_NE(result.screen.find(std::string(": ") + c.refused + "\n" + c.reason + "\n"), std::string::npos)
        << c.refused << "\n"
        << result.screen;
    EXPECT_EQ(folder.get("truck.dat"), kCreatedFile) << c.refused;
  }
}

// End of input anywhere in the creation dialogue ends it with " VORTA? KONEC VSTUPNICH DAT"
// and the menu, where the end of input stops the program with "51": never a loop, never a crash.
TEST(CreationDialogue, EveryPrefixEndsWithStop51) {
  std::string full = std::string(kCreation) + "N\nA\ntruck.dat\nN\n";
  for (size_t cut = 0; cut <= full.size(); cut += (full[cut < full.size() ? cut : 0] == '\n' ? 1 : 3)) {
    WorkFolder folder;
    auto result = run_session(full.substr(0, cut));
    ASSERT_EQ(result.exit_status, 1) << "cut at " << cut;
    ASSERT_NE(result.screen.rfind("STOP 51\n"), std::string::npos) << "cut at " << cut;
  }
}

TEST(CorrectionDialogue, ChangedCountsAskEveryRatioAfresh) {
  WorkFolder folder;
  folder.put("truck.dat", kCreatedFile);
  // NZ 1 -> 2: the ratios come without shown values; the file is not saved.
  auto result = run_session(
      "2\ntruck.dat\n/\n/\n/\nvw\nz\n/\n/\n/\n/\n/\n/\n/\n/\n/\n2\n/\n"
      "/\n/\n/\n/\n/\n/\n/\n-7\n-6\n/\n/\n/\n/\n0\n/\n/\nN\nA\ncopy.dat\nN\n0\n");
  EXPECT_EQ(result.exit_status, 0) << result.screen;
  EXPECT_NE(result.screen.find("DRUH MOTORU   /V = vznetovy, Z = zazehovy/         :       /V/ : vw\n"
                               "VORTA? NEPRIPUSTNA HODNOTA DRUH MOTORU (PRIPUSTNE V, Z, v, z)\n"
                               "DRUH MOTORU   /V = vznetovy, Z = zazehovy/         :       /V/ : z\n"),
            std::string::npos)
      << result.screen;
  EXPECT_NE(result.screen.find("UIG(-2) - PREVODOVY POMER V PREVODOVCE        (1R)             : -7\n"),
            std::string::npos);
  EXPECT_NE(result.screen.find("UIG(C1)  - PREVODOVY POMER PLIZIVEHO STUPNE                    : /\n"),
            std::string::npos);
  std::string saved = folder.get("copy.dat");
  EXPECT_NE(saved.find("\n z\n"), std::string::npos);
  EXPECT_NE(saved.find("  6  2  1\n"), std::string::npos);
  EXPECT_NE(saved.find("  -7.000\n  -6.000\n"), std::string::npos);
  EXPECT_NE(saved.find("   0.000   0.550"), std::string::npos);  // UIR 0 stays 0 here
}

}  // namespace
}  // namespace vorta

namespace vorta {
namespace {

// On a UTF-8 terminal a designation of 20 Czech letters is 20 characters in the file, in code
// page 1250, and shows as UTF-8 again when the record is corrected.
TEST(CreationDialogue, CzechLettersOnAUtf8Terminal) {
  testing::WorkFolder folder;
  // 21 letters typed: the designation keeps the first 20.
  const std::string name =
      "\xc5\x98"
      "EZ\xc3\x81N\xc3\x8d \xc4\x8c\xc3\x8d\xc5\xa0\xc5\xa4 \xc5\xbdLU\xc5\xa4OU\xc4\x8cK\xc3\x9d";
  std::string typed = std::string(kCreation);
  typed.replace(typed.find("NAKLADNI 6X6"), 12, name);
  std::istringstream keyboard(typed + "N\nA\ntruck.dat\nN\n2\ntruck.dat\n/\n");
  std::ostringstream screen;
  {
    Console console(keyboard, screen);
    console.echo_answers = true;
    console.utf8_terminal = true;
    run_program(console);
  }
  EXPECT_EQ(folder.get("truck.dat").substr(0, 21), std::string("\xd8"
                                                               "EZ\xc1N\xcd \xc8\xcd\x8a\x8d \x8eLU\x8dOU\xc8K") +
                                                       "\n");
  EXPECT_NE(screen.str().find("VOZIDLO    : /\xc5\x98"
                              "EZ\xc3\x81N\xc3\x8d \xc4\x8c\xc3\x8d\xc5\xa0\xc5\xa4 \xc5\xbdLU\xc5\xa4OU\xc4\x8cK/ : "),
            std::string::npos)
      << screen.str();
}

}  // namespace
}  // namespace vorta
