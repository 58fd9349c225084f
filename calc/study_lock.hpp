// The lock of a study on its outputs. In each folder the study writes into, it holds an anchor
// file ".vorta-calc-ID.lock" locked for as long as it runs, naming the outputs it writes there
// (files, and patterns of print and result files). A study that finds a live anchor naming one
// of its own outputs stops before anything is computed; an anchor whose lock can be taken was
// left by a study that has gone (killed): its temporary files and the anchor are removed. The
// print and result files of a study are written to temporaries named with the study's ID and
// closed at once, so that a study of any size holds a few descriptors; the anchor protects
// them from being taken for stale ones.
#pragma once

#include <string>
#include <vector>

#include "output_names.hpp"

namespace vorta::calc {

class StudyLock {
 public:
  StudyLock() = default;
  ~StudyLock();
  StudyLock(const StudyLock&) = delete;
  StudyLock& operator=(const StudyLock&) = delete;

  /// Takes the lock on the outputs (removing what studies that have gone left of them); the
  /// message of a fault (another study writes one of them, or a folder cannot be locked), or
  /// empty.
  std::string acquire(const std::vector<LockedOutput>& outputs);
  /// Six characters that mark this study's print and result temporaries: "NAME.tmpID".
  const std::string& id() const { return id_; }
  /// Removes, in a folder below a pattern's first placeholder, the temporaries of the
  /// pattern's files left by studies that have gone. Each folder is looked through once.
  void clean_folder(const std::string& folder, const LockedOutput& pattern);
  /// Brings every file system the study wrote to disk; 0 or the errno of a failure.
  int sync_all() const;
  /// Gives the lock up and removes the anchors.
  void release();

 private:
  struct Anchor {
    std::string folder, path;
    int fd = -1;
  };
  std::vector<Anchor> anchors_;
  std::vector<std::string> cleaned_;
  std::string id_;
};

}  // namespace vorta::calc
