/*
 * Runs the activity menu on the terminal. Each pass reads a number and then creates a record,
 * reads a stored record for correction or straight for the computation, shows the help pages, or
 * ends. Creation and correction end in closing_questions, which can loop through more corrections
 * and saving before asking whether to compute. Every way out leaves a status in state.KOD: kOk
 * when a record is ready, kEndOfProgram, kStopAtEndOfInput, kEndOfInput, or the status returned by
 * reading the file. An unanswered or unknown choice just shows the menu again.
 */
#include "session/main_menu.hpp"

#include "console/answers.hpp"
#include "input/basic_data_dialogue.hpp"
#include "input/basic_data_file.hpp"
#include "input/entry_dialogues.hpp"
#include "session/help_pages.hpp"

namespace vorta {

namespace {

constexpr auto kActivityMenu =
    "/ '     Cinnosti programu: ' / / X15 '1  -  vytvareni souboru vstupnich dat' / "
    "X15 '2  -  oprava souboru vstupnich dat' / "
    "X15 '3  -  vypocet spekter a vyuziti z pripraveneho souboru dat' / X15 '4  -  napoveda' / / "
    "X15 '0  -  konec cinnosti' / / X5 'Cinnost: ' $"_layout;
constexpr auto kHelpMenu =
    "/ / '   POPIS VSTUPNICH a VYSTUPNICH DAT: ' / / X5 '1  -  zakladni vstupni data' / "
    "X5 '2  -  interaktivni vstupni data' / X5 '3  -  zvlastni pozadavky na spektra' / "
    "X5 '4  -  vystupni hodnoty' / X5 '0  -  navrat na menu Cinnosti programu' / / X5 'Skupina dat: ' $"_layout;
constexpr auto kFurtherCorrections = "/ '$VORTA? DALSI OPRAVY VSTUPNICH DAT        (A/N) /N/'' ? ' $"_layout;
constexpr auto kSave = "/ '$VORTA? ULOZIT DATA DO SOUBORU            (A/N) /A/' ' ? ' $"_layout;
constexpr auto kContinue = "/ '$VORTA? POKRACOVAT VE VYPOCTU             (A/N) /A/'' ? ' $"_layout;

// Only 'A' or 'a' counts as yes, so a blank answer is a no, which matches the /N/ default of the
// corrections question.
bool yes(char c) { return c == 'A' || c == 'a'; }
// A blank answer is yes, for the questions whose shown default is /A/.
bool yes_by_default(char c) { return c == ' ' || yes(c); }

enum class Next { Compute, EndOfInput, Menu };

// The three closing questions after creation or correction: further corrections, save,
// continue with the computation. A save whose file did not read back as the record offers the
// corrections again.
Next closing_questions(Console& console, State& state) {
  char answer = ' ';
  for (;;) {
    for (;;) {
      console.write(kTerminal, kFurtherCorrections);
      // The end of input at the corrections question goes back to the menu. At the save and
      // continue questions it ends the input instead.
      if (ask_character(console, answer) == Answer::EndOfInput) return Next::Menu;
      if (!yes(answer)) break;
      correct_basic_data(console, state.data);
    }
    console.write(kTerminal, kSave);
    if (ask_character(console, answer) == Answer::EndOfInput) return Next::EndOfInput;
    if (!yes_by_default(answer)) break;
    const std::int16_t saved = save_basic_data(console, kBasicDataOut, kBasicDataIn, state.file_name, state.data);
    if (saved == kEndOfInput) return Next::EndOfInput;
    // Only a save that did not read back as the record goes round again to the corrections
    // question. Every other status goes on to the continue question.
    if (saved != kSaveNotReadBack) break;
  }
  console.write(kTerminal, kContinue);
  if (ask_character(console, answer) == Answer::EndOfInput) return Next::EndOfInput;
  return yes_by_default(answer) ? Next::Compute : Next::Menu;
}

// The help menu. False when the input ended.
bool help_menu(Console& console) {
  for (;;) {
    console.write(kTerminal, kHelpMenu);
    std::int16_t group = -1;
    // The group starts at -1, so an answer with no number cannot pass for 0. An answered number
    // outside 0 to 4 only shows the help menu again.
    Answer answer = ask_numbers(console, {group});
    if (answer == Answer::EndOfInput) return false;
    if (answer != Answer::Answered) continue;
    if (group == 0) return true;
    if (group >= 1 && group <= 4) show_help_page(console, group);
  }
}

}  // namespace

void main_menu(Console& console, State& state) {
  state.KOD = kOk;
  // The clock is optional; without it the date from an earlier pass stays.
  if (console.clock) state.date = console.clock();
  for (;;) {
    console.write(kTerminal, kActivityMenu);
    std::int16_t choice = -1;
    Answer answer = ask_numbers(console, {choice});
    if (answer == Answer::EndOfInput) {
      state.KOD = kStopAtEndOfInput;
      return;
    }
    if (answer != Answer::Answered) continue;
    Next next = Next::Menu;
    switch (choice) {
      case 0: state.KOD = kEndOfProgram; return;
      case 1:
        // Any failure of the creation dialogue ends with kEndOfInput, whatever status it returned.
        if (create_basic_data(console, state.data) != kOk) {
          state.KOD = kEndOfInput;
          return;
        }
        next = closing_questions(console, state);
        break;
      case 2:
      case 3: {
        std::int16_t status = read_basic_data_file(console, kBasicDataIn, state.file_name, state.data);
        // An ended name dialogue shows the menu again and leaves KOD as it was.
        if (status == kNameDialogueEnded) continue;
        if (status != kOk) {
          state.KOD = status;
          return;
        }
        // Choice 3 hands the record on exactly as read, with no corrections or closing questions.
        if (choice == 3) {
          state.KOD = kOk;
          return;
        }
        correct_basic_data(console, state.data);
        next = closing_questions(console, state);
        break;
      }
      case 4:
        if (!help_menu(console)) {
          state.KOD = kStopAtEndOfInput;
          return;
        }
        continue;
      default: continue;
    }
    // Next::Menu falls through here and the loop shows the menu again.
    if (next == Next::Compute) {
      state.KOD = kOk;
      return;
    }
    if (next == Next::EndOfInput) {
      state.KOD = kEndOfInput;
      return;
    }
  }
}

}  // namespace vorta
