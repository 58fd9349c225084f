#include "console/console.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <istream>
#include <ostream>

#include "format/charset.hpp"
#include "console/program_stop.hpp"

namespace vorta {

namespace {

// A typed line longer than this is cut: no answer of the program needs more.
constexpr size_t kMaxLine = 4096;

Date local_date() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  return {static_cast<std::int16_t>(parts.tm_year + 1900), static_cast<std::int16_t>(parts.tm_mon + 1),
          static_cast<std::int16_t>(parts.tm_mday)};
}

// Control characters (a tab, a NUL) read as blanks; a carriage return before the line end
// (an answer file edited elsewhere) is dropped.
void clean_line(std::string& line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
}

// Reads one line of at most kMaxLine characters from a stream buffer; the rest of a longer
// line is skipped. Returns false when nothing was left to read.
bool get_line(std::streambuf* buffer, std::string& line) {
  line.clear();
  if (buffer == nullptr) return false;
  using traits = std::char_traits<char>;
  int c = buffer->sbumpc();
  if (c == traits::eof()) return false;
  while (c != traits::eof() && c != '\n') {
    if (line.size() < kMaxLine) line += static_cast<char>(c);
    c = buffer->sbumpc();
  }
  clean_line(line);
  return true;
}

bool ascii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Writes all of a text to a descriptor; returns 0 or the error that stopped it. A descriptor
// left non-blocking by whoever started the program is waited for.
int write_all(int descriptor, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(descriptor, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd ready{descriptor, POLLOUT, 0};
      ::poll(&ready, 1, -1);
      continue;
    }
    if (written < 0) return errno;
    if (written == 0) return EIO;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

// What the screen buffer may hold before it is written out unasked.
constexpr std::size_t kScreenBuffer = 8192;

[[noreturn]] void file_fault(std::string_view name, std::string_view reason) {
  stop_program({}, kExitFileFault, "VORTA? CHYBA SOUBORU " + std::string(name) + ": " + std::string(reason));
}

[[noreturn]] void file_fault(std::string_view name, int error) { file_fault(name, std::strerror(error)); }

// The errno of a failed call, never 0.
int failure() { return errno != 0 ? errno : EIO; }

// What a file that is not a regular file is, for the messages.
std::string kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "ADRESAR";
  if (S_ISFIFO(mode)) return "ROURA";
  if (S_ISCHR(mode)) return "ZNAKOVE ZARIZENI";
  if (S_ISBLK(mode)) return "BLOKOVE ZARIZENI";
  if (S_ISSOCK(mode)) return "SOKET";
  return "ZVLASTNI SOUBOR";
}

std::string not_regular(mode_t mode) { return "NENI OBYCEJNY SOUBOR, ALE " + kind_of(mode); }

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The folder part of a path, with its closing slash ("" for a name in the working folder).
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file a path names once the symbolic links of its last part are followed; a link to a
// file that does not exist yet gives that file's path. A loop of links is left to the
// operations on the path, which report it.
std::string link_target(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info{};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
    std::string target(4096, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) break;
    target.resize(static_cast<std::size_t>(length));
    path = target[0] == '/' ? target : folder_of(path) + target;
  }
  return path;
}

// The temporary files of a file being written: the file's name, ".vorta-" and the six
// characters mkstemp chose.
constexpr std::string_view kTempMark = ".vorta-";
std::string temp_pattern(const std::string& path) { return path + std::string(kTempMark) + "XXXXXX"; }

bool temp_of(std::string_view entry, std::string_view base) {
  if (entry.size() != base.size() + kTempMark.size() + 6 || !entry.starts_with(base)) return false;
  entry.remove_prefix(base.size());
  if (!entry.starts_with(kTempMark)) return false;
  entry.remove_prefix(kTempMark.size());
  for (char c : entry)
    if (!(std::isalnum(static_cast<unsigned char>(c)) != 0)) return false;
  return true;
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

void write_to_standard_error(std::string_view text) {
  std::string line(text);
  line += '\n';
  write_all(STDERR_FILENO, line);
}

}  // namespace

