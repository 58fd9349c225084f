// Files and folders of the tests: texts read and written whole, byte for byte, and folders of
// a test's own.
#pragma once

#include <filesystem>
#include <string>

namespace vorta::test {

/// The whole text of a file; empty when the file is missing or cannot be read.
std::string read_text(const std::filesystem::path& path);

/// Writes `text` as the whole file.
void write_text(const std::filesystem::path& path, const std::string& text);

/// An empty folder `name`-PID under the system's temporary folder: the process number keeps two
/// test programs running at once apart. Whatever an earlier run left there is removed.
std::filesystem::path fresh_folder(const std::string& name);

/// Copies the files of folder `from` into folder `to`.
void copy_files(const std::filesystem::path& from, const std::filesystem::path& to);

/// `text` in single quotes for the shell, a quote in it kept.
std::string shell_quoted(const std::string& text);

}  // namespace vorta::test
