// The files of a study, written while it is computed. Each JSON document and CSV table grows in
// a temporary file beside its name as the computations arrive in the order of the study, and
// the print and result files of each computation are written to temporaries named with the
// study's ID ("NAME.tmpID") and closed at once, so that a study of any size holds a few
// descriptors. Only when every output is complete and on disk are they renamed to their names:
// a study leaves all its outputs or none, never a file half written, and a study that fails
// removes every temporary. The study's lock (study_lock.hpp) keeps a second study off the same
// outputs and lets a later one remove what a killed study left. A link is followed to the file
// it names; a device or a pipe named as an output is written in place as the study goes, and a
// folder or a socket is refused.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "output_names.hpp"
#include "study/computation_text.hpp"
#include "study_lock.hpp"

namespace vorta::calc {

class StudyFiles {
 public:
  /// `replace_read_only`: outputs nobody may write are replaced (else refused).
  explicit StudyFiles(bool replace_read_only = false);
  bool replaces_read_only() const { return replace_read_only_; }
  ~StudyFiles();
  StudyFiles(const StudyFiles&) = delete;
  StudyFiles& operator=(const StudyFiles&) = delete;

  /// Calls back with the name of every print and result file of the study's slice.
  using ClassicNames = std::function<void(const std::function<void(const std::string&)>&)>;

  /// Creates the CSV folders that are missing and takes the study's lock on its outputs; the
  /// message of a fault, or empty.
  std::string lock(const std::vector<LockedOutput>& outputs, const std::vector<std::string>& csv_folders);

  /// Opens a JSON document ("-": standard output, sent whole when the study is done); the
  /// message of a fault, or empty. Opening a name twice is harmless.
  std::string open_json(const std::string& name);
  /// Opens the three tables of a folder with their headers (a column per item of `items` after
  /// the key), the two component tables when `components` and the two tables of a recording when
  /// `measured`.
  std::string open_csv(const std::string& folder, const CsvStyle& style, bool components,
                       std::span<const std::string> items, bool measured = false);

  void add_json(const std::string& name, std::string_view object);
  void add_csv(const std::string& folder, const study::Texts& texts);

  /// Writes a classic print or result file of a pattern to its temporary (a device, a pipe or
  /// the program's own output in place).
  void write_classic(const std::string& name, std::string_view text, const LockedOutput& pattern);

  /// A write has failed: the study cannot be written whole.
  bool failed() const { return !fault_.empty(); }

  /// Finishes every file, brings them to disk and only then gives each its name; on a fault
  /// none is renamed and every temporary removed. The message of the fault, or empty.
  std::string commit(const ClassicNames& classic);
  /// Calls `step` after each step of a commit that changes what is on disk (each copy of the
  /// journal, each rename, the folders synced, the lock given up), so that a test can stop the
  /// study at each of them.
  void at_each_commit_step(std::function<void()> step) {
    step_ = step;
    lock_.at_each_journal_copy(std::move(step));
  }
  /// Removes every temporary file (and a folder this study created and left empty).
  void abandon(const ClassicNames& classic);

 private:
  struct File;
  std::vector<std::unique_ptr<File>> files_;
  std::vector<std::string> created_folders_;
  StudyLock lock_;
  std::string fault_;  // the first write that failed
  bool replace_read_only_ = false;
  std::function<void()> step_;
  File* find(const std::string& name);
  std::string open(const std::string& name, const std::string& head);
  std::string temporary_of(const std::string& name) const;
  void remove_temporaries(const ClassicNames& classic);
};

}  // namespace vorta::calc
