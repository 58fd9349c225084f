#include "session/program_flow.hpp"

#include "compute/stage_list.hpp"
#include "compute/utilization.hpp"
#include "conditions/operating_conditions.hpp"
#include "conditions/reduction_path.hpp"
#include "conditions/special_requirements.hpp"
#include "console/program_stop.hpp"
#include "input/messages.hpp"
#include "report/output_selection.hpp"
#include "report/page_header.hpp"
#include "report/result_file.hpp"
#include "report/spectrum_tables.hpp"
#include "report/trip_totals.hpp"
#include "report/utilization_table.hpp"
#include "session/main_menu.hpp"

namespace vorta {

namespace {

constexpr auto kTerminalLead = "/ / ' '"_layout;
constexpr auto kBlank = "' '"_layout;
constexpr auto kNoOutputNotice = "' VORTA! NENI POZADOVAN ZADNY VYSTUP'"_layout;

// The result-code rule after a dialogue: a fault is reported; true when the run must go back
// to the main menu.
bool back_to_menu_after_fault(Console& console, State& state) {
  if (state.KOD == kOk) return false;
  report_status(console, state.KOD);
  return state.KOD == kBackToMenu;
}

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

}  // namespace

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

  // Aggregate and outputs.
  state.KOD = choose_aggregate(console, state.aggregate_names, d, state.aggregate_wanted);
  if (back_to_menu_after_fault(console, state)) return;
  OutputFlags flags;
  state.KOD = choose_outputs(console, state.file_name, flags);
  if (state.KOD == kBackToMenu) return;
  if (state.KOD != kOk) report_status(console, state.KOD);
  state.print_wanted = flags.print;
  state.terminal_wanted = flags.terminal;
  state.result_wanted = flags.result;

  // Page header and the echo of the input, as the basic data stand before the list.
  if (state.print_wanted != 0) {
    ++state.page;
    write_page_header(console, kPrintFile, state, 0);
    write_input_echo(console, kPrintFile, state);
  }
  if (state.terminal_wanted != 0) {
    console.write(kTerminal, kTerminalLead);
    write_page_header(console, kTerminal, state, 0);
    write_input_echo(console, kTerminal, state);
    console.write(kTerminal, kBlank);
    if (!want_utilization_table(console)) state.terminal_wanted = 0;
  }
  if (state.result_wanted != 0) write_result_part_one(console, kResultFile, state);

  StageListOutcome list = build_stage_list(d, state.special, state.stages);
  for (const std::string& notice : list.notices) console.notice(std::string_view(notice).substr(1));
  if (list.prompt != SharesPrompt::None) {
    std::int16_t status =
        confirm_road_terrain_shares(console, state.special.LAMD, list.prompt == SharesPrompt::Supplied);
    if (list.KOD == kOk) list.KOD = status;
  }
  state.KOD = list.KOD;
  if (back_to_menu_after_fault(console, state)) return;
  const StageList& stages = state.stages;
  state.TOTOK = stages.KRED == kRoadTerrain && (state.special.LAMD[0] == 0.0f || state.special.LAMD[1] == 0.0f) ? 0 : 1;

  for (int r = 1; r <= stages.NRED; ++r) {
    RunInputs inputs{d, state.special, state.conditions, stages, state.aggregate_wanted, state.PI};
    RunResults run = compute_run(r, inputs);
    if (run.no_output) {
      // The aggregate dialogue always leaves one aggregate chosen; should none be, the run
      // ends here rather than compute results for nobody.
      console.write(kTerminal, kNoOutputNotice);
      return;
    }
    if (!run.computed) continue;
    state.TSUM = static_cast<float>(static_cast<double>(state.TSUM) + run.time_h);
    if (stages.KRED == kRoadTerrain)
      for (auto& label : state.stages.labels) label[3] = r == 1 ? 'H' : 'D';
    if (d.UID[1] != 0.0f && state.special.LAMD[static_cast<size_t>(r - 1)] == 0.0f) continue;
    const int filter = stages.KRED == kRoadTerrain ? r : 1;
    if (state.print_wanted != 0) {
      ++state.page;
      write_page_header(console, kPrintFile, state, filter);
      write_utilization_table(console, kPrintFile, state, run);
      ++state.page;
      write_page_header(console, kPrintFile, state, filter);
      write_spectrum_tables(console, kPrintFile, state, run);
    }
    if (state.terminal_wanted != 0) write_utilization_table(console, kTerminal, state, run);
    if (state.result_wanted != 0) write_result_part_two(console, kResultFile, state, run);
  }

  if (d.UID[1] != 0.0f && stages.KRED != kHalfStep && stages.KRED != kRangeGroup && stages.KRED != kFuller &&
      state.TOTOK == 1 && state.print_wanted != 0)
    write_combined_totals(console, kPrintFile, state);
  // After two reduction runs a blank line closes the print file's report; without a print
  // file it goes nowhere.
  if (stages.NRED == 2) console.write(kPrintFile, kBlank);
}

namespace {

// The stop: files closed with their contents kept, the message and the stop text shown.
int finish(Console& console, const ProgramStop& stop) {
  // After a file fault no half-written file replaces an old one.
  if (stop.exit_status == kExitFileFault)
    console.abandon_all();
  else
    console.close_all();
  if (!stop.message.empty()) console.notice(stop.message);
  if (!stop.stop_text.empty()) console.notice("STOP " + stop.stop_text);
  return stop.exit_status;
}

}  // namespace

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
      // The two ordinary ways out of the menu end here directly.
      if (state.KOD == kEndOfProgram) return finish(console, {"7777", {}, kExitNormal});
      if (state.KOD == kStopAtEndOfInput) return finish(console, {"51", {}, kExitEndOfInput});
      if (state.KOD != kOk) {
        report_status(console, state.KOD);
        continue;
      }
      computation_run(console, state);
    }
  } catch (const ProgramStop& stop) {
    return finish(console, stop);
  }
}

}  // namespace vorta
