#include "files/output_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <utility>
#include <vector>

namespace vorta::files {

namespace {

// What the buffer of a file being replaced holds before it is written out.
constexpr std::size_t kBuffer = 1 << 16;

// The errno of a failed call, never 0.
int failure() { return errno != 0 ? errno : EIO; }

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The folder part of a path, with its closing slash ("" for a name in the working folder).
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A path with its links followed and its folder made absolute, for names not there yet.
std::string resolved(const std::string& path) {
  const std::string target = link_target(path);
  const std::string folder = folder_of(target);
  char* real = ::realpath(folder.empty() ? "." : folder.c_str(), nullptr);
  if (real == nullptr) return target;
  std::string whole = real;
  std::free(real);
  if (whole.empty() || whole.back() != '/') whole += '/';
  return whole + target.substr(folder.size());
}

// The temporary files of a file being written: the file's name, the mark and the six
// characters mkstemp chose.
bool temp_of(std::string_view entry, std::string_view base, std::string_view mark) {
  if (entry.size() != base.size() + mark.size() + 6 || !entry.starts_with(base)) return false;
  entry.remove_prefix(base.size());
  if (!entry.starts_with(mark)) return false;
  entry.remove_prefix(mark.size());
  for (char c : entry)
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) return false;
  return true;
}

// The permissions a new file gets: those of the process's file mask. Read once, as reading
// it means setting it for a moment.
mode_t new_file_mode() {
  static const mode_t mask = [] {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
  }();
  return static_cast<mode_t>(0666 & ~mask);
}

// Brings a folder to disk, so that a file renamed in it stays renamed after a power cut. A
// file system that cannot sync a folder is no fault.
int sync_folder(const std::function<int(int)>& sync, const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return failure();
  int error = 0;
  if (sync(fd) != 0 && errno != EINVAL && errno != ENOTSUP) error = failure();
  ::close(fd);
  return error;
}

// The temporaries of this program's outputs not yet committed: a later output that names one
// of them joins it.
std::mutex open_temporaries_mutex;
std::vector<int> open_temporaries;

void register_temporary(int fd) {
  const std::lock_guard lock(open_temporaries_mutex);
  open_temporaries.push_back(fd);
}

void unregister_temporary(int fd) {
  const std::lock_guard lock(open_temporaries_mutex);
  std::erase(open_temporaries, fd);
}

int refusal_error(Kind kind) { return kind == Kind::Folder ? EISDIR : EINVAL; }

// Writes all of a text to a descriptor; 0 or the error that stopped it. A descriptor left
// non-blocking by whoever started the program is waited for. A FIFO whose reader has gone
// gives EPIPE, not the signal that would end the program unasked.
int write_all(int fd, std::string_view text) {
  sigset_t pipe_signal;
  sigset_t before;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  const bool masked = ::pthread_sigmask(SIG_BLOCK, &pipe_signal, &before) == 0;
  int error = 0;
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd ready{fd, POLLOUT, 0};
      ::poll(&ready, 1, -1);
      continue;
    }
    if (written < 0) {
      error = failure();
      break;
    }
    if (written == 0) {
      error = EIO;
      break;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  if (masked) {
    // The signal this write raised is taken back before the mask is restored.
    if (error == EPIPE && sigismember(&before, SIGPIPE) == 0) {
      const timespec no_wait{};
      while (::sigtimedwait(&pipe_signal, nullptr, &no_wait) < 0 && errno == EINTR) {
      }
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }
  return error;
}

}  // namespace

std::string kind_name(Kind kind) {
  switch (kind) {
    case Kind::Folder: return "adresar";
    case Kind::Fifo: return "roura";
    case Kind::CharacterDevice: return "znakove zarizeni";
    case Kind::BlockDevice: return "blokove zarizeni";
    case Kind::Socket: return "soket";
    default: return "zvlastni soubor";
  }
}

Kind kind_of(mode_t mode) {
  if (S_ISREG(mode)) return Kind::Regular;
  if (S_ISDIR(mode)) return Kind::Folder;
  if (S_ISFIFO(mode)) return Kind::Fifo;
  if (S_ISCHR(mode)) return Kind::CharacterDevice;
  if (S_ISBLK(mode)) return Kind::BlockDevice;
  if (S_ISSOCK(mode)) return Kind::Socket;
  return Kind::Other;
}

bool follows_foreign_link(const std::string& named) {
  std::string path = named;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return false;
    const std::string folder = folder_of(path);
    struct stat place {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &place) == 0 && (place.st_mode & S_ISVTX) != 0 &&
        (place.st_mode & S_IWOTH) != 0 && link.st_uid != ::geteuid() && link.st_uid != place.st_uid)
      return true;
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return false;
    target.resize(static_cast<std::size_t>(length));
    path = target[0] == '/' ? target : folder + target;
  }
  return false;
}

