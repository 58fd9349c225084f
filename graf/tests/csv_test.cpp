/*
 * Tests the CSV export of a result file's runs. Spectrum files have one record per stage and
 * level, then the total; stage files have one record per stage. Every record starts with four
 * columns naming the vehicle, LC, aggregate and conditions. The tests cover record counts and
 * contents, empty fields for missing values, quoting, the Czech style with semicolons and decimal
 * commas, and the writing of one spectrum and one stages file per run into a folder.
 */
#include "csv.hpp"

#include <gtest/gtest.h>

#include "test_files.hpp"

namespace vorta::graf {
namespace {

using testing::data_file;
using testing::read_text;

// Splits at CRLF. If text is left after the last CRLF, start stops short of the size and the test
// fails, which enforces the rule that every record ends with CRLF.
std::vector<std::string> records(const std::string& csv) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t end = csv.find("\r\n"); end != std::string::npos; end = csv.find("\r\n", start)) {
    out.push_back(csv.substr(start, end - start));
    start = end + 2;
  }
  EXPECT_EQ(start, csv.size()) << "every record ends with CRLF";
  return out;
}

// A record without the four columns that say whose it is (vehicle, LC, aggregate, conditions).
std::string after_context(const std::string& record) {
  // Skips past four commas. This holds only while none of the four context fields contains a comma
  // of its own.
  size_t at = 0;
  for (int k = 0; k < 4; ++k) at = record.find(',', at) + 1;
  return record.substr(at);
}

ResultFile parsed(const std::filesystem::path& path) {
  const ReadOutcome outcome = read_result_file(path);
  EXPECT_TRUE(outcome.ok) << outcome.error.message;
  return outcome.file;
}

TEST(GrafCsv, SpectrumHasOneRecordPerStageAndLevelThenTheTotal) {
  const ResultFile file = parsed(data_file("free_model"));
  const std::vector<std::string> rows = records(spectrum_csv(file.runs.at(0), file));
  // There are 18 blocks of 24 levels (17 stages, then the total CEL.) after the header. Block b,
  // level l sits at index b*24 + l, so 16*24+1 is the first level of the 17th stage, -1D.
  ASSERT_EQ(rows.size(), 1u + 18u * 24u);
  EXPECT_EQ(rows[0],
            "vozidlo,LC [km],agregat,podminky,stupen,hladina,relativni moment M/MM [1],cykly hridele spojky [1]");
  // The relative moment grows by 0.10 per level: level 1 is 0.10 and level 24 is 2.40.
  EXPECT_EQ(after_context(rows[1]), "8H,1,0.10,4468");
  EXPECT_EQ(after_context(rows[24]), "8H,24,2.40,0");
  EXPECT_EQ(after_context(rows[16 * 24 + 1]), "-1D,1,0.10,-679");  // the reverse stage keeps its sign
  EXPECT_EQ(after_context(rows[17 * 24 + 1]), "CEL.,1,0.10,10515");
  EXPECT_EQ(after_context(rows.back()), "CEL.,24,2.40,0");
  // Every row says whose it is, so that the files of several vehicles stack.
  const std::string whose = "TAHAC 4X2 RANGE,100,PRIDAVNE PREVODOVKY,0,";
  for (size_t k = 1; k < rows.size(); ++k) EXPECT_EQ(rows[k].substr(0, whose.size()), whose) << rows[k];
}

TEST(GrafCsv, StagesHoldTheUtilizationRowWithUnits) {
  const ResultFile file = parsed(data_file("typical"));
  const std::vector<std::string> rows = records(stages_csv(file.runs.at(0), file));
  // The header is followed by 14 stage rows, the first S 6 and the last L-1.
  ASSERT_EQ(rows.size(), 15u);
  EXPECT_EQ(
      rows[0],
      "vozidlo,LC [km],agregat,podminky,stupen,MI1 W=2 [1],MI2 W=3 [1],MI3 W=3.3333 [1],MI4 W=6 [1],MI5 W=9 [1],MI6 W=10 [1],TAU [1],LAM [1],"
      "NY [1],DZETA [1],NRAZ [1],TR [s],ETA [1],PSI [1],C [1],prevod v prevodovce [1],celkovy prevod [1],"
      "MOMENTOVY [1],CYKLOVY [1]");
  // S 6  0.919 0.932 0.936 0.953 0.966 0.970 0.839 0.892 0.768 1.429  73 1.50 0.90 0.034
  // 64086.  1.000  3.700   1.000   1.000
  EXPECT_EQ(after_context(rows[1]),
            "S 6,0.919,0.932,0.936,0.953,0.966,0.970,0.839,0.892,0.768,1.429,73,1.50,0.90,0.034,64086,1.000,"
            "3.700,1.000,1.000");
  EXPECT_EQ(after_context(rows[14]).substr(0, 4), "L-1,");
}

