// VORTA: gear-stage utilization and load spectra of a vehicle drivetrain, as an interactive
// terminal program.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "format/charset.hpp"
#include "session/program_flow.hpp"

namespace {

constexpr std::string_view kUsage =
    "VORTA " VORTA_VERSION
    " - smluvni vypocet vyuziti prevodovych stupnu a spekter zatizeni\n"
    "\n"
    "Pouziti: vorta [--help | --version]\n"
    "\n"
    "Interaktivni program pro terminal: bez parametru ukaze menu Cinnosti programu\n"
    "a na vse potrebne se pta; odpovedi mohou prijit i ze souboru (vorta < odpovedi.txt).\n"
    "Navod je v README.md, vzorova vozidla (soubory dat a odpovedi) ve slozce examples,\n"
    "oboji ve zdrojovem stromu programu:\n"
    "  " VORTA_SOURCE_DIR
    "\n"
    "\n"
    "  --help     tento navod\n"
    "  --version  verze programu\n";

void write_text(int descriptor, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(descriptor, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The program is a dialogue; its only arguments say what it is.
  if (argc > 1) {
    const std::string_view argument = argv[1];
    if (argc == 2 && argument == "--help") {
      write_text(STDOUT_FILENO, kUsage);
      return 0;
    }
    if (argc == 2 && argument == "--version") {
      write_text(STDOUT_FILENO, "vorta " VORTA_VERSION "\n");
      return 0;
    }
    const bool known = argument == "--help" || argument == "--version";
    write_text(STDERR_FILENO, known ? std::string("vorta: prilis mnoho parametru\n\n")
                                    : "vorta: neznamy parametr " + std::string(argument) + "\n\n");
    write_text(STDERR_FILENO, kUsage);
    return 2;
  }
  vorta::Console console(STDIN_FILENO, STDOUT_FILENO);
  console.echo_answers = isatty(STDIN_FILENO) == 0;
  // The terminal's character set decides whether typed letters arrive as UTF-8; the locale
  // variables of the environment name it, and no locale is loaded to find out.
  console.utf8_terminal = vorta::utf8_locale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  return vorta::run_program(console);
}
