// The output file module on its own: what reaches the target and when, what stays when an
// output is abandoned or fails, and how special files are taken.
#include "files/output_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "support/session_driver.hpp"

namespace vorta::files {
namespace {

namespace fs = std::filesystem;
using vorta::testing::WorkFolder;

// The names in the working folder, sorted.
std::vector<std::string> names() {
  std::vector<std::string> list;
  for (const auto& entry : fs::directory_iterator(".")) list.push_back(entry.path().filename().string());
  std::sort(list.begin(), list.end());
  return list;
}

TEST(OutputFile, TheTargetChangesOnlyWhenCommitted) {
  WorkFolder folder;
  folder.put("out.txt", "old");
  {
    OutputFile output;
    ASSERT_FALSE(output.open("out.txt"));
    EXPECT_EQ(output.way(), Way::Replacing);
    ASSERT_FALSE(output.write("new "));
    ASSERT_FALSE(output.write(std::string(100000, 'x')));  // more than the buffer holds
    EXPECT_EQ(folder.get("out.txt"), "old");
    std::string so_far;
    ASSERT_TRUE(output.read_back(so_far));
    EXPECT_EQ(so_far.size(), 100004u);
    ASSERT_FALSE(output.commit());
    EXPECT_EQ(folder.get("out.txt"), "new " + std::string(100000, 'x'));
  }
  // Abandoned, by call or by leaving the scope: the old content stays, no temporary is left.
  for (bool by_call : {true, false}) {
    OutputFile output;
    ASSERT_FALSE(output.open("out.txt"));
    ASSERT_FALSE(output.write("lost"));
    ASSERT_FALSE(output.flush());
    if (by_call)
      output.abandon();
    else
      output = OutputFile();
    EXPECT_EQ(folder.get("out.txt"), "new " + std::string(100000, 'x'));
    EXPECT_EQ(names(), std::vector<std::string>{"out.txt"});
  }
}

TEST(OutputFile, LinksAreFollowedAndStay) {
  WorkFolder folder;
  fs::create_directory("reports");
  folder.put("reports/old.txt", "old");
  fs::create_symlink("reports/old.txt", "link.txt");
  fs::create_symlink("reports/new.txt", "dangling.txt");
  for (const char* name : {"link.txt", "dangling.txt"}) {
    OutputFile output;
    ASSERT_FALSE(output.open(name));
    ASSERT_FALSE(output.write(name));
    ASSERT_FALSE(output.commit());
    EXPECT_TRUE(fs::is_symlink(name));
    EXPECT_EQ(folder.get(name), name);
  }
  EXPECT_EQ(names(), (std::vector<std::string>{"dangling.txt", "link.txt", "reports"}));
  EXPECT_EQ(std::distance(fs::directory_iterator("reports"), fs::directory_iterator()), 2);
}

// What a name that is no regular file gives: the way it is written, or the fault.
TEST(OutputFile, SpecialFiles) {
  struct Case {
    const char* what;
    std::function<std::string()> make;  // the name
    Cause cause;
    Kind kind;
    int error;  // of the open, or of the write when the open succeeds
  } cases[] = {
      {"a folder",
       [] {
         fs::create_directory("dir");
         return std::string("dir");
       },
       Cause::NotAFile, Kind::Folder, EISDIR},
      {"a socket",
       [] {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::snprintf(address.sun_path, sizeof address.sun_path, "sock");
         EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
         ::close(fd);
         return std::string("sock");
       },
       Cause::NotAFile, Kind::Socket, EINVAL},
      {"a FIFO nobody reads",
       [] {
         ::mkfifo("fifo", 0600);
         return std::string("fifo");
       },
       Cause::NoReader, Kind::Fifo, ENXIO},
      {"a missing folder", [] { return std::string("no/out.txt"); }, Cause::System, Kind::Missing, ENOENT},
      {"a link loop",
       [] {
         fs::create_symlink("loop", "loop");
         return std::string("loop");
       },
       Cause::System, Kind::Missing, ELOOP},
      // As root, a node of its own: a fault here must not replace the system's device.
      {"a full device",
       [] {
         return ::geteuid() == 0 && ::mknod("full", S_IFCHR | 0666, makedev(1, 7)) == 0 ? std::string("full")
                                                                                        : std::string("/dev/full");
       },
       Cause::System, Kind::CharacterDevice, ENOSPC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkFolder folder;
    const std::string name = c.make();
    OutputFile output;
    Fault fault = output.open(name);
    if (!fault) {
      EXPECT_EQ(output.way(), Way::InPlace);
      fault = output.write("text");
      EXPECT_FALSE(output.is_open());
    }
    EXPECT_EQ(fault.cause, c.cause);
    EXPECT_EQ(fault.kind, c.kind);
    EXPECT_EQ(fault.error, c.error);
    if (name != "/dev/full") {
      EXPECT_EQ(names().size(), name.starts_with("no/") ? 0u : 1u);
    }
  }
}

TEST(OutputFile, AFifoThatIsReadIsWrittenInPlace) {
  WorkFolder folder;
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  const int reader = ::open("fifo", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  OutputFile output;
  ASSERT_FALSE(output.open("fifo"));
  EXPECT_EQ(output.way(), Way::InPlace);
  ASSERT_FALSE(output.write("at once"));
  char received[16] = {};
  EXPECT_EQ(::read(reader, received, sizeof received), 7);  // before the commit
  EXPECT_EQ(std::string(received), "at once");
  ASSERT_FALSE(output.commit());
  ::close(reader);
  // The reader has gone: a write fault, not the end of the program.
  const int second_reader = ::open("fifo", O_RDONLY | O_NONBLOCK);
  ASSERT_FALSE(output.open("fifo"));
  ::close(second_reader);
  const Fault fault = output.write("nobody");
  EXPECT_EQ(fault.cause, Cause::System);
  EXPECT_EQ(fault.error, EPIPE);
}

// The output must not replace an input: the same file under another name, or a name not there
// yet that leads to the same place.
TEST(OutputFile, AnInputIsNoOutput) {
  WorkFolder folder;
  folder.put("in.dat", "input");
  fs::create_directory("sub");
  fs::create_symlink("../in.dat", "sub/link.dat");
  fs::create_hard_link("in.dat", "hard.dat");
  const std::vector<std::string> inputs = {"other.dat", "in.dat", "sub/../later.dat"};
  OutputOptions options;
  options.inputs = inputs;
  for (const auto& [name, refused, index] : {std::tuple{"sub/link.dat", true, 1u},
                                             {"hard.dat", true, 1u},
                                             {"./later.dat", true, 2u},
                                             {"out.dat", false, 0u}}) {
    SCOPED_TRACE(name);
    OutputFile output;
    const Fault fault = output.open(name, options);
    EXPECT_EQ(fault.cause, refused ? Cause::IsInput : Cause::None);
    if (refused) {
      EXPECT_EQ(fault.input, index);
    }
  }
  EXPECT_EQ(folder.get("in.dat"), "input");
}

// A name that is the temporary of an output still open is written through that output: a
// writer given the temporary's name adds to it instead of replacing it.
TEST(OutputFile, TheTemporaryOfAnOpenOutputIsJoined) {
  WorkFolder folder;
  OutputFile held;
  ASSERT_FALSE(held.open("report.txt"));
  {
    OutputFile writer;
    ASSERT_FALSE(writer.open(held.temporary()));
    EXPECT_EQ(writer.way(), Way::Joined);
    ASSERT_FALSE(writer.write("through the temporary"));
    ASSERT_FALSE(writer.commit());
  }
  EXPECT_FALSE(fs::exists("report.txt"));
  ASSERT_FALSE(held.commit());
  EXPECT_EQ(folder.get("report.txt"), "through the temporary");
  EXPECT_EQ(names(), std::vector<std::string>{"report.txt"});
}

// A durable output is on the disk before it replaces the old file: a disk that fails to sync
// leaves the old file whole. Stale temporaries of the name go, one still locked stays.
TEST(OutputFile, DurableOutputAndStaleTemporaries) {
  WorkFolder folder;
  folder.put("data.dat", "old");
  folder.put("data.dat.tmpAbC123", "stale");
  folder.put("data.dat.tmpHeld00", "held");
  folder.put("data.dat.vorta-AbC123", "another program's");
  const int held = ::open("data.dat.tmpHeld00", O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  OutputOptions options;
  options.durable = true;
  options.remove_stale = true;
  options.temporary_mark = ".tmp";
  int syncs = 0;
  options.sync = [&syncs](int) {
    ++syncs;
    errno = EIO;
    return -1;
  };
  OutputFile output;
  ASSERT_FALSE(output.open("data.dat", options));
  ASSERT_FALSE(output.write("new"));
  const Fault fault = output.commit();
  ::close(held);
  EXPECT_EQ(fault.error, EIO);
  EXPECT_EQ(syncs, 1);
  EXPECT_EQ(folder.get("data.dat"), "old");
  EXPECT_EQ(names(), (std::vector<std::string>{"data.dat", "data.dat.tmpHeld00", "data.dat.vorta-AbC123"}));
}

// A replaced file keeps the mode and owner the user gave it; a file nobody may write is refused
// unless replacing it is asked for; a link another user put in a shared sticky folder is not
// followed.
TEST(OutputFile, ReplacedFilesKeepWhatTheUserSet) {
  WorkFolder folder;
  folder.put("private.txt", "old");
  ASSERT_EQ(::chmod("private.txt", 0600), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown("private.txt", 65534, 65534), 0);
  }
  auto replace = [](const char* name, const OutputOptions& options = {}) {
    OutputFile output;
    Fault fault = output.open(name, options);
    if (!fault) fault = output.write("new");
    if (!fault) fault = output.commit();
    return fault;
  };
  EXPECT_FALSE(replace("private.txt"));
  struct stat info {};
  ASSERT_EQ(::stat("private.txt", &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  if (root) {
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
  }
  EXPECT_EQ(folder.get("private.txt"), "new");

  folder.put("read-only.txt", "old");
  ASSERT_EQ(::chmod("read-only.txt", 0444), 0);
  const Fault refused = replace("read-only.txt");
  EXPECT_EQ(refused.cause, Cause::ReadOnly);
  EXPECT_EQ(refused.error, EACCES);
  EXPECT_EQ(folder.get("read-only.txt"), "old");
  OutputOptions asked;
  asked.replace_read_only = true;
  EXPECT_FALSE(replace("read-only.txt", asked));
  EXPECT_EQ(folder.get("read-only.txt"), "new");
  ASSERT_EQ(::stat("read-only.txt", &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0444u);
  EXPECT_EQ(names(), (std::vector<std::string>{"private.txt", "read-only.txt"}));

  if (!root) GTEST_SKIP() << "a link of another user needs root to be made";
  fs::create_directory("shared");
  ASSERT_EQ(::chmod("shared", 01777), 0);
  folder.put("target.txt", "mine");
  fs::create_symlink("../target.txt", "shared/link.txt");
  ASSERT_EQ(::lchown("shared/link.txt", 65534, 65534), 0);
  EXPECT_EQ(replace("shared/link.txt").cause, Cause::ForeignLink);
  EXPECT_EQ(folder.get("target.txt"), "mine");
  ASSERT_EQ(::lchown("shared/link.txt", 0, 0), 0);  // the runner's own link is followed
  EXPECT_FALSE(replace("shared/link.txt"));
  EXPECT_EQ(folder.get("target.txt"), "new");
}

}  // namespace
}  // namespace vorta::files
