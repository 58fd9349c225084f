// The terminal and the file channels of one program run.
//
// Channel 0 is the terminal; 1 to 4 are files (basic data for reading, print file, basic data
// for writing, result file). On the terminal the first character of every line is a line
// control that is not shown: a blank starts an ordinary line, "$" leaves the cursor at the end
// of the line for the answer. In files every character is written.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "files/output_file.hpp"
#include "format/layout.hpp"
#include "format/record_sink.hpp"
#include "record/status_codes.hpp"

namespace vorta {

/// A file connected to a channel: one being read, or an output being written.
struct Channel {
  std::FILE* file = nullptr;  ///< the file being read
  files::OutputFile output;   ///< the file being written
  std::string name;           ///< file name as typed, trailing blanks removed
  bool written = false;       ///< something has been written to the output since it was created
  int held_fault = 0;         ///< an injected fault of a file, raised when its text would reach the disk
  bool reading() const { return file != nullptr; }
  bool open() const { return file != nullptr || output.is_open(); }
};

/// Terminal, keyboard, files and clock of one program run. Tests build one over string
/// streams and a fixed date; the program builds one over the descriptors of its standard input
/// and output.
class Console final : public RecordSink {
 public:
  Console(std::istream& keyboard, std::ostream& screen);
  /// Reads and writes the descriptors directly: starting the standard streams would cost more
  /// than a whole computation.
  Console(int keyboard_descriptor, int screen_descriptor);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // --- settings -------------------------------------------------------------------------
  /// Write each answer line after its prompt (answers piped from a file), so that the
  /// transcript of a scripted session reads like the interactive one.
  bool echo_answers = false;
  /// The terminal speaks UTF-8: typed text is converted to code page 1250 and texts are
  /// converted back on the screen.
  bool utf8_terminal = false;
  /// The local date; replaceable so that tests get a fixed one.
  std::function<Date()> clock;
  /// Maps a typed file name to the path used; the program uses names as typed, a test harness
  /// fed with arbitrary bytes keeps every file inside its own folder.
  std::function<std::string(const std::string&)> confine_name;
  /// Fault injection for tests: file writes fail with "no space left" once this many bytes
  /// have been written to files (negative: never). A device or a pipe fails at the write; a
  /// file, whose text is held in memory first, when the text would reach the disk (write_out(),
  /// read_back(), close()), as on a full disk.
  long long fail_writes_after = -1;
  /// Brings a file or a folder, given by its descriptor, to disk; returns 0 or -1 with errno
  /// set. Tests inject a failing disk; a harness writing thousands of files may skip it.
  std::function<int(int)> sync_to_disk;
  /// Where a notice goes once the screen cannot be written: standard error. Tests collect it.
  std::function<void(std::string_view)> error_output;

  // --- writing --------------------------------------------------------------------------
  /// Writes one layout with its values on a channel. An unconnected channel swallows it.
  void write(std::int16_t channel, Layout layout, std::span<const Value> values) override;
  using RecordSink::write;
  /// A notice without a layout: one blank, then the text. Once the screen has failed, the
  /// notice goes to the error output instead.
  void notice(std::string_view text);
  /// Writes out what the screen still holds. A screen that cannot be written stops the
  /// program like a file fault (once; later output is dropped).
  void flush();

  // --- reading the keyboard -------------------------------------------------------------
  /// Reads one line of the keyboard, without its line end. Returns false at the end of input.
  bool read_line(std::string& line);
  /// Reads one line of text typed by the user (a designation): converted to code page 1250
  /// when the terminal speaks UTF-8.
  bool read_text_line(std::string& line);