Fault replaceable(const std::string& path, bool replace_read_only) {
  if (follows_foreign_link(path)) return {Cause::ForeignLink, EACCES, Kind::Missing, 0};
  struct stat info {};
  // A file nobody may write (no write permission at all, or none for the runner) was made so on
  // purpose: it is replaced only when asked.
  if (!replace_read_only && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
      ((info.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0))
    return {Cause::ReadOnly, EACCES, Kind::Regular, 0};
  return {};
}

bool same_output(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  const bool a_there = ::stat(a.c_str(), &first) == 0, b_there = ::stat(b.c_str(), &second) == 0;
  if (a_there && b_there) return same_file(first, second);
  return a_there == b_there && resolved(a) == resolved(b);
}

std::string link_target(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) break;
    target.resize(static_cast<std::size_t>(length));
    path = target[0] == '/' ? target : folder_of(path) + target;
  }
  return path;
}

void remove_stale_temporaries(const std::string& target, std::string_view mark) {
  const std::string folder = folder_of(target);
  const std::string base = target.substr(folder.size());
  DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = ::readdir(listing)) {
    if (!temp_of(entry->d_name, base, mark)) continue;
    const std::string temp = folder + entry->d_name;
    const int fd = ::open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened {};
    struct stat named {};
    // A file whose lock can be taken has no writer left.
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(temp.c_str(), &named) == 0 && same_file(opened, named))
      ::unlink(temp.c_str());
    ::close(fd);
  }
  ::closedir(listing);
}

OutputFile::~OutputFile() { abandon(); }

OutputFile::OutputFile(OutputFile&& other) noexcept { *this = std::move(other); }

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this == &other) return *this;
  abandon();
  fd_ = std::exchange(other.fd_, -1);
  lock_ = std::exchange(other.lock_, -1);
  kind_ = other.kind_;
  way_ = other.way_;
  write_through_ = other.write_through_;
  registered_ = std::exchange(other.registered_, false);
  durable_ = other.durable_;
  finished_ = std::exchange(other.finished_, false);
  sync_ = std::move(other.sync_);
  path_ = std::move(other.path_);
  target_ = std::move(other.target_);
  temporary_ = std::move(other.temporary_);
  buffer_ = std::move(other.buffer_);
  return *this;
}

Fault OutputFile::open(const std::string& path, const OutputOptions& options) {
  abandon();
  path_ = path;
  target_ = path;
  temporary_.clear();
  durable_ = options.durable;
  sync_ = options.sync ? options.sync : std::function<int(int)>(::fsync);
  struct stat info {};
  const bool exists = ::stat(path.c_str(), &info) == 0;
  const int stat_error = exists ? 0 : failure();
  kind_ = exists ? kind_of(info.st_mode) : Kind::Missing;
  for (std::size_t k = 0; k < options.inputs.size(); ++k) {
    struct stat input {};
    const bool input_exists = ::stat(options.inputs[k].c_str(), &input) == 0;
    const bool same = exists && input_exists   ? same_file(info, input)
                      : exists || input_exists ? false
                                               : resolved(path) == resolved(options.inputs[k]);
    if (same) return {Cause::IsInput, EEXIST, kind_, k};
  }
  if (const Fault refused = replaceable(path, options.replace_read_only); refused.cause == Cause::ForeignLink)
    return refused;
  if (!exists && stat_error != ENOENT) return {Cause::System, stat_error, kind_, 0};
  if (exists) {
    if (kind_ == Kind::CharacterDevice || kind_ == Kind::Fifo) return open_in_place(path, kind_);
    if (kind_ != Kind::Regular) return {Cause::NotAFile, refusal_error(kind_), kind_, 0};
    if (join(info)) return fd_ >= 0 ? Fault{} : Fault{Cause::System, failure(), kind_, 0};
    if (const Fault refused = replaceable(path, options.replace_read_only)) return refused;
  }
  if (options.remove_stale) remove_stale_temporaries(link_target(path), options.temporary_mark);
  return open_replacing(path, options.temporary_mark);
}

