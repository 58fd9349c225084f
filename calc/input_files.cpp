/*
 * Turns the fault of a size-limited file read into a Czech message for the user, or an empty
 * string when the read succeeded; kind_name names the kind of a non-regular file for that message.
 */
#include "input_files.hpp"

#include <cerrno>
#include <cstring>

namespace vorta::calc {

std::string kind_name(files::Kind kind) {
  switch (kind) {
    case files::Kind::Folder: return "adresar";
    case files::Kind::Fifo: return "roura";
    case files::Kind::CharacterDevice: return "znakove zarizeni";
    case files::Kind::BlockDevice: return "blokove zarizeni";
    case files::Kind::Socket: return "soket";
    default: return "zvlastni soubor";
  }
}

std::string read_input(const std::string& path, std::uint64_t limit, const char* what, std::string& text) {
  const files::InputFault fault = files::read_input_file(path, limit, text);
  if (!fault) return {};
  std::string reason;
  switch (fault.cause) {
    case files::InputCause::NotAFile:
      // A folder is named by the system's words, as the message of a folder has always been.
      reason = fault.kind == files::Kind::Folder ? std::strerror(EISDIR)
                                                 : "neni obycejny soubor, ale " + kind_name(fault.kind);
      break;
    // The limit is shown in whole KiB, rounded down: a limit of 1048576 bytes reads "vetsi nez
    // 1024 KiB".
    case files::InputCause::TooLarge: reason = "vetsi nez " + std::to_string(fault.limit / 1024) + " KiB"; break;
    default:
      // A missing file gets a short message that leaves out `what`.
      if (fault.error == ENOENT) return "soubor nelze cist";
      // An error code of 0 falls back to EIO, so the reason is never empty.
      reason = std::strerror(fault.error != 0 ? fault.error : EIO);
      break;
  }
  return std::string("soubor ") + what + " nelze cist (" + reason + ")";
}

}  // namespace vorta::calc