void stop_program(std::string stop_text, int exit_status, std::string message) {
  throw ProgramStop{std::move(stop_text), std::move(message), exit_status};
}

Console::Console(std::istream& keyboard, std::ostream& screen)
    : clock(local_date),
      sync_to_disk(::fsync),
      error_output(write_to_standard_error),
      keyboard_(&keyboard),
      screen_(&screen) {}

Console::Console(int keyboard_descriptor, int screen_descriptor)
    : clock(local_date),
      sync_to_disk(::fsync),
      error_output(write_to_standard_error),
      keyboard_descriptor_(keyboard_descriptor),
      screen_descriptor_(screen_descriptor) {
  // A screen or a pipe whose reader has gone must give a write error that is reported, not
  // end the program silently with the files half written.
  std::signal(SIGPIPE, SIG_IGN);
}

Console::~Console() {
  try {
    close_all();
  } catch (const ProgramStop&) {
    abandon_all();
  }
  write_out_screen();
}

void Console::show(std::string_view text) {
  if (screen_error_ != 0) return;
  if (screen_ != nullptr) {
    screen_->write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!*screen_) screen_error_ = EIO;
    return;
  }
  if (screen_buffer_.size() + text.size() > kScreenBuffer) write_out_screen();
  screen_buffer_.append(text);
}

void Console::write_out_screen() {
  if (screen_ != nullptr) {
    if (screen_error_ == 0 && !screen_->flush()) screen_error_ = EIO;
    return;
  }
  if (screen_error_ == 0) screen_error_ = write_all(screen_descriptor_, screen_buffer_);
  screen_buffer_.clear();
}

void Console::flush_screen() {
  write_out_screen();
  if (screen_error_ == 0 || screen_fault_raised_) return;
  screen_fault_raised_ = true;
  stop_program({}, kExitFileFault, "VORTA? CHYBA VYSTUPU NA TERMINAL: " + std::string(std::strerror(screen_error_)));
}

void Console::flush() { flush_screen(); }

bool Console::read_keyboard_line(std::string& line) {
  if (keyboard_ != nullptr) return get_line(keyboard_->rdbuf(), line);
  line.clear();
  bool got = false;
  for (;;) {
    if (keyboard_next_ == keyboard_buffer_.size()) {
      keyboard_buffer_.resize(4096);
      ssize_t n = 0;
      do {
        n = ::read(keyboard_descriptor_, keyboard_buffer_.data(), keyboard_buffer_.size());
      } while (n < 0 && errno == EINTR);
      keyboard_buffer_.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
      keyboard_next_ = 0;
      if (n <= 0) break;
    }
    got = true;
    const char c = keyboard_buffer_[keyboard_next_++];
    if (c == '\n') break;
    if (line.size() < kMaxLine) line += c;
  }
  if (got) clean_line(line);
  return got;
}

void Console::write(std::int16_t channel, Layout layout, std::span<const Value> values) {
  render(layout, values, rendered_);
  const std::string_view text = rendered_.text;
  if (channel == kTerminal) {
    std::size_t start = 0;
    const std::size_t lines = rendered_.line_ends.size();
    for (std::size_t k = 0; k < lines; ++k) {
      const std::size_t end = rendered_.line_ends[k];
      write_terminal_line(text.substr(start, end - start), rendered_.open && k + 1 == lines);
      start = end + 1;
    }
    return;
  }
  if (!connected(channel) || channel_slot(channel)->reading) return;
  write_file_text(channel, text);
}

void Console::notice(std::string_view text) {
  if (screen_fault_raised_) {
    error_output(text);
    return;
  }
  std::string line(1, ' ');
  line.append(text);
  write_terminal_line(line, false);
}

