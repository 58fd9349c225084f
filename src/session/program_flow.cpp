#include "session/program_flow.hpp"

#include "compute/computation.hpp"
#include "compute/stage_list.hpp"
#include "compute/vehicle_rules.hpp"
#include "conditions/operating_conditions.hpp"
#include "conditions/reduction_path.hpp"
#include "conditions/special_requirements.hpp"
#include "console/program_stop.hpp"
#include "input/messages.hpp"
#include "report/computation_reports.hpp"
#include "report/page_header.hpp"
#include "report/result_file.hpp"
#include "session/main_menu.hpp"
#include "session/output_selection.hpp"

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

// The page header and the echo of the input to the print file and the terminal, and the
// first part of the result file. The terminal copy asks whether its utilization tables follow.
void write_input_reports(Console& console, State& state, const Request& request) {
  if (state.print_wanted != 0) {
    ++state.page;
    write_page_header(console, kPrintFile, request, state.date, state.page, 0);
    write_input_echo(console, kPrintFile, request);
  }
  if (state.terminal_wanted != 0) {
    console.write(kTerminal, kTerminalLead);
    write_page_header(console, kTerminal, request, state.date, state.page, 0);
    write_input_echo(console, kTerminal, request);
    console.write(kTerminal, kBlank);
    if (!want_utilization_table(console)) state.terminal_wanted = 0;
  }
  if (state.result_wanted != 0) write_result_part_one(console, kResultFile, request);
}

}  // namespace

void computation_run(Console& console, State& state) {
  BasicData& d = state.data;
  StageLabels labels;
  label_gearbox_speeds(d, labels);

  // Special requirements; a Wohler exponent not above 0 asks them again from their defaults.
  for (;;) {
    state.KOD = ask_special_requirements(console, d, labels, state.special);
    if (state.KOD == kOk) break;
    report_status(console, state.KOD);
    if (state.KOD != kRepeatSpecialRequirements) return;
  }

  // Path shares of a road-terrain reduction recognised by its ratios.
  if (road_terrain_shares_needed(d, state.special.LAMD)) {
    state.KOD = ask_road_terrain_shares(console, state.special.LAMD);
    if (back_to_menu_after_fault(console, state)) return;
  }

  state.KOD = ask_operating_conditions(console, d, state.special.LAMD, state.conditions);
  if (back_to_menu_after_fault(console, state)) return;

  // Aggregate and outputs.
  state.KOD = choose_aggregate(console, d, state.aggregate_wanted);
  if (back_to_menu_after_fault(console, state)) return;
  OutputFlags flags;
  state.KOD = choose_outputs(console, state.file_name, flags);
  if (state.KOD == kBackToMenu) return;
  if (state.KOD != kOk) report_status(console, state.KOD);
  state.print_wanted = flags.print;
  state.terminal_wanted = flags.terminal;
  state.result_wanted = flags.result;

  // The echo shows the basic data as entered, before the gear-stage list rewrites them.
  Request request{d, state.special, state.conditions, state.aggregate_wanted};
  write_input_reports(console, state, request);

  Computation computation = compute(request);
  for (const std::string& notice : computation.notices) console.notice(std::string_view(notice).substr(1));
  if (computation.shares != SharesPrompt::None) {
    // The list found a road-terrain reduction without valid path shares: they are asked, and
    // the computation runs with them.
    const std::int16_t status = confirm_road_terrain_shares(console, request.special.LAMD, computation.shares);
    if (computation.KOD == kOk && status == kOk)
      computation = compute(request);
    else if (computation.KOD == kOk)
      computation.KOD = status;
  }
  // The record and the requirements stay as the list and the model leave them until the next
  // activity of the menu.
  state.data = computation.data;
  state.special = computation.special;
  state.KOD = computation.KOD;
  if (back_to_menu_after_fault(console, state)) return;
  if (computation.no_output) {
    // The aggregate dialogue always leaves one aggregate chosen; should none be, the run
    // ends here rather than compute results for nobody.
    console.write(kTerminal, kNoOutputNotice);
    return;
  }
  const ReportTargets targets{state.print_wanted != 0, state.terminal_wanted != 0, state.result_wanted != 0};
  write_run_reports(console, request, computation, state.date, targets, state.page);
}

namespace {

// The stop: files closed with their contents kept, the message and the stop text shown. A file
// that cannot be completed here, or a screen that cannot be written, turns the stop into the
// stop of that fault.
int finish(Console& console, const ProgramStop& stop) {
  try {
    // After a file fault no half-written file replaces an old one.
    if (stop.exit_status == kExitFileFault)
      console.abandon_all();
    else
      console.close_all();
    if (!stop.message.empty()) console.notice(stop.message);
    if (!stop.stop_text.empty()) console.notice("STOP " + stop.stop_text);
    console.flush();
    return stop.exit_status;
  } catch (const ProgramStop& fault) {
    // Each fault stops the program once, so this ends.
    return finish(console, fault);
  }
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
