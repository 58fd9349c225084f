// A job file whose TOML is malformed is refused as the syntax error it is, naming its line and
// column, in every build type: the parser's own checks must not abort the program on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/files.hpp"
#include "support/paths.hpp"
#include "support/run.hpp"

namespace {

namespace fs = std::filesystem;
using vorta::test::Outcome;

// Runs vorta-calc with a job file of the given text in a fresh folder.
Outcome run_job(const std::string& name, const std::string& toml) {
  const fs::path dir = vorta::test::fresh_folder("vorta-calc-toml");
  vorta::test::write_text(dir / name, toml);
  const Outcome outcome = vorta::test::run_in(dir, "'" + vorta::test::calc_binary() + "' --job " + name);
  fs::remove_all(dir);
  return outcome;
}

TEST(TomlSyntax, MalformedJobsAreSyntaxErrorsWithLineAndColumn) {
  struct Case {
    const char* what;
    std::string toml;
    const char* where;  // FILE:LINE:COLUMN
  } cases[] = {
      {"a table header with three brackets", "[[[x]]\n", "a.toml:1:3: chybny zapis TOML: "},
      {"an inline table closed before it is opened", "a = [\n }{ b = 1 },\n]\n", "b.toml:2:2: chybny zapis TOML: "},
      // The parser's tables of Unicode characters must not run off their end on a letter they
      // do not list.
      {"a bare key with a Czech letter", "n\xc3\xa1zev = 1\n", "c.toml:1:2: chybny zapis TOML: "},
      {"a Czech letter after a bare key", "c-1\xca\x8c = 1\n", "d.toml:1:4: chybny zapis TOML: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = std::string(c.where).substr(0, 6);
    const Outcome o = run_job(name, c.toml);
    EXPECT_EQ(o.exit_code, 2) << o.err;
    EXPECT_NE(o.err.find(std::string("vorta-calc: ") + c.where), std::string::npos) << o.err;
  }
}

}  // namespace
