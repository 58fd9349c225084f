/*
 * Checks the fixed-column result reader against the sample result files. It covers whole scenario
 * files that parse with no missing values, runs told apart by reduction stage and stage count, and
 * every field taken from its columns. It also covers numbers that touch being split by width,
 * asterisk fields recorded as missing values, and damaged text failing with its line and a piece
 * of the message. The helpers split a file into lines and join a prefix back, so tests can hand
 * altered text to parse_result_text. parsed wraps read_result_file and reports the line and
 * message of a failure.
 */
#include "report/result_reader.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "test_files.hpp"

namespace vorta::graf {
namespace {

using testing::data_file;
using testing::kData;
using testing::read_text;
using testing::scenario_results;

// Splits only on '\n', so a '\r' stays at the end of its line; empty lines in the middle are kept,
// but a trailing empty piece is not, e.g. "a\n\nb\n" gives {"a", "", "b"}.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Rebuilds text from the first count lines, each ending in '\n'; a count past the end is clamped
// and a count of 0 gives "".
std::string joined(const std::vector<std::string>& lines, size_t count) {
  std::string text;
  for (size_t i = 0; i < count && i < lines.size(); ++i) text += lines[i] + "\n";
  return text;
}

// The check is non-fatal, so the caller still gets outcome.file and its own assertions show what
// went wrong after a failed read.
ResultFile parsed(const std::filesystem::path& path) {
  ReadOutcome outcome = read_result_file(path);
  EXPECT_TRUE(outcome.ok) << path << ": line " << outcome.error.line << ": " << outcome.error.message;
  return outcome.file;
}

TEST(ResultReader, ReadsTheResultFileOfEveryScenarioSession) {
  const std::vector<std::filesystem::path> files = scenario_results();
  // Requires at least four files so the loop below cannot pass by finding none.
  ASSERT_GE(files.size(), 4u);
  for (const std::filesystem::path& path : files) {
    SCOPED_TRACE(path.string());
    const ResultFile file = parsed(path);
    EXPECT_TRUE(file.missing.empty());
    ASSERT_FALSE(file.runs.empty());
    for (const ReductionRun& run : file.runs) {
      EXPECT_EQ(run.stages.size(), static_cast<size_t>(run.stage_count));
      // Dereferencing the first and 24th level torques relies on both being present, which the
      // empty missing list above supports.
      EXPECT_NEAR(*run.level_torques[0], 0.10, 1e-9);
      EXPECT_NEAR(*run.level_torques[23], 2.40, 1e-9);
      // Each stage's spectrum row comes after the stage row it belongs to.
      for (const StageRow& stage : run.stages) EXPECT_GT(stage.cycles_line, stage.line);
    }
  }
}

// Expected layout of one fixture: reduction_stages and stage_counts are matched to runs by index,
// and aggregate is only a prefix of the blank-padded name.
struct Shape {
  const char* file;
  std::vector<int> reduction_stages;
  std::vector<int> stage_counts;
  const char* aggregate;
};

TEST(ResultReader, TellsTheRunsApart) {
  const std::vector<Shape> shapes{
      {"typical", {1}, {14}, "PREVODOVKY"},
      {"free_model", {1}, {17}, "PRIDAVNE PREVODOVKY"},
      {"road_terrain", {1, 2}, {8, 8}, "ROZVODOVKY"},
      {"road_terrain_second_only", {2}, {8}, "REDUKCE V KOLECH"},  // the first stage had no share
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.file);
    const ResultFile file = parsed(data_file(shape.file));
    // Compares only the prefix because the name keeps its trailing blanks from the fixed column
    // width.
    EXPECT_EQ(file.input.aggregate_name.substr(0, std::string(shape.aggregate).size()), shape.aggregate);
    ASSERT_EQ(file.runs.size(), shape.reduction_stages.size());
    for (size_t r = 0; r < file.runs.size(); ++r) {
      EXPECT_EQ(file.runs[r].reduction_stage, shape.reduction_stages[r]);
      EXPECT_EQ(file.runs[r].stage_count, shape.stage_counts[r]);
    }
  }
}

TEST(ResultReader, TakesEveryFieldFromItsColumns) {
  const ResultFile file = parsed(data_file("typical"));
  const InputData& in = file.input;
  EXPECT_EQ(in.aggregate_flags, (std::array<Whole, 4>{1, 0, 0, 0}));
  // The name keeps its full column width, trailing blanks included.
  EXPECT_EQ(in.aggregate_name, "PREVODOVKY              ");
  ASSERT_EQ(in.conditions.size(), 1u);
  EXPECT_EQ(in.conditions[0].letter, 'M');
  EXPECT_EQ(in.conditions[0].code, 11);
  EXPECT_EQ(in.conditions[0].name.substr(0, 16), " Dalkovy provoz ");
  EXPECT_FALSE(in.conditions[0].free_model);
  EXPECT_EQ(in.vehicle, "TAHAC 4X2 SPLIT     ");
  EXPECT_EQ(in.engine, "MOTOR 12.8 L        ");
  EXPECT_EQ(in.gearbox, "PREVODOVKA 6+1 S    ");
  EXPECT_EQ(in.GP, 7500.0);
  EXPECT_EQ(in.GN, 32500.0);
  EXPECT_EQ(in.MM, 2100.0);
  EXPECT_EQ(in.NM, 1100.0);
  EXPECT_EQ(in.LW, 353.0);
  EXPECT_EQ(in.NL, 1900.0);
  EXPECT_EQ(in.MS, 3000.0);
  EXPECT_EQ(in.engine_kind, 'V');
  EXPECT_EQ(in.NP, 6);
  EXPECT_EQ(in.NZ, 1);
  EXPECT_EQ(in.NC, 0);
  EXPECT_EQ(in.levels, 24);
  EXPECT_EQ(in.NS, 2);
  EXPECT_EQ(in.UIS[1], 1.2);
  EXPECT_EQ(in.UIG[5], 5.4);
  EXPECT_EQ(in.UIG[6], -5.0);
  EXPECT_EQ(in.UIG[19], 0.0);
  EXPECT_EQ(in.UID[0], 1.0);
  EXPECT_EQ(in.LAMD[1], 0.0);
  EXPECT_EQ(in.UIK, 3.7);
  EXPECT_EQ(in.RD, 0.52);
  EXPECT_EQ(in.GK, 11500.0);
  EXPECT_EQ(in.FI, 0.8);
  EXPECT_EQ(in.LC, 100.0);
  EXPECT_EQ(in.unloaded_switch, 1);
  // Exact equality on doubles holds because the same decimal text parses to the same double as the
  // literal.
  EXPECT_EQ(in.W[2], 3.3333);
  EXPECT_EQ(in.W[5], 10.0);

  ASSERT_EQ(file.runs.size(), 1u);
  const ReductionRun& run = file.runs[0];
  EXPECT_EQ(run.KRED, 1);
  EXPECT_EQ(run.NRED, 1);
  EXPECT_EQ(run.first_line, 17);
  // S 6  0.919 0.932 0.936 0.953 0.966 0.970 0.839 0.892 0.768 1.429  73 1.50 0.90 0.034
  // 64086.  1.000  3.700   1.000   1.000
  const StageRow& first = run.stages[0];
  // The label keeps all four columns with the trailing blank; stage_name gives it trimmed.
  EXPECT_EQ(first.label, "S 6 ");
  EXPECT_EQ(stage_name(first), "S 6");
  EXPECT_EQ(first.line, 19);
  EXPECT_EQ(first.MI[0], 0.919);
  EXPECT_EQ(first.MI[5], 0.970);
  EXPECT_EQ(first.TAU, 0.839);
  EXPECT_EQ(first.LAM, 0.892);
  EXPECT_EQ(first.NY, 0.768);
  EXPECT_EQ(first.DZETA, 1.429);
  EXPECT_EQ(first.NRAZ, 73);
  EXPECT_EQ(first.TR, 1.5);
  EXPECT_EQ(first.ETA, 0.9);
  EXPECT_EQ(first.PSI, 0.034);
  EXPECT_EQ(first.C, 64086.0);
  EXPECT_EQ(first.UIG, 1.0);
  EXPECT_EQ(first.UC, 3.7);
  EXPECT_EQ(first.MOMENTOVY, 1.0);
  EXPECT_EQ(first.CYKLOVY, 1.0);
  // The cycles come from the stage's spectrum row, one per level; index 23 is the 24th level.
  EXPECT_EQ(first.cycles[0], 1949.0);
  EXPECT_EQ(first.cycles[13], 50.0);
  EXPECT_EQ(first.cycles[23], 0.0);
  const StageRow& last = run.stages[13];
  EXPECT_EQ(last.label, "L-1 ");
  EXPECT_TRUE(is_reverse(last));
  EXPECT_FALSE(is_reverse(first));
  EXPECT_EQ(last.C, 35.0);  // output at the gearbox: reverse cycles stay positive

  const RunSummary& s = run.summary;
  EXPECT_EQ(s.MIS[0], 0.906);
  EXPECT_EQ(s.TAUC, 1.0);
  EXPECT_EQ(s.NYC, 0.761);
  EXPECT_EQ(s.DZETC, 1.429);
  EXPECT_EQ(s.NRAZC, 81);
  EXPECT_EQ(s.PDR, 0.3);
  EXPECT_EQ(s.EPSLC, 0.361);
  EXPECT_EQ(s.CC, 76433.0);
  EXPECT_EQ(s.ratio_range, 6.48);
  EXPECT_EQ(run.total_cycles[9], 42644.0);
  // The trip values are read as written and agree with each other: 6506.6 s / 60 = 108.44 min, /
  // 3600 ≈ 1.81 h, and 100 km over 1.807 h ≈ 55.3 km/h.
  EXPECT_EQ(run.trip.time_s, 6506.6);
  EXPECT_EQ(run.trip.time_min, 108.44);
  EXPECT_EQ(run.trip.time_h, 1.81);
  EXPECT_EQ(run.trip.distance_km, 100.0);
  EXPECT_EQ(run.trip.speed_kmh, 55.3);
}

TEST(ResultReader, ReadsTheFreeModelAndNegativeReverseCycles) {
  const ResultFile file = parsed(data_file("free_model"));
  ASSERT_EQ(file.input.conditions.size(), 1u);
  const ConditionSet& set = file.input.conditions[0];
  EXPECT_EQ(set.code, 0);
  EXPECT_TRUE(set.free_model);
  // A free-model set has code 0 and carries BETA, GAMA and DELTA values in place of a named
  // condition.
  EXPECT_EQ(set.BETA[2], 0.5);
  EXPECT_EQ(set.GAMA[0], 0.7);
  EXPECT_EQ(set.DELTA[1], 0.3);
  EXPECT_EQ(set.DELTA[5], 0.0);
  EXPECT_EQ(file.input.vehicle, "TAHAC 4X2 RANGE     ");  // the record after the three weights

  const StageRow& reverse = file.runs.at(0).stages.at(16);
  EXPECT_EQ(reverse.label, " -1D");
  EXPECT_TRUE(is_reverse(reverse));
  // Unlike the typical file's reverse stage, this file writes negative reverse cycles, and the
  // reader keeps the sign.
  EXPECT_EQ(reverse.C, -515.0);
  EXPECT_EQ(reverse.cycles[0], -679.0);
  EXPECT_EQ(file.runs[0].total_cycles[0], 10515.0);
}

TEST(ResultReader, SplitsValuesThatRunIntoEachOther) {
  // Two condition sets; the C1D row has '8.000104.960' (ratio 8, overall ratio 104.96).
  const ResultFile both = parsed(data_file("road_terrain"));
  ASSERT_EQ(both.input.conditions.size(), 2u);
  EXPECT_EQ(both.input.conditions[0].code, 2);
  EXPECT_EQ(both.input.conditions[1].letter, 'M');
  EXPECT_EQ(both.input.conditions[1].code, 15);
  const StageRow& creeper = both.runs.at(1).stages.at(6);
  EXPECT_EQ(creeper.label, " C1D");
  // The reader cuts by column, not at blanks, so '8.000104.960' yields 8.0 and 104.96.
  EXPECT_EQ(creeper.UIG, 8.0);
  EXPECT_EQ(creeper.UC, 104.96);
  EXPECT_EQ(creeper.MOMENTOVY, 8.0);

  // '0.08310.899': NY 0.083 and DZETA 10.899.
  const ResultFile second = parsed(data_file("road_terrain_second_only"));
  const StageRow& fastest = second.runs.at(0).stages.at(0);
  EXPECT_EQ(fastest.NY, 0.083);
  EXPECT_EQ(fastest.DZETA, 10.899);
  EXPECT_EQ(fastest.NRAZ, 96);
  EXPECT_EQ(second.runs[0].summary.DZETC, 22.96);
}

TEST(ResultReader, AsteriskFieldsAreMissingValuesListedWhereTheyStand) {
  const ResultFile file = parsed(data_file("asterisks"));
  std::vector<std::string> listed;
  // Missing values are listed in file order, by line and then by column, each described with its
  // 1-based columns.
  for (const MissingValue& m : file.missing) listed.push_back(describe(m));
  const std::vector<std::string> expected{
      "radek 19, sloupce 59-64: DZETA stupne 2",
      "radek 20, sloupce 59-64: DZETA stupne 1",
      "radek 22, sloupce 59-64: DZETC",
      "radek 24, sloupce 61-68: cykly na hladine 8 stupne 2",
      "radek 24, sloupce 69-76: cykly na hladine 9 stupne 2",
      "radek 27, sloupce 61-68: celkove cykly na hladine 8",
      "radek 27, sloupce 69-76: celkove cykly na hladine 9",
      "radek 28, sloupce 11-18: cas jizdy [min]",
      "radek 28, sloupce 19-24: cas jizdy [hod]",
  };
  EXPECT_EQ(listed, expected);

  const ReductionRun& run = file.runs.at(0);
  const StageRow& stage = run.stages.at(0);
  EXPECT_FALSE(stage.DZETA.has_value());
  EXPECT_EQ(stage.NRAZ, 150);  // the fields beside a missing one keep their columns
  EXPECT_EQ(stage.cycles[6], 8000000.0);
  EXPECT_FALSE(stage.cycles[7].has_value());
  EXPECT_FALSE(stage.cycles[8].has_value());
  EXPECT_EQ(stage.cycles[9], 9000000.0);
  EXPECT_EQ(run.stages.at(2).DZETA, 9.0);
  // Trip fields are independent: time_s and distance_km are read although time_min and time_h on
  // the same line are asterisks.
  EXPECT_EQ(run.trip.time_s, 7200000.0);
  EXPECT_FALSE(run.trip.time_h.has_value());
  EXPECT_EQ(run.trip.distance_km, 100000.0);
}

TEST(ResultReader, ATruncatedFileFailsAtTheLineWhereItEnds) {
  const std::vector<std::string> lines = lines_of(read_text(data_file("road_terrain")));
  const size_t end_of_first_run = 39;  // 17 lines of input, 22 of the first run
  ASSERT_EQ(lines[end_of_first_run].substr(0, 6), "  5  2");
  for (size_t kept = 0; kept < lines.size(); ++kept) {
    SCOPED_TRACE("lines kept: " + std::to_string(kept));
    const ReadOutcome outcome = parse_result_text(joined(lines, kept));
    // Only a prefix that ends at a run boundary is a whole file.
    if (kept == end_of_first_run) {
      EXPECT_TRUE(outcome.ok);  // a whole file of one run
      continue;
    }
    ASSERT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error.line, kept == 0 ? 1 : static_cast<int>(kept) + 1);
    // Seventeen kept lines are exactly the input of this file, which has its own message.
    if (kept == 0)
      EXPECT_EQ(outcome.error.message, "soubor je prazdny");
    else if (kept == 17)
      EXPECT_NE(outcome.error.message.find("soubor konci po vstupnich datech"), std::string::npos);
    else
      EXPECT_NE(outcome.error.message.find("soubor konci predcasne"), std::string::npos) << outcome.error.message;
  }

