#include "study_lock.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string_view>

#include "files/output_file.hpp"
#include "study/study.hpp"

namespace vorta::calc {

using study::kProgram;

namespace {

constexpr std::string_view kAnchorHead = ".vorta-calc-";
constexpr std::string_view kAnchorTail = ".lock";
constexpr std::string_view kJournalTail = ".journal";
constexpr std::size_t kIdLength = 6;

// The folder of a canonical output: that of the file, or of a pattern's first placeholder.
std::string home_of(const LockedOutput& output) {
  if (output.pattern) return leading_folder(output.canonical);
  const std::size_t slash = output.canonical.rfind('/');
  return output.canonical.substr(0, slash + 1);
}

bool alnum(std::string_view text) {
  return std::ranges::all_of(
      text, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// The ID of an anchor's entry name, or empty.
std::string anchor_id(std::string_view entry) {
  if (entry.size() != kAnchorHead.size() + kIdLength + kAnchorTail.size() || !entry.starts_with(kAnchorHead) ||
      !entry.ends_with(kAnchorTail))
    return {};
  const std::string_view id = entry.substr(kAnchorHead.size(), kIdLength);
  return alnum(id) ? std::string(id) : std::string();
}

std::string anchor_path(const std::string& folder, const std::string& id) {
  return folder + std::string(kAnchorHead) + id + std::string(kAnchorTail);
}

std::string journal_path(const std::string& folder, const std::string& id) {
  return folder + std::string(kAnchorHead) + id + std::string(kJournalTail);
}

// A file of the lock (an anchor or a journal), opened without waiting (a FIFO planted under its
// name would otherwise hold the study) and only when it is a regular file; `owned`: the runner's
// own, the only kind whose word is taken for what to rename or remove.
struct LockFile {
  int fd = -1;
  bool owned = false;
  explicit LockFile(const std::string& path, int flags = O_RDONLY) {
    fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
      ::close(fd);
      fd = -1;
    }
    owned = fd >= 0 && info.st_uid == ::geteuid();
  }
  ~LockFile() {
    if (fd >= 0) ::close(fd);
  }
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;
};

std::string read_all(int fd) {
  std::string text;
  char chunk[4096];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, chunk, sizeof chunk, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
    at += n;
  }
  return text;
}

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// What an anchor says: the outputs of its study and the folders below its patterns' first
// placeholders where it put temporaries. Lines "F FILE", "P FIRST LAST PATTERN" ("P PATTERN":
// every number) and "D FOLDER".
struct AnchorText {
  std::vector<LockedOutput> outputs;
  std::vector<std::string> folders;
};

AnchorText read_anchor(int fd) {
  const std::string text = read_all(fd);
  AnchorText said;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.size() < 3 || line[1] != ' ') continue;
    if (line[0] == 'D') {
      said.folders.push_back(line.substr(2));
      continue;
    }
    LockedOutput output{line.substr(2), line[0] == 'P', {}};
    if (output.pattern && !output.canonical.starts_with('/')) {
      unsigned long long first = 0, last = 0;
      int used = 0;
      if (std::sscanf(output.canonical.c_str(), "%llu %llu %n", &first, &last, &used) != 2 || used <= 0) continue;
      output.first = static_cast<std::size_t>(first);
      output.last = static_cast<std::size_t>(last);
      output.canonical.erase(0, static_cast<std::size_t>(used));
    }
    said.outputs.push_back(std::move(output));
  }
  return said;
}

// Whether a print or result file named by a pattern belongs to its slice.
bool in_slice(const LockedOutput& pattern, const std::string& name) {
  if (!pattern_matches(pattern.canonical, name)) return false;
  const std::optional<std::size_t> n = number_of(pattern.canonical, name);
  return !n || (*n >= pattern.first && *n <= pattern.last);
}

