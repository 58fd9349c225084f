// The commit of a study and its lock: a study killed anywhere in putting its outputs in place
// leaves all of them old or all new once the next study has looked; shards of one study write
// side by side while overlapping patterns of different studies are caught; a lock file planted
// by someone else (a FIFO, another user's anchor, an anchor naming files elsewhere) neither holds
// a study nor makes it remove anything; and only the program's own temporaries are removed.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "cli_support.hpp"
#include "output_names.hpp"
#include "study_files.hpp"
#include "study_lock.hpp"

namespace {

using namespace vorta::calc::cli_test;
using vorta::calc::LockedOutput;

const std::string kCalc = "'" + vorta::test::calc_binary() + "'";

LockedOutput file_output(const fs::path& path) { return {vorta::calc::canonical_file(path.string()), false, path.string()}; }

LockedOutput pattern_output(const fs::path& pattern, std::size_t first = 1,
                            std::size_t last = std::numeric_limits<std::size_t>::max()) {
  return {vorta::calc::canonical_pattern(pattern.string()), true, pattern.string(), first, last};
}

// Names in a folder and below it that hold a part.
std::vector<std::string> names_with(const fs::path& dir, const std::string& part) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.path().filename().string().find(part) != std::string::npos) found.push_back(entry.path().filename());
  return found;
}

// Waits for a child that writes one character to a pipe when it reaches its point; the character.
char heard(int pipe_end) {
  char said = 0;
  return ::read(pipe_end, &said, 1) == 1 ? said : 0;
}

// A study of a JSON document and `count` print files, committed by a child of this test that
// kills itself once it has taken `kill_at` steps of the commit that change what is on disk (0:
// as the commit begins; never when negative). What the child does is what vorta-calc does with
// the same calls. The number of steps the commit took, when it ran to its end.
int commit_in_a_child(const fs::path& dir, int count, int kill_at) {
  int said[2];
  if (::pipe(said) != 0) return -1;
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    ::close(said[0]);
    vorta::calc::StudyFiles files;
    const std::vector<LockedOutput> outputs = {file_output(dir / "study.json"), pattern_output(dir / "tisk/{n}.txt")};
    bool ready = files.lock(outputs, {}).empty() && files.open_json((dir / "study.json").string()).empty();
    files.add_json((dir / "study.json").string(), "{\"NEW\": 1}");
    for (int n = 1; n <= count && ready; ++n)
      files.write_classic((dir / ("tisk/" + std::to_string(n) + ".txt")).string(), "NEW", outputs[1]);
    unsigned char steps = 0;
    files.at_each_commit_step([&] {
      if (++steps == kill_at) ::raise(SIGKILL);
    });
    if (!ready || kill_at == 0) ::raise(SIGKILL);
    const std::string fault = files.commit([&](const std::function<void(const std::string&)>& each) {
      for (int n = 1; n <= count; ++n) each((dir / ("tisk/" + std::to_string(n) + ".txt")).string());
    });
    if (!fault.empty()) ::raise(SIGKILL);
    (void)!::write(said[1], &steps, 1);
    ::_exit(0);
  }
  ::close(said[1]);
  unsigned char steps = 0;
  const bool ended = ::read(said[0], &steps, 1) == 1;
  ::close(said[0]);
  ::waitpid(child, nullptr, 0);
  return ended ? steps : -1;
}