// A character device or a FIFO is written as it is. A FIFO is opened without waiting: one
// that nobody reads would otherwise hold the program for ever.
Fault OutputFile::open_in_place(const std::string& path, Kind kind) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 && errno == ENXIO && kind == Kind::Fifo) return {Cause::NoReader, ENXIO, kind, 0};
  if (fd < 0) return {Cause::System, failure(), kind, 0};
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !(S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode))) {
    const Kind now = kind_of(info.st_mode);
    ::close(fd);
    return {Cause::NotAFile, refusal_error(now), now, 0};
  }
  // Once open, the reader sets the pace.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  kind_ = kind_of(info.st_mode);
  way_ = Way::InPlace;
  write_through_ = true;
  return {};
}

// A regular file the program already holds open for writing is written through that
// descriptor: its own output redirected to the file (a name such as /dev/stdout), which
// replacing would cut off from what the program writes there after, or the temporary of an
// output not yet committed. The program's own output gets each text at once, in step with
// what else is written there.
bool OutputFile::join(const struct stat& named) {
  auto take = [&](int held, bool own_output) {
    fd_ = ::fcntl(held, F_DUPFD_CLOEXEC, 3);
    way_ = Way::Joined;
    write_through_ = own_output;
    return true;
  };
  for (int output : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat open_output {};
    if (::fstat(output, &open_output) == 0 && same_file(named, open_output)) return take(output, true);
  }
  const std::lock_guard lock(open_temporaries_mutex);
  for (int held : open_temporaries) {
    struct stat open_temporary {};
    if (::fstat(held, &open_temporary) == 0 && same_file(named, open_temporary)) return take(held, false);
  }
  return false;
}

// The content goes to a temporary file beside the target and replaces it only when complete.
// The temporary stays locked while it is written: a later output of the same name removes
// only one whose writer has gone.
Fault OutputFile::open_replacing(const std::string& path, std::string_view mark) {
  target_ = link_target(path);
  for (int attempt = 0;; ++attempt) {
    std::string temp = target_ + std::string(mark) + "XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return {Cause::System, failure(), kind_, 0};
    const int lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
      const int error = failure();
      if (lock >= 0) ::close(lock);
      ::close(fd);
      ::unlink(temp.c_str());
      return {Cause::System, error, kind_, 0};
    }
    // Another writer may have taken the new file for a stale one before it was locked.
    struct stat named {};
    struct stat opened {};
    if (::stat(temp.c_str(), &named) == 0 && ::fstat(fd, &opened) == 0 && same_file(named, opened)) {
      keep_mode_and_owner(fd);
      fd_ = fd;
      lock_ = lock;
      temporary_ = std::move(temp);
      way_ = Way::Replacing;
      write_through_ = false;
      register_temporary(fd_);
      registered_ = true;
      return {};
    }
    ::close(lock);
    ::close(fd);
    if (attempt == 3) return {Cause::System, EAGAIN, kind_, 0};
  }
}