bool overlap(const LockedOutput& a, const LockedOutput& b) {
  if (a.pattern && b.pattern) {
    if (a.canonical != b.canonical) return patterns_overlap(a.canonical, b.canonical);
    // Slices of one pattern: shards of a study side by side.
    return !number_recoverable(a.canonical) || (a.first <= b.last && b.first <= a.last);
  }
  if (a.pattern) return in_slice(a, b.canonical);
  if (b.pattern) return in_slice(b, a.canonical);
  return a.canonical == b.canonical;
}

// Whether a path lies in a folder (ending with '/') or below it.
bool inside(std::string_view path, std::string_view folder) {
  return !folder.empty() && path.starts_with(folder) && path.find("/../") == std::string_view::npos;
}

// Whether a name is a temporary the program made for a target: "TARGET.vorta-tmpXXXXXX".
bool temporary_for(std::string_view temporary, std::string_view target) {
  if (temporary.size() != target.size() + kTemporaryMark.size() + kIdLength || !temporary.starts_with(target))
    return false;
  temporary.remove_prefix(target.size());
  return temporary.starts_with(kTemporaryMark) && alnum(temporary.substr(kTemporaryMark.size()));
}

// Removes, in a folder, the temporaries "NAME.vorta-tmpID" of a pattern's files written by the
// study of an ID.
void remove_pattern_temporaries(const std::string& folder, const LockedOutput& pattern, const std::string& id) {
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return;
  const std::string tail = std::string(kTemporaryMark) + id;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name.size() <= tail.size() || !name.ends_with(tail)) continue;
    const std::string base(name.substr(0, name.size() - tail.size()));
    if (pattern_matches(pattern.canonical, folder + base)) ::unlink((folder + std::string(name)).c_str());
  }
  ::closedir(listing);
}

// A journal's records: "J\0JOURNAL\0" for each copy of it, "R\0TEMPORARY\0TARGET\0" for each
// rename, "E\0" at its end; a journal without its end was not finished and commits nothing.
struct Journal {
  std::vector<std::string> copies;
  std::vector<Rename> renames;
  bool whole = false;
};

Journal read_journal(const std::string& text) {
  Journal journal;
  std::vector<std::string_view> fields;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\0', at);
    if (end == std::string::npos) break;
    fields.emplace_back(text.data() + at, end - at);
    at = end + 1;
  }
  for (std::size_t k = 0; k < fields.size();) {
    if (fields[k] == "E") {
      journal.whole = k + 1 == fields.size();
      break;
    }
    if (fields[k] == "J" && k + 1 < fields.size()) {
      journal.copies.emplace_back(fields[k + 1]);
      k += 2;
    } else if (fields[k] == "R" && k + 2 < fields.size()) {
      journal.renames.push_back({std::string(fields[k + 1]), std::string(fields[k + 2])});
      k += 3;
    } else {
      break;
    }
  }
  return journal;
}

// Finishes the renames of a study's journal: each temporary still there becomes its output.
// The number of files renamed.
std::size_t roll_forward(const Journal& journal) {
  std::size_t renamed = 0;
  std::vector<std::string> folders;
  for (const Rename& r : journal.renames) {
    struct stat there {};
    if (!temporary_for(r.temporary, r.target) || ::lstat(r.temporary.c_str(), &there) != 0) continue;  // renamed
    if (!files::place_waiting(r.temporary, r.target)) {
      ++renamed;
      const std::string folder = r.target.substr(0, r.target.rfind('/') + 1);
      if (std::ranges::find(folders, folder) == folders.end()) folders.push_back(folder);
    }
  }
  for (const std::string& folder : folders) (void)files::sync_folder(folder);
  return renamed;
}

