// An output file of a program: the place its complete content is put.
//
// A regular file (or a name not there yet) gets its content through a temporary file beside
// it, locked while it is written, that replaces it only when complete, so an interrupted run
// never leaves a half-written or missing file. A symbolic link is followed: the file it leads
// to is replaced and the link stays; a link to a file not there yet makes that file. A
// character device or a FIFO is written in place (a FIFO that nobody reads is refused at once,
// it never holds the program). A file the program already holds open for writing (its own
// standard output or error redirected to the file, or the temporary of one of its outputs not
// yet finished) is joined rather than replaced, so that nothing written to it is lost. Folders,
// sockets and block devices are refused. Every write, close and rename is checked.
//
// Faults are data (what went wrong, the system's error number and the kind of file named):
// each program words its own messages.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace vorta::files {

/// What a named file is.
enum class Kind { Missing, Regular, Folder, Fifo, CharacterDevice, BlockDevice, Socket, Other };

/// The kind of file a mode (st_mode) describes.
Kind kind_of(mode_t mode);

/// What a file that is not a regular file is, in the words of the messages of the programs
/// without a dialogue: "adresar", "roura", "znakove zarizeni", ...
std::string kind_name(Kind kind);

enum class Cause {
  None,
  System,    ///< a system call failed; `error` is its errno
  NotAFile,  ///< the name is a folder, a socket, a block device or another special file (`kind`)
  NoReader,  ///< a FIFO that nobody reads
  IsInput,   ///< the output is one of the inputs (`input` is its index among them)
  ReadOnly,  ///< a file whose permissions forbid writing it, replaced only when asked (EACCES)
  ForeignLink,  ///< a link of another user in a shared sticky folder, not followed (EACCES)
};

/// Why an output cannot be written. `error` is an errno also for refusals (EISDIR, ENXIO, EEXIST
/// and so on), so that a program may word every fault from it alone.
struct Fault {
  Cause cause = Cause::None;
  int error = 0;
  Kind kind = Kind::Missing;
  std::size_t input = 0;
  explicit operator bool() const { return cause != Cause::None; }
};

/// How the content reaches the named file.
enum class Way {
  Replacing,  ///< a temporary file that replaces the target when committed
  InPlace,    ///< a character device or a FIFO, written as it comes
  Joined,     ///< a file the program already holds open for writing, written through it
};

struct OutputOptions {
  /// Brings the file to disk before it replaces the old one, and the folder after the rename,
  /// so that the new content survives a power cut (data the user typed).
  bool durable = false;
  /// Removes temporary files of the same target left by writers that have gone (their lock can
  /// be taken). Costs a look through the folder.
  bool remove_stale = false;
  /// Files the output must not be: the same file (device and inode), or for names not there
  /// yet the same path once links and folders are resolved.
  std::span<const std::string> inputs;
  /// What comes between the target's name and the six characters that tell its temporaries
  /// apart ("report.txt.vorta-a1B2c3"); the stale temporaries looked for are named alike.
  std::string_view temporary_mark = ".vorta-";
  /// Brings a file or a folder, given by its descriptor, to disk; returns 0 or -1 with errno
  /// set. Empty: fsync.
  std::function<int(int)> sync;
  /// Replaces a file whose permissions forbid writing it (its mode and owner are kept as for
  /// any replaced file); without it such a file is refused (Cause::ReadOnly).
  bool replace_read_only = false;
};

/// Whether following the links of a path passes a link that the kernel's protection of shared
/// folders would not follow: one in a sticky, world-writable folder owned neither by the runner
/// nor by the folder's owner.
bool follows_foreign_link(const std::string& path);

/// Whether an output of this name may be replaced by the program: not when the links to it pass
/// a link of another user in a shared folder (Cause::ForeignLink), nor, unless
/// `replace_read_only`, when it is a file nobody may write (Cause::ReadOnly).
Fault replaceable(const std::string& path, bool replace_read_only);

/// Whether two names stand for one file: the same file when both are there (links followed),
/// else the same path once links and folders are resolved.
bool same_output(const std::string& a, const std::string& b);

