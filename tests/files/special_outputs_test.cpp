// Special files named as the output of each program, run as the real binaries: the dialogue
// driven by piped answers, vorta-calc with a JSON document and with a print file, and
// vorta-graf with its page. Links are followed and stay, devices and pipes are written in
// place and stay, folders and sockets are refused and stay, the program's own output is
// joined, and a disk that cannot take the file leaves the old one whole. No case leaves a
// temporary file. Device nodes need root; those cases are skipped with a message otherwise.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <linux/capability.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/paths.hpp"
#include "support/session_driver.hpp"

namespace vorta {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::test_data;
using testing::WorkFolder;

bool root() { return ::geteuid() == 0; }

// How a program is run for one case.
struct RunSetup {
  std::string name;         // the output named
  std::string skip;         // why the case cannot run here
  bool read_fifo = false;   // a reader holds the FIFO `name` open while the program runs
  std::string stdout_file;  // the program's standard output goes to this file
  rlim_t file_size_limit = RLIM_INFINITY;
  bool without_dac_override = false;  // root as an ordinary user before folder permissions
};

struct Outcome {
  int status = -1;
  std::string messages;  // standard output (unless sent to a file) and standard error
  std::string fifo;      // what the reader of the FIFO received
};

void drop_dac_override() { ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0); }

