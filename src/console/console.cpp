#include "console/console.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <istream>
#include <ostream>

#include "console/program_stop.hpp"
#include "format/charset.hpp"

namespace vorta {

namespace {

// A typed line longer than this is cut: no answer of the program needs more.
constexpr size_t kMaxLine = 4096;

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

// What a file that is not a regular file is, in the dialogue's capitals.
std::string not_regular(files::Kind kind) {
  std::string text = "NENI OBYCEJNY SOUBOR, ALE " + files::kind_name(kind);
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Why an output cannot be written, in the dialogue's words.
std::string fault_reason(const files::Fault& fault) {
  switch (fault.cause) {
    case files::Cause::NoReader: return "ROURU NIKDO NECTE";
    case files::Cause::NotAFile: return not_regular(fault.kind);
    case files::Cause::IsInput: return "JE TO VSTUPNI SOUBOR";
    case files::Cause::ReadOnly: return "SOUBOR JE JEN PRO CTENI";
    case files::Cause::ForeignLink: return "ODKAZ JINEHO UZIVATELE VE SDILENE SLOZCE SE NENASLEDUJE";
    default: return std::strerror(fault.error != 0 ? fault.error : EIO);
  }
}

[[noreturn]] void file_fault(std::string_view name, const files::Fault& fault) {
  file_fault(name, fault_reason(fault));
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
  if (!connected(channel) || channel_slot(channel)->reading()) return;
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
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

Channel* Console::channel_slot(std::int16_t channel) {
  if (channel <= kTerminal || channel >= kChannelCount) return nullptr;
  return &channels_[static_cast<size_t>(channel)];
}

bool Console::connected(std::int16_t channel) const {
  if (channel <= kTerminal || channel >= kChannelCount) return false;
  return channels_[static_cast<size_t>(channel)].open();
}

std::string Console::channel_name(std::int16_t channel) const {
  return connected(channel) ? channels_[static_cast<size_t>(channel)].name : std::string();
}

// A regular file (or none) gets its new content through a temporary file beside it (beside
// the file a symbolic link leads to) that replaces it when the channel is closed; a character
// device or a pipe is written in place, the program's own output redirected to the file is
// joined; anything else stops the program.
void Console::create(std::int16_t channel, std::string_view name) {
  if (std::string fault = try_create(channel, name); !fault.empty()) file_fault(path_of(name), fault);
}

std::string Console::try_create(std::int16_t channel, std::string_view name) {
  Channel* slot = channel_slot(channel);
  if (slot == nullptr) return {};
  close(channel);
  const std::string path = path_of(name);
  // The basic data hold what the user typed: they must survive a power cut after the save, and
  // a save removes the temporary files of one whose writer has gone (the reports are written
  // anew at every computation and need not look for them).
  files::OutputOptions options;
  options.durable = channel == kBasicDataOut;
  options.remove_stale = channel == kBasicDataOut;
  options.sync = sync_to_disk;
  // The dialogue asks before it replaces a file of the name (the default result file excepted,
  // which is the program's own): a file made read-only is replaced once the user said so.
  options.replace_read_only = true;
  files::OutputFile output;
  if (const files::Fault fault = output.open(path, options)) return fault_reason(fault);
  *slot = Channel{};
  slot->output = std::move(output);
  slot->name = path;
  return {};
}

bool Console::open_existing(std::int16_t channel, std::string_view name) {
  Channel* slot = channel_slot(channel);
  if (slot == nullptr) return false;
  close(channel);
  std::string path = path_of(name);
  // Only a regular file holds basic data. It is opened without waiting, so that a pipe put
  // in its place since cannot hold the program either.
  struct stat info {};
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
    notice("VORTA? " + not_regular(files::kind_of(info.st_mode)) + ": " + path);
    return false;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    const int error = errno;
    ::close(fd);
    file_fault(path, error);
  }
  *slot = Channel{};
  slot->file = file;
  slot->name = path;
  return true;
}

void Console::close(std::int16_t channel) {
  const std::string name = channel_name(channel);
  if (std::string fault = try_close(channel); !fault.empty()) file_fault(name, fault);
}

std::string Console::try_close(std::int16_t channel) {
  Channel* slot = channel_slot(channel);
  if (slot == nullptr || !slot->open()) return {};
  Channel closing = std::move(*slot);
  *slot = Channel{};
  if (closing.reading()) {
    std::fclose(closing.file);
    return {};
  }
  // Created for a computation that never wrote to it: the old file stays.
  if (!closing.written) {
    closing.output.abandon();
    return {};
  }
  if (closing.held_fault != 0) {
    closing.output.abandon();
    return std::strerror(closing.held_fault);
  }
  if (const files::Fault fault = closing.output.commit()) return fault_reason(fault);
  return {};
}

bool Console::same_file(std::string_view a, std::string_view b) const {
  return files::same_output(path_of(a), path_of(b));
}

int Console::write_out(std::int16_t channel) {
  Channel* slot = channel_slot(channel);
  if (slot == nullptr || !slot->output.is_open()) return 0;
  const files::Fault fault =
      slot->held_fault != 0 ? files::Fault{files::Cause::System, slot->held_fault} : slot->output.flush();
  if (!fault) return 0;
  slot->output.abandon();
  *slot = Channel{};
  return fault.error != 0 ? fault.error : EIO;
}

void Console::close_and_delete(std::int16_t channel) {
  Channel* slot = channel_slot(channel);
  if (slot == nullptr || !slot->open()) return;
  if (slot->reading()) {
    std::fclose(slot->file);
    ::unlink(slot->name.c_str());
  }
  slot->output.abandon();
  *slot = Channel{};
}

bool Console::read_file_line(std::int16_t channel, std::string& line) {
  Channel* slot = channel_slot(channel);
  line.clear();
  if (slot == nullptr || !slot->reading()) return false;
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
  return connected(channel) && channels_[static_cast<size_t>(channel)].output.is_open() &&
         channels_[static_cast<size_t>(channel)].output.way() != files::Way::Replacing;
}

bool Console::read_back(std::int16_t channel, std::string& text) {
  Channel* slot = channel_slot(channel);
  text.clear();
  return slot != nullptr && slot->output.is_open() && slot->held_fault == 0 && slot->output.read_back(text);
}

void Console::write_file_text(std::int16_t channel, std::string_view text) {
  Channel* slot = channel_slot(channel);
  // A device or a pipe shows the report in step with the screen.
  if (slot->output.way() != files::Way::Replacing) flush_screen();
  slot->written = true;
  bytes_written_ += static_cast<long long>(text.size());
  const bool injected = fail_writes_after >= 0 && bytes_written_ > fail_writes_after;
  if (injected && slot->output.way() == files::Way::Replacing) {
    // A file's text waits in memory: the full disk shows when it is written out.
    slot->held_fault = ENOSPC;
    return;
  }
  const files::Fault fault = injected ? files::Fault{files::Cause::System, ENOSPC} : slot->output.write(text);
  if (fault) {
    Channel failing = std::move(*slot);
    *slot = Channel{};
    failing.output.abandon();
    file_fault(failing.name, fault);
  }
}

void Console::abandon_all() {
  for (std::int16_t ch = 1; ch < kChannelCount; ++ch) {
    Channel& slot = channels_[static_cast<size_t>(ch)];
    if (slot.reading()) std::fclose(slot.file);
    slot.output.abandon();
    slot = Channel{};
  }
}

void Console::close_all() {
  for (std::int16_t ch = 1; ch < kChannelCount; ++ch) close(ch);
}

}  // namespace vorta