// Puts right what the study of an ID, gone, left in a folder it held: its renames finished when
// it had written its journal, its temporaries removed, its anchor and journals gone. A line
// saying what was done.
std::string put_right(const std::string& folder, const std::string& id, const AnchorText& said) {
  std::string done;
  const std::string journal_name = journal_path(folder, id);
  if (const LockFile journal(journal_name); journal.fd >= 0 && journal.owned) {
    const Journal j = read_journal(read_all(journal.fd));
    if (j.whole) {
      done = "dokonceno zapsani " + std::to_string(roll_forward(j)) + " souboru";
      for (const std::string& copy : j.copies)
        if (copy != journal_name && copy.ends_with(std::string(kAnchorHead) + id + std::string(kJournalTail)))
          ::unlink(copy.c_str());
    }
  }
  // What was not renamed is a temporary of a study that committed nothing.
  for (const LockedOutput& output : said.outputs) {
    if (home_of(output) != folder) continue;  // only what the folder's own anchor guards
    if (!output.pattern) {
      files::remove_stale_temporaries(output.canonical, kTemporaryMark);
      continue;
    }
    remove_pattern_temporaries(folder, output, id);
    for (const std::string& below : said.folders)
      if (inside(below, folder)) remove_pattern_temporaries(below, output, id);
  }
  ::unlink(journal_name.c_str());
  ::unlink(anchor_path(folder, id).c_str());
  return id + ": " + (done.empty() ? "docasne soubory odstraneny" : done);
}

std::string random_id() {
  static constexpr std::string_view kChars = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::random_device device;
  std::string id;
  for (std::size_t k = 0; k < kIdLength; ++k) id += kChars[device() % kChars.size()];
  return id;
}

// Holds a folder's lock while its anchors are looked through and made.
struct FolderLock {
  int fd = -1;
  explicit FolderLock(const std::string& folder) {
    fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) ::flock(fd, LOCK_EX);
  }
  ~FolderLock() {
    if (fd >= 0) ::close(fd);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
};

std::vector<std::string> anchor_ids(const std::string& folder) {
  std::vector<std::string> ids;
  DIR* listing = ::opendir(folder.c_str());
  while (listing != nullptr) {
    const dirent* entry = ::readdir(listing);
    if (entry == nullptr) break;
    if (std::string id = anchor_id(entry->d_name); !id.empty()) ids.push_back(std::move(id));
  }
  if (listing != nullptr) ::closedir(listing);
  return ids;
}

// The anchors of a folder, while its lock is held: those of studies that have gone (and the
// runner's own) put right; `live` called with what each study still running writes.
template <class Live>
std::vector<std::string> look_through(const std::string& folder, Live&& live) {
  std::vector<std::string> put;
  for (const std::string& id : anchor_ids(folder)) {
    const LockFile anchor(anchor_path(folder, id));
    if (anchor.fd < 0) continue;  // gone meanwhile, or no regular file: nobody's lock
    const AnchorText said = read_anchor(anchor.fd);
    if (::flock(anchor.fd, LOCK_EX | LOCK_NB) != 0) {
      live(said);
    } else if (anchor.owned) {
      put.push_back(put_right(folder, id, said));
    }
  }
  return put;
}

}  // namespace

StudyLock::~StudyLock() { release(); }

