/*
 * Reads keyboard answers through the Console and fills the caller's variables. Numbers go through
 * read_numbers, whose line source also keeps the first line typed for the decimal-comma hint.
 * ask_numbers_until repeats the prompt until the answer is readable and the check accepts it,
 * restoring the earlier values after each refusal. Characters, texts and file names are read one
 * line each and padded to a fixed width.
 */
#include "console/answers.hpp"

#include <vector>

namespace vorta {

namespace {

constexpr auto kNameTooLong = "' VORTA? JMENO SOUBORU MA VICE NEZ ' I2 ' ZNAKU, ZADEJTE KRATSI'"_layout;

}  // namespace

void write_refusal(Console& console, const Refusal& refusal) {
  console.notice("VORTA? NEPRIPUSTNA HODNOTA " + refusal.item + " (PRIPUSTNE " + refusal.range + ")");
}

Answer ask_numbers(Console& console, std::span<const NumberRef> targets) {
  std::string first;
  const Answer answer = read_numbers(
      [&](std::string& line) {
        if (!console.read_line(line)) return false;
        // Only the first line read is kept, trimmed: the hint quotes that line and not any
        // continuation lines.
        if (first.empty()) first = trimmed(line);
        return true;
      },
      targets, true);
  if (answer == Answer::Refused) {
    // The comma separates values: "4,1" would be read as 4.
    std::string with_point = first;
    with_point[with_point.find(',')] = '.';
    console.notice("VORTA? DESETINNA MISTA SE PISI S TECKOU: " + with_point + " (CARKA ODDELUJE HODNOTY)");
  }
  return answer;
}

bool ask_numbers_until(Console& console, Layout prompt, const std::function<Values()>& shown,
                       std::initializer_list<NumberRef> targets, const Check& check) {
  for (;;) {
    if (shown)
      console.write(kTerminal, prompt, shown());
    else
      console.write(kTerminal, prompt);
    // A refused value is taken back, so that the question shows and "/" keeps the value that
    // stood before it.
    std::vector<float> reals;
    // The old values are saved in the same order as targets, one entry for each target even when a
    // pointer is null, so index k lines up when they are restored.
    std::vector<std::int16_t> counts;
    for (const NumberRef& t : targets) {
      reals.push_back(t.real != nullptr ? *t.real : 0.0f);
      counts.push_back(t.count != nullptr ? *t.count : std::int16_t{0});
    }
    Answer answer = ask_numbers(console, targets);
    if (answer == Answer::EndOfInput) return false;
    // A Refused answer loops back, so the prompt is written again with the values shown as they
    // now stand.
    if (answer != Answer::Answered) continue;
    const std::optional<Refusal> refusal = check ? check() : std::nullopt;
    if (!refusal) return true;
    write_refusal(console, *refusal);
    // Putting the old values back lets "/" in the next answer keep them, not the refused ones.
    size_t k = 0;
    for (const NumberRef& t : targets) {
      if (t.real != nullptr) *t.real = reals[k];
      if (t.count != nullptr) *t.count = counts[k];
      ++k;
    }
  }
}

Answer ask_character(Console& console, char& answer) {
  std::string line;
  if (!console.read_text_line(line)) return Answer::EndOfInput;
  // An empty line yields a blank, so the caller always gets a character.
  answer = line.empty() ? ' ' : line[0];
  return Answer::Answered;
}

Answer ask_text(Console& console, int width, std::string& answer) {
  std::string line;
  if (!console.read_text_line(line)) return Answer::EndOfInput;
  answer = pad_text(line, width);
  return Answer::Answered;
}

Answer ask_file_name(Console& console, std::string& name) {
  std::string line;
  if (!console.read_line(line)) return Answer::EndOfInput;
  name = pad_text(line, kFileNameWidth);
  return Answer::Answered;
}

Answer ask_fitting_file_name(Console& console, std::string& name) {
  std::string line;
  if (!console.read_line(line)) return Answer::EndOfInput;
  // Trailing blanks are ignored in the length check: a 34-character name followed by blanks
  // passes, while a 35-character name is refused.
  if (Console::trimmed_name(line).size() > static_cast<size_t>(kFileNameWidth)) {
    console.write(kTerminal, kNameTooLong, {kFileNameWidth});
    return Answer::Refused;
  }
  name = pad_text(line, kFileNameWidth);
  return Answer::Answered;
}

}  // namespace vorta
