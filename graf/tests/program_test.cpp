// The vorta-graf program as the engineer runs it: names, exit statuses, messages, files.
#include <gtest/gtest.h>

#include "support/paths.hpp"
#include "test_files.hpp"

namespace vorta::graf {
namespace {

namespace fs = std::filesystem;
using testing::data_file;
using testing::fresh_folder;
using testing::read_text;
using testing::run_command;
using testing::shell_quoted;
using testing::write_text;

// Holds what one run leaves behind: the exit status that run_command returns and the whole text
// the program wrote to standard output and standard error. The status stays -1 until graf fills
// it.
struct Outcome {
  int status = -1;
  std::string out, err;
};

// Runs vorta-graf with `arguments` in `folder`.
Outcome graf(const fs::path& folder, const std::string& arguments) {
  Outcome o;
  // The shell first changes into `folder`, so relative names in `arguments` and the default
  // VORTA.TXT resolve there. Folder and binary are quoted; `arguments` is not, so one string can
  // carry several words. Both streams go to files that are read back afterwards.
  o.status = run_command("cd " + shell_quoted(folder.string()) + " && " + shell_quoted(test::graf_binary()) + " " +
                         arguments + " > .out 2> .err");
  o.out = read_text(folder / ".out");
  o.err = read_text(folder / ".err");
  // The capture files are removed because tests compare exact folder listings through names_in,
  // which must show only what the program itself left.
  fs::remove(folder / ".out");
  fs::remove(folder / ".err");
  return o;
}

// directory_iterator gives no set order, so the names are sorted before they are compared. For
// example, "VORTA.TXT" comes before "VORTA.html" because 'T' sorts before 'h'.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// With no arguments the program reads VORTA.TXT in the working folder and writes VORTA.html beside
// it. The listing proves that no temporary file is left behind.
TEST(GrafProgram, ReadsVortaTxtAndWritesThePageBesideIt) {
  const fs::path folder = fresh_folder("defaults");
  fs::copy_file(data_file("road_terrain"), folder / "VORTA.TXT");
  const Outcome o = graf(folder, "");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.out, "vorta-graf: stranka VORTA.html\n");
  EXPECT_EQ(names_in(folder), (std::vector<std::string>{"VORTA.TXT", "VORTA.html"}));
  EXPECT_NE(read_text(folder / "VORTA.html").find("Redukcni stupen 2"), std::string::npos);
  fs::remove_all(folder);
}

TEST(GrafProgram, WritesThePageAndTheCsvFilesWhereAsked) {
  const fs::path folder = fresh_folder("named");
  fs::copy_file(data_file("free_model"), folder / "range.txt");
  const Outcome o = graf(folder, "range.txt -o out/page.html --csv tables");
  // The first run fails with status 1 because out/ does not exist yet; the page's folder is not
  // created for the user. The CSV folder `tables` is never made by the test, yet it is listed
  // after the second run, so the program creates that one.
  EXPECT_EQ(o.status, 1) << "the folder of the page must exist";
  EXPECT_NE(o.err.find("out/page.html nelze vytvorit"), std::string::npos) << o.err;

  fs::create_directory(folder / "out");
  const Outcome ok = graf(folder, "range.txt -o out/page.html --csv tables");
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_EQ(names_in(folder / "out"), (std::vector<std::string>{"page.html"}));
  // The files take the name of the input, so that a second vehicle does not replace the first.
  EXPECT_EQ(names_in(folder / "tables"),
            (std::vector<std::string>{"range_spectrum_run1.csv", "range_stages_run1.csv"}));
  // Only the stages table's line is looked for. The status line names each CSV file with the
  // folder as given.
  EXPECT_NE(ok.out.find("vorta-graf: CSV tables/range_stages_run1.csv"), std::string::npos);
  fs::remove_all(folder);
}

// A page or CSV table nobody may write is refused, the old file whole, unless
// --replace-read-only asks for it to be replaced; the replaced file keeps its mode.
TEST(GrafProgram, ReadOnlyOutputsAreReplacedOnlyWhenAsked) {
  // Each pass makes exactly one output read-only: first the page, then the table. The other output
  // is written normally by that pass's runs.
  const fs::path folder = fresh_folder("read-only");
  fs::copy_file(data_file("free_model"), folder / "range.txt");
  const fs::path page = folder / "range.html", table = folder / "tables" / "range_stages_run1.csv";
  fs::create_directory(folder / "tables");
  // Read permission for owner, group and others, and nothing else (mode 0444).
  const auto read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  for (const fs::path& output : {page, table}) {
    SCOPED_TRACE(output.filename().string());
    // Both outputs are removed before each pass. The file replaced in the previous pass keeps its
    // read-only mode, and if it stayed it would be refused too, so the pass would no longer test
    // one file.
    fs::remove(page);
    fs::remove(table);
    write_text(output, "old");
    fs::permissions(output, read_only);
    const Outcome refused = graf(folder, "range.txt --csv tables");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("soubor " + fs::relative(output, folder).string() +
                               " nelze zapsat: je jen pro cteni (prepise jej volba --replace-read-only)"),
              std::string::npos)
        << refused.err;
    // The refusal must leave the old content exactly as it was, not truncated or partly written.
    EXPECT_EQ(read_text(output), "old");

    const Outcome replaced = graf(folder, "range.txt --csv tables --replace-read-only");
    EXPECT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_NE(read_text(output), "old");
    // The replaced file must end with exactly the mode it had, not the default mode of a new file.
    EXPECT_EQ(fs::status(output).permissions(), read_only);
  }
  fs::remove_all(folder);
}

