/*
 * Asks on the terminal where a computation's results go. choose_aggregate walks the aggregates the
 * vehicle offers and takes the first one answered yes; if none is, it prints a notice and repeats
 * the round. choose_outputs then asks for the print file, where N means none, and whether to copy
 * the output to the terminal. Last it asks for the result file, whose blank answer means VORTA.TXT
 * and which may not be the print file. An existing file is replaced only after a yes. The end of
 * input at a name question returns kStopAtEndOfInput; at a yes/no question, yes_no stops the
 * program.
 */
#include "session/output_selection.hpp"

#include "compute/vehicle_rules.hpp"
#include "console/answers.hpp"
#include "console/program_stop.hpp"

namespace vorta {

namespace {

constexpr auto kPrintQuestion = "/ ' VORTA? TISK VYUZITI A SPEKTER :'"_layout;
constexpr auto kAtInputOf = "'       na vstupu do ' A24 ' <A/N>, /N/ : ' $"_layout;
constexpr auto kNoOutput = "/ ' VORTA? NENI POZADOVAN ZADNY VYSTUP !!!'"_layout;
constexpr auto kPrintRuler = "/ ' VORTA? VYSTUP:' X29 '1...............................34'"_layout;
constexpr auto kPrintName = "'$VORTA? JMENO SOUBORU ?  /N = bez vystupu/: '"_layout;
constexpr auto kOverwrite = "' VORTA: SOUBOR EXISTUJE. PREPSAT? (A/N)  /N/: ' $"_layout;
constexpr auto kTerminalQuestion = "/ ' VORTA? VYSTUP NA TERMINAL?   (A/N)  /N/: ' $"_layout;
constexpr auto kResultName =
    "/ ' VORTA? SOUBOR PRO NAVAZUJICI PROGRAMY' X6 '1...............................34' / "
    "'            /VORTA.TXT, ''N''=bez vystupu/  : ' $"_layout;
constexpr auto kTableQuestion = "/ ' VORTA? VYSTUP TABULKY VYUZITI?   (A/N)  /A/: ' $"_layout;

constexpr const char* kDefaultResultName = "VORTA.TXT";

// An empty string also counts as blank.
bool blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }
// The name is trimmed first, so the padded field "N   " counts as no.
bool is_no(const std::string& name) { return Console::trimmed_name(name) == "N" || Console::trimmed_name(name) == "n"; }

// A yes/no answer of the output dialogue. The input ending here ends the program at once.
char yes_no(Console& console) {
  char answer = ' ';
  if (ask_character(console, answer) == Answer::EndOfInput)
    stop_program("51", kExitEndOfInput, "VORTA? KONEC VSTUPNICH DAT PRI VOLBE VYSTUPU");
  return answer;
}

bool yes(char c) { return c == 'A' || c == 'a'; }

}  // namespace

std::int16_t choose_aggregate(Console& console, const BasicData& data, AggregateFlags& wanted) {
  const auto offered = offered_aggregates(data);
  for (;;) {
    // The flags are cleared on every round, so at most one is set when the function returns.
    wanted = {0, 0, 0, 0};
    for (size_t k = 0; k < 4; ++k) {
      if (offered[k] == 0) continue;
      console.write(kTerminal, kPrintQuestion);
      console.write(kTerminal, kAtInputOf, {pad_text(kAggregateNames[k + 1], kAggregateNameWidth)});
      std::string answer;
      if (ask_text(console, kFileNameWidth, answer) == Answer::EndOfInput) return kStopAtEndOfInput;
      // Only the first character decides. A blank or any other letter moves on to the next offered
      // aggregate.
      if (yes(answer[0])) {
        wanted[k] = 1;
        return kOk;
      }
    }
    console.write(kTerminal, kNoOutput);
  }
}

std::int16_t choose_outputs(Console& console, std::string& file_name, OutputFlags& flags) {
  // Print file.
  std::string print_name;
  for (;;) {
    console.write(kTerminal, kPrintRuler);
    console.write(kTerminal, kPrintName);
    const Answer answer = ask_fitting_file_name(console, file_name);
    if (answer == Answer::EndOfInput) return kStopAtEndOfInput;
    // The print file has no default, so a blank or unanswered name asks again.
    if (answer != Answer::Answered || blank(file_name)) continue;
    if (is_no(file_name)) {
      // print starts at 1 in OutputFlags and is cleared only here.
      flags.print = 0;
      break;
    }
    if (console.file_exists(file_name)) {
      console.write(kTerminal, kOverwrite);
      // A no, which is the default, asks for another name.
      if (!yes(yes_no(console))) continue;
    }
    console.create(kPrintFile, file_name);
    // print_name stays empty when no print file is created, and the same-file check below is then
    // skipped.
    print_name = Console::trimmed_name(file_name);
    break;
  }

  console.write(kTerminal, kTerminalQuestion);
  // The terminal copy is off unless the answer is yes.
  flags.terminal = yes(yes_no(console)) ? 1 : 0;

  // Result file.
  console.close(kResultFile);
  // The result file is on until an N answer clears it; any file left from before is closed first.
  flags.result = 1;
  for (;;) {
    console.write(kTerminal, kResultName);
    const Answer answer = ask_fitting_file_name(console, file_name);
    if (answer == Answer::EndOfInput) return kStopAtEndOfInput;
    if (answer != Answer::Answered) continue;
    // A blank answer takes the default name, which is replaced without a question.
    const bool default_name = blank(file_name);
    if (default_name) {
      // The default name is padded to the field width. It skips the overwrite question below.
      file_name = pad_text(kDefaultResultName, kFileNameWidth);
    } else if (is_no(file_name)) {
      flags.result = 0;
      // With N no result file is created, and the channel stays closed.
      return kOk;
    }
    // One file cannot hold both reports, by whatever name ("x.txt", "./x.txt", a link to it).
    if (!print_name.empty() && console.same_file(file_name, print_name)) {
      console.notice("VORTA: TENTO SOUBOR JE JIZ ZVOLEN PRO TISK, ZADEJTE JINE JMENO");
      continue;
    }
    if (!default_name && console.file_exists(file_name)) {
      console.write(kTerminal, kOverwrite);
      if (!yes(yes_no(console))) continue;
    }
    console.create(kResultFile, file_name);
    return kOk;
  }
}

bool want_utilization_table(Console& console) {
  console.write(kTerminal, kTableQuestion);
  char answer = yes_no(console);
  // The table question defaults to yes: a blank answer keeps the terminal output.
  return answer == ' ' || yes(answer);
}

}  // namespace vorta
