#include "console/answers.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace vorta {
namespace {

struct Keyboard {
  explicit Keyboard(const std::string& typed) : in(typed), console(in, out) {}
  std::istringstream in;
  std::ostringstream out;
  Console console;
};

TEST(FreeFormAnswer, SlashKeepsTheValuesNotYetFilled) {
  struct Case {
    const char* typed;
    Answer answer;
    float a, b, c;
  } cases[] = {
      {"/\n", Answer::Answered, 1, 2, 3},
      {"1.5 /\n", Answer::Answered, 1.5f, 2, 3},
      {"1.5/\n", Answer::Answered, 1.5f, 2, 3},
      {"1.5,2.5\n\n3.5\n", Answer::Answered, 1.5f, 2.5f, 3.5f},  // over three lines
      {"  7 , 8   9 10\n", Answer::Answered, 7, 8, 9},           // the rest of the line is skipped
      {"4 x 6\n", Answer::Unreadable, 4, 2, 3},                  // typed values before the fault stay
      {"4\n", Answer::EndOfInput, 4, 2, 3},
      {"", Answer::EndOfInput, 1, 2, 3},
      {"1e40\n", Answer::Unreadable, 1, 2, 3},
      {"nan\n", Answer::Unreadable, 1, 2, 3},
      {"inf\n", Answer::Unreadable, 1, 2, 3},
      {"1D2 .5 5.\n", Answer::Answered, 100, 0.5f, 5},
      {"-1.5e-1 +2 3", Answer::Answered, -0.15f, 2, 3},  // no final newline
  };
  for (const auto& c : cases) {
    Keyboard k(c.typed);
    float a = 1, b = 2, cc = 3;
    EXPECT_EQ(ask_numbers(k.console, {a, b, cc}), c.answer) << c.typed;
    EXPECT_EQ(a, c.a) << c.typed;
    EXPECT_EQ(b, c.b) << c.typed;
    EXPECT_EQ(cc, c.c) << c.typed;
  }
}

// The comma separates values, so a Czech decimal comma would be read as two values: the answer
// to a question for one value that is a single word like 4,1 is refused with a hint and fills
// nothing; anything else reads as before.
TEST(FreeFormAnswer, ADecimalCommaToAQuestionForOneValueIsRefused) {
  struct Case {
    const char* typed;
    Answer answer;
    float value;
    const char* shown;  // the hint, or nothing
  } cases[] = {
      {"4,1\n", Answer::Refused, 7, "VORTA? DESETINNA MISTA SE PISI S TECKOU: 4.1 (CARKA ODDELUJE HODNOTY)\n"},
      {"  0,73 \n", Answer::Refused, 7, "VORTA? DESETINNA MISTA SE PISI S TECKOU: 0.73 (CARKA ODDELUJE HODNOTY)\n"},
      {"\n-12,5\n", Answer::Refused, 7, "VORTA? DESETINNA MISTA SE PISI S TECKOU: -12.5 (CARKA ODDELUJE HODNOTY)\n"},
      {"4.1\n", Answer::Answered, 4.1f, ""},
      {"4, 1\n", Answer::Answered, 4, ""},   // two words: the second value is skipped
      {"4,1 5\n", Answer::Answered, 4, ""},  // not a single word
      {"4,\n", Answer::Answered, 4, ""},
      {",1\n", Answer::Answered, 1, ""},
      {"4,1x\n", Answer::Answered, 4, ""},
      {"1,5e3\n", Answer::Answered, 1, ""},  // not digits, comma, digits
  };
  for (const auto& c : cases) {
    Keyboard k(c.typed);
    float v = 7;
    EXPECT_EQ(ask_numbers(k.console, {v}), c.answer) << c.typed;
    EXPECT_EQ(v, c.value) << c.typed;
    EXPECT_EQ(k.out.str(), c.shown) << c.typed;
  }
  // A question for two values takes the comma as the separator it is.
  Keyboard two("4,1\n");
  float a = 0, b = 0;
  EXPECT_EQ(ask_numbers(two.console, {a, b}), Answer::Answered);
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 1);
  // A count is refused the same way.
  Keyboard count("1,0\n");
  std::int16_t n = 5;
  EXPECT_EQ(ask_numbers(count.console, {n}), Answer::Refused);
  EXPECT_EQ(n, 5);
}

