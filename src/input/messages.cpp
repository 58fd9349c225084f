#include "input/messages.hpp"

#include <optional>

#include "console/program_stop.hpp"
#include "session/state.hpp"

namespace vorta {

namespace {

constexpr auto kTooFewCreepers = "' VORTA? SPATNE ZADAN POCET PLIZIVYCH STUPNU (NC=0,1) '"_layout;
constexpr auto kEngineKind = R"(' VORTA? DRUH MOTORU RUZNY OD "V" NEBO "Z"')"_layout;
constexpr auto kNotRising = "' VORTA? NEROSTOUCI UIG(I) NEBO UIS(I)'"_layout;
constexpr auto kTooManyStages =
    "/ '**********' / ' VORTA? POCET PREVODOVYCH STUPNU (VCETNE DELICE A PRID. ' 'PREVODOVKY)' / "
    "'        VETSI NEZ 20, NEBO PREV.STUPNU VZAD VICE ' 'NEZ 1' /"_layout;
constexpr auto kWohlerSlope = "' VORTA? SMERNICE W-KRIVKY JE MENSI NEBO ROVNA 0'"_layout;
constexpr auto kStageCount = "' VORTA? CHYBNY POCET PREV.STUPNU  NR=NP+NC+NZ'"_layout;
// The second line starts with its line-control blank, so that "nebo" is shown whole.
constexpr auto kNotPositive =
    "' VORTA? MM,NM,LW,NL,GP,MS,RD,GK JSOU MENSI, PRIP.'' ROVNY 0' / "
    "' nebo GN,UIS(I),UID(1),UIK,UIR,DMD,DND JSOU < 0'"_layout;
constexpr auto kEndOfData = "' VORTA? KONEC VSTUPNICH DAT'"_layout;
constexpr auto kDataFault = "' VORTA? CHYBA VSTUPNICH DAT '"_layout;

}  // namespace

void report_status(Console& console, std::int16_t& KOD) {
  std::optional<Layout> message = kDataFault;
  std::int16_t next = kBackToMenu;
  switch (KOD) {
    case 2: message = kTooFewCreepers; break;
    case kBackToMenu: message.reset(); break;
    case 8: message = kEngineKind; break;
    case 9: message = kNotRising; break;
    case 10: message = kTooManyStages; break;
    case 11:
      message = kWohlerSlope;
      next = kRepeatSpecialRequirements;
      break;
    case 12: message = kStageCount; break;
    case 13: message = kNotPositive; break;
    case kEndOfInput: message = kEndOfData; break;
    case kStopAtEndOfInput: stop_program("51", kExitEndOfInput);
    default: break;
  }
  if (message) console.write(kTerminal, *message);
  KOD = next;
}

}  // namespace vorta
