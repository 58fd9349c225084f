// The files of a session that are not plain files in a plain folder: links, devices, pipes and
// sockets named as outputs or as the basic data file, read errors, saves that must survive a
// power cut, and temporary files left by a killed run.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "session/program_flow.hpp"
#include "support/files.hpp"
#include "support/paths.hpp"
#include "support/run.hpp"
#include "support/session_driver.hpp"

namespace vorta {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::run_binary;
using testing::run_session;
using testing::test_data;
using testing::WorkFolder;

// Activity 3 with the tractor up to the print file's name.
const std::string kComputeTractor = "3\ntractor.dat\nN\n11\nA\n";
// After the print file: no terminal copy, the default result file, the end.
const std::string kRestOfTheRun = "N\n\n0\n";
// Activity 2 with the tractor, every value kept, no further correction, save: up to the name.
const std::string kSaveTractor = [] {
  std::string answers = "2\ntractor.dat\n";
  for (int k = 0; k < 29; ++k) answers += "/\n";
  return answers + "N\nA\n";
}();

constexpr const char* kPrintTitle = "VYUZITI PREVODOVYCH STUPNU";

mode_t kind(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

void make_socket(const fs::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

bool root() { return ::geteuid() == 0; }

// Runs the program binary, ended if it waits longer than a few seconds (status 124 then).
testing::SessionResult run_binary_within(const std::string& keyboard) {
  const test::Outcome outcome =
      test::run_in(fs::current_path(), "timeout 10 " + test::shell_quoted(test::vorta_binary()), keyboard);
  testing::SessionResult result;
  result.exit_status = outcome.exit_code;
  result.screen = outcome.out + outcome.err;
  return result;
}

// A link is followed: the file it leads to gets the report and the link stays. A pipe that is
// read gets the report; one that nobody reads, a socket and a folder are refused and stay.
TEST(SpecialFiles, OutputsOfAComputation) {
  struct Case {
    const char* what;
    std::function<void(const WorkFolder&)> prepare;
    std::string answers;  // the print file's name and the answers after it
    int exit_status;
    const char* shown;  // on the screen, or nullptr
    std::function<void(const WorkFolder&)> check;
  } cases[] = {
      {"a link to an existing print file",
       [](const WorkFolder& f) {
         f.put("old.txt", "old\n");
         fs::create_symlink("old.txt", f.path() / "link.txt");
       },
       "link.txt\nA\n" + kRestOfTheRun, 0, nullptr,
       [](const WorkFolder& f) {
         EXPECT_EQ(kind(f.path() / "link.txt"), S_IFLNK);
         EXPECT_NE(f.get("old.txt").find(kPrintTitle), std::string::npos);
       }},
      {"a link into another folder, to a file not there yet",
       [](const WorkFolder& f) {
         fs::create_directory(f.path() / "reports");
         fs::create_directory(f.path() / "links");
         fs::create_symlink("../reports/new.txt", f.path() / "links" / "link.txt");
       },
       "links/link.txt\n" + kRestOfTheRun, 0, nullptr,
       [](const WorkFolder& f) {
         EXPECT_EQ(kind(f.path() / "links" / "link.txt"), S_IFLNK);
         EXPECT_NE(f.get("reports/new.txt").find(kPrintTitle), std::string::npos);
         EXPECT_EQ(std::distance(fs::directory_iterator(f.path() / "reports"), fs::directory_iterator()), 1);
       }},
      {"a pipe that nobody reads", [](const WorkFolder& f) { ::mkfifo((f.path() / "pipe").c_str(), 0600); },
       "pipe\nA\n" + kRestOfTheRun, 2, "VORTA? CHYBA SOUBORU pipe: ROURU NIKDO NECTE\n",
       [](const WorkFolder& f) {
         EXPECT_EQ(kind(f.path() / "pipe"), S_IFIFO);
         EXPECT_FALSE(f.has("VORTA.TXT"));
       }},
      {"a socket", [](const WorkFolder& f) { make_socket(f.path() / "sock"); }, "sock\nA\n" + kRestOfTheRun, 2,
       "VORTA? CHYBA SOUBORU sock: NENI OBYCEJNY SOUBOR, ALE SOKET\n",
       [](const WorkFolder& f) { EXPECT_EQ(kind(f.path() / "sock"), S_IFSOCK); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkFolder folder;
    folder.put("tractor.dat", test_data("tractor.dat"));
    c.prepare(folder);
    auto result = run_session(kComputeTractor + c.answers);
    EXPECT_EQ(result.exit_status, c.exit_status) << result.screen;
    if (c.shown != nullptr) {
      EXPECT_NE(result.screen.find(c.shown), std::string::npos) << result.screen;
    }
    c.check(folder);
  }
}

TEST(SpecialFiles, APipeThatIsReadGetsTheReport) {
  WorkFolder folder;
  folder.put("tractor.dat", test_data("tractor.dat"));
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  // The reader is there before the program opens the pipe; the pipe holds the whole report.
  const int reader = ::open("pipe", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_GE(::fcntl(reader, F_SETPIPE_SZ, 1 << 20), 1 << 20);
  auto result = run_session(kComputeTractor + "pipe\nA\n" + kRestOfTheRun);
  std::string received;
  char buffer[4096];
  for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) received.append(buffer, static_cast<size_t>(n));
  ::close(reader);
  EXPECT_EQ(result.exit_status, 0) << result.screen;
  EXPECT_EQ(kind("pipe"), S_IFIFO);
  EXPECT_NE(received.find(kPrintTitle), std::string::npos);
  EXPECT_NE(received.find("CAS JIZDY:"), std::string::npos);  // the last page whole
}

// Device nodes can be made only by root.
TEST(SpecialFiles, DevicesAsOutputs) {
  if (!root()) GTEST_SKIP() << "making device nodes needs root";
  WorkFolder folder;
  folder.put("tractor.dat", test_data("tractor.dat"));
  // A character device (a second node of the null device) is written in place and stays. A
  // container may deny root the making of nodes, or mount the folder without devices.
  if (::mknod("null", S_IFCHR | 0666, makedev(1, 3)) != 0)
    GTEST_SKIP() << "device nodes cannot be made here: " << std::strerror(errno);
  if (const int probe = ::open("null", O_WRONLY); probe >= 0)
    ::close(probe);
  else
    GTEST_SKIP() << "device nodes cannot be opened in this folder: " << std::strerror(errno);
  auto written = run_session(kComputeTractor + "null\nA\n" + kRestOfTheRun);
  EXPECT_EQ(written.exit_status, 0) << written.screen;
  EXPECT_EQ(kind("null"), S_IFCHR);
  EXPECT_TRUE(folder.has("VORTA.TXT"));
  // A block device is refused and stays (a loop device number that no disk answers to).
  if (::mknod("disk", S_IFBLK | 0600, makedev(7, 250)) != 0)
    GTEST_SKIP() << "block device nodes cannot be made here: " << std::strerror(errno);
  auto refused = run_session(kComputeTractor + "disk\nA\n" + kRestOfTheRun);
  EXPECT_EQ(refused.exit_status, 2);
  EXPECT_NE(refused.screen.find("VORTA? CHYBA SOUBORU disk: NENI OBYCEJNY SOUBOR, ALE BLOKOVE ZARIZENI\n"),
            std::string::npos)
      << refused.screen;
  EXPECT_EQ(kind("disk"), S_IFBLK);
}

// The save of the basic data follows a link and writes a pipe in place like the reports.
TEST(SpecialFiles, TheBasicDataSavedThroughALinkAndIntoAPipe) {
  WorkFolder folder;
  folder.put("tractor.dat", test_data("tractor.dat"));
  folder.put("kept.dat", "old\n");
  fs::create_symlink("kept.dat", folder.path() / "link.dat");
  auto linked = run_session(kSaveTractor + "link.dat\nA\nN\n0\n");
  EXPECT_EQ(linked.exit_status, 0) << linked.screen;
  EXPECT_EQ(kind("link.dat"), S_IFLNK);
  EXPECT_EQ(folder.get("kept.dat"), test_data("tractor.dat"));

  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  const int reader = ::open("pipe", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  auto piped = run_session(kSaveTractor + "pipe\nA\nN\n0\n");
  std::string received(8192, '\0');
  const ssize_t n = ::read(reader, received.data(), received.size());
  ::close(reader);
  received.resize(n > 0 ? static_cast<size_t>(n) : 0);
  EXPECT_EQ(piped.exit_status, 0) << piped.screen;
  EXPECT_EQ(received, test_data("tractor.dat"));
}

// One file named twice: the result file by another spelling of the print file, or by a link to
// it, is refused as the same name is, and asked again; a save the system refuses (a folder, a
// socket) says why and asks again for a name, and the data are saved under the next. A
// read-only file the user agreed to overwrite is replaced, its mode kept.
TEST(SpecialFiles, OneFileByAnyNameAndARefusedSaveAskedAgain) {
  WorkFolder folder;
  folder.put("tractor.dat", test_data("tractor.dat"));
  fs::create_symlink("x.txt", folder.path() / "to-x.txt");
  for (const char* other : {"./x.txt", "to-x.txt"}) {
    SCOPED_TRACE(other);
    auto result = run_session(kComputeTractor + "x.txt\nN\n" + other + "\nvysledky.txt\n0\n");
    EXPECT_EQ(result.exit_status, 0) << result.screen;
    EXPECT_NE(result.screen.find("VORTA: TENTO SOUBOR JE JIZ ZVOLEN PRO TISK, ZADEJTE JINE JMENO"), std::string::npos)
        << result.screen;
    EXPECT_NE(folder.get("x.txt").find(kPrintTitle), std::string::npos);
    EXPECT_TRUE(folder.has("vysledky.txt"));
    fs::remove(folder.path() / "x.txt");
    fs::remove(folder.path() / "vysledky.txt");
  }

  fs::create_directory(folder.path() / "slozka");
  make_socket(folder.path() / "sock");
  folder.put("chraneny.dat", "old\n");
  fs::permissions(folder.path() / "chraneny.dat", fs::perms::owner_read | fs::perms::group_read);
  // Refused twice, then saved; no corrections in between.
  auto saved = run_session(kSaveTractor + "slozka\nA\nN\nA\nsock\nA\nN\nA\nchraneny.dat\nA\nN\n0\n");
  EXPECT_EQ(saved.exit_status, 0) << saved.screen;
  EXPECT_NE(saved.screen.find("VORTA? DATA NEULOZENA: CHYBA SOUBORU slozka: NENI OBYCEJNY SOUBOR, ALE ADRESAR\n"),
            std::string::npos)
      << saved.screen;
  EXPECT_NE(saved.screen.find("VORTA? DATA NEULOZENA: CHYBA SOUBORU sock: NENI OBYCEJNY SOUBOR, ALE SOKET\n"),
            std::string::npos)
      << saved.screen;
  EXPECT_EQ(folder.get("chraneny.dat"), test_data("tractor.dat"));
  EXPECT_EQ(fs::status(folder.path() / "chraneny.dat").permissions(),
            fs::perms::owner_read | fs::perms::group_read);
}

// The program's own output redirected to a file, named as the print file (the name /dev/stdout
// leads to): the report joins the dialogue instead of replacing the file that holds it.
TEST(SpecialFiles, ThePrintFileOnTheProgramsOwnOutput) {
  WorkFolder folder;
  folder.put("tractor.dat", test_data("tractor.dat"));
  auto result = run_binary(kComputeTractor + "/proc/self/fd/1\nA\n" + kRestOfTheRun);
  EXPECT_EQ(result.exit_status, 0) << result.screen;
  const size_t name = result.screen.find("/proc/self/fd/1\n");
  const size_t print = result.screen.find(kPrintTitle);
  const size_t stop = result.screen.find("STOP 7777");
  ASSERT_NE(name, std::string::npos) << result.screen;
  EXPECT_NE(print, std::string::npos);
  EXPECT_LT(name, print);
  EXPECT_LT(print, stop);
  EXPECT_NE(stop, std::string::npos);
}

// Only a regular file holds basic data: anything else is named and the name asked again, and
// nothing waits on it (a pipe without a writer would block an ordinary open for ever).
TEST(SpecialFiles, BasicDataThatAreNoRegularFile) {
  struct Case {
    const char* name;
    std::function<void(const WorkFolder&)> make;
    const char* kind;
  } cases[] = {
      {"folder.dat", [](const WorkFolder& f) { fs::create_directory(f.path() / "folder.dat"); }, "ADRESAR"},
      {"pipe.dat", [](const WorkFolder& f) { ::mkfifo((f.path() / "pipe.dat").c_str(), 0600); }, "ROURA"},
      {"/dev/null", [](const WorkFolder&) {}, "ZNAKOVE ZARIZENI"},
      {"sock.dat", [](const WorkFolder& f) { make_socket(f.path() / "sock.dat"); }, "SOKET"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkFolder folder;
    folder.put("tractor.dat", test_data("tractor.dat"));
    c.make(folder);
    auto result = run_binary_within("3\n" + std::string(c.name) + "\ntractor.dat\nN\n11\nA\nN\nN\n\n0\n");
    EXPECT_EQ(result.exit_status, 0) << result.screen;
    const std::string refusal =
        "VORTA? NENI OBYCEJNY SOUBOR, ALE " + std::string(c.kind) + ": " + c.name + "\n\nVORTA? VSTUP:";
    EXPECT_NE(result.screen.find(refusal), std::string::npos) << result.screen;
    EXPECT_EQ(result.screen.find("KONEC VSTUPNICH DAT"), std::string::npos);
    EXPECT_TRUE(folder.has("VORTA.TXT"));  // then computed
  }
}

// A read error is no end of the file: the program stops on it like on any file fault. The
// memory file of the process is a regular file that cannot be read from its beginning.
TEST(SpecialFiles, AReadErrorOfTheBasicDataStopsTheProgram) {
  if (!fs::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc";
  WorkFolder folder;
  auto result = run_session("3\n/proc/self/mem\n0\n");
  EXPECT_EQ(result.exit_status, 2);
  EXPECT_NE(result.screen.find("VORTA? CHYBA SOUBORU /proc/self/mem: Input/output error\n"), std::string::npos)
      << result.screen;
  EXPECT_EQ(result.screen.find("KONEC VSTUPNICH DAT"), std::string::npos);
}

// A file that cannot be put in place at the stop is a file fault, not a silent loss: here the
// print file's name has become a folder when the input ends at the table question, the echo of
// the input written to the print file.
TEST(SpecialFiles, AFileThatCannotBePutInPlaceAtTheStop) {
  WorkFolder folder;
  folder.put("tractor.dat", test_data("tractor.dat"));
  struct KeyboardThenFolder : std::streambuf {
    std::string text = kComputeTractor + "print.txt\nA\n\n";
    explicit KeyboardThenFolder() { setg(text.data(), text.data(), text.data() + text.size()); }
    int underflow() override {
      fs::create_directory("print.txt");
      return traits_type::eof();
    }
  } typed;
  std::istream keyboard(&typed);
  std::ostringstream screen;
  int status;
  {
    Console console(keyboard, screen);
    console.echo_answers = true;
    status = run_program(console);
  }
  EXPECT_EQ(status, 2);
  EXPECT_NE(screen.str().find("VORTA? CHYBA SOUBORU print.txt: Is a directory\n"), std::string::npos) << screen.str();
  EXPECT_EQ(screen.str().find("STOP 51"), std::string::npos);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2);  // no temporary
}

// The saved basic data are on the disk before they replace the old file; the reports need not
// be. A disk that fails to sync fails the save and leaves the old file whole.
TEST(Durability, TheSaveIsSyncedTheReportsNot) {
  struct Case {
    const char* what;
    std::string keyboard;
    int exit_status;
  } cases[] = {
      // A save the disk refuses is said, and the dialogue goes on: no corrections, no second
      // save, no computation, the end.
      {"the save", kSaveTractor + "vorta.dat\nA\nN\nN\nN\n0\n", 0},
      {"print and result file", kComputeTractor + "print.txt\n" + kRestOfTheRun, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkFolder folder;
    folder.put("tractor.dat", test_data("tractor.dat"));
    folder.put("vorta.dat", "old\n");
    std::istringstream keyboard(c.keyboard);
    std::ostringstream screen;
    int status;
    {
      Console console(keyboard, screen);
      console.echo_answers = true;
      console.sync_to_disk = [](int) {
        errno = EIO;
        return -1;
      };
      status = run_program(console);
    }
    EXPECT_EQ(status, c.exit_status) << screen.str();
    EXPECT_EQ(folder.get("vorta.dat"), "old\n");
    if (std::string(c.what) == "the save") {
      EXPECT_NE(screen.str().find("VORTA? DATA NEULOZENA: CHYBA SOUBORU vorta.dat: Input/output error\n"),
                std::string::npos)
          << screen.str();
    } else {
      EXPECT_TRUE(folder.has("print.txt") && folder.has("VORTA.TXT"));
    }
  }
}

// A save on a disk that is really full (a small memory file system of a private mount, where
// the system lets one be made): the disk refuses the lines when they leave the memory, and the
// save names that, not a read-back that cannot be done.
TEST(Durability, ASaveOnAFullDisk) {
  WorkFolder folder;
  folder.put("tractor.dat", test_data("tractor.dat"));
  folder.put("keyboard", kSaveTractor + "vorta.dat\nA\nN\nN\nN\n0\n");
  fs::create_directory("disk");
  const std::string script =
      "mount -t tmpfs -o size=32k tmpfs disk || exit 77; cd disk && cp ../tractor.dat . && echo old > vorta.dat && "
      "{ cat /dev/zero > filler 2> /dev/null; true; } && '" +
      test::vorta_binary() +
      "' < ../keyboard > ../screen 2>&1; echo $? > ../status; cp vorta.dat ../kept; ls > ../names";
  const int raw = std::system(("unshare -rm sh -c \"" + script + "\" 2> /dev/null").c_str());
  if (!WIFEXITED(raw) || WEXITSTATUS(raw) != 0 || !folder.has("status"))
    GTEST_SKIP() << "no private mount of a memory file system here";
  const std::string screen = folder.get("screen");
  EXPECT_EQ(folder.get("status"), "0\n") << screen;
  const size_t message = screen.find("VORTA? DATA NEULOZENA: CHYBA SOUBORU vorta.dat: No space left on device\n");
  ASSERT_NE(message, std::string::npos) << screen;
  EXPECT_NE(screen.find("DALSI OPRAVY", message), std::string::npos) << screen;
  EXPECT_EQ(folder.get("kept"), "old\n");
  EXPECT_EQ(folder.get("names"), "filler\ntractor.dat\nvorta.dat\n");  // no temporary left
}

// A temporary file whose writer was killed goes with the next save of the same name; one that
// a running save still holds, and those of other names, stay.
TEST(Durability, TemporaryFilesOfAKilledSaveAreRemoved) {
  WorkFolder folder;
  folder.put("tractor.dat", test_data("tractor.dat"));
  const char* stale[] = {"vorta.dat.vorta-a1B2c3", "vorta.dat.vorta-ZZZZZZ"};
  const char* kept[] = {"vorta.dat.vorta-held00", "other.dat.vorta-a1B2c3", "vorta.dat.vorta-a1B2", "vorta.dat.orig"};
  for (const char* name : stale) folder.put(name, "half");
  for (const char* name : kept) folder.put(name, "keep");
  const int held = ::open("vorta.dat.vorta-held00", O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);  // a save of another run, still writing
  auto result = run_session(kSaveTractor + "vorta.dat\nN\n0\n");
  ::close(held);
  EXPECT_EQ(result.exit_status, 0) << result.screen;
  EXPECT_EQ(folder.get("vorta.dat"), test_data("tractor.dat"));
  for (const char* name : stale) EXPECT_FALSE(folder.has(name)) << name;
  for (const char* name : kept) EXPECT_EQ(folder.get(name), "keep") << name;
}

}  // namespace
}  // namespace vorta