  // --- files ----------------------------------------------------------------------------
  /// Trailing blanks of a 34-character name field are not part of the name.
  static std::string trimmed_name(std::string_view name);
  /// The path a typed name stands for.
  std::string path_of(std::string_view name) const;
  bool file_exists(std::string_view name) const;
  /// Connects a file to the channel for writing. A regular file (or none) gets its new
  /// content through a temporary file beside it, following a symbolic link to the file it
  /// names; a character device or a pipe is written in place. Anything else, a pipe that
  /// nobody reads, or any other failure stops the program with a message naming the file
  /// (this never returns then).
  void create(std::int16_t channel, std::string_view name);
  /// Connects an existing regular file to the channel for reading. Anything else (a folder,
  /// a device, a pipe) is refused with a notice and false, without waiting on it; a file that
  /// cannot be opened stops the program.
  [[nodiscard]] bool open_existing(std::int16_t channel, std::string_view name);
  /// As create(), but a file the system refuses leaves the channel unconnected and gives the
  /// reason in the dialogue's words, so that the name can be asked again; empty when connected.
  [[nodiscard]] std::string try_create(std::int16_t channel, std::string_view name);
  /// As close(), but a file that cannot be completed gives the reason instead of stopping the
  /// program (an old file of the name stays as it was); empty when closed.
  [[nodiscard]] std::string try_close(std::int16_t channel);
  /// Whether two typed names stand for one file ("x.txt", "./x.txt", a link to it).
  bool same_file(std::string_view a, std::string_view b) const;
  /// Closes the channel. An output replaces the old file of its name only when something has
  /// been written to it: one created but left empty (the input ended before the computation
  /// wrote to it) is dropped and an old file of the name stays as it was. A file that cannot be
  /// completed stops the program.
  void close(std::int16_t channel);
  void close_and_delete(std::int16_t channel);
  /// Writes out what the file being written on the channel still holds in memory. Returns 0,
  /// or the system's error number (a full disk): the file is then dropped, an old file of the
  /// name stays as it was, and the channel is free.
  [[nodiscard]] int write_out(std::int16_t channel);
  bool connected(std::int16_t channel) const;
  /// The channel writes a device or a pipe directly, with no file behind it to read back.
  bool writes_in_place(std::int16_t channel) const;
  /// Name of the file connected to a channel (empty when none).
  std::string channel_name(std::int16_t channel) const;
  /// Reads one line from a file opened for reading. Returns false at its end; a read error
  /// stops the program like any file fault.
  bool read_file_line(std::int16_t channel, std::string& line);
  /// Reads back what has been written so far to the file being written on the channel (the
  /// file that replaces the named one when it is closed). False when the channel writes no file
  /// or the text cannot be read back.
  bool read_back(std::int16_t channel, std::string& text);

  /// Closes every file with its contents kept (the program stop), as close() does: outputs
  /// nothing has been written to yet replace nothing. A file that cannot be completed stops the
  /// program; the files after it stay open for abandon_all().
  void close_all();
  /// Closes every file, dropping files not yet complete: an existing file of the same name
  /// stays as it was (the stop after a file fault).
  void abandon_all();

 private:
  void write_terminal_line(std::string_view line, bool open);
  void show(std::string_view text);
  void write_out_screen();
  void flush_screen();
  bool read_keyboard_line(std::string& line);
  void write_file_text(std::int16_t channel, std::string_view text);
  Channel* channel_slot(std::int16_t channel);

  // The keyboard and the screen: streams, or descriptors with the console's own buffers.
  std::istream* keyboard_ = nullptr;
  std::ostream* screen_ = nullptr;
  int keyboard_descriptor_ = -1;
  int screen_descriptor_ = -1;
  std::string keyboard_buffer_;
  std::size_t keyboard_next_ = 0;
  std::string screen_buffer_;
  int screen_error_ = 0;              ///< the first error of the screen, 0 while it works
  bool screen_fault_raised_ = false;  ///< the program has been stopped for it
  bool cursor_at_line_start_ = true;
  long long bytes_written_ = 0;
  std::array<Channel, kChannelCount> channels_{};
  RenderedText rendered_;  ///< the text of the current write, its storage kept between writes
};

}  // namespace vorta
