#include "console/console.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <istream>
#include <ostream>

#include "console/charset.hpp"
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

// Writes all of a text to a descriptor. A screen that cannot be written to loses the text, as
// a failed standard stream would.
void write_all(int descriptor, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(descriptor, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

// What the screen buffer may hold before it is written out unasked.
constexpr std::size_t kScreenBuffer = 8192;

[[noreturn]] void file_fault(std::string_view name, int error) {
  stop_program({}, kExitFileFault,
               "VORTA? CHYBA SOUBORU " + std::string(name) + ": " + std::strerror(error));
}

}  // namespace

void stop_program(std::string stop_text, int exit_status, std::string message) {
  throw ProgramStop{std::move(stop_text), std::move(message), exit_status};
}

Console::Console(std::istream& keyboard, std::ostream& screen)
    : clock(local_date), keyboard_(&keyboard), screen_(&screen) {}

Console::Console(int keyboard_descriptor, int screen_descriptor)
    : clock(local_date), keyboard_descriptor_(keyboard_descriptor), screen_descriptor_(screen_descriptor) {}

Console::~Console() { close_all(); }

void Console::show(std::string_view text) {
  if (screen_ != nullptr) {
    screen_->write(text.data(), static_cast<std::streamsize>(text.size()));
    return;
  }
  if (screen_buffer_.size() + text.size() > kScreenBuffer) flush_screen();
  screen_buffer_.append(text);
}

void Console::flush_screen() {
  if (screen_ != nullptr) {
    screen_->flush();
    return;
  }
  write_all(screen_descriptor_, screen_buffer_);
  screen_buffer_.clear();
}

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

void Console::notice(std::string_view text) { write_terminal_line(" " + std::string(text), false); }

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

void Console::create(std::int16_t channel, std::string_view name) {
  Channel* slot = channel_slot(channel);
  if (slot == nullptr) return;
  close(channel);
  std::string path = path_of(name);
  struct stat info{};
  if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) file_fault(path, EISDIR);
  // The content goes to a temporary file beside the target and replaces it only when it is
  // complete, so an interrupted write never leaves a half-written or missing file.
  std::string temp = path + ".vorta-XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) file_fault(path, errno);
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    int error = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    file_fault(path, error);
  }
  slot->file = file;
  slot->name = path;
  slot->temp_name = temp;
  slot->reading = false;
}

void Console::open_existing(std::int16_t channel, std::string_view name) {
  Channel* slot = channel_slot(channel);
  if (slot == nullptr) return;
  close(channel);
  std::string path = path_of(name);
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) file_fault(path, errno);
  slot->file = file;
  slot->name = path;
  slot->temp_name.clear();
  slot->reading = true;
}

void Console::close(std::int16_t channel) {
  Channel* slot = channel_slot(channel);
  if (slot == nullptr || slot->file == nullptr) return;
  std::FILE* file = slot->file;
  slot->file = nullptr;
  if (slot->reading) {
    std::fclose(file);
    return;
  }
  bool ok = std::fflush(file) == 0 && std::ferror(file) == 0;
  int error = errno;
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && std::rename(slot->temp_name.c_str(), slot->name.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(slot->temp_name.c_str());
    file_fault(slot->name, error == 0 ? EIO : error);
  }
}

void Console::close_and_delete(std::int16_t channel) {
  Channel* slot = channel_slot(channel);
  if (slot == nullptr || slot->file == nullptr) return;
  std::fclose(slot->file);
  slot->file = nullptr;
  if (slot->reading)
    ::unlink(slot->name.c_str());
  else
    ::unlink(slot->temp_name.c_str());
}

bool Console::read_file_line(std::int16_t channel, std::string& line) {
  Channel* slot = channel_slot(channel);
  line.clear();
  if (slot == nullptr || slot->file == nullptr || !slot->reading) return false;
  int c = std::fgetc(slot->file);
  if (c == EOF) return false;
  while (c != EOF && c != '\n') {
    if (line.size() < kMaxLine) line += static_cast<char>(c);
    c = std::fgetc(slot->file);
  }
  clean_line(line);
  return true;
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
  bytes_written_ += static_cast<long long>(text.size());
  const bool injected = fail_writes_after >= 0 && bytes_written_ > fail_writes_after;
  if (injected || std::fwrite(text.data(), 1, text.size(), slot->file) != text.size()) {
    int error = injected ? ENOSPC : errno;
    std::fclose(slot->file);
    slot->file = nullptr;
    ::unlink(slot->temp_name.c_str());
    file_fault(slot->name, error == 0 ? EIO : error);
  }
}

void Console::abandon_all() {
  for (std::int16_t ch = 1; ch < kChannelCount; ++ch) {
    Channel& slot = channels_[static_cast<size_t>(ch)];
    if (slot.file == nullptr) continue;
    std::fclose(slot.file);
    slot.file = nullptr;
    if (!slot.reading) ::unlink(slot.temp_name.c_str());
  }
  flush_screen();
}

void Console::close_all() {
  for (std::int16_t ch = 1; ch < kChannelCount; ++ch) {
    Channel& slot = channels_[static_cast<size_t>(ch)];
    if (slot.file == nullptr) continue;
    // At a stop the files keep what was written; a failure here can only be dropped.
    std::fclose(slot.file);
    slot.file = nullptr;
    if (!slot.reading) std::rename(slot.temp_name.c_str(), slot.name.c_str());
  }
  flush_screen();
}

}  // namespace vorta