void Console::write_terminal_line(std::string_view line, bool open) {
  if (!cursor_at_line_start_) show("\n");
  // The first character is the line control: "$" keeps the cursor on the line.
  bool prompt = open || (!line.empty() && line[0] == '$');
  std::string_view shown = line.empty() ? std::string_view() : line.substr(1);
  if (utf8_terminal && !ascii(shown))
    show(cp1250_to_utf8(shown));
  else
    show(shown);
  if (prompt) {
    flush_screen();
    cursor_at_line_start_ = false;
  } else {
    show("\n");
    cursor_at_line_start_ = true;
  }
}

bool Console::read_line(std::string& line) {
  flush_screen();
  bool got = read_keyboard_line(line);
  if (!got) return false;
  // The echo goes out with the next prompt.
  if (echo_answers) {
    show(line);
    show("\n");
  }
  // After an answer the user's Enter has moved the cursor to a new line.
  cursor_at_line_start_ = true;
  return true;
}

bool Console::read_text_line(std::string& line) {
  if (!read_line(line)) return false;
  if (utf8_terminal) line = utf8_to_cp1250(line);
  return true;
}

std::string Console::trimmed_name(std::string_view name) {
  size_t end = name.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(name.substr(0, end + 1));
}

std::string Console::path_of(std::string_view name) const {
  std::string path = trimmed_name(name);
  return confine_name && !path.empty() ? confine_name(path) : path;
}

bool Console::file_exists(std::string_view name) const {
  std::string path = path_of(name);
  if (path.empty()) return false;
  struct stat info{};
  return ::stat(path.c_str(), &info) == 0;
}

Channel* Console::channel_slot(std::int16_t channel) {
  if (channel <= kTerminal || channel >= kChannelCount) return nullptr;
  return &channels_[static_cast<size_t>(channel)];
}

bool Console::connected(std::int16_t channel) const {
  if (channel <= kTerminal || channel >= kChannelCount) return false;
  return channels_[static_cast<size_t>(channel)].file != nullptr;
}

std::string Console::channel_name(std::int16_t channel) const {
  return connected(channel) ? channels_[static_cast<size_t>(channel)].name : std::string();
}

namespace {

// A descriptor opened on the file itself becomes the channel's stream: a file read, or a
// device or pipe written in place.
enum class Direct { Reading, Writing };

void attach_stream(Channel& slot, int fd, const std::string& path, Direct direct) {
  std::FILE* file = ::fdopen(fd, direct == Direct::Reading ? "rb" : "wb");
  if (file == nullptr) {
    const int error = errno;
    ::close(fd);
    file_fault(path, error);
  }
  slot = Channel{};
  slot.file = file;
  slot.name = path;
  slot.reading = direct == Direct::Reading;
  slot.in_place = direct == Direct::Writing;
}

}  // namespace

void Console::create(std::int16_t channel, std::string_view name) {
  Channel* slot = channel_slot(channel);
  if (slot == nullptr) return;
  close(channel);
  std::string path = path_of(name);
  struct stat info{};
  if (::stat(path.c_str(), &info) == 0) {
    if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)) {
      create_in_place(*slot, path);
      return;
    }
    if (!S_ISREG(info.st_mode)) file_fault(path, not_regular(info.st_mode));
    // The program's own output, redirected to a file (a name such as /dev/stdout): replacing
    // that file would lose what the screen writes to it, so the report joins it.
    for (int output : {STDOUT_FILENO, STDERR_FILENO}) {
      struct stat open_output{};
      if (::fstat(output, &open_output) != 0 || !same_file(info, open_output)) continue;
      const int fd = ::fcntl(output, F_DUPFD_CLOEXEC, 3);
      if (fd < 0) file_fault(path, errno);
      attach_stream(*slot, fd, path, Direct::Writing);
      return;
    }
  } else if (errno != ENOENT) {
    file_fault(path, errno);
  }
  // The basic data hold what the user typed: they must survive a power cut after the save.
  create_replacing(*slot, path, channel == kBasicDataOut);
}

