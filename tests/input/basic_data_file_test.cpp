/*
 * Tests the reading, checking and writing of the basic data file. Helpers build variants of the
 * tractor test file by replacing or inserting lines, and parse_and_check passes each through the
 * parser and then the checker to compare the status. Session tests type answers into the whole
 * program inside a WorkFolder, then compare the files it leaves and the text it printed.
 */
#include "input/basic_data_file.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "support/session_driver.hpp"

namespace vorta {
namespace {

using testing::run_session;
using testing::test_data;
using testing::WorkFolder;

// getline drops each line's newline, so a final newline adds no empty line; joined puts one back
// after every line, so joined(lines_of(t)) gives t back for any t that ends in a newline.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// A nonzero parse status is returned as it is, so the checker only ever sees a record that parsed
// completely.
std::int16_t parse_and_check(const std::string& text, BasicData& data) {
  std::istringstream in(text);
  std::int16_t status =
      parse_basic_data([&in](std::string& line) { return static_cast<bool>(std::getline(in, line)); }, data);
  return status != 0 ? status : check_basic_data(data);
}

// The tractor file with lines replaced (numbered from 1).
std::string tractor_with(std::initializer_list<std::pair<size_t, std::string>> replacements) {
  auto lines = lines_of(test_data("tractor.dat"));
  // at() throws for a line past the end of the file, so a wrong line number fails the test rather
  // than writing out of range.
  for (const auto& [line, text] : replacements) lines.at(line - 1) = text;
  return joined(lines);
}
std::string tractor_with(size_t line, const std::string& replacement) { return tractor_with({{line, replacement}}); }

// The tractor file with other counts and two more ratio lines to match them.
std::string tractor_with_counts(const std::string& counts, const std::string& kind = " V",
                                const std::string& splitter = "   1.000   1.200   0.000") {
  // Index 3 is the engine kind line, 5 the splitter and 6 the counts. The two lines go in before
  // the reverse ratio, so two more ratio lines are there for counts that ask for two more ratios,
  // as with NC 2.
  auto lines = lines_of(test_data("tractor.dat"));
  lines.at(3) = kind;
  lines.at(5) = splitter;
  lines.at(6) = counts;
  lines.insert(lines.begin() + 13, {"   6.000", "   7.000"});
  return joined(lines);
}

TEST(BasicDataFile, ReadsTheFieldsInTheirOrder) {
  BasicData d;
  ASSERT_EQ(parse_and_check(test_data("tractor.dat"), d), 0);
  EXPECT_EQ(d.VOZIDLO, "TAHAC 4X2 SPLIT     ");
  EXPECT_EQ(d.DRUH_MOTORU, 'V');
  EXPECT_FLOAT_EQ(d.MM, 2100.0f);
  EXPECT_FLOAT_EQ(d.GN, 32500.0f);
  EXPECT_FLOAT_EQ(d.MS, 3000.0f);
  EXPECT_EQ(d.NS, 2);
  EXPECT_EQ(d.NP, 6);
  EXPECT_EQ(d.NZ, 1);
  // NR is NP + NZ + NC (6 + 1 + 0), and UIG[6], after the six forward ratios, is the reverse
  // ratio.
  EXPECT_EQ(d.NR, 7);
  EXPECT_FLOAT_EQ(d.UIG[5], 5.4f);
  EXPECT_FLOAT_EQ(d.UIG[6], -5.0f);
  EXPECT_FLOAT_EQ(d.UIK, 3.7f);
  EXPECT_FLOAT_EQ(d.GK, 11500.0f);
}

TEST(BasicDataFile, StatusesOfFaultyFiles) {
  auto lines = lines_of(test_data("tractor.dat"));
  struct Case {
    const char* what;
    std::string text;
    std::int16_t status;
  } cases[] = {
      {"NC 2 and kind X: the first check wins", tractor_with_counts("  6  1  2", " X"), 2},
      {"engine kind X", tractor_with(4, " X"), 8},
      {"MS 0", tractor_with(5, "  2100.00  1100.00   353.00  1900.00    7500.   32500.     0.00"), 13},
      {"negative UIS(2)", tractor_with(6, "   1.000  -1.200   0.000"), 13},
      {"NP 0", tractor_with(7, "  0  1  0"), 12},
      {"NR x NS above 20", tractor_with_counts("  8  1  0", " V", "   1.000   1.200   1.400"), 12},
      {"25 ratios asked for", tractor_with(7, " 25  0  0"), 12},
      {"negative NZ lets NP run past 20", tractor_with(7, " 25 -20  0"), 12},
      {"letters in a number", tractor_with(9, "   1.4x0"), 40},
      {"a field of asterisks", tractor_with(5, "  2100.00  1100.00   353.00  1900.00*********   32500.  3000.00"), 40},
      {"a fraction in a count", tractor_with(7, "  6.5  1  0"), 40},
      {"ends after line 7", joined({lines.begin(), lines.begin() + 7}), 30},
      {"ends before the axle line", joined({lines.begin(), lines.end() - 1}), 30},
      {"empty", "", 30},
      {"binary",
       std::string("\x7f"
                   "ELF\x02\x01\x01\0\0\0\0\n\xff\xfe\n\0\0\n\x01\n\x8a\x9b\xff junk\n",
                   29),
       40},
  };
  // Parse faults share one status whatever the bad text is, and so do truncations and count
  // faults. The binary case gives its length explicitly so that its embedded zero bytes stay in
  // the string.
  for (const auto& c : cases) {
    BasicData d;
    EXPECT_EQ(parse_and_check(c.text, d), c.status) << c.what;
  }
}

TEST(BasicDataFile, FullerKindPasses) {
  BasicData d;
  // Only the axle line changes, with UID(2) negative, which the checker accepts.
  EXPECT_EQ(parse_and_check(tractor_with(15, "   1.000  -1.500   1.000   3.700   1.000   1.000   0.520   11500."), d),
            0);
  EXPECT_FLOAT_EQ(d.UID[1], -1.5f);
}

// Activity 2 and "/" to every question of the correction, then a save under a new name.
std::string slashes(int count) {
  // The tractor takes 29 answers and the hand-made car 27: it has one ratio fewer and is not asked
  // NC.
  std::string answers;
  for (int k = 0; k < count; ++k) answers += "/\n";
  return answers;
}

TEST(BasicDataFile, ReadingAndSavingUnchangedGivesTheSameFile) {
  WorkFolder folder;
  folder.put("tractor.dat", test_data("tractor.dat"));
  // Every value kept and saved under a new name must reproduce the file byte for byte.
  auto result = run_session("2\ntractor.dat\n" + slashes(29) + "N\nA\ncopy.dat\nN\n0\n");
  EXPECT_EQ(result.exit_status, 0) << result.screen;
  EXPECT_EQ(folder.get("copy.dat"), test_data("tractor.dat"));
}

TEST(BasicDataFile, AHandMadeFileReadsLikeOneTheProgramWrote) {
  WorkFolder folder;
  folder.put("hand.dat", test_data("handmade.dat"));
  // A car of 1750 kg: no creeper question; 5 forward and 1 reverse ratio.
  auto result = run_session("2\nhand.dat\n" + slashes(27) + "N\n\n\nN\n0\n");
  EXPECT_EQ(result.exit_status, 0) << result.screen;
  // Names are padded to 20 characters, numbers go into fixed fields, and the lowercase engine kind
  // stays lowercase. The blank name answer saves to vorta.dat.
  EXPECT_EQ(folder.get("vorta.dat"),
            "KOMBI 1.6           \n"
            "BENZIN 1.6 MPI      \n"
            "MANUAL 5 + Z        \n"
            " z\n"
            "    75.00  3800.00    66.00  5800.00    1300.     450.   110.00\n"
            "   0.000   0.000   0.000\n"
            "  5  1  0\n"
            "   0.850\n"
            "   1.030\n"
            "   1.400\n"
            "   2.100\n"
            "   3.550\n"
            "  -3.300\n"
            "   0.000   0.000   1.000   4.100   1.000   0.000   0.300    1300.\n");
}

TEST(BasicDataFile, SavingOverAnExistingFileAsksFirst) {
  WorkFolder folder;
  folder.put("tractor.dat", test_data("tractor.dat"));
  folder.put("vorta.dat", "old\n");
  folder.put("other.dat", "other\n");
  // Refuse vorta.dat, agree to replace other.dat.
  auto result = run_session("2\ntractor.dat\n" + slashes(29) + "N\nA\n\nN\nother.dat\na\nN\n0\n");
  // The blank name picks vorta.dat, which exists. N keeps it and the name is asked again, and a
  // lowercase a agrees to replace other.dat.
  EXPECT_EQ(result.exit_status, 0) << result.screen;
  EXPECT_EQ(folder.get("vorta.dat"), "old\n");
  EXPECT_EQ(folder.get("other.dat"), test_data("tractor.dat"));
  EXPECT_NE(result.screen.find("VORTA: SOUBOR EXISTUJE. PREPSAT? (A/N)  /N/: N\n"), std::string::npos);
  // No temporary file is left behind.
  size_t files = 0;
  // tractor.dat, vorta.dat and other.dat are all that may remain.
  for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(folder.path())) ++files;
  EXPECT_EQ(files, 3u);
}

TEST(BasicDataFile, SavingOverTheFileJustReadReplacesIt) {
  WorkFolder folder;
  folder.put("tractor.dat", test_data("tractor.dat"));
  // Correct MM only, save under the same name.
  auto result = run_session("2\ntractor.dat\n/\n/\n/\n/\n2200\n" + slashes(24) + "N\nA\ntractor.dat\nA\nN\n0\n");
  EXPECT_EQ(result.exit_status, 0) << result.screen;
  // The four slashes keep the three names and the kind; 2200 replaces MM, and the file is
  // overwritten in place.
  EXPECT_EQ(folder.get("tractor.dat"),
            tractor_with(5, "  2200.00  1100.00   353.00  1900.00    7500.   32500.  3000.00"));
}

TEST(BasicDataFile, NameDialogue) {
  WorkFolder folder;
  folder.put("tractor.dat", test_data("tractor.dat"));
  // A blank name is refused silently, a missing file is named; activity 3 then computes with
  // no further question.
  auto result = run_session("3\n\nnone.dat\ntractor.dat\n0\n");
  // A blank name prints nothing and is asked again; the missing file is reported after an empty
  // line.
  EXPECT_NE(result.screen.find("VORTA? JMENO SOUBORU ?                   : none.dat\n\nVORTA: SOUBOR NEEXISTUJE\n"),
            std::string::npos)
      << result.screen;
  // End of input at the name question goes back to the menu, where it stops the program.
  auto ended = run_session("3\n");
  // Status 1 and STOP 51 mark an end of input met at the menu, not a fault in the data.
  EXPECT_EQ(ended.exit_status, 1);
  EXPECT_NE(ended.screen.find("Cinnost: \nSTOP 51"), std::string::npos) << ended.screen;
}

TEST(BasicDataFile, RulerStandsAboveTheAnswer) {
  WorkFolder folder;
  auto result = run_session("3\n");
  auto lines = lines_of(result.screen);
  auto ruler = std::find_if(lines.begin(), lines.end(), [](auto& l) { return l.find("1....") != std::string::npos; });
  ASSERT_NE(ruler, lines.end());
  const std::string& prompt = *(ruler + 1);
  // With no answer typed, the prompt line holds only the prompt, so its length is the column where
  // an answer would begin; the ruler runs 34 columns past that one.
  EXPECT_EQ(ruler->find('1'), prompt.size());
  EXPECT_EQ(ruler->size(), prompt.size() + 34);
}

TEST(BasicDataFile, FaultsAreReportedAndTheMenuComesBack) {
  WorkFolder folder;
  folder.put("creepers.dat", tractor_with_counts("  6  1  2"));
  folder.put("short.dat", "A\nB\n");
  // Each faulty file brings the menu back, and 0 then ends the program normally.
  auto result = run_session("3\ncreepers.dat\n3\nshort.dat\n0\n");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_NE(result.screen.find("\nVORTA? SPATNE ZADAN POCET PLIZIVYCH STUPNU (NC=0,1) \n"), std::string::npos);
  size_t ends = 0;
  for (size_t at = result.screen.find("VORTA? KONEC VSTUPNICH DAT\n"); at != std::string::npos;
       at = result.screen.find("VORTA? KONEC VSTUPNICH DAT\n", at + 1))
    ++ends;
  // Only the short file reports the end of data; the NC fault is reported without it.
  EXPECT_EQ(ends, 1u);
}

}  // namespace
}  // namespace vorta