// Runs a binary in the working folder with `answers` on its standard input.
Outcome run(const std::vector<std::string>& args, const std::string& answers, const RunSetup& setup) {
  int input[2], output[2], errors[2];
  if (::pipe(input) != 0 || ::pipe(output) != 0 || ::pipe(errors) != 0) return {};
  const int reader = setup.read_fifo ? ::open(setup.name.c_str(), O_RDONLY | O_NONBLOCK) : -1;
  if (reader >= 0) ::fcntl(reader, F_SETPIPE_SZ, 1 << 20);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(input[0], STDIN_FILENO);
    if (setup.stdout_file.empty())
      ::dup2(output[1], STDOUT_FILENO);
    else
      ::dup2(::open(setup.stdout_file.c_str(), O_WRONLY | O_TRUNC), STDOUT_FILENO);
    ::dup2(errors[1], STDERR_FILENO);
    if (reader >= 0) ::close(reader);
    for (int fd : {input[0], input[1], output[0], output[1], errors[0], errors[1]}) ::close(fd);
    if (setup.file_size_limit != RLIM_INFINITY) {
      const rlimit limit{setup.file_size_limit, setup.file_size_limit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the program
    }
    if (setup.without_dac_override) drop_dac_override();
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(input[0]);
  ::close(output[1]);
  ::close(errors[1]);
  (void)!::write(input[1], answers.data(), answers.size());
  ::close(input[1]);
  Outcome result;
  std::vector<std::pair<int, std::string*>> sources = {{output[0], &result.messages}, {errors[0], &result.messages}};
  if (reader >= 0) sources.emplace_back(reader, &result.fifo);
  // Standard output and error read as their text arrives until the program has closed both (it
  // has ended), and the FIFO's reader alongside, without waiting on it: the program may never
  // open it. A program that never ends holds the test until the test runner's time limit.
  std::vector<pollfd> watched = {{output[0], POLLIN, 0}, {errors[0], POLLIN, 0}};
  if (reader >= 0) watched.push_back({reader, POLLIN, 0});
  auto text_of = [&](int fd) {
    return std::ranges::find(sources, fd, &std::pair<int, std::string*>::first)->second;
  };
  char buffer[65536];
  for (int open_pipes = 2; open_pipes > 0;) {
    if (::poll(watched.data(), watched.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (pollfd& p : watched) {
      if (p.fd < 0 || p.revents == 0) continue;
      const ssize_t n = ::read(p.fd, buffer, sizeof buffer);
      if (n > 0) {
        text_of(p.fd)->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        // Closed by its writer: watched no more (a negative descriptor is skipped by poll).
        if (p.fd != reader) --open_pipes;
        p.fd = -1;
      }
    }
  }
  if (reader >= 0)
    for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) result.fifo.append(buffer, static_cast<size_t>(n));
  for (auto& [fd, text] : sources) ::close(fd);
  int raw = 0;
  ::waitpid(child, &raw, 0);
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return result;
}

// One program, with the output under test in its own option or answer.
struct Program {
  const char* name;
  std::function<std::vector<std::string>(const std::string& output)> args;
  std::function<std::string(const std::string& output)> answers;
  const char* written;  // a text of the output written
  const char* after;    // what the program writes on its standard output after the output, or ""
  int fault_status;
};

const Program kPrograms[] = {
    {"vorta", [](const std::string&) { return std::vector<std::string>{test::vorta_binary()}; },
     [](const std::string& output) {
       // Activity 3 with the tractor; the print file, confirmed when it exists; no terminal
       // copy, the default result file, the end.
       struct stat info {};
       return "3\ntractor.dat\nN\n11\nA\n" + output + "\n" + (::stat(output.c_str(), &info) == 0 ? "A\n" : "") +
              "N\n\n0\n";
     },
     "VYUZITI PREVODOVYCH STUPNU", "STOP 7777", 2},
    {"vorta-calc --json",
     [](const std::string& output) {
       return std::vector<std::string>{test::calc_binary(), "tractor.dat", "-c", "11", "--json", output};
     },
     [](const std::string&) { return std::string(); }, "\"program\": \"vorta-calc\"", "", 2},
    {"vorta-calc --print",
     [](const std::string& output) {
       return std::vector<std::string>{test::calc_binary(), "tractor.dat", "-c", "11", "--print", output};
     },
     [](const std::string&) { return std::string(); }, "VYUZITI PREVODOVYCH STUPNU", "", 2},
    {"vorta-graf",
     [](const std::string& output) {
       return std::vector<std::string>{test::graf_binary(), "typical.txt", "-o", output};
     },
     [](const std::string&) { return std::string(); }, "<!DOCTYPE html>", "vorta-graf: stranka stdout", 1},
};

mode_t kind(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

ino_t inode(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Temporary files left anywhere in the working folder.
std::vector<std::string> temporaries() {
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (name.find(".vorta-") != std::string::npos || name.find(".tmp") != std::string::npos)
      left.push_back(entry.path().string());
  }
  return left;
}

std::string make_device(const char* name, unsigned minor) {
  if (!root()) return "making device nodes needs root";
  if (::mknod(name, S_IFCHR | 0666, makedev(1, minor)) != 0)
    return std::string("device nodes cannot be made here: ") + std::strerror(errno);
  const int probe = ::open(name, O_WRONLY);
  if (probe < 0) return std::string("device nodes cannot be opened in this folder: ") + std::strerror(errno);
  ::close(probe);
  return {};
}

// Whether a folder without write permission stops a program run so (root passes it unless it
// gives up overriding permissions, which a container may not allow).
std::string read_only_folder_holds(const RunSetup& setup) {
  const Outcome probe = run({"/bin/sh", "-c", ": > ro/probe"}, "", setup);
  std::error_code ignored;
  if (probe.status == 0 && fs::remove("ro/probe", ignored)) return "a folder without write permission is written here";
  return {};
}

struct Case {
  const char* what;
  std::function<void(RunSetup&)> prepare;
  const char* fault;  // in the messages, any case; nullptr: the output is written
  std::function<void(const Program&, const Outcome&)> check;
};

const Case kCases[] = {
    {"a link to a file",
     [](RunSetup& s) {
       s.name = "link.txt";
       std::FILE* old = std::fopen("old.txt", "w");
       std::fputs("old", old);
       std::fclose(old);
       fs::create_symlink("old.txt", "link.txt");
     },
     nullptr,
     [](const Program& p, const Outcome&) {
       EXPECT_EQ(kind("link.txt"), S_IFLNK);
       EXPECT_NE(read_file("old.txt").find(p.written), std::string::npos);
     }},
    {"a link to a file not there yet",
     [](RunSetup& s) {
       s.name = "link.txt";
       fs::create_directory("reports");
       fs::create_symlink("reports/new.txt", "link.txt");
     },
     nullptr,
     [](const Program& p, const Outcome&) {
       EXPECT_EQ(kind("link.txt"), S_IFLNK);
       EXPECT_EQ(kind("reports/new.txt"), S_IFREG);
       EXPECT_NE(read_file("reports/new.txt").find(p.written), std::string::npos);
     }},
    {"a FIFO that is read",
     [](RunSetup& s) {
       s.name = "fifo";
       s.read_fifo = true;
       ::mkfifo("fifo", 0600);
     },
     nullptr,
     [](const Program& p, const Outcome& r) {
       EXPECT_EQ(kind("fifo"), S_IFIFO);
       EXPECT_NE(r.fifo.find(p.written), std::string::npos);
     }},
    {"a FIFO that nobody reads",
     [](RunSetup& s) {
       s.name = "fifo";
       ::mkfifo("fifo", 0600);
     },
     "rouru nikdo necte", [](const Program&, const Outcome&) { EXPECT_EQ(kind("fifo"), S_IFIFO); }},
    {"a character device", [](RunSetup& s) { s.name = "null", s.skip = make_device("null", 3); }, nullptr,
     [](const Program&, const Outcome&) { EXPECT_EQ(kind("null"), S_IFCHR); }},
    {"a folder",
     [](RunSetup& s) {
       s.name = "out";
       fs::create_directory("out");
     },
     "neni obycejny soubor, ale adresar",
     [](const Program&, const Outcome&) {
       EXPECT_EQ(kind("out"), S_IFDIR);
       EXPECT_TRUE(fs::is_empty("out"));
     }},
    {"a socket",
     [](RunSetup& s) {
       s.name = "sock";
       const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
       sockaddr_un address{};
       address.sun_family = AF_UNIX;
       std::snprintf(address.sun_path, sizeof address.sun_path, "sock");
       ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
       ::close(fd);
     },
     "neni obycejny soubor, ale soket", [](const Program&, const Outcome&) { EXPECT_EQ(kind("sock"), S_IFSOCK); }},
    {"its own standard output, redirected to a file",
     [](RunSetup& s) {
       // A link as /dev/stdout is, made here: a program that replaced the link instead of
       // following it would do no harm outside this folder.
       s.name = "stdout";
       fs::create_symlink("/proc/self/fd/1", "stdout");
       s.stdout_file = "screen.txt";
       std::fclose(std::fopen("screen.txt", "w"));
     },
     nullptr,
     [](const Program& p, const Outcome&) {
       // Joined, not replaced: the one file holds the output and what the program wrote after.
       const std::string screen = read_file("screen.txt");
       const std::size_t written = screen.find(p.written);
       EXPECT_NE(written, std::string::npos) << screen.substr(0, 2000);
       if (*p.after != '\0') {
         EXPECT_NE(screen.find(p.after, written == std::string::npos ? 0 : written), std::string::npos)
             << "what the program wrote after its output is lost";
       }
     }},
    {"a read-only folder",
     [](RunSetup& s) {
       s.name = "ro/out.txt";
       fs::create_directory("ro");
       fs::permissions("ro", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
       s.without_dac_override = root();
       s.skip = read_only_folder_holds(s);
     },
     "permission denied", [](const Program&, const Outcome&) { EXPECT_TRUE(fs::is_empty("ro")); }},
    {"a full device",
     [](RunSetup& s) {
       s.name = root() ? "full" : "/dev/full";
       if (root()) s.skip = make_device("full", 7);
     },
     "no space left on device",
     [](const Program&, const Outcome&) {
       if (root()) {
         EXPECT_EQ(kind("full"), S_IFCHR);
       }
     }},
    {"a file larger than the disk takes",
     [](RunSetup& s) {
       s.name = "out.txt";
       std::FILE* old = std::fopen("out.txt", "w");
       std::fputs("old", old);
       std::fclose(old);
       s.file_size_limit = 2048;
     },
     "file too large", [](const Program&, const Outcome&) { EXPECT_EQ(read_file("out.txt"), "old"); }},
};

TEST(SpecialOutputs, EveryProgramTakesThemAlike) {
  const std::string graf_input = read_file(test::graf_test_data() / "typical.txt");
  for (const Program& program : kPrograms)
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(program.name) + ": " + c.what);
      WorkFolder folder;
      folder.put("tractor.dat", test_data("tractor.dat"));
      folder.put("typical.txt", graf_input);
      RunSetup setup;
      c.prepare(setup);
      if (!setup.skip.empty()) {
        std::printf("[  SKIP    ] %s: %s: %s\n", program.name, c.what, setup.skip.c_str());
        continue;
      }
      const ino_t screen_file = setup.stdout_file.empty() ? 0 : inode(setup.stdout_file);
      const Outcome result = run(program.args(setup.name), program.answers(setup.name), setup);
      if (c.fault == nullptr) {
        EXPECT_EQ(result.status, 0) << result.messages;
      } else {
        EXPECT_EQ(result.status, program.fault_status) << result.messages;
        EXPECT_NE(lower(result.messages).find(c.fault), std::string::npos) << result.messages;
      }
      if (screen_file != 0) {
        EXPECT_EQ(inode(setup.stdout_file), screen_file) << "replaced";
      }
      c.check(program, result);
      EXPECT_EQ(temporaries(), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace vorta
