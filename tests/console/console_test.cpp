#include "console/console.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "session/program_flow.hpp"
#include "support/paths.hpp"
#include "support/session_driver.hpp"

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
  const std::string typed =
      "tractor.dat\n" + std::string(5000, 'x') + "y\n" + std::string(4000, 'a') + "b\tc\r\n\nlast";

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

// A screen that takes this many bytes and then refuses more.
struct FailingScreen : std::streambuf {
  long long room;
  explicit FailingScreen(long long bytes) : room(bytes) {}
  int overflow(int c) override {
    if (room-- <= 0) return traits_type::eof();
    return c;
  }
};

// A screen that cannot be written ends the program like a file fault: status 2 and a message
// on the error output, whether it fails at the first prompt or in the middle of the session,
// over descriptors (a full disk, a pipe whose reader has gone) or over a stream.
TEST(Console, AScreenThatCannotBeWrittenStopsTheProgram) {
  testing::WorkFolder folder;
  folder.put("tractor.dat", testing::test_data("tractor.dat"));
  const std::string typed = "3\ntractor.dat\nN\n11\nA\nprint.txt\nN\n\n0\n";
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  ::close(pipe_ends[0]);
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  struct Case {
    const char* what;
    int descriptor;  // or -1: a stream
    long long room;  // bytes the stream takes
    const char* reason;
  } cases[] = {
      {"a full disk", full, 0, "No space left on device"},
      {"a pipe without its reader", pipe_ends[1], 0, "Broken pipe"},
      {"a stream at once", -1, 0, "Input/output error"},
      {"a stream in the middle of the session", -1, 1000, "Input/output error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::istringstream keyboard(typed);
    std::FILE* in = std::tmpfile();
    std::fputs(typed.c_str(), in);
    std::rewind(in);
    FailingScreen failing(c.room);
    std::ostream screen(&failing);
    std::string errors;
    int status;
    {
      std::unique_ptr<Console> console = c.descriptor >= 0 ? std::make_unique<Console>(fileno(in), c.descriptor)
                                                           : std::make_unique<Console>(keyboard, screen);
      console->echo_answers = true;
      console->error_output = [&errors](std::string_view text) { errors += std::string(text) + "\n"; };
      status = run_program(*console);
    }
    std::fclose(in);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(errors, "VORTA? CHYBA VYSTUPU NA TERMINAL: " + std::string(c.reason) + "\n");
  }
  ::close(pipe_ends[1]);
  ::close(full);
}

// The program itself: its standard output on a full disk.
TEST(Console, TheProgramsStandardOutputOnAFullDisk) {
  testing::WorkFolder folder;
  std::ofstream("keyboard") << "0\n";
  const std::string command = std::string("'") + test::vorta_binary() + "' < keyboard > /dev/full 2> errors";
  const int raw = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 2) << raw;
  EXPECT_EQ(testing::read_file("errors"), "VORTA? CHYBA VYSTUPU NA TERMINAL: No space left on device\n");
}

}  // namespace
}  // namespace vorta