TEST(GrafCsv, MissingValuesAreEmptyFields) {
  const ResultFile file = parsed(data_file("asterisks"));
  const std::vector<std::string> spectrum = records(spectrum_csv(file.runs.at(0), file));
  // A missing value is written as an empty field after the last comma. Level 8 of stage 2 is
  // missing, while its level 10 is present.
  EXPECT_EQ(after_context(spectrum[8]), "2,8,0.80,");
  EXPECT_EQ(after_context(spectrum[10]), "2,10,1.00,9000000");
  const std::vector<std::string> stages = records(stages_csv(file.runs.at(0), file));
  // The empty field between 1.429's place and 150 is a missing value in the stage row.
  EXPECT_EQ(after_context(stages[1]),
            "2,14.512,15.020,15.101,15.730,16.110,16.240,0.700,0.750,0.620,,150,1.50,0.90,0.300,3300075,"
            "1.000,20.000,20.000,20.000");
}

TEST(GrafCsv, FieldsAreQuotedOnlyWhereTheyMustBe) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"S 6", "S 6"}, {"a,b", "\"a,b\""}, {"say \"A\"", "\"say \"\"A\"\"\""}, {"two\r\nlines", "\"two\r\nlines\""}};
  // A field is quoted only when it holds the separator, a quote or a line break, and inner quotes
  // are doubled. A comma needs no quotes once the separator is ';'.
  for (const auto& c : cases) EXPECT_EQ(csv_field(c.in), c.out);
  EXPECT_EQ(csv_field("a;b", ';'), "\"a;b\"");
  EXPECT_EQ(csv_field("a,b", ';'), "a,b");
}

TEST(GrafCsv, SemicolonsAndDecimalCommasForCzechSpreadsheets) {
  const ResultFile file = parsed(data_file("typical"));
  CsvStyle style;
  // csv_style returns an error text, or an empty string on success. With decimal commas and no
  // separator given, the separator becomes ';'.
  ASSERT_EQ(csv_style("", true, style), "");
  EXPECT_EQ(style.separator, ';');
  const std::vector<std::string> rows = records(stages_csv(file.runs.at(0), file, style));
  EXPECT_EQ(rows[1].substr(rows[1].find("S 6;")),
            "S 6;0,919;0,932;0,936;0,953;0,966;0,970;0,839;0,892;0,768;1,429;73;"
            "1,50;0,90;0,034;64086;1,000;3,700;1,000;1,000");
  // A comma separator is refused together with decimal commas, since fields would then be split at
  // the decimal comma. Any separator other than , ; | and tab is refused.
  EXPECT_EQ(csv_style(",", true, style), ",: s desetinnou carkou je oddelovac ; | nebo tab");
  EXPECT_EQ(csv_style("x", false, style), "x: povoleno , ; | nebo tab");
  ASSERT_EQ(csv_style("tab", false, style), "");
  EXPECT_EQ(style.separator, '\t');
}

TEST(GrafCsv, FilesAreWrittenPerRunAndReplacedWhole) {
  // The folder is named by the run's random seed, so test runs side by side do not share it.
  const auto folder = std::filesystem::temp_directory_path() /
                      ("vorta-graf-csv-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::remove_all(folder);
  const ResultFile file = parsed(data_file("road_terrain"));
  std::vector<std::filesystem::path> written;
  std::string error;
  // The target folder "new" does not exist yet and is made. Each run gives a spectrum file, then a
  // stages file, named with the prefix and the run number.
  ASSERT_TRUE(write_csv_files(file, "rt_", folder / "new", {}, written, error)) << error;
  std::vector<std::string> names;
  for (const auto& p : written) names.push_back(p.filename().string());
  EXPECT_EQ(names, (std::vector<std::string>{"rt_spectrum_run1.csv", "rt_stages_run1.csv", "rt_spectrum_run2.csv",
                                             "rt_stages_run2.csv"}));
  EXPECT_EQ(read_text(folder / "new" / "rt_stages_run2.csv"), stages_csv(file.runs[1], file));
  // Nothing but the four files: no temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "new"), {}), 4);

  // A folder that cannot be made is an error, not a crash.
  std::ofstream(folder / "plain-file") << "x";
  written.clear();
  // The target folder would lie under a plain file, so it cannot be made, and the call must fail
  // with an error text saying so.
  EXPECT_FALSE(write_csv_files(file, "rt_", folder / "plain-file" / "sub", {}, written, error));
  EXPECT_NE(error.find("nelze vytvorit"), std::string::npos);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vorta::graf
