#include "support/session_driver.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "session/program_flow.hpp"

namespace vorta::testing {

namespace fs = std::filesystem;

WorkFolder::WorkFolder() : previous_(fs::current_path()) {
  std::string pattern = (fs::temp_directory_path() / "vorta-test-XXXXXX").string();
  path_ = ::mkdtemp(pattern.data());
  fs::current_path(path_);
}

WorkFolder::~WorkFolder() {
  std::error_code ignored;
  fs::current_path(previous_, ignored);
  fs::remove_all(path_, ignored);
}

void WorkFolder::put(const std::string& name, const std::string& content) const {
  std::ofstream(path_ / name, std::ios::binary) << content;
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
    console.clock = [date] { return date; };
    result.exit_status = run_program(console);
  }
  result.screen = out.str();
  return result;
}

SessionResult run_binary(const std::string& keyboard) {
  fs::path input = fs::current_path() / ".keyboard";
  fs::path output = fs::current_path() / ".screen";
  std::ofstream(input, std::ios::binary) << keyboard;
  std::string command = std::string("'") + VORTA_BINARY + "' < '" + input.string() + "' > '" + output.string() + "'";
  int raw = std::system(command.c_str());
  SessionResult result;
  result.exit_status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream in(output, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  result.screen = text.str();
  fs::remove(input);
  fs::remove(output);
  return result;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string test_data(const std::string& name) { return read_file(fs::path(VORTA_TEST_DATA) / name); }

}  // namespace vorta::testing