// A character device or a pipe is written as it is. A pipe is opened without waiting: one
// that nobody reads would otherwise hold the program for ever.
void Console::create_in_place(Channel& slot, const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 && errno == ENXIO) file_fault(path, "ROURU NIKDO NECTE");
  if (fd < 0) file_fault(path, errno);
  struct stat info{};
  if (::fstat(fd, &info) != 0 || !(S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode))) {
    ::close(fd);
    file_fault(path, not_regular(info.st_mode));
  }
  // Once open, the reader sets the pace.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  attach_stream(slot, fd, path, Direct::Writing);
}

// The content goes to a temporary file beside the file (beside the file a symbolic link leads
// to) and replaces it only when it is complete, so an interrupted write never leaves a
// half-written or missing file. The temporary file stays locked while it is written; a later
// save of basic data of the same name removes one whose writer has gone (the reports are
// written anew at every computation and need not look for them).
void Console::create_replacing(Channel& slot, const std::string& path, bool durable) {
  const std::string target = link_target(path);
  if (durable) remove_stale_temporaries(target);
  mode_t mask = ::umask(0);
  ::umask(mask);
  std::string temp;
  int fd = -1;
  int lock = -1;
  for (int attempt = 0; lock < 0; ++attempt) {
    temp = temp_pattern(target);
    fd = ::mkstemp(temp.data());
    if (fd < 0) file_fault(path, errno);
    lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
      const int error = failure();
      if (lock >= 0) ::close(lock);
      ::close(fd);
      ::unlink(temp.c_str());
      file_fault(path, error);
    }
    // Another save may have taken the new file for a stale one before it was locked.
    struct stat named{};
    struct stat opened{};
    if (::stat(temp.c_str(), &named) == 0 && ::fstat(fd, &opened) == 0 && same_file(named, opened)) break;
    ::close(lock);
    ::close(fd);
    lock = -1;
    if (attempt == 3) file_fault(path, EAGAIN);
  }
  ::fchmod(fd, 0666 & ~mask);
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    const int error = errno;
    ::close(lock);
    ::close(fd);
    ::unlink(temp.c_str());
    file_fault(path, error);
  }
  slot = Channel{};
  slot.file = file;
  slot.name = path;
  slot.temp_name = temp;
  slot.lock = lock;
  slot.target = target;
  slot.durable = durable;
}

void Console::remove_stale_temporaries(const std::string& target) const {
  const std::string folder = folder_of(target);
  const std::string base = target.substr(folder.size());
  DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = ::readdir(listing)) {
    if (!temp_of(entry->d_name, base)) continue;
    const std::string temp = folder + entry->d_name;
    const int fd = ::open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened{};
    struct stat named{};
    // A file whose lock can be taken has no writer left.
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(temp.c_str(), &named) == 0 && same_file(opened, named))
      ::unlink(temp.c_str());
    ::close(fd);
  }
  ::closedir(listing);
}

bool Console::open_existing(std::int16_t channel, std::string_view name) {
  Channel* slot = channel_slot(channel);
  if (slot == nullptr) return false;
  close(channel);
  std::string path = path_of(name);
  // Only a regular file holds basic data. It is opened without waiting, so that a pipe put
  // in its place since cannot hold the program either.
  struct stat info{};
  if (::stat(path.c_str(), &info) != 0) file_fault(path, errno);
  int fd = -1;
  if (S_ISREG(info.st_mode)) {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) file_fault(path, errno);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      ::close(fd);
      fd = -1;
    }
  }
  if (fd < 0) {
    notice("VORTA? " + not_regular(info.st_mode) + ": " + path);
    return false;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  attach_stream(*slot, fd, path, Direct::Reading);
  return true;
}

