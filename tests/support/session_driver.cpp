/*
 * WorkFolder makes a unique temporary folder and switches into it. When it is destroyed, it
 * switches back and deletes the folder. run_session feeds the keyboard text to the program
 * in-process through a Console over string streams, with a fixed clock. run_binary runs the built
 * binary in the current folder through run_in. Both return what was shown and the exit status.
 */
#include "support/session_driver.hpp"

#include <unistd.h>

#include <sstream>

#include "session/program_flow.hpp"
#include "support/files.hpp"
#include "support/paths.hpp"
#include "support/run.hpp"

namespace vorta::testing {

namespace fs = std::filesystem;

WorkFolder::WorkFolder() : previous_(fs::current_path()) {
  std::string pattern = (fs::temp_directory_path() / "vorta-test-XXXXXX").string();
  // mkdtemp fills in the XXXXXX of the writable buffer in place and returns it.
  path_ = ::mkdtemp(pattern.data());
  fs::current_path(path_);
}

WorkFolder::~WorkFolder() {
  // The error_code overloads keep the destructor from throwing.
  std::error_code ignored;
  fs::current_path(previous_, ignored);
  fs::remove_all(path_, ignored);
}

void WorkFolder::put(const std::string& name, const std::string& content) const {
  test::write_text(path_ / name, content);
}

std::string WorkFolder::get(const std::string& name) const { return read_file(path_ / name); }

bool WorkFolder::has(const std::string& name) const { return fs::exists(path_ / name); }

SessionResult run_session(const std::string& keyboard, Date date) {
  std::istringstream in(keyboard);
  std::ostringstream out;
  SessionResult result;
  {
    Console console(in, out);
    console.echo_answers = true;
    // A fixed date makes any date the program shows the same on every run.
    console.clock = [date] { return date; };
    result.exit_status = run_program(console);
  }
  result.screen = out.str();
  return result;
}

SessionResult run_binary(const std::string& keyboard) {
  // Only standard output becomes the screen; standard error is dropped.
  const test::Outcome outcome = test::run_in(fs::current_path(), test::shell_quoted(test::vorta_binary()), keyboard);
  SessionResult result;
  result.exit_status = outcome.exit_code;
  result.screen = outcome.out;
  return result;
}

std::string read_file(const fs::path& path) { return test::read_text(path); }

std::string test_data(const std::string& name) { return test::read_text(test::test_data() / name); }

}  // namespace vorta::testing
