// The main menu: where every pass of the program begins.
#pragma once

#include "console/console.hpp"
#include "session/state.hpp"

namespace vorta {

/// Offers the activities and runs the chosen one. Leaves in state.KOD: 0 a record is ready for
/// the computation, 77 the user ended the program, 51 the input ended at a menu choice, or
/// the status of a fault (2, 8, 12, 13, 30, 40).
void main_menu(Console& console, State& state);

}  // namespace vorta