class OutputFile {
 public:
  OutputFile() = default;
  /// An output neither committed nor abandoned is abandoned: an old file of the name stays.
  ~OutputFile();
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  /// Opens `path` for writing (an output still open is abandoned first).
  [[nodiscard]] Fault open(const std::string& path, const OutputOptions& options = {});
  /// Adds text. A device, a FIFO and the program's own output get it at once; a file gets it
  /// when the buffer fills, at flush() or at commit(). After a fault the output is abandoned.
  [[nodiscard]] Fault write(std::string_view text);
  /// Writes out what the buffer holds. After a fault the output is abandoned.
  [[nodiscard]] Fault flush();
  /// Completes the output: writes out the buffer, syncs (durable), closes and renames the
  /// temporary onto the target. After a fault the temporary is removed and an old file of the
  /// name stays as it was. The output is closed either way.
  [[nodiscard]] Fault commit();
  /// The first half of commit(): writes out the buffer, syncs (durable) and closes, keeping the
  /// temporary and its lock, so that several outputs can all be made complete before any of
  /// them replaces its target. After a fault the temporary is removed.
  [[nodiscard]] Fault finish();
  /// The second half of commit(): renames a finished temporary onto the target (durable: and
  /// syncs the folder). After a fault the temporary is removed.
  [[nodiscard]] Fault place();
  /// Closes the output and removes its temporary: an old file of the name stays as it was.
  void abandon();

  bool is_open() const { return fd_ >= 0; }
  Way way() const { return way_; }
  /// The name as given to open().
  const std::string& path() const { return path_; }
  /// The file the temporary replaces (the named file, or the one its links lead to).
  const std::string& target() const { return target_; }
  /// Where the content grows until it is committed; empty unless replacing.
  const std::string& temporary() const { return temporary_; }
  /// Reads what has been written so far (the temporary file's content). False when the output
  /// is not replacing or the text cannot be read.
  bool read_back(std::string& text);

 private:
  Fault fail(int error);
  Fault open_in_place(const std::string& path, Kind kind);
  bool join(const struct stat& named);
  Fault open_replacing(const std::string& path, std::string_view mark);
  void keep_mode_and_owner(int fd) const;
  Fault write_out(std::string_view text);
  void release();

  int fd_ = -1;
  int lock_ = -1;  ///< holds the lock on the temporary until it has replaced the target
  Kind kind_ = Kind::Missing;
  Way way_ = Way::Replacing;
  bool write_through_ = false;
  bool registered_ = false;
  bool durable_ = false;
  bool finished_ = false;  ///< closed by finish(), its temporary waiting for place()
  std::function<int(int)> sync_;
  std::string path_, target_, temporary_;
  std::string buffer_;
};

/// A content that waits, closed, for the end of a long run (one of thousands of print files of
/// a study, which cannot all stay open): written whole into a new file `temporary` (never one
/// already there, never through a link) and closed; the temporary is removed after a fault.
/// `durable`: the file and its folder are brought to disk before it counts as written.
[[nodiscard]] Fault write_waiting(const std::string& temporary, std::string_view text, bool durable = false);
/// Puts a waiting temporary in place of the file `path` names (its links followed). A temporary
/// that is not there is no fault; after a fault the temporary is removed.
[[nodiscard]] Fault place_waiting(const std::string& temporary, const std::string& path);
/// Brings a folder ("" the working one) to disk, so that the files renamed in it stay renamed
/// after a power cut; 0 or the errno of a failure (a file system that cannot is no fault).
int sync_folder(const std::string& folder);

/// The file a path names once the symbolic links of its last part are followed; a link to a
/// file not there yet gives that file's path.
std::string link_target(std::string path);

/// Removes the temporary files of `target` (named with `mark` as OutputOptions::temporary_mark)
/// whose writers have gone: their lock can be taken.
void remove_stale_temporaries(const std::string& target, std::string_view mark = ".vorta-");

}  // namespace vorta::files
