// The messages about a study's inputs say where the fault is: a vehicle file's line, item,
// columns and the text found there, a decimal written with a comma with the dialogue's hint, the
// option a swept item came from with the item it was likely meant to be, a job's TOML syntax in
// Czech, and the system's reason why a file cannot be read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_support.hpp"
#include "study/setting_grammar.hpp"
#include "study/vehicle_file.hpp"
#include "toml_wording.hpp"

namespace {

using namespace vorta::calc::cli_test;

// The long-haul tractor's file with line `line` (1 the first) replaced, or cut after `keep`
// lines; an empty replacement with a line number removes nothing.
struct Edit {
  // The line to replace, counted from 1 as tractor numbers them; the default 0 matches no line.
  int line = 0;
  // The whole new line without its line end, which tractor appends itself.
  std::string text;
};

std::string tractor(std::vector<Edit> edits = {}, int keep = -1) {
  std::istringstream in(read_text(kExamples / "tahac-16s.dat"));
  std::string out, line;
  for (int n = 1; std::getline(in, line); ++n) {
    // Stops before line keep + 1, so the cut comes after any edits to earlier lines have been
    // applied.
    if (keep >= 0 && n > keep) break;
    // Edits are tried in order, so when two edits name the same line the later one wins.
    for (const Edit& e : edits)
      if (e.line == n) line = e.text;
    // Every kept line ends in a line feed, whether or not the file's last line had one.
    out += line + "\n";
  }
  return out;
}

// Each case feeds a whole file text to vehicle_fault and checks fragments only as substrings. A
// case therefore pins just the parts it lists, and not_said guards against extra faults being
// named; the out-of-range case, for example, requires MS and UIK but forbids MM, LW and GK.
TEST(VehicleFileMessages, EachFaultNamesItsLineItemColumnsAndText) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> said;      // every fragment in the message
    std::vector<std::string> not_said;  // none of these
  } cases[] = {
      {"the file ends before the axle record",
       tractor({}, 12),
       {"soubor zakladnich dat konci predcasne po radku 12: chybi radek 13 (UID(1) sloupce 1-8, UID(2) 9-16, DMD "
        "17-24, UIK 25-32, DND 33-40, UIR 41-48, RD 49-56, GK 57-65)",
        "podle NP 4, NZ 1, NC 0 na radku 7 ma soubor 5 prevodu prevodovky"},
       {}},
      {"the file ends within the engine record",
       tractor({{5, "  2500.00  1100.00   375.00"}}, 5),
       {"konci predcasne po radku 5: chybi NL, GP, GN, MS (radek 5: MM sloupce 1-9, NM 10-18, LW 19-27, NL 28-36, "
        "GP 37-45, GN 46-54, MS 55-63)"},
       {}},
      {"the file ends within the gearbox ratios",
       tractor({}, 9),
       {"konci predcasne po radku 9: chybi UIG(3) .. UIG(5) (radky 8 .. 12: UIG(1) .. UIG(5), jeden prevod na "
        "radek, sloupce 1-8)"},
       {}},
      {"an empty file",
       "",
       {"soubor zakladnich dat konci predcasne (je prazdny): chybi radek 1 (VOZIDLO sloupce 1-20)"},
       {}},
      {"a creeper count of 2 asks for two more ratio lines",
       tractor({{7, "  4  1  2"}}),
       {"konci predcasne po radku 13: chybi radek 14", "podle NP 4, NZ 1, NC 2 na radku 7 ma soubor 7 prevodu"},
       {}},
      {"a decimal comma in the engine record",
       tractor({{5, "  2500,00  1100,00   375,00  1800,00   14500.   25500.  3400,00"}}),
       {"desetinna carka v MM na radku 5, sloupce 3-9: '2500,00'; desetinna mista se pisi s teckou: 2500.00 (carka "
        "oddeluje hodnoty); takto zapsanych hodnot je v souboru 5"},
       {"mimo povoleny rozsah"}},
      // Read as 2 and 640, the axle ratio would pass every check.
      {"a decimal comma in the axle ratio",
       tractor({{13, "   1.000   4.570   1.000   2,640   1.000   0.000   0.492   11500."}}),
       {"desetinna carka v UIK na radku 13, sloupce 28-32: '2,640'; desetinna mista se pisi s teckou: 2.640"},
       {}},
      {"letters in a number",
       tractor({{5, "  2500.00  1100.00   375.00  1800.00   145x0.   25500.  3400.00"}}),
       {"nectitelna hodnota GP na radku 5, sloupce 40-45: '145x0.' (ocekavano cislo)"},
       {}},
      {"a field of asterisks",
       tractor({{5, "  2500.00  1100.00   375.00  1800.00 *********   25500.  3400.00"}}),
       {"nectitelna hodnota GP na radku 5, sloupce 38-46: '*********' (hvezdicky: hodnota se nevesla do sveho pole)"},
       {}},
      {"a count with a point",
       tractor({{7, "  4.0  1  0"}}),
       {"nectitelna hodnota NP na radku 7, sloupce 3-5: '4.0' (pocet je cele cislo)"},
       {}},
      {"only the values out of range are named",
       tractor({{5, "  2500.00  1100.00   375.00  1800.00   14500.   25500.     0.00"},
                {13, "   1.000   4.570   1.000  -2.640   1.000   0.000   0.492   11500."}}),
       {"MS mimo povoleny rozsah (> 0): '0.00' na radku 5, sloupce 60-63; UIK mimo povoleny rozsah (>= 0): "
        "'-2.640' na radku 13, sloupce 27-32"},
       {"MM", "LW", "GK"}},
      {"an engine kind",
       tractor({{4, " X"}}),
       {"DRUH_MOTORU mimo povoleny rozsah (V, Z, v, z): 'X' na radku 4, sloupci 2"},
       {}},
      {"no forward speed",
       tractor({{7, "  0  1  0"}}),
       {"NP, NZ, NC: chybny pocet stupnu ((NP + NC + NZ) x NS <= 20, NP >= 1): NP 0, NZ 1, NC 0, NS 2 na radku 7"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh BasicData for each case, so values read by an earlier case cannot carry over.
    vorta::BasicData data;
    // The returned message is empty when the file is accepted, which FileReadAsTheDialogueReadsIt
    // relies on.
    const std::string message = vorta::study::vehicle_fault(c.text, data);
    for (const std::string& fragment : c.said) EXPECT_NE(message.find(fragment), std::string::npos) << message;
    for (const std::string& fragment : c.not_said) EXPECT_EQ(message.find(fragment), std::string::npos) << message;
  }
}

TEST(VehicleFileMessages, FileReadAsTheDialogueReadsIt) {
  // Lines ended in CR LF and values separated by tabs, as an editor elsewhere leaves them.
  std::string text = tractor({{5, "2500.00\t1100.00\t375.00\t1800.00\t14500.\t25500.\t3400.00"}});
  std::string crlf;
  // Each line feed becomes CR LF and every other byte is copied unchanged, so the text grows by
  // one byte per line.
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  vorta::BasicData data;
  EXPECT_EQ(vorta::study::vehicle_fault(crlf, data), "");
  EXPECT_EQ(data.GP, 14500.0f);
  EXPECT_EQ(data.GK, 11500.0f);
  // The same BasicData is filled again from the unedited file, which must also pass with no
  // message.
  EXPECT_EQ(vorta::study::vehicle_fault(tractor(), data), "");
}

// setting selects apply_setting, which fills SpecialRequirements and Conditions; otherwise
// apply_data fills BasicData. Each returns the message, and an empty string when the value was
// accepted, as the UID case with two values expects.
TEST(SettingMessages, DecimalCommaHintAndTheItemMeant) {
  struct Case {
    bool setting;  // --set, else --data
    const char* name;
    const char* values;
    const char* message;
  } cases[] = {
      {false, "UIK", "3,73", "UIK=3,73: desetinna mista se pisi s teckou: 3.73 (carka oddeluje hodnoty)"},
      {true, "LC", "100,5", "LC=100,5: desetinna mista se pisi s teckou: 100.5 (carka oddeluje hodnoty)"},
      {false, "uik", "3.5", "neznama polozka uik; myslite UIK?"},
      {false, "uig(3)", "2.1", "neznama polozka uig(3); myslite UIG(3)?"},
      {false, "druh_motoru", "Z", "neznama polozka druh_motoru; myslite DRUH_MOTORU?"},
      {true, "Ny", "0.8", "neznama polozka Ny; myslite NY?"},
      // A name like no item keeps the list of the items.
      {false, "XX", "1",
       "neznama polozka zakladnich dat XX (MM, NM, LW, NL, GP, GN, MS, UIS, NP, NZ, NC, UIG, UID, DMD, UIK, DND, UIR, "
       "RD, GK, DRUH_MOTORU)"},
      // Two values where two are allowed stay two values.
      {false, "UID", "1,5", ""},
  };
  for (const Case& c : cases) {
    // The trace names the case as NAME=VALUES, the form the option takes on the command line.
    SCOPED_TRACE(std::string(c.name) + "=" + c.values);
    vorta::BasicData data;
    vorta::SpecialRequirements special;
    vorta::Conditions conditions;
    // Only the chosen function runs; the objects it does not take stay default-constructed for
    // this case.
    const std::string message = c.setting ? vorta::study::apply_setting(c.name, c.values, special, conditions)
                                          : vorta::study::apply_data(c.name, c.values, data);
    EXPECT_EQ(message, c.message);
  }
}

// toml_error_text gets the parser's English description, the text of the faulty line, and the line
// and column. The line text matters only to the decimal comma hint, as in the LC = 3,73 case,
// where the comma's digits yield 3.73.
TEST(TomlMessages, SyntaxErrorsInCzechWithLineAndColumn) {
  struct Case {
    const char* description;
    const char* line_text;
    std::size_t line, column;
    const char* text;
  } cases[] = {
      {"Error while parsing table header: expected ']', saw '\\n'", "[[computation]", 1, 15,
       "zahlavi tabulky: ocekavano ']', nalezeno konec radku"},
      {"Error while parsing key-value pair: expected a comment or whitespace, saw ','", "LC = 3,73", 2, 7,
       "polozka: ocekavano konec radku nebo komentar #, nalezeno ','; desetinna mista se pisi s teckou: 3.73 (carka "
       "oddeluje hodnoty)"},
      {"Error while parsing string: unescaped control characters other than TAB (U+0009) are explicitly prohibited",
       "vehicle = \"a.dat", 2, 17, "text: ridici znak nebo konec radku v textu (chybi koncove uvozovky?)"},
      {"Error while parsing table header: cannot redefine existing table 'defaults'", "[defaults]", 3, 1,
       "zahlavi tabulky: tabulka 'defaults' je uz definovana"},
      {"Error while parsing boolean: expected 'true', saw 'tru\n'", "x = tru", 2, 8,
       "hodnota true/false: ocekavano 'true', nalezeno 'tru'"},
      {"Error while parsing array: expected value or closing ']', saw comma", "x = [1,,2]", 2, 8,
       "pole [ ]: ocekavano hodnota nebo ']', nalezeno carka"},
      {"Error while parsing array: encountered end-of-file", "x = [1,2", 2, 9,
       "pole [ ]: soubor konci uprostred zapisu"},
      // A description not known here keeps the parser's words, marked, after a Czech lead-in.
      {"Error while parsing date: expected month between 1 and 12 (inclusive), saw 13", "x = 1979-13-01", 2, 12,
       "chyba na radku 2, sloupci 12 (popis parseru TOML, anglicky: Error while parsing date: expected month "
       "between 1 and 12 (inclusive), saw 13)"},
  };
  // Each whole Czech text must match exactly; the description streamed after it labels a failing
  // case.
  for (const Case& c : cases)
    EXPECT_EQ(vorta::calc::toml_error_text(c.description, c.line_text, c.line, c.column), c.text) << c.description;
}

// Runs the program in a work folder on inputs with decimal commas, unknown items or missing files.
// Every case must exit with code 2, print exactly the one expected line on standard error and
// leave no out.json behind.
TEST(InputMessages, SaidByTheProgramWithTheFileAndTheOption) {
  const fs::path dir = work_folder("messages");
  write_text(dir / "carka.dat", tractor({{5, "  2500,00  1100.00   375.00  1800.00   14500.   25500.  3400.00"}}));
  write_text(dir / "carka.toml",
             "[[computation]]\nvehicle = \"tahac-16s.dat\"\nconditions = 11\nspecial = { LC = "
             "3,73 }\njson = \"out.json\"\n");
  const struct {
    std::string arguments, message;
  } cases[] = {
      {"missing.dat -c 13 --json out.json",
       "vorta-calc: missing.dat: soubor zakladnich dat nelze cist (No such file or directory)\n"},
      {"--job missing.toml", "vorta-calc: missing.toml: soubor ulohy nelze cist (No such file or directory)\n"},
      {"carka.dat -c 11 --json out.json",
       "vorta-calc: carka.dat: desetinna carka v MM na radku 5, sloupce 3-9: '2500,00'; desetinna mista se pisi s "
       "teckou: 2500.00 (carka oddeluje hodnoty)\n"},
      {"autobus.dat -c 13 --vary uik=3.5,4 --json out.json",
       "vorta-calc: autobus.dat: --vary neznama polozka uik; myslite UIK?\n"},
      {"autobus.dat -c 13 --vary LC=100,abc --json out.json",
       "vorta-calc: autobus.dat: --vary LC: hodnota 'abc' neni cislo\n"},
      {"autobus.dat -c 13 --data UIK=3,73 --json out.json",
       "vorta-calc: autobus.dat: --data UIK=3,73: desetinna mista se pisi s teckou: 3.73 (carka oddeluje hodnoty)\n"},
      {"--job carka.toml",
       "vorta-calc: carka.toml:4:23: chybny zapis TOML: polozka: ocekavano '=', nalezeno '}'; desetinna mista se "
       "pisi s teckou: 3.73 (carka oddeluje hodnoty)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Outcome o = calc(dir, c.arguments);
    EXPECT_EQ(o.exit_code, 2);
    EXPECT_EQ(o.err, c.message);
    // A refused input must leave no JSON result behind.
    EXPECT_FALSE(fs::exists(dir / "out.json"));
  }
  // Reached after all cases, since the loop uses only non-fatal EXPECT checks.
  fs::remove_all(dir);
}

}  // namespace
