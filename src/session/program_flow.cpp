#include "session/program_flow.hpp"

#include "compute/stage_list.hpp"
#include "conditions/operating_conditions.hpp"
#include "conditions/reduction_path.hpp"
#include "conditions/special_requirements.hpp"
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

// The condition sets of the run and their names for the report headers.
void name_conditions(State& state) {
  const auto& S = state.conditions.S;
  state.condition_sets = S[0] != S[1] ? 2 : 1;
  for (int i = 0; i < state.condition_sets; ++i) {
    std::int16_t code = S[static_cast<size_t>(i)];
    state.condition_letter[static_cast<size_t>(i)] = condition_letter(code);
    state.condition_names[static_cast<size_t>(17 + i)] =
        state.condition_names[static_cast<size_t>(condition_name_index(code, state.P))];
  }
}

void computation_run(Console& console, State& state) {
  BasicData& d = state.data;
  state.GC = d.GP + d.GN;
  state.P = d.LW != 0.0f ? state.GC / d.LW : 0.0f;
  label_gearbox_speeds(d, state.stages.labels);

  // Special requirements; a Wohler exponent not above 0 asks them again from their defaults.
  for (;;) {
    state.KOD = ask_special_requirements(console, d, state.stages.labels, state.special);
    if (state.KOD == kOk) break;
    report_status(console, state.KOD);
    if (state.KOD != kRepeatSpecialRequirements) return;
  }

  // Path shares of a road-terrain reduction recognised by its ratios.
  if (road_terrain_prompt_needed(d, state.special.LAMD)) {
    state.KOD = ask_road_terrain_shares(console, state.special.LAMD);
    if (back_to_menu_after_fault(console, state)) return;
  }

  state.KOD = ask_operating_conditions(console, state.P, d.UID, state.special.LAMD, state.conditions);
  if (back_to_menu_after_fault(console, state)) return;
  name_conditions(state);

  // The output selection, the page header and the input echo come here.

  StageListOutcome list = build_stage_list(d, state.special, state.stages);
  for (const std::string& notice : list.notices) console.notice(std::string_view(notice).substr(1));
  if (list.prompt != SharesPrompt::None) {
    std::int16_t status =
        confirm_road_terrain_shares(console, state.special.LAMD, list.prompt == SharesPrompt::Supplied);
    if (list.KOD == kOk) list.KOD = status;
  }
  state.KOD = list.KOD;
  if (back_to_menu_after_fault(console, state)) return;

  // The reduction runs with their computation and outputs follow here.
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
