// Faults of the files and typing slips in a whole session.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "format/layout.hpp"
#include "session/program_flow.hpp"
#include "support/session_driver.hpp"

namespace vorta {
namespace {

using testing::run_session;
using testing::test_data;
using testing::WorkFolder;

const char* kComputeTractor = "3\ntractor.dat\nN\n11\nA\n";

TEST(FileFaults, APrintFileThatCannotBeCreatedEndsTheProgram) {
  WorkFolder folder;
  folder.put("tractor.dat", test_data("tractor.dat"));
  std::filesystem::create_directory(folder.path() / "out");
  // A name that is a folder (overwrite agreed), then a name in a folder that does not exist.
  for (const char* name : {"out\nA\n", "missing/print.txt\n"}) {
    auto result = run_session(std::string(kComputeTractor) + name + "N\n\n0\n");
    EXPECT_EQ(result.exit_status, 2) << name;
    EXPECT_NE(result.screen.find("VORTA? CHYBA SOUBORU "), std::string::npos) << result.screen;
    EXPECT_EQ(result.screen.find("STOP 7777"), std::string::npos);
  }
  EXPECT_FALSE(folder.has("VORTA.TXT"));
}

TEST(FileFaults, AFailedWriteKeepsTheOldFileWhole) {
  WorkFolder folder;
  folder.put("tractor.dat", test_data("tractor.dat"));
  folder.put("VORTA.TXT", "the result of yesterday\n");
  std::istringstream keyboard(std::string(kComputeTractor) + "print.txt\nN\n\n0\n");
  std::ostringstream screen;
  int status;
  {
    Console console(keyboard, screen);
    console.echo_answers = true;
    console.fail_writes_after = 5000;  // the disk fills up during the print file
    status = run_program(console);
  }
  EXPECT_EQ(status, 2);
  EXPECT_NE(screen.str().find("VORTA? CHYBA SOUBORU print.txt: No space left on device"), std::string::npos)
      << screen.str();
  EXPECT_EQ(folder.get("VORTA.TXT"), "the result of yesterday\n");
  EXPECT_FALSE(folder.has("print.txt"));
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++files;
  EXPECT_EQ(files, 2u);  // no temporary file left behind, no half-written result file
}

TEST(FileFaults, OneFileCannotHoldBothReports) {
  WorkFolder folder;
  folder.put("tractor.dat", test_data("tractor.dat"));
  auto result = run_session(std::string(kComputeTractor) + "report.txt\nN\nreport.txt\n\n0\n");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_NE(result.screen.find("VORTA: TENTO SOUBOR JE JIZ ZVOLEN PRO TISK, ZADEJTE JINE JMENO"), std::string::npos);
  EXPECT_TRUE(folder.has("VORTA.TXT"));
  EXPECT_NE(folder.get("report.txt").find("VYUZITI PREVODOVYCH STUPNU"), std::string::npos);
}

// The input ending at a question of the outputs stops the program. An output chosen before it
// replaces the old file of its name only when the computation has written to it.
TEST(FileFaults, AStopAtTheOutputQuestionsKeepsTheFilesNothingWasWrittenTo) {
  const std::string old = "OLD\n";
  struct Case {
    const char* what;
    std::string answers;  // after the print file's question
    const char* print;    // what tisk.txt holds after the stop: "OLD", a text of the new report, or nullptr: none
    const char* new_print;
  } cases[] = {
      {"at the terminal question", "tisk.txt\nA\n", "OLD", nullptr},
      {"at the result file's name", "tisk.txt\nA\nN\n", "OLD", nullptr},
      {"at the result file's overwrite question", "tisk.txt\nA\nN\nVORTA.TXT\n", "OLD", nullptr},
      {"at the table question, the default result file chosen", "N\nA\n\n", "OLD", nullptr},
      {"a new print file at the terminal question", "novy.txt\n", "OLD", nullptr},
      // The echo of the input has gone to the print file before the table question.
      {"at the table question, the print file written", "tisk.txt\nA\nA\n\n", nullptr, "POHOTOVOSTNI HMOTNOST VOZIDLA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkFolder folder;
    folder.put("tractor.dat", test_data("tractor.dat"));
    folder.put("tisk.txt", old);
    folder.put("VORTA.TXT", old);
    auto result = run_session(std::string(kComputeTractor) + c.answers);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_NE(result.screen.find("STOP 51"), std::string::npos) << result.screen;
    if (c.print != nullptr) {
      EXPECT_EQ(folder.get("tisk.txt"), old);
    } else {
      EXPECT_NE(folder.get("tisk.txt").find(c.new_print), std::string::npos) << folder.get("tisk.txt");
    }
    EXPECT_EQ(folder.get("VORTA.TXT"), old);
    EXPECT_FALSE(folder.has("novy.txt"));
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++files;
    EXPECT_EQ(files, 3u);  // no temporary file left behind
  }
}

// A full disk while the basic data are saved: the save says so in the system's words, the old
// file stays, and the dialogue goes on (the data may be saved again once there is room).
TEST(FileFaults, ASaveOnAFullDiskSaysSoAndKeepsTheOldFile) {
  WorkFolder folder;
  folder.put("tractor.dat", test_data("tractor.dat"));
  folder.put("vorta.dat", "old\n");
  std::string keyboard = "2\ntractor.dat\n";
  for (int k = 0; k < 29; ++k) keyboard += "/\n";
  keyboard += "N\nA\nvorta.dat\nA\nN\nN\nN\n0\n";  // saved; then no corrections, no save, no computation
  std::istringstream typed(keyboard);
  std::ostringstream screen;
  int status;
  {
    Console console(typed, screen);
    console.echo_answers = true;
    console.fail_writes_after = 0;
    status = run_program(console);
  }
  EXPECT_EQ(status, 0) << screen.str();
  const size_t message = screen.str().find("VORTA? DATA NEULOZENA: CHYBA SOUBORU vorta.dat: No space left on device\n");
  ASSERT_NE(message, std::string::npos) << screen.str();
  EXPECT_NE(screen.str().find("DALSI OPRAVY", message), std::string::npos) << screen.str();
  EXPECT_EQ(screen.str().find("ZPETNE PRECTENY"), std::string::npos);
  EXPECT_EQ(folder.get("vorta.dat"), "old\n");
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++files;
  EXPECT_EQ(files, 2u);  // no temporary file left behind
}

// Values the computation could not use are refused where they are typed; the valid value
// typed after them computes normally.
TEST(TypingSlips, RefusedValuesAreAskedAgainAndTheRunComputes) {
  WorkFolder folder;
  folder.put("tractor.dat", test_data("tractor.dat"));
  const long long nonfinite_before = nonfinite_values_formatted();
  std::string walk = "A\n-100\n100\n-1\n1\n";  // LC, then ZPAT
  for (int i = 0; i < 7; ++i) walk += "/\n";   // NY
  walk += "-1.5\n1.5\n";                       // TR of the first stage
  for (int i = 1; i < 7; ++i) walk += "/\n";
  walk += "0\n0.9\n";  // ETA of the first stage
  for (int i = 1; i < 7; ++i) walk += "/\n";
  walk += "-0.8\n0.8\n/\n/\n/\n/\n/\n/\n\nN\n";  // FI, exponents, switch, no repeat
  auto result = run_session("3\ntractor.dat\n" + walk + "11\nA\nprint.txt\nN\n\n0\n");
  EXPECT_EQ(result.exit_status, 0) << result.screen;
  EXPECT_NE(result.screen.find("/Lc =   100.0/ [km] :-100\n"), std::string::npos);
  EXPECT_NE(result.screen.find("/TR( 6) =1.500/  [s] :-1.5\n"), std::string::npos) << result.screen;
  EXPECT_NE(folder.get("print.txt").find("POMERNE EKVIVALENTNI MOMENTY"), std::string::npos);
  EXPECT_EQ(nonfinite_values_formatted(), nonfinite_before);
}

}  // namespace
}  // namespace vorta

namespace vorta {
namespace {

// A gear spread the model cannot follow: the run ends with its message, back at the menu.
TEST(TypingSlips, AGearSpreadBeyondTheModelEndsTheRunWithItsMessage) {
  WorkFolder folder;
  folder.put("wide.dat",
             "WIDE 2 SPEED\nMOTOR\nPREVODOVKA\n V\n"
             "  1000.00  1200.00   200.00  2000.00   10000.   15000.  1200.00\n"
             "   0.000   0.000   0.000\n  2  0  0\n   1.000\n  30.000\n"
             "   0.000   0.000   1.000   4.000   1.000   0.000   0.500   10000.\n");
  auto result = run_session("3\nwide.dat\nN\n1\nA\nprint.txt\nN\nN\n0\n");
  EXPECT_EQ(result.exit_status, 0) << result.screen;
  const size_t message = result.screen.find(
      "VORTA? ROZPETI PREVODOVYCH STUPNU JE MIMO ROZSAH MODELU (VYCHOZI NY <= 0)\n"
      "VORTA: NY LZE ZADAT PRO KAZDY STUPEN VE ZVLASTNICH POZADAVCICH\n");
  ASSERT_NE(message, std::string::npos) << result.screen;
  EXPECT_NE(result.screen.find("Cinnosti programu: ", message), std::string::npos);
  EXPECT_EQ(folder.get("print.txt").find("POMERNE EKVIVALENTNI MOMENTY"), std::string::npos);
}

}  // namespace
}  // namespace vorta
