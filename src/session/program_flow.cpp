#include "session/program_flow.hpp"

#include "console/program_stop.hpp"
#include "input/messages.hpp"
#include "session/main_menu.hpp"

namespace vorta {

namespace {

// The result-code rule after a dialogue: a fault is reported; true when the run must go back
// to the main menu.
bool back_to_menu_after_fault(Console& console, State& state) {
  if (state.KOD == kOk) return false;
  report_status(console, state.KOD);
  return state.KOD == kBackToMenu;
}

}  // namespace

void computation_run(Console& console, State& state) {
  const BasicData& d = state.data;
  state.GC = d.GP + d.GN;
  state.P = d.LW != 0.0f ? state.GC / d.LW : 0.0f;
  // The gear-stage labels, the special requirements, the road-terrain path shares, the
  // operating conditions, the outputs and the computation itself follow here.
  (void)console;
  (void)back_to_menu_after_fault;
}

int run_program(Console& console) {
  State state;
  initialise_state(state);
  try {
    for (;;) {
      console.close(kPrintFile);
      console.close(kBasicDataOut);
      console.close(kResultFile);
      state.TSUM = 0.0f;
      main_menu(console, state);
      if (state.KOD == kEndOfProgram) stop_program("7777", kExitNormal);
      if (state.KOD != kOk) {
        report_status(console, state.KOD);
        continue;
      }
      computation_run(console, state);
    }
  } catch (const ProgramStop& stop) {
    console.close_all();
    if (!stop.message.empty()) console.notice(stop.message);
    if (!stop.stop_text.empty()) console.notice("STOP " + stop.stop_text);
    return stop.exit_status;
  }
}

}  // namespace vorta