void Console::close(std::int16_t channel) {
  Channel* slot = channel_slot(channel);
  if (slot == nullptr || slot->file == nullptr) return;
  Channel closing = *slot;
  *slot = Channel{};
  if (closing.reading) {
    std::fclose(closing.file);
    return;
  }
  int error = 0;
  if (std::fflush(closing.file) != 0 || std::ferror(closing.file) != 0) error = failure();
  const bool replacing = !closing.in_place;
  if (error == 0 && replacing && closing.durable && sync_to_disk(fileno(closing.file)) != 0) error = failure();
  if (std::fclose(closing.file) != 0 && error == 0) error = failure();
  if (error == 0 && replacing && std::rename(closing.temp_name.c_str(), closing.target.c_str()) != 0)
    error = failure();
  if (error == 0 && replacing && closing.durable) error = sync_folder(sync_to_disk, folder_of(closing.target));
  if (error != 0 && replacing) ::unlink(closing.temp_name.c_str());
  if (closing.lock >= 0) ::close(closing.lock);
  if (error != 0) file_fault(closing.name, error);
}

void Console::close_and_delete(std::int16_t channel) {
  Channel* slot = channel_slot(channel);
  if (slot == nullptr || slot->file == nullptr) return;
  std::fclose(slot->file);
  if (slot->reading)
    ::unlink(slot->name.c_str());
  else if (!slot->in_place)
    ::unlink(slot->temp_name.c_str());
  if (slot->lock >= 0) ::close(slot->lock);
  *slot = Channel{};
}

bool Console::read_file_line(std::int16_t channel, std::string& line) {
  Channel* slot = channel_slot(channel);
  line.clear();
  if (slot == nullptr || slot->file == nullptr || !slot->reading) return false;
  // A read error is no end of the file: the data after it would be missing unnoticed.
  errno = 0;
  int c = std::fgetc(slot->file);
  if (c == EOF && std::ferror(slot->file) != 0) file_fault(slot->name, failure());
  if (c == EOF) return false;
  while (c != EOF && c != '\n') {
    if (line.size() < kMaxLine) line += static_cast<char>(c);
    c = std::fgetc(slot->file);
  }
  if (c == EOF && std::ferror(slot->file) != 0) file_fault(slot->name, failure());
  clean_line(line);
  return true;
}

bool Console::writes_in_place(std::int16_t channel) const {
  return connected(channel) && channels_[static_cast<size_t>(channel)].in_place;
}

bool Console::read_back(std::int16_t channel, std::string& text) {
  Channel* slot = channel_slot(channel);
  text.clear();
  if (slot == nullptr || slot->file == nullptr || slot->reading || std::fflush(slot->file) != 0) return false;
  std::FILE* file = std::fopen(slot->temp_name.c_str(), "rb");
  if (file == nullptr) return false;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok;
}

void Console::write_file_text(std::int16_t channel, std::string_view text) {
  Channel* slot = channel_slot(channel);
  // A device or a pipe shows the report in step with the screen.
  if (slot->in_place) flush_screen();
  bytes_written_ += static_cast<long long>(text.size());
  const bool injected = fail_writes_after >= 0 && bytes_written_ > fail_writes_after;
  errno = 0;
  bool failed = injected || std::fwrite(text.data(), 1, text.size(), slot->file) != text.size();
  if (!failed && slot->in_place && std::fflush(slot->file) != 0) failed = true;
  if (failed) {
    const int error = injected ? ENOSPC : failure();
    Channel failing = *slot;
    *slot = Channel{};
    std::fclose(failing.file);
    if (!failing.in_place) ::unlink(failing.temp_name.c_str());
    if (failing.lock >= 0) ::close(failing.lock);
    file_fault(failing.name, error);
  }
}

void Console::abandon_all() {
  for (std::int16_t ch = 1; ch < kChannelCount; ++ch) {
    Channel& slot = channels_[static_cast<size_t>(ch)];
    if (slot.file == nullptr) continue;
    std::fclose(slot.file);
    if (!slot.reading && !slot.in_place) ::unlink(slot.temp_name.c_str());
    if (slot.lock >= 0) ::close(slot.lock);
    slot = Channel{};
  }
}

void Console::close_all() {
  for (std::int16_t ch = 1; ch < kChannelCount; ++ch) close(ch);
}

}  // namespace vorta
