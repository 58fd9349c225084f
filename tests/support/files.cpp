/*
 * Helpers for test files: whole files are read and written in binary mode, a scratch folder of the
 * process is made under the system's temporary folder, a folder's files are copied, and text is
 * quoted for the shell.
 */
#include "support/files.hpp"

#include <unistd.h>

#include <fstream>
#include <sstream>

namespace vorta::test {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // If the file did not open, nothing is copied in and the result stays empty.
  text << in.rdbuf();
  return text.str();
}

void write_text(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

fs::path fresh_folder(const std::string& name) {
  const fs::path folder = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
  // Clears whatever an earlier run with the same process number left.
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

void copy_files(const fs::path& from, const fs::path& to) {
  // Only the top level is walked; with no copy options, a file already in `to` makes copy_file
  // throw.
  for (const auto& entry : fs::directory_iterator(from)) fs::copy_file(entry.path(), to / entry.path().filename());
}

std::string shell_quoted(const std::string& text) {
  std::string quoted = "'";
  // Each quote closes the quoting, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace vorta::test
