// vorta-graf with the JSON of vorta-calc: the same values as the result file of the same
// computation, complete; several computations make one comparison page; a mix and component
// lives are drawn; variants that cannot be compared stage by stage are said to be so.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "comparison.hpp"
#include "csv.hpp"
#include "page.hpp"
#include "study_reader.hpp"
#include "support/paths.hpp"
#include "test_files.hpp"

namespace vorta::graf {
namespace {

using testing::occurrences;

namespace fs = std::filesystem;
using testing::fresh_folder;
using testing::read_text;
using testing::run_command;
using testing::shell_quoted;

fs::path samples(const std::string& name) { return testing::with_samples(name); }

int in_folder(const fs::path& folder, const std::string& command) {
  return run_command("cd " + shell_quoted(folder.string()) + " && " + command + " > out.txt 2> err.txt");
}

std::string calc() { return shell_quoted(test::calc_binary()); }
std::string graf() { return shell_quoted(test::graf_binary()); }

TEST(GrafStudy, JsonGivesTheResultFilesValuesInFull) {
  const fs::path folder = samples("study-json");
  ASSERT_EQ(in_folder(folder, calc() + " tahac-16s.dat -c 13 -a axle --json s.json --result r.txt"), 0);
  const InputOutcome json = read_input(folder / "s.json"), text = read_input(folder / "r.txt");
  ASSERT_TRUE(json.ok) << json.error.message;
  ASSERT_TRUE(text.ok) << text.error.message;
  ASSERT_EQ(json.computations.size(), 1u);
  const ResultFile &j = json.computations[0], &t = text.computations[0];
  EXPECT_TRUE(j.from_study);
  EXPECT_EQ(j.input.aggregate_name, t.input.aggregate_name);
  EXPECT_EQ(j.input.vehicle, t.input.vehicle);
  ASSERT_EQ(j.input.conditions.size(), 1u);
  EXPECT_EQ(j.input.conditions[0].name, t.input.conditions[0].name);
  EXPECT_EQ(*j.input.UIK, *t.input.UIK);
  ASSERT_EQ(j.runs.size(), t.runs.size());
  const ReductionRun &a = j.runs[0], &b = t.runs[0];
  ASSERT_EQ(a.stages.size(), b.stages.size());
  for (std::size_t i = 0; i < a.stages.size(); ++i) {
    SCOPED_TRACE(a.stages[i].label);
    EXPECT_EQ(a.stages[i].label, b.stages[i].label);
    EXPECT_NEAR(*a.stages[i].TAU, *b.stages[i].TAU, 0.0005);
    EXPECT_NEAR(*a.stages[i].C, *b.stages[i].C, 0.5);
    EXPECT_NEAR(*a.stages[i].MI[3], *b.stages[i].MI[3], 0.0005);
    for (std::size_t l = 0; l < kLevels; ++l) EXPECT_NEAR(*a.stages[i].cycles[l], *b.stages[i].cycles[l], 0.5);
  }
  EXPECT_NEAR(*a.summary.CC, *b.summary.CC, 0.5);
  EXPECT_NEAR(*a.trip.time_s, *b.trip.time_s, 0.05);
  fs::remove_all(folder);
}

// Both readers name a computation's condition codes alike, one per reduction stage when the
// two stages differ.
TEST(GrafStudy, BothReadersNameTheConditionsAlike) {
  const fs::path folder = samples("study-conditions");
  ASSERT_EQ(in_folder(folder, calc() + " terenni-6x6.dat --path-shares 0.7,0.3 -c 12/16 -c 13 --json t.json "
                                       "--result 'r{n}.txt'"),
            0);
  const InputOutcome json = read_input(folder / "t.json");
  ASSERT_TRUE(json.ok) << json.error.message;
  ASSERT_EQ(json.computations.size(), 2u);
  const std::vector<std::string> expected{"12/16", "13"};
  for (std::size_t n = 0; n < expected.size(); ++n) {
    const InputOutcome text = read_input(folder / std::string("r").append(std::to_string(n + 1)).append(".txt"));
    ASSERT_TRUE(text.ok) << text.error.message;
    EXPECT_EQ(json.computations[n].conditions, expected[n]);
    EXPECT_EQ(text.computations[0].conditions, expected[n]);
  }
  fs::remove_all(folder);
}

// A document saved by an editor that puts a UTF-8 byte order mark before it is still a JSON
// document, alone and with blanks after the mark, read and drawn as the document itself.
TEST(GrafStudy, AByteOrderMarkBeforeTheDocumentIsSkipped) {
  const fs::path folder = samples("study-mark");
  ASSERT_EQ(in_folder(folder, calc() + " tahac-16s.dat -c 13 --json s.json"), 0);
  const std::string text = read_text(folder / "s.json");
  for (const std::string& head : {std::string("\xEF\xBB\xBF"), std::string("\xEF\xBB\xBF \r\n")}) {
    testing::write_text(folder / "m.json", head + text);
    EXPECT_TRUE(looks_like_json(head + text));
    const InputOutcome marked = read_input(folder / "m.json");
    ASSERT_TRUE(marked.ok) << marked.error.message;
    ASSERT_EQ(marked.computations.size(), 1u);
    EXPECT_TRUE(marked.computations[0].from_study);
    ASSERT_EQ(in_folder(folder, graf() + " m.json"), 0) << read_text(folder / "err.txt");
    EXPECT_TRUE(fs::exists(folder / "m.html"));
  }
  fs::remove_all(folder);
}

TEST(GrafStudy, ThreeAxleRatiosMakeOneComparisonPage) {
  const fs::path folder = samples("study-compare");
  ASSERT_EQ(in_folder(folder, calc() + " tahac-16s.dat -c 11 --vary UIK=3.42,3.73,4.11 --json uik.json"), 0);
  ASSERT_EQ(in_folder(folder, graf() + " uik.json --csv tables --decimal-comma"), 0) << read_text(folder / "err.txt");
  const std::string page = read_text(folder / "uik-srovnani.html");
  const std::string chart = page.substr(page.find("<svg class=\"spectrum comparison\""));
  EXPECT_EQ(occurrences(chart.substr(0, chart.find("</svg>")), "<path class=\"curve total variant\""), 3u);
  EXPECT_NE(page.find("<li data-item=\"UIK\"><b>UIK</b> 3.42 &rarr; 3.73 &rarr; 4.11</li>"), std::string::npos);
  EXPECT_EQ(occurrences(page, "<li data-item="), 1u);  // nothing else differs
  EXPECT_NE(page.find("<table class=\"data differences\">"), std::string::npos);
  EXPECT_EQ(page.find("Nelze srovnat"), std::string::npos);
  // Each computation's tables under its own name, with whose rows they are, in Czech style.
  for (const char* name : {"uik_1_spectrum_run1.csv", "uik_2_stages_run1.csv", "uik_3_spectrum_run1.csv"})
    EXPECT_TRUE(fs::exists(folder / "tables" / name)) << name;
  const std::string stages = read_text(folder / "tables" / "uik_2_stages_run1.csv");
  EXPECT_EQ(stages.substr(0, stages.find(';', stages.find("\r\n")) + 1).substr(stages.find("\r\n") + 2),
            "TAHAC 4X2 16S;");
  EXPECT_NE(stages.find(";100;PREVODOVKY;11;S 4H;0,"), std::string::npos) << stages.substr(0, 400);
  fs::remove_all(folder);
}

TEST(GrafStudy, UnlikeStageListsAreSaidPlainlyAndTheRestIsShown) {
  const fs::path folder = samples("study-unlike");
  ASSERT_EQ(in_folder(folder, calc() + " tahac-16s.dat -c 11 --json a.json"), 0);
  ASSERT_EQ(in_folder(folder, calc() + " autobus.dat -c 13 --result b.txt"), 0);
  ASSERT_EQ(in_folder(folder, graf() + " a.json b.txt -o both.html"), 0) << read_text(folder / "err.txt");
  const std::string page = read_text(folder / "both.html");
  EXPECT_NE(page.find("<p class=\"incomparable\"><b>Nelze srovnat po stupnich:</b> B ma jiny seznam prevodovych "
                      "stupnu (7 stupnu) nez A (18 stupnu)"),
            std::string::npos);
  EXPECT_EQ(occurrences(page, "<path class=\"curve total variant\""), 4u);  // both references
  EXPECT_NE(page.find("<li data-item=\"vozidlo\">"), std::string::npos);
  EXPECT_NE(page.find("<table class=\"data differences\">"), std::string::npos);
  fs::remove_all(folder);
}

TEST(GrafStudy, AMixAndComponentLivesAreDrawn) {
  const fs::path folder = samples("study-mix");
  ASSERT_EQ(in_folder(folder, calc() + " --job tahac-16s-zivotnost.toml"), 0);
  ASSERT_EQ(in_folder(folder, graf() + " tahac-16s-zivotnost.json"), 0) << read_text(folder / "err.txt");
  const std::string page = read_text(folder / "tahac-16s-zivotnost.html");
  // Three uses and the mix, each a section with its spectra; the mix's rows add up.
  for (const char* id : {"use1", "use2", "use3", "mix1"})
    EXPECT_NE(page.find("<section class=\"run\" id=\"" + std::string(id) + "\""), std::string::npos) << id;
  EXPECT_EQ(read_text(folder / "err.txt"), "");
  EXPECT_NE(page.find("Kumulativni pocet cyklu hridele spojky za LC = 100 km smesi pouziti"), std::string::npos);
  EXPECT_NE(page.find("Kumulativni pocet cyklu na vstupu do ROZVODOVKY za LC = 100 km pouziti 14"), std::string::npos);
  // Four components under each use and under the mix, the governing stage marked.
  EXPECT_EQ(occurrences(page, "<tr data-component="), 12u);
  EXPECT_EQ(occurrences(page, "<tr class=\"mix\" data-component="), 4u);
  EXPECT_NE(page.find("<span class=\"dfill governing\""), std::string::npos);
  fs::remove_all(folder);
}

// A condition code the computation does not know is refused, also one that a narrower integer
// would wrap round to a known code (2^32 + 13 is not 13).
TEST(GrafStudy, UnknownConditionCodesAreRefused) {
  const fs::path folder = samples("study-codes");
  ASSERT_EQ(in_folder(folder, calc() + " tahac-16s.dat -c 13 --json s.json"), 0);
  const std::string text = read_text(folder / "s.json");
  const std::string codes = "\"condition_codes\": [13, 13]";
  ASSERT_NE(text.find(codes), std::string::npos);
  const std::vector<std::pair<std::string, std::string>> cases{
      {"[7, 7]", "7"}, {"[13, -1]", "-1"}, {"[65549, 65549]", "65549"}, {"[4294967309, 13]", "4294967309"}};
  for (const auto& [list, code] : cases) {
    SCOPED_TRACE(list);
    std::string copy = text;
    copy.replace(copy.find(codes), codes.size(), "\"condition_codes\": " + list);
    const StudyOutcome outcome = parse_study_text(copy);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, "request.condition_codes: neznamy kod " + code);
  }
  fs::remove_all(folder);
}

TEST(GrafStudy, ChangedInputsNameEveryItemThatDiffers) {
  ResultFile a, b;
  a.input.UIK = 3.42;
  b.input.UIK = 3.73;
  a.input.LC = 100.0;
  b.input.LC = 1000.0;
  a.input.UIG[2] = 2.08;
  b.input.UIG[2] = 2.08;
  const std::vector<ChangedItem> changed = changed_inputs({{"A", "a", a}, {"B", "b", b}});
  ASSERT_EQ(changed.size(), 2u);
  EXPECT_EQ(changed[0].name, "LC");
  EXPECT_EQ(changed[0].values, (std::vector<std::string>{"100", "1000"}));
  EXPECT_EQ(changed[1].name, "UIK");
  EXPECT_EQ(changed[1].values, (std::vector<std::string>{"3.42", "3.73"}));
}

}  // namespace
}  // namespace vorta::graf

