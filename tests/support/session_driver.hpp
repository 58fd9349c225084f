// Runs whole program sessions for tests: in-process from a string of keyboard answers, or the
// real binary with its standard input from a string; each in a fresh temporary folder.
#pragma once

#include <filesystem>
#include <string>

#include "console/console.hpp"

namespace vorta::testing {

/// A temporary folder that is the working folder while the object lives.
class WorkFolder {
 public:
  WorkFolder();
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  /// Writes a file in the folder.
  void put(const std::string& name, const std::string& content) const;
  /// Reads a file of the folder; empty when it is missing.
  std::string get(const std::string& name) const;
  bool has(const std::string& name) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

struct SessionResult {
  std::string screen;  ///< what the terminal showed, answers echoed after their prompts
  int exit_status = -1;
};

/// Runs the program in-process with the given keyboard input, in the current folder.
SessionResult run_session(const std::string& keyboard, Date date = {2026, 12, 12});

/// Runs the built program binary with the given standard input, in the current folder.
SessionResult run_binary(const std::string& keyboard);

/// Reads a file of the test data folder.
std::string test_data(const std::string& name);

/// Reads a whole file; empty when it is missing.
std::string read_file(const std::filesystem::path& path);

}  // namespace vorta::testing
