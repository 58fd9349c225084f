// Running a program of the project, or any shell command, as a user runs it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vorta::test {

struct Outcome {
  int exit_code = -1;  ///< as the shell gives it (128 + the signal for a program that was killed)
  std::string out;     ///< standard output
  std::string err;     ///< standard error
};

/// Runs a shell command in a folder, with `input` on its standard input when given, collecting
/// its standard output and error. Each run captures into files of its own outside the folder,
/// so that runs side by side (a long study on one thread, another study on the next) never read
/// or truncate each other's messages, the folder holds only what the command left there, and a
/// redirection written into the command itself holds.
Outcome run_in(const std::filesystem::path& folder, const std::string& command,
               const std::optional<std::string>& input = std::nullopt);

/// The exit status of a shell command, -1 when it did not exit.
int run_command(const std::string& command);

}  // namespace vorta::test
