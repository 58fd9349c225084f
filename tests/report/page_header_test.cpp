/*
 * Tests the page header and input echo of the printed report. Each is written to a captured
 * print-file channel, and the lines read back are compared, case by case, with the fixed-column
 * layouts noted beside the expected text. The fixture truck supplies the request, date and page.
 * Each test changes only the fields it is about, such as condition codes, the condition filter,
 * engine kind or stage counts.
 */
#include <gtest/gtest.h>

#include "report/page_header.hpp"
#include "report_fixture.hpp"

namespace vorta::report_test {
namespace {

// Writes one header for the truck with the given condition filter and returns its lines; lines()
// closes the channel before reading the file back.
std::vector<std::string> header(const Truck& s, int condition_filter) {
  Capture out;
  write_page_header(out.console, out.channel, s.request, s.date, s.page, condition_filter);
  return out.lines();
}

// The condition lines: what stands between the blank line under the rule and the empty line
// before the vehicle.
std::vector<std::string> condition_lines(const std::vector<std::string>& lines) {
  // The first six lines are the blank line, the date and page line, the title, the aggregate line,
  // the rule and the blank line. With the truck's nine header lines this leaves only the one at
  // index 6.
  return std::vector<std::string>(lines.begin() + 6, lines.end() - 2);
}

TEST(ReportPageHeader, PrintFileHeaderLineByLine) {
  Truck s = truck();
  const std::vector<std::string> expected = {
      // ' ' / X3 2( I2 '-' ) I4 X4 A30 X8 'STR.' I4 / X3 'SMLUVNI ...' ' ZATIZENI'
      " ",
      "    5- 3-2026    TALMERO" + blanks(23) + blanks(8) + "STR.   3",
      "   SMLUVNI VYPOCET VYUZITI PREVODOVYCH STUPNU A SPEKTER ZATIZENI",
      // X3 'na vstupu do : ' A24 / X3 45( '-' ) 16( '-' ) / ' '
      "   na vstupu do : PREVODOVKY" + blanks(14),
      "   " + std::string(61, '-'),
      " ",
      // X3 'PROVOZNI PODMINKY: ' A1 ' = ' I2 X4 A40
      "   PROVOZNI PODMINKY: M = 11     Dalkovy provoz" + blanks(25),
      // / X3 'VOZIDLO : ' 20A1
      "",
      "   VOZIDLO : TAHAC 6X6 A" + blanks(9),
  };
  // The truck's two codes are both 11, and the header shows a single conditions line without a
  // reduction number.
  EXPECT_EQ(header(s, 0), expected);
}

TEST(ReportPageHeader, TerminalShowsTheCounterAsItStands) {
  Truck s = truck();
  s.page = 0;
  std::istringstream keyboard;
  std::ostringstream screen;
  {
    Console console(keyboard, screen);
    write_page_header(console, kTerminal, s.request, s.date, s.page, 0);
  }
  // The first column is the line control and is not shown.
  const std::string expected = "\n   5- 3-2026    TALMERO" + blanks(31) + "STR.   0\n  SMLUVNI";
  // Because the control column is dropped, the blank first record arrives as a bare newline and
  // the date starts one column further left than in the file. Here 31 blanks stand where the file
  // has 23 plus 8. Only this prefix is compared.
  EXPECT_EQ(screen.str().substr(0, expected.size()), expected);
  // write_page_header prints the counter it is given and does not advance it.
  EXPECT_EQ(s.page, 0);
}

TEST(ReportPageHeader, TwoConditionSetsFollowTheFilter) {
  // Each set is numbered by its reduction, and the blanks pad the A40 text so it fills its field.
  const std::string set1 = "   PROVOZNI PODMINKY PRO 1. REDUKCI: S =  2     Kopcovita silnice" + blanks(22);
  const std::string set2 = "   PROVOZNI PODMINKY PRO 2. REDUKCI: S =  5     Teren" + blanks(34);
  const std::string free1 =
      "   PROVOZNI PODMINKY PRO 1. REDUKCI: M =  0     Zvlastni pozadavky na druh provozu" + blanks(5);
  struct Case {
    std::int16_t first_code;
    int filter;
    std::vector<std::string> lines;
  } cases[] = {
      {2, 0, {set1, set2}},
      {2, 1, {set1}},
      {2, 2, {set2}},
      // A free model in one of two sets shows its line alone, without its figures.
      {0, 0, {free1, set2}},
  };
  for (const Case& c : cases) {
    Truck s = truck();
    // Only the first code varies between cases; the second set always keeps code 5.
    s.request.conditions.S = {c.first_code, 5};
    // Filter 0 shows both sets, filter 1 only the first and filter 2 only the second.
    EXPECT_EQ(condition_lines(header(s, c.filter)), c.lines) << c.first_code << " filter " << c.filter;
  }
}

TEST(ReportPageHeader, FreeModelBlockShowsOnlyTheAskedClasses) {
  Truck s = truck();
  s.request.conditions.S = {0, 0};
  // P = 30 kg/kW: classes 1 to 4; 5 and 6 hold what an earlier, lighter vehicle left there.
  s.request.data.LW = 1000.0f;
  s.request.data.GN = 21500.0f;
  s.request.conditions.BETA = {1.0f, 0.5f, 0.8f, 1.0f, 0.7f, 0.6f};
  s.request.conditions.GAMA = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  // Classes 5 and 6 hold nonzero values in all three rows, yet the expected lines print 0.000
  // there. The header prints zeros for classes beyond those asked instead of the stored values.
  s.request.conditions.DELTA = {0.4f, 0.3f, 0.2f, 0.1f, 0.5f, 0.5f};
  const std::vector<std::string> expected = {
      "   PROVOZNI PODMINKY: Volny model prepravniho nasazeni",
      "   IS=                                  1      2      3      4      5      6",
      // X3 'POMERNA DRAHA S NAKLADEM        :' 6F7.3 and the two like it
      "   POMERNA DRAHA S NAKLADEM        :  1.000  0.500  0.800  1.000  0.000  0.000",
      "   VYUZITI NOSNOSTI                :  1.000  1.000  1.000  1.000  0.000  0.000",
      "   DRAHOVE VYUZITI V PODMINKACH IS :  0.400  0.300  0.200  0.100  0.000  0.000",
  };
  // The filter of a run's page does not hide the one set.
  EXPECT_EQ(condition_lines(header(s, 1)), expected);
}

// Writes the input echo of the whole request to a fresh capture and returns its lines.
std::vector<std::string> echo(const Truck& s) {
  Capture out;
  write_input_echo(out.console, out.channel, s.request);
  return out.lines();
}

TEST(ReportInputEcho, TruckLineByLine) {
  const std::vector<std::string> expected = {
      "   -------",
      "   POHOTOVOSTNI HMOTNOST VOZIDLA      GP=  8500.00 [KG]",
      "   NOSNOST VOZIDLA (SOUPRAVY)         GN= 31500.00 [KG]",
      "",
      "   MOTOR: V8 DIESEL" + blanks(11),
      "   -----",
      "   DRUH MOTORU: vznetovy",
      "   MAX. MOMENT MOTORU         MM=  1950.00 [NM] / 1300.00 [1/MIN]",
      "   MAX. VYKON MOTORU          LW=   300.00 [KW] / 2200.00 [1/MIN]",
      "",
      "   SPOJKA",
      "   ------",
      "   PROKLUZOVY MOMENT SPOJKY   MS=  2500.00 [NM]",
      "",
      "   PREVODOVKA: 10+1 SPL" + blanks(12),
      "   ----------",
      "   CELKOVY POCET PREVODOVYCH STUPNU VPRED:    NP= 1* 6",
      "   CELKOVY POCET PREVODOVYCH STUPNU VZAD:     NZ= 1* 1  ZPAT=1.00",
      "",
      "   PULICI REDUKCE     UIS1= 1.000    UIS2= 0.000    UIS3= 0.000",
      "",
      "   ZAKLADNI PREVODOVKA",
      // X3 '    I :  ' 12( X2 4A1 X2 ): the blanks before the first label without a value stay
      "       I :      6       5       4       3       2       1      -1     ",
      "   UIG(I):   1.000   1.400   2.100   3.300   5.200   8.500   8.000",
      "",
      "",
      "   PRIDAVNA PREVODOVKA",
      "   -------------------",
      "     UID(1)= 1.000     LAMD(1)= 0.000",
      "     UID(2)= 0.000     LAMD(2)= 0.000",
      "",
      "   MEZINAPRAVOVY DIFERENCIAL       DMD=1.000",
      "",
      "   NAPRAVA",
      "   -------",
      "   PREVODOVY POMER V ROZVODOVCE    UIK= 4.500",
      "   NAPRAVOVY DIFERENCIAL           DND= 0.500",
      "",
      "   KOLO:  REDUKCE V KOLECH         UIR= 1.000",
      "          DYNAMICKY POLOMER PNEU   RD = 0.520 [M]",
      "          ZATIZENI HNACICH KOL     GK = 12000.[KG]",
      "          ADHEZE                   FI = 0.800",
      "",
  };
  // The truck's seven stages fit in one label block; how longer lists split is tested below.
  EXPECT_EQ(echo(truck()), expected);
}

TEST(ReportInputEcho, EngineKindAndCreeperLines) {
  struct Case {
    char kind;
    std::int16_t NC;
    const char* engine_line;  // nullptr: none
  } cases[] = {
      {'V', 0, "   DRUH MOTORU: vznetovy"},
      {'v', 1, "   DRUH MOTORU: vznetovy"},
      {'Z', 0, "   DRUH MOTORU: zazehovy"},
      {'z', 1, "   DRUH MOTORU: zazehovy"},
      {'D', 0, nullptr},
  };
  for (const Case& c : cases) {
    Truck s = truck();
    // Lowercase kinds print the same line as uppercase ones; 'D' prints no engine-kind line at
    // all.
    s.request.data.DRUH_MOTORU = c.kind;
    s.request.data.NC = c.NC;
    s.request.data.NP = 5;  // the creeper takes the sixth place
    s.request.special.PLIZ = 0.5f;
    const auto lines = echo(s);
    const int kind = find_line(lines, "   DRUH MOTORU:");
    if (c.engine_line == nullptr) {
      EXPECT_EQ(kind, -1) << c.kind;
    } else {
      ASSERT_NE(kind, -1) << c.kind;
      EXPECT_EQ(lines[static_cast<size_t>(kind)], c.engine_line);
      // The engine-kind line sits directly above the torque line.
      EXPECT_EQ(lines[static_cast<size_t>(kind) + 1].substr(0, 20), "   MAX. MOMENT MOTOR");
    }
    const int creeper = find_line(lines, "   CELKOVY POCET PLIZIVYCH STUPNU:");
    if (c.NC == 1) {
      ASSERT_NE(creeper, -1) << c.kind;
      EXPECT_EQ(lines[static_cast<size_t>(creeper)],
                "   CELKOVY POCET PLIZIVYCH STUPNU:            NC= 1* 1  PLIZ=0.50");
      // With NC 1, the creeper line comes right after the reverse count line, and PLIZ 0.5 prints
      // with two decimals.
      EXPECT_EQ(creeper, find_line(lines, "   CELKOVY POCET PREVODOVYCH STUPNU VZAD:") + 1);
    } else {
      EXPECT_EQ(creeper, -1) << c.kind;
    }
  }
}

// In these cases twelve stages fit in one block; thirteen or more split with ten in the first
// block. For example, 12 + 0 + 1 = 13 gives 10 and 3, and 16 + 1 + 3 = 20 gives 10 and 10.
TEST(ReportInputEcho, LongStageListsSplitAfterTen) {
  struct Case {
    std::int16_t NP, NC, NZ;
    std::vector<int> blocks;  // stages per block
  } cases[] = {
      {11, 0, 1, {12}},
      {12, 0, 1, {10, 3}},
      {12, 0, 2, {10, 4}},
      {16, 1, 3, {10, 10}},
  };
  for (const Case& c : cases) {
    Truck s = truck();
    s.request.data.NP = c.NP;
    s.request.data.NC = c.NC;
    s.request.data.NZ = c.NZ;
    // NR is set to the stage total so that all the counts agree.
    s.request.data.NR = static_cast<std::int16_t>(c.NP + c.NC + c.NZ);
    // Ratio k + 1 in place k makes each stage's ratio read as its own number, so stage 11 must
    // show 11.000.
    for (size_t k = 0; k < kMaxStages; ++k) s.request.data.UIG[k] = static_cast<float>(k + 1);
    const auto lines = echo(s);
    const int first = find_line(lines, "       I :  ");
    ASSERT_NE(first, -1);
    int stage = 1;
    for (size_t b = 0; b < c.blocks.size(); ++b) {
      // Label and ratio lines alternate with no blank line between blocks, so block b starts 2b
      // lines after the first label line.
      const std::string& labels = lines[static_cast<size_t>(first) + 2 * b];
      const std::string& ratios = lines[static_cast<size_t>(first) + 2 * b + 1];
      const int n = c.blocks[b];
      std::string expected_labels = "       I :  ", expected_ratios = "   UIG(I):";
      for (int i = stage; i < stage + n; ++i) {
        // The gearbox speeds as the driver numbers them: forward from the slowest, the
        // creeper C1, reverse -1 last.
        std::string label;
        if (i <= c.NP) {
          // Forward stages count down from NP + NC: with NP 16 and NC 1, stage 1 is 17 and stage
          // 16 is 2. Reverse stages count down to -1, so with NZ 3, stages 18 to 20 are -3, -2 and
          // -1.
          const int speed = c.NP + c.NC - i + 1;
          // Every label is four characters wide, so one-digit speeds get one more leading blank
          // than two-digit ones.
          label = (speed < 10 ? "  " : " ") + std::to_string(speed) + " ";
        } else if (i <= c.NP + c.NC) {
          label = " C1 ";
        } else {
          label = " -" + std::to_string(c.NP + c.NC + c.NZ - i + 1) + " ";
        }
        expected_labels += "  " + label + "  ";
        // Each ratio takes eight columns, so 9.000 gets three leading blanks and 10.000 gets two.
        expected_ratios += (i < 10 ? "   " : "  ") + std::to_string(i) + ".000";
      }
      // A block of fewer than twelve labels keeps the two blanks that open the next, empty label
      // slot. The truck echo above ends its label line the same way.
      if (n < 12) expected_labels += "  ";
      EXPECT_EQ(labels, expected_labels) << c.NP << " block " << b;
      EXPECT_EQ(ratios, expected_ratios) << c.NP << " block " << b;
      stage += n;
    }
    // The auxiliary gearbox follows the last block.
    EXPECT_EQ(lines[static_cast<size_t>(first) + 2 * c.blocks.size()], "");
    EXPECT_EQ(lines[static_cast<size_t>(first) + 2 * c.blocks.size() + 2], "   PRIDAVNA PREVODOVKA");
  }
}

}  // namespace
}  // namespace vorta::report_test
