// An input file of a program (a vehicle's basic data, a job, a result file, a document): read
// whole into memory, and only when it is a regular file of at most the size the caller allows.
//
// A folder, a FIFO, a device or a socket is refused by its kind before anything is read, and
// nothing waits on it: the file is opened without blocking and checked again once open, so that
// a FIFO put in its place meanwhile cannot hold the program either. A file larger than the
// limit is refused, also when it grows while it is read or its size is not known beforehand
// (files of /proc say 0): no more than the limit and one byte is ever read.
//
// Faults are data (what went wrong, the system's error number, the kind of file, the sizes):
// each program words its own messages.
#pragma once

#include <cstdint>
#include <string>

#include "files/output_file.hpp"

namespace vorta::files {

enum class InputCause {
  None,
  System,    ///< a system call failed (the file is missing, cannot be opened or read); `error` is its errno
  NotAFile,  ///< a folder, a FIFO, a device, a socket or another special file (`kind`)
  TooLarge,  ///< more than `limit` bytes (`size` is what was found)
};

/// Why an input cannot be read. `error` is an errno also for refusals (EISDIR for a folder,
/// EINVAL for another special file, EFBIG for a file too large).
struct InputFault {
  InputCause cause = InputCause::None;
  int error = 0;
  Kind kind = Kind::Missing;
  std::uint64_t size = 0;   ///< the size found, for TooLarge: at least limit + 1
  std::uint64_t limit = 0;  ///< the limit the caller gave, for TooLarge
  explicit operator bool() const { return cause != InputCause::None; }
};

/// Reads the whole file `path` (symbolic links followed) into `text`, which is emptied first
/// and left empty after a fault. At most `limit` bytes are accepted.
[[nodiscard]] InputFault read_input_file(const std::string& path, std::uint64_t limit, std::string& text);

}  // namespace vorta::files