namespace vorta::graf {
namespace {

// Whatever a JSON document holds, the reader answers with the computations or a message: a
// study cut short anywhere, or with any value of the wrong kind, never stops the program.
TEST(GrafStudy, DamagedDocumentsGiveAMessage) {
  const fs::path folder = samples("study-damaged");
  ASSERT_EQ(in_folder(folder, calc() + " terenni-6x6.dat --path-shares 0.7,0.3 --mix 12/16:0.5,13/15:0.5 -a wheel "
                                       "--json t.json"),
            0);
  const std::string text = read_text(folder / "t.json");
  ASSERT_TRUE(parse_study_text(text).ok);
  for (std::size_t cut = 0; cut < text.size(); cut += 211)
    EXPECT_FALSE(parse_study_text(text.substr(0, cut)).ok) << cut;
  // Each value in turn replaced by one of another kind.
  std::size_t damaged = 0;
  for (std::size_t at = text.find(": "); at != std::string::npos && damaged < 150; at = text.find(": ", at + 1)) {
    for (const char* other : {"\"x\"", "[1]", "{}", "-7", "1e300"}) {
      std::string copy = text;
      const std::size_t end = copy.find_first_of(",\n", at + 2);
      copy.replace(at + 2, end - at - 2, other);
      const StudyOutcome outcome = parse_study_text(copy);
      EXPECT_TRUE(outcome.ok || !outcome.error.empty());
      // What reads as a study also makes a page (a sample of them, to keep the test short).
      if (outcome.ok && damaged % 30 == 0) {
        EXPECT_FALSE(render_page(outcome.computations.front(), "t.json").empty());
      }
    }
    ++damaged;
  }
  // Torques and cycles beyond the range of doubles still make a page, in bounded time.
  std::string huge = std::regex_replace(text, std::regex("\"(MM|MOMENTOVY|CC)\": [-0-9.e]+"), "\"$1\": 1e308");
  for (std::size_t at = huge.find("\"cycles\": ["); at != std::string::npos; at = huge.find("\"cycles\": [", at + 1)) {
    const std::size_t first = at + 11;
    huge.replace(first, huge.find_first_of(",]", first) - first, "1e308");
  }
  const StudyOutcome outcome = parse_study_text(huge);
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_FALSE(render_page(outcome.computations.front(), "t.json").empty());
  fs::remove_all(folder);
}

}  // namespace
}  // namespace vorta::graf