// Memory that runs out ends the program with a message and exit status 1, not an abort, and
// leaves no page and no temporary: an input of 60 MB (the largest it reads is 64 MiB) is read
// whole as a result file in 40 MB of address space, where the program itself starts.
TEST(GrafProgram, NoMemoryEndsTheProgramWithAMessage) {
#if defined(__SANITIZE_ADDRESS__)
  // Under AddressSanitizer the 40000 KiB limit would fail the program before the case under test
  // is reached.
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit leaves";
#endif
  const fs::path folder = fresh_folder("no-memory");
  const std::string program = shell_quoted(test::graf_binary());
  // ulimit -v counts KiB, so the limit is about 39 MiB. truncate makes a 60 MiB file of zero
  // bytes. Running --help under the same limit proves the program can start there, so the later
  // status 1 comes from reading, not from starting.
  ASSERT_EQ(run_command("cd " + shell_quoted(folder.string()) + " && truncate -s 60M huge.txt && ulimit -v 40000 && " +
                        program + " --help > .out 2> .err"),
            0)
      << read_text(folder / ".err");
  // The same limit now meets a 60 MiB input, which cannot be held in memory, and the run must end
  // with status 1.
  EXPECT_EQ(run_command("cd " + shell_quoted(folder.string()) + " && ulimit -v 40000 && " + program +
                        " huge.txt > .out 2> .err"),
            1);
  EXPECT_TRUE(read_text(folder / ".err").starts_with("vorta-graf: nedostatek pameti (")) << read_text(folder / ".err");
  fs::remove(folder / ".out");
  fs::remove(folder / ".err");
  // The capture files were just removed, so huge.txt alone shows that neither a page nor a
  // temporary file was left.
  EXPECT_EQ(names_in(folder), (std::vector<std::string>{"huge.txt"}));
  fs::remove_all(folder);
}

