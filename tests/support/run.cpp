/*
 * run_in wraps a command in a shell group that first changes into the folder and sends both output
 * streams to capture files. The input, if given, comes from a file as well. It then reads those
 * files back and deletes them. run_command runs the line through std::system and turns the status
 * into an exit code.
 */
#include "support/run.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "support/files.hpp"

namespace vorta::test {

namespace fs = std::filesystem;

Outcome run_in(const fs::path& folder, const std::string& command, const std::optional<std::string>& input) {
  // Atomic, so runs on different threads get distinct capture names.
  static std::atomic<unsigned> runs{0};
  const std::string capture =
      (fs::temp_directory_path() / ("vorta-capture-" + std::to_string(::getpid()) + "-" + std::to_string(runs++)))
          .string();
  const std::string in = capture + ".in", out = capture + ".out", err = capture + ".err";
  // The newlines keep a comment at the end of the command from swallowing the closing brace.
  std::string full = "cd " + shell_quoted(folder.string()) + " && {\n" + command + "\n} > " + shell_quoted(out) +
                     " 2> " + shell_quoted(err);
  if (input) {
    write_text(in, *input);
    full += " < " + shell_quoted(in);
  }
  Outcome outcome;
  outcome.exit_code = run_command(full);
  outcome.out = read_text(out);
  outcome.err = read_text(err);
  // The captures are deleted after they are read, including the input file.
  for (const std::string& file : {in, out, err}) fs::remove(file);
  return outcome;
}

int run_command(const std::string& command) {
  const int status = std::system(command.c_str());
  // A program ended by a signal gives -1 here.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace vorta::test