  // Cut inside a line: the numbers that are left are too few for the record.
  for (size_t line : {20u, 27u, 38u}) {
    // line is a 0-based index, so the cut lines are 21, 28 and 39 in 1-based numbering.
    SCOPED_TRACE("cut inside line " + std::to_string(line + 1));
    // Keeps everything up to and including the cut line, so the halved line is the last one the
    // parser sees.
    std::vector<std::string> cut(lines.begin(), lines.begin() + static_cast<long>(line) + 1);
    cut.back().resize(cut.back().size() / 2);
    const ReadOutcome outcome = parse_result_text(joined(cut, cut.size()));
    ASSERT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error.line, static_cast<int>(line) + 1);
    EXPECT_NE(outcome.error.message.find("radek je kratky"), std::string::npos) << outcome.error.message;
  }
}

struct Malformation {
  const char* what;
  int line;  // 1-based line of the typical result file that is changed
  // Alters the given line in place.
  std::function<void(std::string&)> change;
  const char* message;  // a piece of the expected message
};

TEST(ResultReader, AMalformedRecordNamesItsLineAndColumns) {
  const std::vector<std::string> lines = lines_of(read_text(data_file("typical")));
  const std::vector<Malformation> cases{
      {"a letter in a number", 19, [](std::string& s) { s[8] = 'x'; },
       "radek vyuziti stupne 1 z 14 (vysledky 1): sloupce 5-10 \" 0.9x9\" neni cislo ve tvaru F6.3"},
      {"a record moved one column", 20, [](std::string& s) { s.insert(s.begin(), ' '); },
       "radek vyuziti stupne 2 z 14"},
      {"decimals missing", 8, [](std::string& s) { s.replace(0, 9, "  7500.0 "); }, "neni cislo ve tvaru F9.2"},
      {"not a result file", 2, [](std::string& s) { s = "   na vystupu: PREVODOVKY"; },
       "jmeno agregatu: sloupce 4-18 maji obsahovat \"na vstupu do : \""},
      {"three condition sets", 3, [](std::string& s) { s = " 3"; }, "pocet sad provoznich podminek"},
      {"too many stages", 18, [](std::string& s) { s = "25"; }, "musi byt 1 az 20, je \"25\""},
      {"spectrum row of another stage", 35, [](std::string& s) { s[0] = 'L'; },
       "radek oznaceny \"L 6 \" ma patrit stupni \"S 6 \""},
      {"text after the last column", 50, [](std::string& s) { s += "  x"; }, "za sloupcem 38 je navic text"},
      {"a blank line between runs", 17, [](std::string& s) { s = ""; }, "druh a pocet redukci"},
      {"text where blanks belong", 34, [](std::string& s) { s[1] = '7'; }, "sloupce 1-4 maji byt prazdne"},
      {"an integer with a point", 1, [](std::string& s) { s.replace(0, 5, "   1."); }, "neni cislo ve tvaru I5"},
  };
  for (const Malformation& m : cases) {
    SCOPED_TRACE(m.what);
    // Each case works on a fresh copy, so the changes do not pile up.
    std::vector<std::string> changed = lines;
    m.change(changed[static_cast<size_t>(m.line - 1)]);
    const ReadOutcome outcome = parse_result_text(joined(changed, changed.size()));
    ASSERT_FALSE(outcome.ok);
    // Each change must be caught on the line it was made, not later.
    EXPECT_EQ(outcome.error.line, m.line);
    EXPECT_NE(outcome.error.message.find(m.message), std::string::npos) << outcome.error.message;
  }
}

