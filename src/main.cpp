// VORTA: gear-stage utilization and load spectra of a vehicle drivetrain, as an interactive
// terminal program.
#include <langinfo.h>
#include <unistd.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/console.hpp"
#include "session/program_flow.hpp"

namespace {

// Whether the terminal's character set is UTF-8, from the locale the environment names for
// character types (LC_ALL, then LC_CTYPE, then LANG). A name that states its character set
// ("cs_CZ.UTF-8") and the plain C locale are decided from the name alone, because loading a
// locale costs more than the rest of the program's start; any other name (an alias such as
// "czech") is looked up.
bool terminal_speaks_utf8() {
  const char* name = nullptr;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    name = std::getenv(variable);
    if (name != nullptr && *name != '\0') break;
  }
  if (name == nullptr || *name == '\0' || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0)
    return false;
  if (const char* dot = std::strchr(name, '.'); dot != nullptr) {
    // The character set compared as the C library normalises it: letters and digits only,
    // in lower case ("UTF-8" and "utf8" alike).
    char charset[8];
    std::size_t length = 0;
    for (const char* p = dot + 1; *p != '\0' && *p != '@'; ++p) {
      const auto c = static_cast<unsigned char>(*p);
      if (!std::isalnum(c)) continue;
      if (length == sizeof charset) return false;
      charset[length++] = static_cast<char>(std::tolower(c));
    }
    return std::string_view(charset, length) == "utf8";
  }
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  const bool utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  std::setlocale(LC_CTYPE, "C");
  return utf8;
}

}  // namespace

int main() {
  vorta::Console console(STDIN_FILENO, STDOUT_FILENO);
  console.echo_answers = isatty(STDIN_FILENO) == 0;
  console.utf8_terminal = terminal_speaks_utf8();
  return vorta::run_program(console);
}