std::string StudyLock::acquire(const std::vector<LockedOutput>& outputs) {
  release();
  // The outputs by folder, the folders in order so that studies take them alike.
  std::map<std::string, std::vector<const LockedOutput*>> by_folder;
  for (const LockedOutput& output : outputs) by_folder[home_of(output)].push_back(&output);
  for (int attempt = 0; attempt < 8; ++attempt) {
    id_ = random_id();
    bool taken = false;
    for (const auto& held : by_folder) {
      const std::string& folder = held.first;
      const std::vector<const LockedOutput*>& mine = held.second;
      const FolderLock folder_lock(folder);
      if (folder_lock.fd < 0) continue;  // a folder not there yet: the outputs' own checks say why
      const LockedOutput* busy = nullptr;
      look_through(folder, [&](const AnchorText& theirs) {
        for (const LockedOutput* output : mine)
          for (const LockedOutput& other : theirs.outputs)
            if (busy == nullptr && overlap(*output, other)) busy = output;
      });
      if (busy != nullptr) {
        const std::string shown = busy->shown;
        release();
        return std::string(kProgram) + ": " + shown + ": vystup prave zapisuje jina studie; zkuste to znovu, az skonci";
      }
      Anchor anchor{folder, anchor_path(folder, id_), -1, {}};
      anchor.fd = ::open(anchor.path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (anchor.fd < 0 && errno == EEXIST) {
        taken = true;
        break;
      }
      if (anchor.fd < 0) {
        const int error = errno;
        release();
        return std::string(kProgram) + ": " + folder + ": slozku nelze zamknout pro studii (" + std::strerror(error) +
               ")";
      }
      ::flock(anchor.fd, LOCK_EX);
      std::string text;
      for (const LockedOutput* output : mine)
        text += output->pattern ? "P " + std::to_string(output->first) + " " + std::to_string(output->last) + " " +
                                      output->canonical + "\n"
                                : "F " + output->canonical + "\n";
      if (!write_all(anchor.fd, text)) {
        const int error = errno != 0 ? errno : EIO;
        ::close(anchor.fd);
        ::unlink(anchor.path.c_str());
        release();
        return std::string(kProgram) + ": " + anchor.path + ": soubor nelze zapsat (" + std::strerror(error) + ")";
      }
      anchors_.push_back(std::move(anchor));
    }
    if (!taken) return {};
    release();
  }
  return std::string(kProgram) + ": zamek studie nelze vytvorit";
}

void StudyLock::note_folder(const std::string& folder, const LockedOutput& pattern) {
  const std::string home = leading_folder(pattern.canonical);
  if (folder == home) return;
  for (Anchor& anchor : anchors_) {
    if (anchor.folder != home || std::ranges::find(anchor.noted, folder) != anchor.noted.end()) continue;
    anchor.noted.push_back(folder);
    // A folder the anchor cannot name is a place a killed study's temporaries may stay in; the
    // study itself is not the worse for it.
    (void)write_all(anchor.fd, "D " + folder + "\n");
  }
}

int StudyLock::write_journal(const std::vector<Rename>& renames) {
  std::string text;
  for (const Anchor& anchor : anchors_) {
    text += "J";
    text += '\0';
    text += journal_path(anchor.folder, id_);
    text += '\0';
  }
  for (const Rename& r : renames) {
    text += "R";
    text += '\0';
    text += r.temporary;
    text += '\0';
    text += r.target;
    text += '\0';
  }
  text += "E";
  text += '\0';
  for (const Anchor& anchor : anchors_) {
    const std::string path = journal_path(anchor.folder, id_);
    if (const files::Fault fault = files::write_waiting(path, text, true)) return fault.error != 0 ? fault.error : EIO;
    journals_.push_back(path);
    if (step_) step_();
  }
  return 0;
}

int StudyLock::sync_all() const {
  for (const Anchor& anchor : anchors_)
    if (::syncfs(anchor.fd) != 0) return errno != 0 ? errno : EIO;
  return 0;
}

void StudyLock::release() {
  // The journals first: an anchor without its journal commits nothing.
  for (const std::string& journal : journals_) ::unlink(journal.c_str());
  journals_.clear();
  for (Anchor& anchor : anchors_) {
    ::unlink(anchor.path.c_str());
    if (anchor.fd >= 0) ::close(anchor.fd);
  }
  anchors_.clear();
}

std::vector<std::string> recover_folder(const std::string& folder) {
  // The folder as the anchors name what they guard: absolute, its links resolved.
  std::string home = canonical_file(folder);
  if (!home.ends_with('/')) home += '/';
  const FolderLock folder_lock(home);
  if (folder_lock.fd < 0) return {};
  return look_through(home, [](const AnchorText&) {});
}

}  // namespace vorta::calc
