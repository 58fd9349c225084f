#include "input/messages.hpp"

#include "console/program_stop.hpp"
#include "session/state.hpp"

namespace vorta {

namespace {

const Layout kTooFewCreepers{"' VORTA? SPATNE ZADAN POCET PLIZIVYCH STUPNU (NC=0,1) '"};
const Layout kEngineKind{R"(' VORTA? DRUH MOTORU RUZNY OD "V" NEBO "Z"')"};
const Layout kNotRising{"' VORTA? NEROSTOUCI UIG(I) NEBO UIS(I)'"};
const Layout kTooManyStages{
    "/ '**********' / ' VORTA? POCET PREVODOVYCH STUPNU (VCETNE DELICE A PRID. ' 'PREVODOVKY)' / "
    "'        VETSI NEZ 20, NEBO PREV.STUPNU VZAD VICE ' 'NEZ 1' /"};
const Layout kWohlerSlope{"' VORTA? SMERNICE W-KRIVKY JE MENSI NEBO ROVNA 0'"};
const Layout kStageCount{"' VORTA? CHYBNY POCET PREV.STUPNU  NR=NP+NC+NZ'"};
// The second line starts with its line-control blank, so that "nebo" is shown whole.
const Layout kNotPositive{
    "' VORTA? MM,NM,LW,NL,GP,MS,RD,GK JSOU MENSI, PRIP.'' ROVNY 0' / "
    "' nebo GN,UIS(I),UID(1),UIK,UIR,DMD,DND JSOU < 0'"};
const Layout kEndOfData{"' VORTA? KONEC VSTUPNICH DAT'"};
const Layout kDataFault{"' VORTA? CHYBA VSTUPNICH DAT '"};

}  // namespace

void report_status(Console& console, std::int16_t& KOD) {
  const Layout* message = &kDataFault;
  std::int16_t next = kBackToMenu;
  switch (KOD) {
    case 2: message = &kTooFewCreepers; break;
    case kBackToMenu: message = nullptr; break;
    case 8: message = &kEngineKind; break;
    case 9: message = &kNotRising; break;
    case 10: message = &kTooManyStages; break;
    case 11:
      message = &kWohlerSlope;
      next = kRepeatSpecialRequirements;
      break;
    case 12: message = &kStageCount; break;
    case 13: message = &kNotPositive; break;
    case kEndOfInput: message = &kEndOfData; break;
    case kStopAtEndOfInput: stop_program("51", kExitEndOfInput);
    default: break;
  }
  if (message != nullptr) console.write(kTerminal, *message);
  KOD = next;
}

}  // namespace vorta
