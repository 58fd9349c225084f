// VORTA: gear-stage utilization and load spectra of a vehicle drivetrain, as an interactive
// terminal program.
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <iostream>

#include "console/console.hpp"
#include "session/program_flow.hpp"

int main() {
  std::ios::sync_with_stdio(false);
  // The terminal's character set decides whether typed letters arrive as UTF-8.
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  std::setlocale(LC_CTYPE, "C");

  vorta::Console console(std::cin, std::cout);
  console.echo_answers = isatty(STDIN_FILENO) == 0;
  console.utf8_terminal = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  return vorta::run_program(console);
}
