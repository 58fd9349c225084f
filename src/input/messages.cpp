/*
 * Maps an input status to its terminal message and to the step that follows. report_status starts
 * from the general data-fault message and kBackToMenu, and each listed status overrides one or
 * both. kBackToMenu shows nothing, kWohlerSlope leads to kRepeatSpecialRequirements, and
 * kStopAtEndOfInput stops the program. KOD is overwritten with the next step, so callers must read
 * it after the call.
 */
#include "input/messages.hpp"

#include <optional>

#include "console/program_stop.hpp"
#include "record/status_codes.hpp"

namespace vorta {

namespace {

constexpr auto kCreeperCountMessage = "' VORTA? SPATNE ZADAN POCET PLIZIVYCH STUPNU (NC=0,1) '"_layout;
constexpr auto kEngineKindMessage = R"(' VORTA? DRUH MOTORU RUZNY OD "V" NEBO "Z"')"_layout;
constexpr auto kNotRisingMessage = "' VORTA? NEROSTOUCI UIG(I) NEBO UIS(I)'"_layout;
constexpr auto kTooManyStagesMessage =
    "/ '**********' / ' VORTA? POCET PREVODOVYCH STUPNU (VCETNE DELICE A PRID. ' 'PREVODOVKY)' / "
    "'        VETSI NEZ 20, NEBO PREV.STUPNU VZAD VICE ' 'NEZ 1' /"_layout;
constexpr auto kWohlerSlopeMessage = "' VORTA? SMERNICE W-KRIVKY JE MENSI NEBO ROVNA 0'"_layout;
constexpr auto kStageCountMessage = "' VORTA? CHYBNY POCET PREV.STUPNU  NR=NP+NC+NZ'"_layout;
// The second line starts with its line-control blank, so that "nebo" is shown whole.
constexpr auto kNotPositiveMessage =
    "' VORTA? MM,NM,LW,NL,GP,MS,RD,GK JSOU MENSI, PRIP.'' ROVNY 0' / "
    "' nebo GN,UIS(I),UID(1),UIK,UIR,DMD,DND JSOU < 0'"_layout;
constexpr auto kGearSpreadMessage =
    "' VORTA? ROZPETI PREVODOVYCH STUPNU JE MIMO ROZSAH MODELU (VYCHOZI NY <= 0)' / "
    "' VORTA: NY LZE ZADAT PRO KAZDY STUPEN VE ZVLASTNICH POZADAVCICH'"_layout;
constexpr auto kEndOfDataMessage = "' VORTA? KONEC VSTUPNICH DAT'"_layout;
constexpr auto kDataFaultMessage = "' VORTA? CHYBA VSTUPNICH DAT '"_layout;

}  // namespace

void report_status(Console& console, std::int16_t& KOD) {
  // Any status the switch does not list, such as kUnreadableValue, shows this message and goes
  // back to the menu.
  std::optional<Layout> message = kDataFaultMessage;
  std::int16_t next = kBackToMenu;
  switch (KOD) {
    case kCreeperCount: message = kCreeperCountMessage; break;
    case kBackToMenu: message.reset(); break;
    case kEngineKind: message = kEngineKindMessage; break;
    case kRatiosNotRising: message = kNotRisingMessage; break;
    case kTooManyStages: message = kTooManyStagesMessage; break;
    case kWohlerSlope:
      message = kWohlerSlopeMessage;
      next = kRepeatSpecialRequirements;
      break;
    case kWrongStageCount: message = kStageCountMessage; break;
    case kNotPositive: message = kNotPositiveMessage; break;
    case kGearSpreadOutOfRange: message = kGearSpreadMessage; break;
    case kEndOfInput: message = kEndOfDataMessage; break;
    // Stops the program with the stop text "51" and exit code kExitEndOfInput; no message is
    // written first.
    case kStopAtEndOfInput: stop_program("51", kExitEndOfInput);
    default: break;
  }
  if (message) console.write(kTerminal, *message);
  // After the call KOD holds the next step, not the status that came in.
  KOD = next;
}

}  // namespace vorta