// 50 kills at random points of a commit of 101 outputs in two folders, each at a step of the
// commit (the journal's copies, each rename, the folders synced, the lock given up): once the
// next study has taken the lock on the same outputs, every output is old or every one is new,
// and nothing of the killed study is left.
TEST(CalcStudyCommit, AStudyKilledAnywhereInItsCommitLeavesAllOldOrAllNew) {
  const fs::path dir = work_folder("commit-kill");
  fs::create_directories(dir / "tisk");
  constexpr int kFiles = 100;
  auto set_old = [&] {
    write_text(dir / "study.json", "OLD");
    for (int n = 1; n <= kFiles; ++n) write_text(dir / ("tisk/" + std::to_string(n) + ".txt"), "OLD");
  };
  // A commit run whole counts its steps: two copies of the journal, 101 renames, the folders
  // synced, the lock given up.
  set_old();
  const int steps = commit_in_a_child(dir, kFiles, -1);
  ASSERT_EQ(steps, 2 + kFiles + 1 + 1 + 1);
  ASSERT_NE(read_text(dir / "study.json"), "OLD");

  std::mt19937 random(20261213);
  int all_old = 0, all_new = 0;
  for (int kill = 0; kill < 50; ++kill) {
    set_old();
    // The first kill as the commit begins, the others at seeded random steps of it.
    const int kill_at = kill == 0 ? 0 : std::uniform_int_distribution<int>(1, steps - 1)(random);
    SCOPED_TRACE("killed at step " + std::to_string(kill_at));
    EXPECT_EQ(commit_in_a_child(dir, kFiles, kill_at), -1);
    // The next study on the same outputs takes the lock: what the killed one left is put right.
    vorta::calc::StudyLock next;
    ASSERT_EQ(next.acquire({file_output(dir / "study.json"), pattern_output(dir / "tisk/{n}.txt")}), "");
    next.release();
    const bool json_old = read_text(dir / "study.json") == "OLD";
    int old_files = 0;
    for (int n = 1; n <= kFiles; ++n) old_files += read_text(dir / ("tisk/" + std::to_string(n) + ".txt")) == "OLD";
    EXPECT_EQ(old_files, json_old ? kFiles : 0);
    // Before the first copy of the journal nothing is replaced; after it, everything is.
    EXPECT_EQ(json_old, kill_at == 0);
    EXPECT_EQ(names_with(dir, ".vorta-"), std::vector<std::string>{});
    (json_old ? all_old : all_new)++;
  }
  std::printf("commit of %d files in %d steps; after 50 kills all old %d times, all new %d times\n", kFiles + 1,
              steps, all_old, all_new);
  fs::remove_all(dir);
}

// Shards of one study with the same print pattern run side by side, each writing its slice;
// patterns of different studies that can name one file are caught, whatever their spelling; a
// value put in a pattern is not expanded again.
TEST(CalcStudyCommit, ShardsWriteSideBySideAndOverlappingPatternsAreCaught) {
  const fs::path dir = work_folder("shards");
  fs::create_directories(dir / "p");
  std::string lc = "100";
  for (int k = 101; k < 140; ++k) lc += "," + std::to_string(k);
  std::string shards;
  for (int k = 1; k <= 20; ++k)
    shards += kCalc + " tahac-16s.dat -c 11 --vary LC=" + lc + " --shard " + std::to_string(k) +
              "/20 --print 'p/{n}.txt' --json s" + std::to_string(k) + ".json 2> s" + std::to_string(k) +
              ".err; echo $? > s" + std::to_string(k) + ".rc &\n";
  run_in(dir, shards + "wait");
  for (int k = 1; k <= 20; ++k) EXPECT_EQ(read_text(dir / ("s" + std::to_string(k) + ".rc")), "0\n") << k;
  for (int n = 1; n <= 40; ++n) EXPECT_TRUE(fs::exists(dir / ("p/" + std::to_string(n) + ".txt"))) << n;

  // Another study holds the numbers 1 .. 20 of p/{n}.txt.
  vorta::calc::StudyLock held;
  ASSERT_EQ(held.acquire({pattern_output(dir / "p/{n}.txt", 1, 20)}), "");
  const std::string sweep = "tahac-16s.dat -c 11 --vary LC=" + lc;
  struct Case {
    std::string arguments;
    bool refused;
  };
  for (const Case& c : std::vector<Case>{{sweep + " --shard 1/2 --print 'p/{n}.txt'", true},
                                         {sweep + " --shard 2/2 --print 'p/{n}.txt'", false},
                                         {sweep + " --print 'p/1{n}.txt'", true},  // p/15.txt is the other's 15
                                         {sweep + " --print 'p/x{n}.txt'", false},
                                         {sweep + " --print 'q/{n}.txt'", false},
                                         {"autobus.dat -c 13 --print 'p/{vehicle}.txt'", true},
                                         {"autobus.dat -c 13 --result p/7.txt", true},
                                         {"autobus.dat -c 13 --result p/27.txt", false}}) {
    SCOPED_TRACE(c.arguments);
    fs::create_directories(dir / "q");
    const Outcome o = calc(dir, c.arguments);
    EXPECT_EQ(o.exit_code, c.refused ? 2 : 0) << o.err;
    EXPECT_EQ(o.err.find("vystup prave zapisuje jina studie") != std::string::npos, c.refused) << o.err;
  }
  held.release();

  fs::copy_file(dir / "autobus.dat", dir / "{n}.dat");
  EXPECT_EQ(calc(dir, "'{n}.dat' -c 13 --print 'out-{vehicle}-{n}.txt'").exit_code, 0);
  EXPECT_TRUE(fs::exists(dir / "out-{n}-1.txt"));
  fs::remove_all(dir);
}

