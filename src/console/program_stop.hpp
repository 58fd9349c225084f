// The one way out of the program from deep inside a dialogue: a stop with its stop text.
// The program flow catches it, closes the files with their contents kept (or drops them after a
// file fault), shows the stop text and returns the exit status.
#pragma once

#include <string>

namespace vorta {

/// Exit statuses of the program.
enum ExitStatus : int {
  kExitNormal = 0,      ///< stop text "7777": the user ended at the menu
  kExitEndOfInput = 1,  ///< stop text "51": the keyboard input ended at a menu or output question
  kExitFileFault = 2,   ///< a file could not be created, opened, read or written, or the screen written
};

struct ProgramStop {
  std::string stop_text;  ///< "7777", "51", or empty after a file fault
  std::string message;    ///< a notice to show before the stop (without its leading blank), or empty
  int exit_status = kExitNormal;
};

[[noreturn]] void stop_program(std::string stop_text, int exit_status, std::string message = {});

}  // namespace vorta
