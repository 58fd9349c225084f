// VORTA: gear-stage utilization and load spectra of a vehicle drivetrain, as an interactive
// terminal program.
#include <unistd.h>

#include <cstdlib>

#include "console/charset.hpp"
#include "console/console.hpp"
#include "session/program_flow.hpp"

int main() {
  vorta::Console console(STDIN_FILENO, STDOUT_FILENO);
  console.echo_answers = isatty(STDIN_FILENO) == 0;
  // The terminal's character set decides whether typed letters arrive as UTF-8; the locale
  // variables of the environment name it, and no locale is loaded to find out.
  console.utf8_terminal =
      vorta::utf8_locale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  return vorta::run_program(console);
}
