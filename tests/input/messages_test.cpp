/*
 * Checks report_status, which takes the console and a status code by reference, prints the text
 * tied to that code and rewrites the code to the one the caller acts on next. Each case builds a
 * fresh console over empty input and captured output, so the text compared is only what one call
 * wrote.
 */
#include "input/messages.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "console/program_stop.hpp"

namespace vorta {
namespace {

// Most codes come back as 6 and code 11 comes back as 702. Code 6 prints nothing, and codes 1 and
// 99 print the same generic input-data text as code 40.
TEST(MessageRoutine, EachStatusShowsItsTextAndSaysWhatComesNext) {
  struct Case {
    std::int16_t in;
    const char* shown;
    std::int16_t out;
  } cases[] = {
      {2, "VORTA? SPATNE ZADAN POCET PLIZIVYCH STUPNU (NC=0,1) \n", 6},
      {6, "", 6},
      {8, "VORTA? DRUH MOTORU RUZNY OD \"V\" NEBO \"Z\"\n", 6},
      {9, "VORTA? NEROSTOUCI UIG(I) NEBO UIS(I)\n", 6},
      {10,
       "\n*********\nVORTA? POCET PREVODOVYCH STUPNU (VCETNE DELICE A PRID. PREVODOVKY)\n"
       "       VETSI NEZ 20, NEBO PREV.STUPNU VZAD VICE NEZ 1\n\n",
       6},
      {11, "VORTA? SMERNICE W-KRIVKY JE MENSI NEBO ROVNA 0\n", 702},
      {12, "VORTA? CHYBNY POCET PREV.STUPNU  NR=NP+NC+NZ\n", 6},
      {13,
       "VORTA? MM,NM,LW,NL,GP,MS,RD,GK JSOU MENSI, PRIP.' ROVNY 0\n"
       "nebo GN,UIS(I),UID(1),UIK,UIR,DMD,DND JSOU < 0\n",
       6},
      {30, "VORTA? KONEC VSTUPNICH DAT\n", 6},
      {40, "VORTA? CHYBA VSTUPNICH DAT \n", 6},
      {1, "VORTA? CHYBA VSTUPNICH DAT \n", 6},  // no row of its own: the generic text
      {99, "VORTA? CHYBA VSTUPNICH DAT \n", 6},
  };
  for (const auto& c : cases) {
    std::istringstream in;
    std::ostringstream out;
    Console console(in, out);
    std::int16_t kod = c.in;
    report_status(console, kod);
    EXPECT_EQ(out.str(), c.shown) << c.in;
    EXPECT_EQ(kod, c.out) << c.in;
  }
}

// Code 51 writes no text at all. The call throws ProgramStop, which carries the code as its stop
// text and the end-of-input exit status, and the test fails if the call returns.
TEST(MessageRoutine, Status51StopsTheProgram) {
  std::istringstream in;
  std::ostringstream out;
  Console console(in, out);
  std::int16_t kod = 51;
  try {
    report_status(console, kod);
    FAIL() << "no stop";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.stop_text, "51");
    EXPECT_EQ(stop.exit_status, kExitEndOfInput);
  }
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace vorta
