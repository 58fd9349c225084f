#include "files/input_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace vorta::files {

namespace {

// The errno of a failed call, never 0.
int failure() { return errno != 0 ? errno : EIO; }

InputFault system_fault(int error) { return {InputCause::System, error, Kind::Missing, 0, 0}; }

InputFault not_a_file(mode_t mode) {
  const Kind kind = kind_of(mode);
  return {InputCause::NotAFile, kind == Kind::Folder ? EISDIR : EINVAL, kind, 0, 0};
}

InputFault too_large(std::uint64_t size, std::uint64_t limit) {
  return {InputCause::TooLarge, EFBIG, Kind::Regular, size, limit};
}

std::uint64_t size_of(const struct stat& info) {
  return info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

// Closes the descriptor when the reading ends, however it ends.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

InputFault read_input_file(const std::string& path, std::uint64_t limit, std::string& text) {
  text.clear();
  // The kind is looked at before the file is opened: opening a device can act on it.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return system_fault(failure());
  if (!S_ISREG(info.st_mode)) return not_a_file(info.st_mode);
  if (size_of(info) > limit) return too_large(size_of(info), limit);

  const Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  if (file.fd < 0) return system_fault(failure());
  // Another file may have taken the name since it was looked at.
  if (::fstat(file.fd, &info) != 0) return system_fault(failure());
  if (!S_ISREG(info.st_mode)) return not_a_file(info.st_mode);
  if (size_of(info) > limit) return too_large(size_of(info), limit);

  // One byte more than the limit tells a file that has grown, or whose size was not known.
  const std::uint64_t most = limit < UINT64_MAX ? limit + 1 : limit;
  text.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size_of(info) + 1, most)));
  std::uint64_t got = 0;
  for (;;) {
    if (got == text.size()) {
      if (got == most) break;
      text.resize(static_cast<std::size_t>(std::min<std::uint64_t>(std::max<std::uint64_t>(2 * got, 4096), most)));
    }
    const ssize_t n = ::read(file.fd, text.data() + got, text.size() - static_cast<std::size_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = failure();
      text.clear();
      return system_fault(error);
    }
    if (n == 0) break;
    got += static_cast<std::uint64_t>(n);
  }
  if (got > limit) {
    text.clear();
    return too_large(std::max(got, size_of(info)), limit);
  }
  text.resize(static_cast<std::size_t>(got));
  return {};
}

}  // namespace vorta::files