TEST(GrafProgram, HelpShowsTheUsage) {
  const fs::path folder = fresh_folder("help");
  for (const char* option : {"--help", "-h"}) {
    const Outcome o = graf(folder, option);
    EXPECT_EQ(o.status, 0);
    // rfind with position 0 can match only at the start, so a result of 0 means the help begins
    // with the usage line.
    EXPECT_EQ(o.out.rfind("Pouziti: vorta-graf [SOUBOR...] [-o STRANKA.html] [--csv SLOZKA] [--csv-sep ZNAK] "
                          "[--decimal-comma]\n",
                          0),
              0u);
    EXPECT_NE(o.out.find("--csv SLOZKA"), std::string::npos);
  }
  fs::remove_all(folder);
}

struct BadRun {
  const char* what;
  std::string arguments;
  int status;
  std::string message;
};

TEST(GrafProgram, BadInputGivesAMessageAndLeavesTheOldPageWhole) {
  const fs::path folder = fresh_folder("bad");
  const std::string text = read_text(data_file("road_terrain"));
  // Adding 3 steps past the " 8\n" that ends the line before; the 40 further characters end the
  // file 40 characters into the next line. That gives the "radek je kratky (40 znaku)" message,
  // while the number belongs in columns 41-46.
  write_text(folder / "short.txt", text.substr(0, text.find(" 8\n") + 3 + 40));  // ends inside line 20
  write_text(folder / "short.html", "the old page");
  write_text(folder / "other.json", "{\"a\": 1}\n");
  write_text(folder / "partial.json", "{\"program\": \"vorta-calc\", \"computations\": [{\"n\": 1}]}\n");
  write_text(folder / "broken.json", "{\"computations\": [\n");
  // Status 2 marks a command line that cannot be used: an unknown option, an option without its
  // value, a page that would overwrite its input, or a bad separator. Status 1 marks an input that
  // cannot be opened or read.
  const std::vector<BadRun> cases{
      {"no file", "", 1, "vorta-graf: VORTA.TXT: soubor VORTA.TXT nelze otevrit: soubor neexistuje\n"},
      {"a short file", "short.txt", 1,
       "vorta-graf: short.txt, radek 20: radek vyuziti stupne 1 z 8 (vysledky 1): radek je kratky (40 znaku), "
       "cislo ma stat ve sloupcich 41-46\n"},
      {"an unknown option", "--pdf", 2, "vorta-graf: neznamy parametr --pdf\n"},
      {"no page name", "VORTA.TXT -o", 2, "vorta-graf: za -o chybi hodnota\n"},
      {"one of several files missing", "a.txt short.txt", 1,
       "vorta-graf: a.txt: soubor a.txt nelze otevrit: soubor neexistuje\n"},
      {"the page over the result file", "short.html", 2,
       "vorta-graf: stranka short.html by prepsala vstupni soubor short.html\n"},
      {"a JSON document of another program", "other.json", 1,
       "vorta-graf: other.json: neni to dokument programu vorta-calc (chybi computations)\n"},
      {"a study without its requests", "partial.json", 1, "vorta-graf: partial.json: computations[0].request: chybi\n"},
      {"a broken JSON document", "broken.json", 1, "vorta-graf: broken.json: neplatny dokument JSON\n"},
      {"a bad separator", "short.txt --csv t --csv-sep x", 2, "vorta-graf: --csv-sep x: povoleno , ; | nebo tab\n"},
  };
  for (const BadRun& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome o = graf(folder, c.arguments);
    EXPECT_EQ(o.status, c.status);
    // No failed run prints the "stranka" or "CSV" lines to standard output.
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
  }
  // The old page stays as it was. This includes the run where short.html itself is given as the
  // input.
  EXPECT_EQ(read_text(folder / "short.html"), "the old page");
  // No run left a page, a CSV folder or a table. That includes the bad separator case, which asked
  // for the folder t.
  EXPECT_EQ(names_in(folder),
            (std::vector<std::string>{"broken.json", "other.json", "partial.json", "short.html", "short.txt"}));
  fs::remove_all(folder);
}