// Lock files planted in an output folder: a FIFO under an anchor's name does not hold the
// study; an anchor naming files outside its folder, or one of another user, makes it remove
// nothing; a user's own files that look like temporaries stay.
TEST(CalcStudyCommit, PlantedLocksAndLookalikeTemporariesAreLeftAlone) {
  const fs::path dir = work_folder("planted");
  const fs::path elsewhere = dir / "elsewhere";
  fs::create_directories(elsewhere);
  fs::create_directories(dir / "out");
  ASSERT_EQ(::mkfifo((dir / "out/.vorta-calc-fifo00.lock").c_str(), 0600), 0);
  // A stale anchor naming a file and a pattern of another folder, whose "temporaries" are there.
  write_text(dir / "out/.vorta-calc-AAAAAA.lock",
             "F " + fs::canonical(elsewhere).string() + "/victim.txt\nP 1 9 " + fs::canonical(elsewhere).string() +
                 "/{n}.txt\nD " + fs::canonical(elsewhere).string() + "/\n");
  write_text(elsewhere / "victim.txt.vorta-tmpAAAAAA", "keep");
  write_text(elsewhere / "1.txt.vorta-tmpAAAAAA", "keep");
  // The user's own files a {vehicle} pattern could name, with endings like temporaries.
  write_text(dir / "out/budget.tmp202412", "keep");
  write_text(dir / "out/notes.txt.tmpABCDEF", "keep");
  // Another user's stale anchor over the pattern, with a temporary of its study.
  const bool root = ::geteuid() == 0;
  if (root) {
    write_text(dir / "out/.vorta-calc-BBBBBB.lock", "P 1 9 " + fs::canonical(dir / "out").string() + "/{vehicle}\n");
    write_text(dir / "out/tahac-16s.vorta-tmpBBBBBB", "theirs");
    ASSERT_EQ(::chown((dir / "out/.vorta-calc-BBBBBB.lock").c_str(), 65534, 65534), 0);
  }
  const Outcome o = calc(dir, "tahac-16s.dat -c 11 --print 'out/{vehicle}' --json out/x.json");
  EXPECT_EQ(o.exit_code, 0) << o.err;
  EXPECT_TRUE(fs::exists(dir / "out/tahac-16s"));
  for (const fs::path& kept : {elsewhere / "victim.txt.vorta-tmpAAAAAA", elsewhere / "1.txt.vorta-tmpAAAAAA",
                               dir / "out/budget.tmp202412", dir / "out/notes.txt.tmpABCDEF"})
    EXPECT_EQ(read_text(kept), "keep") << kept;
  if (root) {
    EXPECT_EQ(read_text(dir / "out/tahac-16s.vorta-tmpBBBBBB"), "theirs");
  }
  // The planted anchor of the runner's own, stale, is gone; the FIFO and the other's stay.
  EXPECT_FALSE(fs::exists(dir / "out/.vorta-calc-AAAAAA.lock"));
  EXPECT_TRUE(fs::exists(dir / "out/.vorta-calc-fifo00.lock"));
  fs::remove_all(dir);
}