// The new file gets the mode and owner of the file it replaces, as far as the runner may give
// them; a new name gets the mode the umask leaves.
void OutputFile::keep_mode_and_owner(int fd) const {
  struct stat old {};
  if (::stat(target_.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) {
    ::fchmod(fd, new_file_mode());
    return;
  }
  if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
    (void)!::fchown(fd, static_cast<uid_t>(-1), old.st_gid);  // the group at least, where the runner is in it
  ::fchmod(fd, old.st_mode & 07777);
}

Fault OutputFile::fail(int error) {
  const Kind kind = kind_;
  abandon();
  return {Cause::System, error, kind, 0};
}

Fault OutputFile::write(std::string_view text) {
  if (fd_ < 0) return {Cause::System, EBADF, kind_, 0};
  if (write_through_) {
    if (const int error = write_all(fd_, text); error != 0) return fail(error);
    return {};
  }
  buffer_.append(text);
  if (buffer_.size() >= kBuffer) return flush();
  return {};
}

Fault OutputFile::flush() {
  if (fd_ < 0) return {Cause::System, EBADF, kind_, 0};
  const int error = write_all(fd_, buffer_);
  buffer_.clear();
  if (error != 0) return fail(error);
  return {};
}

Fault OutputFile::commit() {
  if (fd_ < 0 && !finished_) return {};
  if (const Fault fault = finish()) return fault;
  return place();
}

Fault OutputFile::finish() {
  if (fd_ < 0) return {};
  int error = write_all(fd_, buffer_);
  buffer_.clear();
  const bool replacing = way_ == Way::Replacing;
  if (error == 0 && replacing && durable_ && sync_(fd_) != 0) error = failure();
  if (registered_) unregister_temporary(fd_);
  registered_ = false;
  // A file system may report a failed write only when the file is closed.
  if (::close(fd_) != 0 && error == 0 && errno != EINTR) error = failure();
  fd_ = -1;
  if (error != 0) {
    if (replacing) ::unlink(temporary_.c_str());
    release();
    return {Cause::System, error, kind_, 0};
  }
  if (replacing) {
    finished_ = true;
  } else {
    release();
  }
  return {};
}

Fault OutputFile::place() {
  if (!finished_) return {};
  finished_ = false;
  int error = 0;
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) error = failure();
  if (error == 0 && durable_) error = sync_folder(sync_, folder_of(target_));
  if (error != 0) ::unlink(temporary_.c_str());
  release();
  if (error != 0) return {Cause::System, error, kind_, 0};
  return {};
}

void OutputFile::abandon() {
  buffer_.clear();
  if (finished_) {
    finished_ = false;
    ::unlink(temporary_.c_str());
    release();
    return;
  }
  if (fd_ < 0) return;
  if (registered_) unregister_temporary(fd_);
  registered_ = false;
  ::close(fd_);
  fd_ = -1;
  if (way_ == Way::Replacing) ::unlink(temporary_.c_str());
  release();
}

void OutputFile::release() {
  if (lock_ >= 0) ::close(lock_);
  lock_ = -1;
}

bool OutputFile::read_back(std::string& text) {
  text.clear();
  if (fd_ < 0 || way_ != Way::Replacing) return false;
  if (flush()) return false;
  char chunk[4096];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd_, chunk, sizeof chunk, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    text.append(chunk, static_cast<std::size_t>(n));
    at += n;
  }
}

Fault write_waiting(const std::string& temporary, std::string_view text, bool durable) {
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return {Cause::System, errno != 0 ? errno : EIO};
  int error = 0;
  while (error == 0 && !text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0)
      error = written < 0 && errno != 0 ? errno : EIO;
    else
      text.remove_prefix(static_cast<std::size_t>(written));
  }
  if (error == 0 && durable && ::fsync(fd) != 0) error = failure();
  if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error == 0 && durable) error = sync_folder(::fsync, folder_of(temporary));
  if (error == 0) return {};
  ::unlink(temporary.c_str());
  return {Cause::System, error};
}

Fault place_waiting(const std::string& temporary, const std::string& path) {
  if (std::rename(temporary.c_str(), link_target(path).c_str()) == 0 || errno == ENOENT) return {};
  const int error = errno != 0 ? errno : EIO;
  ::unlink(temporary.c_str());
  return {Cause::System, error};
}

int sync_folder(const std::string& folder) { return sync_folder(std::function<int(int)>(::fsync), folder); }

}  // namespace vorta::files
