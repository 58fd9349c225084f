#include "study_lock.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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
constexpr std::string_view kTemporaryMark = ".tmp";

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
  if (entry.size() != kAnchorHead.size() + 6 + kAnchorTail.size() || !entry.starts_with(kAnchorHead) ||
      !entry.ends_with(kAnchorTail))
    return {};
  const std::string_view id = entry.substr(kAnchorHead.size(), 6);
  return alnum(id) ? std::string(id) : std::string();
}

std::string anchor_path(const std::string& folder, const std::string& id) {
  return folder + std::string(kAnchorHead) + id + std::string(kAnchorTail);
}

// The outputs an anchor names.
std::vector<LockedOutput> anchor_outputs(int fd) {
  std::string text;
  char chunk[4096];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, chunk, sizeof chunk, at);
    if (n <= 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
    at += n;
  }
  std::vector<LockedOutput> outputs;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + at, end - at);
    if (line.size() > 2) outputs.push_back({std::string(line.substr(2)), line[0] == 'P', {}});
    at = end + 1;
  }
  return outputs;
}

bool overlap(const LockedOutput& a, const LockedOutput& b) {
  if (a.pattern && b.pattern) return a.canonical == b.canonical;
  if (a.pattern) return pattern_matches(a.canonical, b.canonical);
  if (b.pattern) return pattern_matches(b.canonical, a.canonical);
  return a.canonical == b.canonical;
}

// Whether the study of an ID still runs: its anchor in a folder is there and locked.
bool live(const std::string& folder, const std::string& id) {
  const int fd = ::open(anchor_path(folder, id).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool locked = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return locked;
}

// Removes, in a folder, the temporaries "NAME.tmpID" of a pattern's files whose study (other
// than `own`) has gone.
void remove_pattern_temporaries(const std::string& folder, const LockedOutput& pattern,
                                const std::string& anchor_folder, const std::string& own) {
  DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name.size() <= kTemporaryMark.size() + 6) continue;
    const std::string_view id = name.substr(name.size() - 6);
    const std::string_view base = name.substr(0, name.size() - 6 - kTemporaryMark.size());
    if (name.substr(base.size(), kTemporaryMark.size()) != kTemporaryMark || !alnum(id) || id == own) continue;
    if (!pattern_matches(pattern.canonical, folder + std::string(base))) continue;
    if (live(anchor_folder, std::string(id))) continue;
    ::unlink((folder + std::string(name)).c_str());
  }
  ::closedir(listing);
}

std::string random_id() {
  static constexpr std::string_view kChars = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::random_device device;
  std::string id;
  for (int k = 0; k < 6; ++k) id += kChars[device() % kChars.size()];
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
    for (const auto& [folder, mine] : by_folder) {
      const FolderLock folder_lock(folder);
      if (folder_lock.fd < 0) continue;  // a folder not there yet: the outputs' own checks say why
      DIR* listing = ::opendir(folder.c_str());
      std::vector<std::string> ids;
      while (listing != nullptr) {
        const dirent* entry = ::readdir(listing);
        if (entry == nullptr) break;
        if (std::string id = anchor_id(entry->d_name); !id.empty()) ids.push_back(std::move(id));
      }
      if (listing != nullptr) ::closedir(listing);
      for (const std::string& id : ids) {
        const std::string path = anchor_path(folder, id);
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        const std::vector<LockedOutput> theirs = anchor_outputs(fd);
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
          // Left by a study that has gone: its temporaries and the anchor go.
          for (const LockedOutput& output : theirs)
            if (output.pattern)
              remove_pattern_temporaries(folder, output, folder, id_);
            else
              files::remove_stale_temporaries(output.canonical, kTemporaryMark);
          ::unlink(path.c_str());
          ::close(fd);
          continue;
        }
        ::close(fd);
        for (const LockedOutput* output : mine)
          for (const LockedOutput& other : theirs)
            if (overlap(*output, other)) {
              release();
              return std::string(kProgram) + ": " + output->shown +
                     ": vystup prave zapisuje jina studie; zkuste to znovu, az skonci";
            }
      }
      Anchor anchor{folder, anchor_path(folder, id_), -1};
      anchor.fd = ::open(anchor.path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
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
        text += std::string(output->pattern ? "P " : "F ") + output->canonical + "\n";
      if (::write(anchor.fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        const int error = errno != 0 ? errno : EIO;
        ::close(anchor.fd);
        ::unlink(anchor.path.c_str());
        release();
        return std::string(kProgram) + ": " + anchor.path + ": soubor nelze zapsat (" + std::strerror(error) + ")";
      }
      anchors_.push_back(std::move(anchor));
      // Print and result temporaries of our patterns left here by studies that have gone.
      for (const LockedOutput* output : mine)
        if (output->pattern) remove_pattern_temporaries(folder, *output, folder, id_);
      cleaned_.push_back(folder);
    }
    if (!taken) return {};
    release();
  }
  return std::string(kProgram) + ": zamek studie nelze vytvorit";
}

void StudyLock::clean_folder(const std::string& folder, const LockedOutput& pattern) {
  const std::string anchor_folder = leading_folder(pattern.canonical);
  if (folder == anchor_folder || std::ranges::find(cleaned_, folder) != cleaned_.end()) return;
  cleaned_.push_back(folder);
  const FolderLock folder_lock(anchor_folder);
  remove_pattern_temporaries(folder, pattern, anchor_folder, id_);
}

int StudyLock::sync_all() const {
  for (const Anchor& anchor : anchors_)
    if (::syncfs(anchor.fd) != 0) return errno != 0 ? errno : EIO;
  return 0;
}

void StudyLock::release() {
  for (Anchor& anchor : anchors_) {
    ::unlink(anchor.path.c_str());
    if (anchor.fd >= 0) ::close(anchor.fd);
  }
  anchors_.clear();
  cleaned_.clear();
}

}  // namespace vorta::calc