TEST(ResultReader, WindowsLineEndsAndAMissingLastLineEndReadTheSame) {
  const std::string text = read_text(data_file("road_terrain"));
  std::string crlf;
  // Turns every '\n' into "\r\n".
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::string unterminated = text;
  // Relies on the fixture ending in a newline, which pop_back removes.
  unterminated.pop_back();
  const ReadOutcome plain = parse_result_text(text);
  for (const std::string& variant : {crlf, unterminated}) {
    const ReadOutcome outcome = parse_result_text(variant);
    ASSERT_TRUE(outcome.ok) << outcome.error.message;
    ASSERT_EQ(outcome.file.runs.size(), 2u);
    // Both variants must give the same values as the unchanged text, including the negative cycle
    // -806.
    EXPECT_EQ(outcome.file.runs[1].trip.speed_kmh, plain.file.runs[1].trip.speed_kmh);
    EXPECT_EQ(outcome.file.runs[1].stages[7].cycles[2], -806.0);
  }
}

TEST(ResultReader, AFileThatCannotBeReadIsAnErrorWithoutALine) {
  const ReadOutcome absent = read_result_file(kData / "no-such-file.txt");
  EXPECT_FALSE(absent.ok);
  EXPECT_EQ(absent.error.line, 0);
  EXPECT_NE(absent.error.message.find("no-such-file.txt nelze otevrit: soubor neexistuje"), std::string::npos);

  // kData is the data directory itself, so opening it fails with its own message.
  const ReadOutcome folder = read_result_file(kData);
  EXPECT_FALSE(folder.ok);
  EXPECT_NE(folder.error.message.find("je to adresar"), std::string::npos);
}

}  // namespace
}  // namespace vorta::graf