// --recover FOLDER puts right what killed studies left there without a study of its own: a
// study killed after its journal has its renames finished, one killed before has its
// temporaries removed.
TEST(CalcStudyCommit, RecoverFinishesAJournalledCommitAndClearsTheRest) {
  const fs::path dir = work_folder("recover");
  EXPECT_EQ(calc(dir, "--recover .").err, "vorta-calc: .: neni co obnovit\n");
  for (const bool journalled : {true, false}) {
    SCOPED_TRACE(journalled ? "after its journal" : "before its journal");
    write_text(dir / "a.json", "OLD");
    write_text(dir / "b.json", "OLD");
    int said[2];
    ASSERT_EQ(::pipe(said), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(said[0]);
      vorta::calc::StudyLock lock;
      bool ready = lock.acquire({file_output(dir / "a.json"), file_output(dir / "b.json")}).empty();
      std::vector<vorta::calc::Rename> renames;
      for (const char* name : {"a.json", "b.json"}) {
        const std::string target = vorta::calc::canonical_file((dir / name).string());
        renames.push_back({target + std::string(vorta::calc::kTemporaryMark) + lock.id(), target});
        write_text(renames.back().temporary, "NEW");
      }
      if (ready && journalled) ready = lock.write_journal(renames) == 0;
      const char done = ready ? 'y' : 'n';
      (void)!::write(said[1], &done, 1);
      for (;;) ::pause();
    }
    ::close(said[1]);
    ASSERT_EQ(heard(said[0]), 'y');
    ::close(said[0]);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    const Outcome o = calc(dir, "--recover .");
    EXPECT_EQ(o.exit_code, 0);
    EXPECT_TRUE(o.err.starts_with("vorta-calc: .: studie ")) << o.err;
    EXPECT_TRUE(o.err.ends_with(journalled ? ": dokonceno zapsani 2 souboru\n" : ": docasne soubory odstraneny\n"))
        << o.err;
    EXPECT_EQ(read_text(dir / "a.json"), journalled ? "NEW" : "OLD");
    EXPECT_EQ(read_text(dir / "b.json"), journalled ? "NEW" : "OLD");
    EXPECT_EQ(names_with(dir, ".vorta-"), std::vector<std::string>{});
  }
  const Outcome mixed = calc(dir, "--recover . autobus.dat -c 13");
  EXPECT_EQ(mixed.exit_code, 2);
  EXPECT_NE(mixed.err.find("--recover: slozka se obnovuje bez studie"), std::string::npos) << mixed.err;
  fs::remove_all(dir);
}

// An output nobody may write is refused before anything is computed, and replaced, its mode
// kept, with --replace-read-only.
TEST(CalcStudyCommit, ReadOnlyOutputsAreReplacedOnlyWhenAsked) {
  const fs::path dir = work_folder("read-only");
  for (const char* name : {"out.json", "tisk.txt"}) {
    write_text(dir / name, "OLD");
    fs::permissions(dir / name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  const Outcome refused = calc(dir, "autobus.dat -c 13 --json out.json");
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_EQ(refused.err,
            "vorta-calc: out.json: soubor nelze zapsat (je jen pro cteni; prepise jej volba --replace-read-only)\n");
  const Outcome print = calc(dir, "autobus.dat -c 13 --print tisk.txt");
  EXPECT_EQ(print.exit_code, 2);
  EXPECT_NE(print.err.find("tisk.txt: soubor nelze zapsat (je jen pro cteni"), std::string::npos) << print.err;
  EXPECT_EQ(read_text(dir / "out.json"), "OLD");
  EXPECT_EQ(read_text(dir / "tisk.txt"), "OLD");
  const Outcome asked = calc(dir, "autobus.dat -c 13 --json out.json --print tisk.txt --replace-read-only");
  EXPECT_EQ(asked.exit_code, 0) << asked.err;
  EXPECT_NE(read_text(dir / "out.json"), "OLD");
  EXPECT_NE(read_text(dir / "tisk.txt"), "OLD");
  EXPECT_EQ(fs::status(dir / "out.json").permissions(),
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::remove_all(dir);
}

}  // namespace
