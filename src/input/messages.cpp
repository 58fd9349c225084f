#include "input/messages.hpp"

#include "console/program_stop.hpp"
#include "status_codes.hpp"

namespace vorta {

namespace {

const Layout kCreeperCountMessage{"' VORTA? SPATNE ZADAN POCET PLIZIVYCH STUPNU (NC=0,1) '"};
const Layout kEngineKindMessage{R"(' VORTA? DRUH MOTORU RUZNY OD "V" NEBO "Z"')"};
const Layout kNotRisingMessage{"' VORTA? NEROSTOUCI UIG(I) NEBO UIS(I)'"};
const Layout kTooManyStagesMessage{
    "/ '**********' / ' VORTA? POCET PREVODOVYCH STUPNU (VCETNE DELICE A PRID. ' 'PREVODOVKY)' / "
    "'        VETSI NEZ 20, NEBO PREV.STUPNU VZAD VICE ' 'NEZ 1' /"};
const Layout kWohlerSlopeMessage{"' VORTA? SMERNICE W-KRIVKY JE MENSI NEBO ROVNA 0'"};
const Layout kStageCountMessage{"' VORTA? CHYBNY POCET PREV.STUPNU  NR=NP+NC+NZ'"};
// The second line starts with its line-control blank, so that "nebo" is shown whole.
const Layout kNotPositiveMessage{
    "' VORTA? MM,NM,LW,NL,GP,MS,RD,GK JSOU MENSI, PRIP.'' ROVNY 0' / "
    "' nebo GN,UIS(I),UID(1),UIK,UIR,DMD,DND JSOU < 0'"};
const Layout kEndOfDataMessage{"' VORTA? KONEC VSTUPNICH DAT'"};
const Layout kDataFaultMessage{"' VORTA? CHYBA VSTUPNICH DAT '"};

}  // namespace

void report_status(Console& console, std::int16_t& KOD) {
  const Layout* message = &kDataFaultMessage;
  std::int16_t next = kBackToMenu;
  switch (KOD) {
    case kCreeperCount: message = &kCreeperCountMessage; break;
    case kBackToMenu: message = nullptr; break;
    case kEngineKind: message = &kEngineKindMessage; break;
    case kRatiosNotRising: message = &kNotRisingMessage; break;
    case kTooManyStages: message = &kTooManyStagesMessage; break;
    case kWohlerSlope:
      message = &kWohlerSlopeMessage;
      next = kRepeatSpecialRequirements;
      break;
    case kWrongStageCount: message = &kStageCountMessage; break;
    case kNotPositive: message = &kNotPositiveMessage; break;
    case kEndOfInput: message = &kEndOfDataMessage; break;
    case kStopAtEndOfInput: stop_program("51", kExitEndOfInput);
    default: break;
  }
  if (message != nullptr) console.write(kTerminal, *message);
  KOD = next;
}

}  // namespace vorta