TEST(FreeFormAnswer, OddBytesAndLongLinesAreReadSafely) {
  std::string typed = std::string(100000, '9') + "\n" + std::string("1\0 2", 4) + "\n\xff\xfe 3\n";
  Keyboard k(typed);
  float a = 0;
  EXPECT_EQ(ask_numbers(k.console, {a}), Answer::Unreadable);  // far beyond a float
  std::int16_t p = 0, q = 0;
  EXPECT_EQ(ask_numbers(k.console, {p, q}), Answer::Answered);  // a NUL reads as a blank
  EXPECT_EQ(p, 1);
  EXPECT_EQ(q, 2);
  EXPECT_EQ(ask_numbers(k.console, {a}), Answer::Unreadable);
}

TEST(TextAnswers, FixedWidthAndFirstCharacter) {
  Keyboard k(std::string(40, 'x') + "\nn\n\nab\n");
  std::string name;
  EXPECT_EQ(ask_file_name(k.console, name), Answer::Answered);
  EXPECT_EQ(name, std::string(34, 'x'));
  EXPECT_EQ(ask_file_name(k.console, name), Answer::Answered);
  EXPECT_EQ(name, "n" + std::string(33, ' '));
  char c = 'x';
  EXPECT_EQ(ask_character(k.console, c), Answer::Answered);
  EXPECT_EQ(c, ' ');  // an empty line
  std::string text;
  EXPECT_EQ(ask_text(k.console, 5, text), Answer::Answered);
  EXPECT_EQ(text, "ab   ");
  EXPECT_EQ(ask_character(k.console, c), Answer::EndOfInput);
}

// Under the ruler of 34 places a longer name is refused, never cut to another file's name;
// trailing blanks are not part of the name.
TEST(TextAnswers, AFileNameLongerThanTheRulerIsRefused) {
  const std::string longest(34, 'x');
  struct Case {
    std::string typed;
    Answer answer;
    std::string name;
  } cases[] = {
      {longest, Answer::Answered, longest},         {longest + "      ", Answer::Answered, longest},
      {"dir/" + longest, Answer::Refused, "old"},   {std::string(35, 'y'), Answer::Refused, "old"},
      {"", Answer::Answered, std::string(34, ' ')},
  };
  for (const auto& c : cases) {
    Keyboard k(c.typed + "\n");
    std::string name = "old";
    EXPECT_EQ(ask_fitting_file_name(k.console, name), c.answer) << c.typed;
    EXPECT_EQ(name, c.name) << c.typed;
    EXPECT_EQ(k.out.str(),
              c.answer == Answer::Refused ? "VORTA? JMENO SOUBORU MA VICE NEZ 34 ZNAKU, ZADEJTE KRATSI\n" : "")
        << c.typed;
  }
}

TEST(TextAnswers, Utf8TerminalTypesCodePage1250) {
  Keyboard k(
      "Vozik \xc5\x98"
      "ada \xe2\x82\xac \xe4\xb8\xad\n");  // R with caron, euro sign, a CJK letter
  k.console.utf8_terminal = true;
  std::string text;
  ASSERT_EQ(ask_text(k.console, 20, text), Answer::Answered);
  EXPECT_EQ(text,
            "Vozik \xd8"
            "ada \x80 ?      ");
}

TEST(Terminal, FirstColumnControlsTheLine) {
  Keyboard k("5\n");
  constexpr auto prompt = "/ '$NP - POCET' '  /' I2 '/ : ' $"_layout;
  constexpr auto line = "' VORTA: hotovo'"_layout;
  k.console.echo_answers = true;
  k.console.write(kTerminal, prompt, {3});
  std::int16_t np = 0;
  ASSERT_EQ(ask_numbers(k.console, {np}), Answer::Answered);
  k.console.write(kTerminal, line);
  k.console.notice("VORTA: pulici delic (split)");
  EXPECT_EQ(k.out.str(), "\nNP - POCET  / 3/ : 5\nVORTA: hotovo\nVORTA: pulici delic (split)\n");
}

TEST(Terminal, AnEndedPromptStillLeavesTheNextLineOnItsOwn) {
  Keyboard k("");
  constexpr auto prompt = "' Cinnost: ' $"_layout;
  k.console.write(kTerminal, prompt);
  std::int16_t choice = 0;
  EXPECT_EQ(ask_numbers(k.console, {choice}), Answer::EndOfInput);
  k.console.notice("STOP 51");
  EXPECT_EQ(k.out.str(), "Cinnost: \nSTOP 51\n");
}

}  // namespace
}  // namespace vorta
