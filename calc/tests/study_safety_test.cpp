// A study leaves all its outputs or none: two names for one file refused before anything is
// computed, every output checked before the first computation, a failed write leaving the old
// files and no temporary, a second study on the same outputs stopped, a killed study's
// temporaries removed by the next, and memory and descriptors that do not grow with the study.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli_support.hpp"
#include "output_names.hpp"
#include "study_files.hpp"
#include "study_lock.hpp"

namespace {

using namespace vorta::calc::cli_test;

const std::string kCalc = std::string("'") + vorta::test::calc_binary() + "'";

// The study's temporaries and lock anchors left in a folder and those below it.
std::vector<std::string> leftovers(const fs::path& dir) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".vorta-tmp") != std::string::npos || name.starts_with(".vorta-calc-")) found.push_back(name);
  }
  return found;
}

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The peak resident memory of one command (kB), measured by time(1): a child forked from this
// test process would count the test's own memory as its peak.
long peak_kb(const fs::path& dir, const std::string& command, Outcome& o) {
  o = run_in(dir, "/usr/bin/time -f %M -o peak.txt " + command);
  return std::stol("0" + read_text(dir / "peak.txt"));
}

// Two outputs that are one file, by name, by a link or as a table of a --csv folder: refused
// before anything is computed or created, the old files as they were.
TEST(CalcStudySafety, TwoNamesForOneFileAreRefusedBeforeComputing) {
  const fs::path dir = work_folder("clash");
  write_text(dir / "x.json", "OLD");
  fs::create_symlink("x.json", dir / "link.txt");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"tahac-16s.dat -c 11 -c 12 --json t/runs.csv --csv t", "dva vystupy do tehoz souboru"},
      {"tahac-16s.dat -c 11 --json x.json --print ./x.json", "--json x.json: stejne jmeno jako tiskovy soubor"},
      {"tahac-16s.dat -c 11 --print a.txt --result ./a.txt", "tiskovy soubor a soubor vysledku maji stejne jmeno"},
      {"tahac-16s.dat -c 11 --json x.json --result link.txt", "--json x.json: stejne jmeno jako tiskovy soubor"},
      {"tahac-16s.dat -c 11 -c 12 --csv t --print 't/runs{n}.csv' --result 't/{n}'", ""},
      {"tahac-16s.dat -c 11 -c 12 --csv . --print 'spectrum.csv'", "2 vypoctu do stejnych souboru"},
      {"tahac-16s.dat -c 11 --csv . --print './spectrum.csv'", "dva vystupy do tehoz souboru"},
      {"tahac-16s.dat -c 11 -c 12 --print 'p-{n}.txt' --result './p-{n}.txt'", "maji stejne jmeno ./p-1.txt"},
  };
  for (const auto& [arguments, message] : cases) {
    SCOPED_TRACE(arguments);
    const Outcome c = calc(dir, arguments);
    if (message.empty()) {  // names that only look alike
      EXPECT_EQ(c.exit_code, 0) << c.err;
      fs::remove_all(dir / "t");
      for (const char* name : {"1", "2"}) fs::remove(dir / name);
      continue;
    }
    EXPECT_EQ(c.exit_code, 2);
    EXPECT_NE(c.err.find(message), std::string::npos) << c.err;
    EXPECT_EQ(read_text(dir / "x.json"), "OLD");
    for (const char* name : {"t", "a.txt", "p-1.txt", "runs.csv"}) EXPECT_FALSE(fs::exists(dir / name)) << name;
  }
  EXPECT_TRUE(leftovers(dir).empty());
  fs::remove_all(dir);
}

