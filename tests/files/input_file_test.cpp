// Reading an input file whole: only a regular file within the caller's limit, nothing that
// could hold the program or fill its memory.
#include "files/input_file.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "support/session_driver.hpp"

namespace vorta::files {
namespace {

namespace fs = std::filesystem;
using vorta::testing::WorkFolder;

TEST(InputFile, ARegularFileIsReadWholeUpToTheLimit) {
  WorkFolder folder;
  const std::string content =
      std::string("MOTOR\r\n\0\xff", 9) + std::string(70000, 'x');  // any bytes, past a read's chunk
  folder.put("vehicle.dat", content);
  folder.put("empty.dat", "");
  fs::create_symlink("vehicle.dat", folder.path() / "link.dat");
  std::string text = "left over";
  for (const char* name : {"vehicle.dat", "link.dat"}) {
    EXPECT_FALSE(read_input_file(name, content.size(), text)) << name;
    EXPECT_EQ(text, content) << name;
  }
  EXPECT_FALSE(read_input_file("empty.dat", 0, text));
  EXPECT_EQ(text, "");

  // One byte more than the limit is refused, naming the size found and the limit.
  text = "left over";
  const InputFault fault = read_input_file("vehicle.dat", content.size() - 1, text);
  EXPECT_EQ(fault.cause, InputCause::TooLarge);
  EXPECT_EQ(fault.error, EFBIG);
  EXPECT_EQ(fault.size, content.size());
  EXPECT_EQ(fault.limit, content.size() - 1);
  EXPECT_EQ(text, "");
}

// A file whose size the system does not tell (0 in /proc) is still cut at the limit.
TEST(InputFile, AFileOfUnknownSizeIsNotReadPastTheLimit) {
  if (!fs::exists("/proc/self/maps")) GTEST_SKIP() << "no /proc";
  std::string text;
  const InputFault fault = read_input_file("/proc/self/maps", 16, text);
  EXPECT_EQ(fault.cause, InputCause::TooLarge);
  EXPECT_EQ(fault.size, 17u);
  EXPECT_EQ(fault.limit, 16u);
  EXPECT_EQ(text, "");
  EXPECT_FALSE(read_input_file("/proc/self/maps", 1 << 24, text));
  EXPECT_NE(text.find("[stack]"), std::string::npos);
}

void make_socket(const fs::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

// Anything but a regular file is refused by its kind at once: a FIFO without a writer, or with
// one that never writes, would hold a reader for ever, /dev/zero would fill the memory.
TEST(InputFile, SpecialFilesAreRefusedByTheirKindWithoutWaiting) {
  WorkFolder folder;
  fs::create_directory("folder.dat");
  ASSERT_EQ(::mkfifo("pipe.dat", 0600), 0);
  ASSERT_EQ(::mkfifo("written.dat", 0600), 0);
  const int reader = ::open("written.dat", O_RDONLY | O_NONBLOCK);
  const int writer = ::open("written.dat", O_WRONLY);  // a writer that never writes
  ASSERT_GE(writer, 0);
  fs::create_symlink("pipe.dat", "link.dat");
  make_socket(folder.path() / "sock.dat");
  struct Case {
    const char* name;
    Kind kind;
    int error;
  } cases[] = {
      {"folder.dat", Kind::Folder, EISDIR}, {"pipe.dat", Kind::Fifo, EINVAL},
      {"written.dat", Kind::Fifo, EINVAL},  {"link.dat", Kind::Fifo, EINVAL},
      {"sock.dat", Kind::Socket, EINVAL},   {"/dev/zero", Kind::CharacterDevice, EINVAL},
  };
  for (const Case& c : cases) {
    std::string text = "left over";
    const InputFault fault = read_input_file(c.name, 1 << 20, text);
    EXPECT_EQ(fault.cause, InputCause::NotAFile) << c.name;
    EXPECT_EQ(fault.kind, c.kind) << c.name;
    EXPECT_EQ(fault.error, c.error) << c.name;
    EXPECT_EQ(text, "") << c.name;
  }
  ::close(writer);
  ::close(reader);
}

TEST(InputFile, SystemFaultsCarryTheirErrorNumber) {
  WorkFolder folder;
  folder.put("locked.dat", "data");
  ::chmod("locked.dat", 0);
  struct Case {
    const char* name;
    int error;
  } cases[] = {{"missing.dat", ENOENT}, {"missing/vehicle.dat", ENOENT}, {"", ENOENT}, {"locked.dat", EACCES}};
  for (const Case& c : cases) {
    if (c.error == EACCES && ::geteuid() == 0) continue;  // root reads any file
    std::string text;
    const InputFault fault = read_input_file(c.name, 100, text);
    EXPECT_EQ(fault.cause, InputCause::System) << c.name;
    EXPECT_EQ(fault.error, c.error) << c.name;
  }
  // A read that fails once the file is open: the memory of the process cannot be read from
  // its beginning.
  if (fs::exists("/proc/self/mem")) {
    std::string text;
    const InputFault fault = read_input_file("/proc/self/mem", 100, text);
    EXPECT_EQ(fault.cause, InputCause::System);
    EXPECT_EQ(fault.error, EIO);
  }
}

}  // namespace
}  // namespace vorta::files
