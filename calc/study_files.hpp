// The files of a study, written while it is computed. Each JSON document and CSV table grows in
// a temporary file beside its name as the computations arrive in the order of the study, and
// the print and result files of each computation are written under temporary names too. Only
// when the study is done are they renamed to their names, so a file is never left half written
// and a study refused as a whole leaves nothing behind. A link is followed to the file it names;
// a device or a pipe named as an output is written in place as the study goes, and a folder or
// a socket is refused.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "computation_text.hpp"

namespace vorta::calc {

class StudyFiles {
 public:
  StudyFiles();
  ~StudyFiles();
  StudyFiles(const StudyFiles&) = delete;
  StudyFiles& operator=(const StudyFiles&) = delete;

  /// Opens a JSON document ("-": standard output, sent whole when the study is done); the
  /// message of a fault, or empty. Opening a name twice is harmless.
  std::string open_json(const std::string& name);
  /// Creates the folder when missing and opens its three tables with their headers, and the
  /// two component tables when `components`.
  std::string open_csv(const std::string& folder, const CsvStyle& style, bool components);

  void add_json(const std::string& name, std::string_view object);
  void add_csv(const std::string& folder, const Texts& texts);

  /// Writes a classic print or result file under a temporary name; it gets its name when the
  /// study is done. A device or a pipe is written in place. A file that cannot be written is
  /// reported with the others when the study is done.
  void write_classic(const std::string& name, std::string_view text);

  /// Finishes every file and gives each its name; the messages of the files that failed.
  std::vector<std::string> commit();
  /// Removes every temporary file (and a folder this study created and left empty).
  void abandon();

 private:
  struct File;
  std::vector<std::unique_ptr<File>> files_;
  struct Classic;
  std::vector<std::unique_ptr<Classic>> classic_;
  std::vector<std::string> created_folders_;
  File* find(const std::string& name);
  std::string open(const std::string& name, const std::string& head);
};

}  // namespace vorta::calc
