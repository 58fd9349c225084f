// The lock of a study on its outputs. In each folder the study writes into, it holds an anchor
// file ".vorta-calc-ID.lock" locked for as long as it runs, naming the outputs it writes there
// (files, patterns of print and result files with the numbers of its slice, and the folders
// below a pattern's first placeholder where it put temporaries). A study that finds a live
// anchor naming one of its own outputs stops before anything is computed. An anchor whose lock
// can be taken was left by a study that has gone (killed): what it left is put right before the
// new study begins. A study that had begun to put its finished outputs in place wrote a journal
// first, so its renames are finished (rolled forward); a study without a journal had replaced
// nothing, so its temporaries are removed. Only anchors and journals the runner owns are
// trusted, and only files inside the folder an anchor guards, named as the program names its
// temporaries, are ever renamed or removed.
//
// The print and result files of a study are written to temporaries named with the study's ID
// ("NAME.vorta-tmpID") and closed at once, so that a study of any size holds a few descriptors;
// the anchor protects them from being taken for stale ones.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "output_names.hpp"

namespace vorta::calc {

/// What comes between an output's name and the six characters that tell its temporaries apart:
/// "study.json.vorta-tmpa1B2c3". No other program names its files so.
inline constexpr std::string_view kTemporaryMark = ".vorta-tmp";

/// A temporary and the output it becomes once the study is committed.
struct Rename {
  std::string temporary, target;
};

class StudyLock {
 public:
  StudyLock() = default;
  ~StudyLock();
  StudyLock(const StudyLock&) = delete;
  StudyLock& operator=(const StudyLock&) = delete;

  /// Takes the lock on the outputs (putting right what studies that have gone left of them);
  /// the message of a fault (another study writes one of them, or a folder cannot be locked),
  /// or empty.
  std::string acquire(const std::vector<LockedOutput>& outputs);
  /// Six characters that mark this study's print and result temporaries: "NAME.vorta-tmpID".
  const std::string& id() const { return id_; }
  /// Notes in the anchor of a pattern a folder below its first placeholder where this study
  /// puts temporaries, so that they can be found should the study be killed.
  void note_folder(const std::string& folder, const LockedOutput& pattern);
  /// Writes the journal of the renames that commit the study to disk, in every folder the study
  /// holds, before the first of them: from then on a study killed half way is finished by the
  /// next. 0 or the errno of a failure.
  int write_journal(const std::vector<Rename>& renames);
  /// Calls `copied` after each copy of the journal is on disk (a test stops the study there).
  void at_each_journal_copy(std::function<void()> copied) { step_ = std::move(copied); }
  /// Brings every file system the study wrote to disk; 0 or the errno of a failure.
  int sync_all() const;
  /// Gives the lock up and removes the anchors and journals.
  void release();

 private:
  struct Anchor {
    std::string folder, path;
    int fd = -1;
    std::vector<std::string> noted;  ///< folders noted in it
  };
  std::vector<Anchor> anchors_;
  std::vector<std::string> journals_;
  std::string id_;
  std::function<void()> step_;
};

/// Puts right, in a folder, what studies that have gone left there (as acquire() does for the
/// folders of a study's outputs); one line for each study put right: its ID and what was done.
std::vector<std::string> recover_folder(const std::string& folder);

}  // namespace vorta::calc
