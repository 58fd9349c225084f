#include "study/input_files.hpp"

#include <cerrno>
#include <cstring>

namespace vorta::study {

std::string read_input(const std::string& path, std::uint64_t limit, const char* what, std::string& text) {
  const files::InputFault fault = files::read_input_file(path, limit, text);
  if (!fault) return {};
  std::string reason;
  switch (fault.cause) {
    case files::InputCause::NotAFile:
      // A folder is named by the system's words, as the message of a folder has always been.
      reason = fault.kind == files::Kind::Folder ? std::strerror(EISDIR)
                                                 : "neni obycejny soubor, ale " + files::kind_name(fault.kind);
      break;
    case files::InputCause::TooLarge: reason = "vetsi nez " + std::to_string(fault.limit / 1024) + " KiB"; break;
    default:
      reason = std::strerror(fault.error != 0 ? fault.error : EIO);
      break;
  }
  return std::string("soubor ") + what + " nelze cist (" + reason + ")";
}

}  // namespace vorta::study