// An input is read once: a result file through a pipe or a FIFO makes the page the file makes.
// An input is a regular file: a redirected standard input is one and is drawn as the file is;
// a pipe, a FIFO (with or without a writer) or a device is refused at once, never waited on and
// never read without end.
TEST(GrafProgram, ReadsRegularFilesOnlyAndNeverWaitsOnAnInput) {
  const fs::path folder = fresh_folder("pipe");
  fs::copy_file(data_file("typical"), folder / "typical.txt");
  // The page drawn from the plain file is the reference that the standard-input page must match.
  ASSERT_EQ(graf(folder, "typical.txt -o file.html").status, 0);
  const std::string page = read_text(folder / "file.html");
  const std::string program = shell_quoted(test::graf_binary());
  // A standard input redirected from a file is a regular file, so it is accepted like one.
  EXPECT_EQ(run_command("cd " + shell_quoted(folder.string()) + " && " + program +
                        " /dev/stdin -o stdin.html < typical.txt > .out 2> .err"),
            0)
      << read_text(folder / ".err");
  std::string drawn = read_text(folder / "stdin.html");
  const std::string name = "Soubor <b>stdin</b>";
  ASSERT_NE(drawn.find(name), std::string::npos);
  // Read this way, the input is named "stdin" on the page. Putting the file's name in its place
  // leaves the pages comparable byte for byte.
  drawn.replace(drawn.find(name), name.size(), "Soubor <b>typical.txt</b>");
  EXPECT_EQ(drawn, page);

  struct Refused {
    const char* what;
    std::string command, message;
  };
  // Each run is held to 20 seconds by timeout. A program that waited would end with timeout's
  // status instead of 1 and fail the check. For the FIFO with a writer, the background writer is
  // drained by cat afterwards so it can finish, and exit $s keeps the program's status.
  const std::vector<Refused> refused{
      {"a pipe", "cat typical.txt | timeout 20 " + program + " /dev/stdin -o pipe.html", "ale roura"},
      {"a FIFO without a writer", "mkfifo idle && timeout 20 " + program + " idle -o idle.html", "ale roura"},
      {"a FIFO with a writer",
       "mkfifo fed && { timeout 5 cat typical.txt > fed & } && timeout 20 " + program +
           " fed -o fed.html; s=$?; "
           "cat fed > /dev/null; exit $s",
       "ale roura"},
      {"an endless device", "timeout 20 " + program + " /dev/zero -o zero.html", "ale znakove zarizeni"},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.what);
    // The braces let one redirection cover the whole compound command, including background
    // writers and the final cat.
    EXPECT_EQ(run_command("cd " + shell_quoted(folder.string()) + " && { " + r.command + "; } > .out 2> .err"), 1);
    EXPECT_NE(read_text(folder / ".err").find(r.message), std::string::npos) << read_text(folder / ".err");
  }
  fs::remove_all(folder);
}

TEST(GrafProgram, WarnsOfEveryMissingValueAndStillWritesThePage) {
  const fs::path folder = fresh_folder("asterisks");
  fs::copy_file(data_file("asterisks"), folder / "long.txt");
  const Outcome o = graf(folder, "long.txt");
  EXPECT_EQ(o.status, 0);
  size_t warnings = 0;
  // Each search starts one character past the last hit, so every warning line for long.txt is
  // counted once.
  for (size_t at = o.err.find("vorta-graf: POZOR: long.txt, radek "); at != std::string::npos;
       at = o.err.find("vorta-graf: POZOR: long.txt, radek ", at + 1))
    ++warnings;
  EXPECT_EQ(warnings, 9u) << o.err;
  EXPECT_NE(o.err.find("radek 28, sloupce 19-24: cas jizdy [hod]: hodnota chybi"), std::string::npos);
  // Missing values give warnings and status 0, yet the page is still written.
  EXPECT_TRUE(fs::exists(folder / "long.html"));
  fs::remove_all(folder);
}

}  // namespace
}  // namespace vorta::graf
