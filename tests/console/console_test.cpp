#include "console/console.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace vorta {
namespace {

// One dialogue held with a console: prompts, answers read back (with the echo), a notice, and
// a long text that fills more than the screen buffer. Returns the lines read.
std::vector<std::string> hold_dialogue(Console& console) {
  constexpr auto prompt = "/ '$VORTA? JMENO SOUBORU ?  : ' $"_layout;
  constexpr auto rule = "X1 200( '-' ) / X1 200( '=' )"_layout;
  console.echo_answers = true;
  std::vector<std::string> lines;
  std::string line;
  for (;;) {
    console.write(kTerminal, prompt);
    if (!console.read_line(line)) break;
    lines.push_back(line);
    for (int k = 0; k < 30; ++k) console.write(kTerminal, rule);
    console.notice("VORTA: hotovo");
  }
  return lines;
}

// The program's console reads the keyboard and writes the screen through the descriptors of
// its standard input and output; what it shows and what it reads must be exactly what the
// console over streams gives: a line longer than the longest answer is cut, one that crosses
// the keyboard's read buffer stays whole, a control character reads as a blank, and the last
// line may lack its line end.
TEST(Console, DescriptorsGiveWhatStreamsGive) {
  const std::string typed = "tractor.dat\n" + std::string(5000, 'x') + "y\n" + std::string(4000, 'a') + "b\tc\r\n\nlast";

  std::istringstream keyboard(typed);
  std::ostringstream screen;
  std::vector<std::string> from_streams;
  {
    Console console(keyboard, screen);
    from_streams = hold_dialogue(console);
  }

  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  ASSERT_TRUE(in != nullptr && out != nullptr);
  std::fputs(typed.c_str(), in);
  std::fflush(in);
  std::rewind(in);
  std::vector<std::string> from_descriptors;
  {
    Console console(fileno(in), fileno(out));
    from_descriptors = hold_dialogue(console);
  }  // the screen is written out when the console ends
  std::string shown;
  std::rewind(out);
  for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out)) shown += static_cast<char>(c);
  std::fclose(in);
  std::fclose(out);

  ASSERT_EQ(from_streams.size(), 5u);
  EXPECT_EQ(from_streams[1], std::string(4096, 'x'));
  EXPECT_EQ(from_streams[2], std::string(4000, 'a') + "b c");
  EXPECT_EQ(from_streams[4], "last");
  EXPECT_EQ(from_descriptors, from_streams);
  EXPECT_GT(shown.size(), 8192u * 4);
  EXPECT_EQ(shown, screen.str());
}

}  // namespace
}  // namespace vorta