// Every output is checked before the first computation, and a write that fails during the
// study (a file size limit here, a full disk alike) leaves every old output as it was, no
// temporary, and one message naming the output and the system's reason.
TEST(CalcStudySafety, AStudyIsWrittenWholeOrNotAtAll) {
  const fs::path dir = work_folder("whole");
  write_text(dir / "study.json", "OLD JSON");
  fs::create_directories(dir / "tables");
  write_text(dir / "tables/runs.csv", "OLD RUNS");
  fs::create_directories(dir / "d");
  fs::create_directories(dir / "p-2.txt");
  struct Case {
    std::string arguments, message;
  };
  const std::vector<Case> cases = {
      {"-c 11 -c 12 --json study.json --csv tables --print 'sub/{n}.txt'",
       "vorta-calc: sub/1.txt: soubor nelze zapsat (slozka sub: No such file or directory)\n"},
      {"-c 11 -c 12 --json d --csv tables", "vorta-calc: d: soubor nelze zapsat (neni obycejny soubor, ale adresar)\n"},
      {"-c 11 -c 12 --json study.json --csv tables --print 'p-{n}.txt'",
       "vorta-calc: p-2.txt: soubor nelze zapsat (neni obycejny soubor, ale adresar)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    // A study of many computations; its message alone on standard error (without the notices a
    // study says once it begins computing) shows it stopped before the first computation.
    std::string lc = "100";
    for (int k = 101; k < 500; ++k) lc += "," + std::to_string(k);
    const Outcome o = calc(dir, "tahac-16s.dat --vary LC=" + lc + " " + c.arguments);
    EXPECT_EQ(o.exit_code, 2);
    EXPECT_EQ(o.err, c.message);
    EXPECT_EQ(read_text(dir / "study.json"), "OLD JSON");
    EXPECT_EQ(read_text(dir / "tables/runs.csv"), "OLD RUNS");
    EXPECT_FALSE(fs::exists(dir / "p-1.txt"));
    EXPECT_TRUE(leftovers(dir).empty());
  }
  // A write that fails half way: the JSON grows past the limit, the tables and print files
  // would fit. Nothing is renamed, nothing is left.
  const Outcome full = run_in(dir, "trap '' XFSZ; ulimit -f 200; " + kCalc +
                                       " tahac-16s.dat -c 11 -c 12 -c 13 --vary UIK=3.5,3.7,4.1,4.5 --json study.json "
                                       "--csv tables --print 'q-{n}.txt'");
  EXPECT_EQ(full.exit_code, 2);
  // One line naming the output that went past the limit (which grows fastest is no matter).
  const std::string err = after_notices(full.err);
  EXPECT_EQ(count(err, "\n"), 1u) << full.err;
  EXPECT_TRUE(err.starts_with("vorta-calc: study.json: ") || err.starts_with("vorta-calc: tables/")) << full.err;
  EXPECT_TRUE(err.ends_with(": soubor nelze zapsat (" + std::string(std::strerror(EFBIG)) + ")\n")) << full.err;
  EXPECT_EQ(read_text(dir / "study.json"), "OLD JSON");
  EXPECT_EQ(read_text(dir / "tables/runs.csv"), "OLD RUNS");
  EXPECT_FALSE(fs::exists(dir / "tables/stages.csv"));
  EXPECT_FALSE(fs::exists(dir / "q-1.txt"));
  EXPECT_TRUE(leftovers(dir).empty());
  fs::remove_all(dir);
}

// The outputs a study of this test's own holds: the JSON document, a CSV folder's tables and the
// print files of a pattern, as the program's lock names them.
std::vector<vorta::calc::LockedOutput> outputs_of_the_held_study(const fs::path& dir) {
  using vorta::calc::canonical_file;
  using vorta::calc::canonical_pattern;
  return {{canonical_file((dir / "study.json").string()), false, "study.json"},
          {canonical_file((dir / "tables/runs.csv").string()), false, "tables/runs.csv"},
          {canonical_pattern((dir / "tisk/{n}.txt").string()), true, "tisk/{n}.txt"}};
}

// A study on outputs another study holds stops at once with a message, whichever of them it
// shares, and writes nothing; once the other study has ended it runs. The other study is this
// test holding the lock itself, so the moment is certain.
TEST(CalcStudySafety, AStudyOnOutputsAnotherStudyHoldsStopsAtOnce) {
  const fs::path dir = work_folder("lock");
  fs::create_directories(dir / "tisk");
  fs::create_directories(dir / "tables");
  vorta::calc::StudyLock held;
  ASSERT_EQ(held.acquire(outputs_of_the_held_study(dir)), "");
  for (const std::string& other : {std::string("--json study.json"), std::string("--csv tables"),
                                   std::string("--print 'tisk/{n}.txt'"), std::string("--result tisk/5.txt")}) {
    SCOPED_TRACE(other);
    const Outcome second = calc(dir, "autobus.dat -c 13 " + other);
    EXPECT_EQ(second.exit_code, 2);
    EXPECT_NE(second.err.find("vystup prave zapisuje jina studie"), std::string::npos) << second.err;
  }
  EXPECT_FALSE(fs::exists(dir / "study.json"));
  EXPECT_FALSE(fs::exists(dir / "tables/runs.csv"));
  EXPECT_FALSE(fs::exists(dir / "tisk/1.txt"));
  EXPECT_FALSE(fs::exists(dir / "tisk/5.txt"));
  // Another study's outputs elsewhere in the same folders are no obstacle.
  EXPECT_EQ(calc(dir, "autobus.dat -c 13 --json other.json --print 'tisk/x{n}.txt'").exit_code, 0);
  held.release();
  const Outcome after = calc(dir, "autobus.dat -c 13 --json study.json --csv tables --print 'tisk/{n}.txt'");
  EXPECT_EQ(after.exit_code, 0) << after.err;
  EXPECT_TRUE(fs::exists(dir / "tisk/1.txt"));
  EXPECT_TRUE(leftovers(dir).empty());
  fs::remove_all(dir);
}

// A study killed while it writes leaves its temporaries and its lock's anchor; the next study on
// the same outputs removes them and writes its own. The killed study is a child of this test that
// takes the lock and writes as a study does, and is killed once it says it has written.
TEST(CalcStudySafety, AKilledStudysTemporariesGoWithTheNextStudy) {
  const fs::path dir = work_folder("killed");
  fs::create_directories(dir / "tisk");
  int written[2];
  ASSERT_EQ(::pipe(written), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(written[0]);
    vorta::calc::StudyFiles files;
    const std::vector<vorta::calc::LockedOutput> outputs = outputs_of_the_held_study(dir);
    const bool ready = files.lock(outputs, {(dir / "tables").string()}).empty() &&
                       files.open_json((dir / "study.json").string()).empty();
    if (ready) {
      files.add_json((dir / "study.json").string(), "{}");
      files.write_classic((dir / "tisk/1.txt").string(), "TISK", outputs[2]);
    }
    const char said = ready ? 'y' : 'n';
    (void)!::write(written[1], &said, 1);
    for (;;) ::pause();  // until killed
  }
  ::close(written[1]);
  char said = 0;
  ASSERT_EQ(::read(written[0], &said, 1), 1);
  ::close(written[0]);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ASSERT_EQ(said, 'y');
  ASSERT_FALSE(leftovers(dir).empty());
  const Outcome next = calc(dir, "tahac-16s.dat -c 11 --json study.json --csv tables --print 'tisk/{n}.txt'");
  EXPECT_EQ(next.exit_code, 0) << next.err;
  EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
  EXPECT_NE(read_text(dir / "tisk/1.txt"), "TISK");
  fs::remove_all(dir);
}

// Threads are at most the computations, and a -j beyond the machine's processors is clamped
// with a notice; the memory does not grow with the study or -j, nor the descriptors held with
// the number of print files.
TEST(CalcStudySafety, ThreadsMemoryAndDescriptorsStayBounded) {
  if (!fs::exists("/usr/bin/time")) GTEST_SKIP() << "time(1) is needed to measure the memory";
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer holds freed memory back and maps shadow memory: peaks say nothing then.
  constexpr bool kMemoryMeasurable = false;
#else
  constexpr bool kMemoryMeasurable = true;
#endif
  const fs::path dir = work_folder("bounded");
  Outcome o;
  const long many_threads = peak_kb(dir, kCalc + " tahac-16s.dat -c 11 -c 12 -j 100000 --json out.json", o);
  EXPECT_EQ(o.exit_code, 0);
  if (kMemoryMeasurable) {
    EXPECT_LT(many_threads, 32 * 1024);
  }
  EXPECT_NE(o.err.find("-j 100000: pocitac ma "), std::string::npos) << o.err;

  // 10^5 planned computations (one shard of 20 computed) with print files need what 20 do.
  std::string lc = "100", uik = "3";
  for (int k = 1; k < 1000; ++k) lc += "," + std::to_string(100 + k);
  for (int k = 1; k < 100; ++k) uik += "," + std::to_string(3.0 + k * 0.01);
  fs::create_directories(dir / "tisk");
  const long small =
      peak_kb(dir, kCalc + " tahac-16s.dat -c 11 --vary LC=100,101 --json out.json --csv t --print 'tisk/{n}.txt'", o);
  EXPECT_EQ(o.exit_code, 0);
  const long large = peak_kb(dir,
                             kCalc + " tahac-16s.dat -c 11 --vary LC=" + lc + " --vary UIK=" + uik +
                                 " --shard 1/5000 --json out.json --csv t --print 'tisk/{n}.txt'",
                             o);
  EXPECT_EQ(o.exit_code, 0) << o.err;
  if (kMemoryMeasurable) {
    EXPECT_LT(large, 32 * 1024);
    EXPECT_LT(large, small + 4 * 1024);
  }

  // Many print files with few descriptors: each is closed once written.
  const Outcome files =
      run_in(dir, "ulimit -n 40; " + kCalc + " tahac-16s.dat -c 11 --vary LC=" + lc.substr(0, lc.find(",400,")) +
                      " --print 'tisk/{n}.txt' --json out.json");
  EXPECT_EQ(files.exit_code, 0) << files.err;
  EXPECT_TRUE(fs::exists(dir / "tisk/300.txt"));
  EXPECT_TRUE(leftovers(dir).empty());
  fs::remove_all(dir);
}

// A thread the system cannot start (each would need more address space than is left) or memory
// that runs out ends the study with a message and exit status 1, not an abort, and its
// temporaries, lock and the folder it made go with it. A study of one computation runs on the
// program's own thread and still finishes under the same limits.
TEST(CalcStudySafety, NoMemoryOrThreadEndsTheStudyWithAMessage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit leaves";
#endif
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "the study needs two processors to start a thread";
  // A stack of 1 GB for every thread started, in 200 MB of address space.
  if (run_in(fs::temp_directory_path(), "ulimit -s 1000000").exit_code != 0)
    GTEST_SKIP() << "the stack limit cannot be raised to 1 GB";
  const fs::path dir = work_folder("no-memory");
  const std::string limits = "ulimit -s 1000000 && ulimit -v 200000 && ";
  const Outcome one = run_in(dir, limits + kCalc + " tahac-16s.dat -c 11 --json one.json");
  ASSERT_EQ(one.exit_code, 0) << one.err;

  write_text(dir / "study.json", "OLD JSON");
  const Outcome o = run_in(dir, limits + kCalc +
                                    " tahac-16s.dat -c 11 -c 12 -c 13 -j 2 --json study.json --csv tables "
                                    "--print 'p-{n}.txt'");
  EXPECT_EQ(o.exit_code, 1) << o.err;
  const std::string err = after_notices(o.err);
  EXPECT_TRUE(err.starts_with("vorta-calc: nelze spustit vlakno (") ||
              err.starts_with("vorta-calc: nedostatek pameti ("))
      << o.err;
  EXPECT_EQ(count(err, "\n"), 1u) << o.err;
  EXPECT_EQ(read_text(dir / "study.json"), "OLD JSON");
  EXPECT_FALSE(fs::exists(dir / "tables"));
  EXPECT_FALSE(fs::exists(dir / "p-1.txt"));
  EXPECT_TRUE(leftovers(dir).empty());
  fs::remove_all(dir);
}

// Inputs whose results would not be finite numbers, placeholders that would leave their folder,
// and the messages that name what a file is and why it cannot be read.
TEST(CalcStudySafety, BadInputsAreRefusedWithWhatAndWhy) {
  const fs::path dir = work_folder("inputs");
  const std::string job_head =
      "[[computation]]\nvehicle = \"tahac-16s.dat\"\nconditions = [11, 12]\njson = \"out.json\"\n"
      "[[component]]\nname = \"pinion\"\naggregate = \"gearbox\"\n";
  const std::string sound = "exponent = 6\ntorque_Nm = 18000\ncycles = 3e6\n";
  fs::copy_file(dir / "autobus.dat", dir / "...dat");
  fs::create_directories(dir / "folder.dat");
  // Inputs that are no regular files, or far too large, are refused at once: a FIFO nobody
  // writes is never waited on, an endless device never read.
  ASSERT_EQ(::mkfifo((dir / "fifo.dat").c_str(), 0600), 0);
  write_text(dir / "huge.dat", std::string(100 * 1024, ' '));
  struct Case {
    std::string job, arguments, message;
  };
  const std::vector<Case> cases = {
      {job_head + "exponent = 65535\ntorque_Nm = 18000\ncycles = 3e6\n", "",
       "vorta-calc: job.toml: [[component]] 1 (pinion): exponent: mimo povoleny rozsah (1 .. 30)\n"},
      {job_head + "exponent = 6\ntorque_Nm = 1e-300\ncycles = 3e6\n", "",
       "vorta-calc: job.toml: [[component]] 1 (pinion): torque_Nm: mimo povoleny rozsah (1 .. 1e7)\n"},
      {job_head + "exponent = 6\ntorque_Nm = 18000\ncycles = 1e308\n", "",
       "vorta-calc: job.toml: [[component]] 1 (pinion): cycles: mimo povoleny rozsah (1 .. 1e15)\n"},
      // A missing stage label is said once, not once per computation.
      {"[[computation]]\nvehicle = [\"tahac-16s.dat\", \"tahac-16s.dat\"]\nconditions = [11, 12, 13]\njson = \"out.json\"\n"
       "[[component]]\nname = \"pinion\"\naggregate = \"gearbox\"\nstages = [\"X 9\"]\n" +
           sound,
       "", "ONCE"},
      {"", "'...dat' -c 13 --print 'out/{vehicle}/{n}.txt'",
       "vorta-calc: --print out/{vehicle}/{n}.txt: {vehicle} souboru ...dat by byl '..', coz neni jmeno souboru (zmenil "
       "by slozku); prejmenujte soubor vozidla\nvorta-calc: napoveda: vorta-calc --help\n"},
      {"", "folder.dat -c 13 --json out.json",
       "vorta-calc: folder.dat: soubor zakladnich dat nelze cist (Is a directory)\n"},
      {"", "--job folder.dat", "vorta-calc: folder.dat: soubor ulohy nelze cist (Is a directory)\n"},
      {"", "fifo.dat -c 13 --json out.json",
       "vorta-calc: fifo.dat: soubor zakladnich dat nelze cist (neni obycejny soubor, ale roura)\n"},
      {"", "/dev/zero -c 13 --json out.json",
       "vorta-calc: /dev/zero: soubor zakladnich dat nelze cist (neni obycejny soubor, ale znakove zarizeni)\n"},
      {"", "huge.dat -c 13 --json out.json",
       "vorta-calc: huge.dat: soubor zakladnich dat nelze cist (vetsi nez 64 KiB)\n"},
      {"", "--job fifo.dat", "vorta-calc: fifo.dat: soubor ulohy nelze cist (neni obycejny soubor, ale roura)\n"},
      {"", "autobus.dat -c 13 --set LC=1e308 --json out.json",
       "vorta-calc: --set LC: hodnota '1e308' mimo rozsah cisel vypoctu (v absolutni hodnote 1.2e-38 .. 3.4e38, nebo 0)\n"},
      {"", "autobus.dat -c 13 --json a.json --json b.json",
       "vorta-calc: --json: volbu lze zadat jen jednou\nvorta-calc: napoveda: vorta-calc --help\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.job + c.arguments);
    Outcome o;
    if (!c.job.empty()) {
      write_text(dir / "job.toml", c.job);
      o = calc(dir, "--job job.toml");
    } else {
      o = calc(dir, c.arguments);
    }
    EXPECT_EQ(o.exit_code, 2);
    if (c.message == "ONCE")
      EXPECT_EQ(count(o.err, "nema stupen \"X 9\""), 1u) << o.err;
    else
      EXPECT_EQ(o.err, c.message);
    EXPECT_FALSE(fs::exists(dir / "out.json"));
    EXPECT_FALSE(fs::exists(dir / "out"));
  }
  fs::remove_all(dir);
}

}  // namespace