#include <nlohmann/json.hpp>

namespace vorta::graf {
namespace {

// The reader reads the document as it comes: what it refuses as not JSON is what a JSON parser
// refuses, wherever the fault stands (in a computation, between them, after them); a study read
// from a file piece by piece gives what its text gives read at once.
TEST(GrafStudy, TheDocumentIsReadAsItComes) {
  const fs::path folder = samples("study-stream");
  ASSERT_EQ(in_folder(folder, calc() + " tahac-16s.dat -c 11 --vary UIK=3.42,3.73,4.11 --vary LC=100,200,500,1000 "
                                       "--json s.json"),
            0);
  const std::string text = read_text(folder / "s.json");
  ASSERT_GT(text.size(), 200000u);  // read in several pieces
  const StudyOutcome whole = parse_study_text(text);
  ASSERT_TRUE(whole.ok) << whole.error;
  const InputOutcome streamed = read_input(folder / "s.json");
  ASSERT_TRUE(streamed.ok) << streamed.error.message;
  ASSERT_EQ(streamed.computations.size(), 12u);
  for (std::size_t k = 0; k < 12; ++k) {
    const ResultFile &a = whole.computations[k], &b = streamed.computations[k];
    EXPECT_EQ(a.settings, b.settings);
    EXPECT_EQ(*a.input.LC, *b.input.LC);
    ASSERT_EQ(a.runs.size(), b.runs.size());
    EXPECT_EQ(*a.runs[0].summary.CC, *b.runs[0].summary.CC);
    EXPECT_EQ(*a.runs[0].stages.back().cycles[0], *b.runs[0].stages.back().cycles[0]);
  }

  // A piece of text put in at the start of the second computation, between the first two and
  // at the end of the document.
  const std::size_t second = text.find("{", text.find("\"n\": 2") - 40);
  const std::size_t between = text.rfind("},", second) + 1;

  // A string of brackets, commas and escaped quotes whose escape stands across the end of the
  // first piece read from the file: the computation still ends where it ends.
  {
    const std::size_t piece_end = std::size_t{1} << 16;
    ASSERT_LT(second + 100, piece_end);
    std::string copy = text;
    const std::string head = "\"x\": \"";
    copy.insert(second + 1, head + std::string(piece_end - 1 - (second + 1) - head.size(), '[') +
                                "\\\"],{\\\\\", ");
    ASSERT_EQ(copy[piece_end - 1], '\\');
    testing::write_text(folder / "edge.json", copy);
    const InputOutcome edge = read_input(folder / "edge.json");
    ASSERT_TRUE(edge.ok) << edge.error.message;
    EXPECT_EQ(edge.computations.size(), 12u);
  }
  const std::vector<std::string> pieces{
      "\"x\": 1e400, ",  "\"x\": -1e-400, ",  "\"x\": 18446744073709551616, ", "\"x\": 01, ",
      "\"x\": 1., ",     "\"x\": -, ",        "\"x\": \"\\ud800\", ",          "\"x\": \"\\udc00\\ud800\", ",
      "\"x\": \"\\u00e9\\t\", ", "\"x\": \"\xc3\xa9\", ", "\"x\": \"\xc3\", ", "\"x\": \"\xed\xa0\x80\", ",
      "\"x\": \"\x01\", ", "\"x\": tru, ",     "\"x\": [1,], ",                 "\"x\": {\"a\":1,}, ",
      "\"x\": [[[[[]]]]], ", "\"x\" 1, ",     "\"x\": \"\\q\", ",              "\"x\": -0, ",
      "\"x\": 18446744073709551615, ", "\"x\": \"],{\\\"\\\\\", ", "\"x\": \"],{\\\", ", "\"x\": 1 2, "};
  for (const std::string& piece : pieces)
    for (const std::size_t at : {second + 1, between, text.size()}) {
      std::string copy = text;
      if (at == text.size())
        copy += piece.substr(5, piece.size() - 7);  // the bare value after the document
      else if (at == between)
        copy.insert(at, ", " + piece.substr(5, piece.size() - 7));  // a value of the list
      else
        copy.insert(at, piece);
      SCOPED_TRACE(piece + " at " + std::to_string(at));
      const StudyOutcome outcome = parse_study_text(copy);
      // A whole number beyond 64 bits is read by nlohmann as an approximate floating-point value,
      // by simdjson refused: vorta-calc writes every fractional or large value with a point or an
      // exponent, so such a number is not of a document of vorta-calc, and taking it rounded
      // would be no better than refusing it.
      if (piece.find("18446744073709551616") != std::string::npos) {
        EXPECT_EQ(outcome.error, "neplatny dokument JSON");
        continue;
      }
      if (!nlohmann::json::accept(copy)) {
        EXPECT_EQ(outcome.error, "neplatny dokument JSON");
        continue;
      }
      // A further member of a computation changes nothing; a value between them is not one.
      if (at == second + 1) {
        EXPECT_TRUE(outcome.ok) << outcome.error;
      } else if (at == between) {
        EXPECT_EQ(outcome.error, "computations[1].request: chybi");
      }
    }

  // The last member of a name counts; a document without a list of computations is none, and
  // one whose list is empty has nothing to draw.
  EXPECT_EQ(parse_study_text("{\"computations\": [1], \"computations\": []}").error,
            "dokument neobsahuje zadny vypocet");
  EXPECT_EQ(parse_study_text("{\"computations\": [], \"computations\": {}}").error,
            "neni to dokument programu vorta-calc (chybi computations)");
  EXPECT_EQ(parse_study_text("[{\"computations\": []}]").error,
            "neni to dokument programu vorta-calc (chybi computations)");
  EXPECT_EQ(parse_study_text("{\"computations\": [{\"request\": 1}, }").error, "neplatny dokument JSON");
  EXPECT_EQ(parse_study_text("{\"c\\u006fmputations\": [{\"request\": 1}]}").error,
            "computations[0].request.vehicle_file: chybi");
  fs::remove_all(folder);
}

// A member written twice counts by its last value, as with any JSON reader: written before the
// member the reader asks for, after it, or three times far apart.
TEST(GrafStudy, AMemberWrittenTwiceCountsByItsLastValue) {
  const fs::path folder = samples("study-twice");
  ASSERT_EQ(in_folder(folder, calc() + " tahac-16s.dat -c 11 --vary UIK=3.42,3.73,4.11 --json s.json"), 0);
  const std::string text = read_text(folder / "s.json");
  const StudyOutcome plain = parse_study_text(text);
  ASSERT_TRUE(plain.ok) << plain.error;
  std::string twice;
  const std::regex first_tau("\"TAU\": "), gk("\"GK\": ([0-9.]+)"), label("\"label\": (\"[^\"]*\")");
  twice = std::regex_replace(text, first_tau, "\"TAU\": 0.125, \"TAU\": ");
  twice = std::regex_replace(twice, gk, "\"GK\": 1, \"GK\": $1, \"GK\": 12345");
  twice = std::regex_replace(twice, label, "\"label\": \"X\", \"MI\": [1, 2, 3, 4, 5, 6], \"label\": $1");
  ASSERT_EQ(nlohmann::json::parse(twice)["computations"][2]["vehicle"]["GK"], 12345);
  const StudyOutcome outcome = parse_study_text(twice);
  ASSERT_TRUE(outcome.ok) << outcome.error;
  ASSERT_EQ(outcome.computations.size(), plain.computations.size());
  for (std::size_t k = 0; k < plain.computations.size(); ++k) {
    const ResultFile &a = plain.computations[k], &b = outcome.computations[k];
    EXPECT_EQ(*b.input.GK, 12345.0);
    EXPECT_EQ(*b.input.UIK, *a.input.UIK);
    ASSERT_EQ(b.runs.size(), a.runs.size());
    ASSERT_EQ(b.runs[0].stages.size(), a.runs[0].stages.size());
    for (std::size_t s = 0; s < a.runs[0].stages.size(); ++s) {
      const StageRow &x = a.runs[0].stages[s], &y = b.runs[0].stages[s];
      EXPECT_EQ(y.label, x.label);
      EXPECT_EQ(*y.TAU, *x.TAU);
      EXPECT_EQ(*y.MI[0], *x.MI[0]);
      EXPECT_EQ(*y.cycles[3], *x.cycles[3]);
    }
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace vorta::graf
