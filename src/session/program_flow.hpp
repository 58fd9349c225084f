// The program flow: start values, the main menu, one computation run after another, and the
// stop. The flow owns the shared state and is the only caller of the dialogues and reports.
#pragma once

#include "console/console.hpp"
#include "session/state.hpp"

namespace vorta {

/// Runs the program until the user ends it at the menu or the input ends. Returns the exit
/// status; the stop text has been shown on the terminal.
int run_program(Console& console);

/// One computation run after the menu has a record ready: from the special requirements to
/// the outputs. Returns to the caller, which shows the menu again.
void computation_run(Console& console, State& state);

}  // namespace vorta
