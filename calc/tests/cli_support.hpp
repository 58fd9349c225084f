// Running vorta-calc as an engineer runs it, for the tests of its command line and jobs: a fresh
// work folder holding the sample vehicles and the test fixtures, the binary run in it, and files
// read and written whole.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace vorta::calc::cli_test {

namespace fs = std::filesystem;

inline const fs::path kExamples = VORTA_EXAMPLES;
inline const fs::path kTestData = VORTA_CALC_TEST_DATA;

inline std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A fresh folder holding copies of the sample vehicles and the test fixtures.
inline fs::path work_folder(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("vorta-calc-test-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const auto& folder : {kExamples, kTestData})
    for (const auto& entry : fs::directory_iterator(folder)) fs::copy_file(entry.path(), dir / entry.path().filename());
  return dir;
}

struct Outcome {
  int exit_code = -1;
  std::string out, err;
};

// Runs a shell command in a folder, collecting its standard output and error. Each run captures
// into files of its own outside the folder, so that runs side by side (a long study on one thread,
// another study on the next) never read or truncate each other's messages, and a redirection
// written into the command itself holds.
inline Outcome run_in(const fs::path& dir, const std::string& command) {
  static std::atomic<unsigned> runs{0};
  const fs::path capture =
      fs::temp_directory_path() / ("vorta-calc-capture-" + std::to_string(::getpid()) + "-" + std::to_string(runs++));
  const fs::path out = capture.string() + ".out", err = capture.string() + ".err";
  const std::string full =
      "cd '" + dir.string() + "' && {\n" + command + "\n} > '" + out.string() + "' 2> '" + err.string() + "'";
  const int status = std::system(full.c_str());
  Outcome o;
  o.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  o.out = read_text(out);
  o.err = read_text(err);
  fs::remove(out);
  fs::remove(err);
  return o;
}

inline Outcome calc(const fs::path& dir, const std::string& arguments) {
  return run_in(dir, std::string("'") + VORTA_CALC_BINARY + "' " + arguments);
}

inline void write_text(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The date of the page headers is the only thing two runs on different days may differ in.
inline std::string without_date(const std::string& text) {
  static const std::regex date(R"(\d{1,2}-\d{1,2}-\d{4})");
  return std::regex_replace(text, date, "DATE");
}

// What the gear-stage lists of the sample vehicles say on standard error, once per vehicle of a
// study that is computed.
inline const std::string kTractorNotices =
    "vorta-calc: tahac-16s.dat: pulici delic (split)\nvorta-calc: tahac-16s.dat: rozsahova redukce (range)\n";
inline std::string no_reduction(const std::string& file) { return "vorta-calc: " + file + ": bez redukce\n"; }

// Standard error without the gear-stage lists' notices at its head.
inline std::string after_notices(const std::string& err) {
  std::size_t at = 0;
  for (std::size_t end; (end = err.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = err.substr(at, end - at);
    if (!(line.ends_with(": bez redukce") || line.ends_with(": pulici delic (split)") ||
          line.ends_with(": rozsahova redukce (range)") || line.ends_with(": zadane vyuziti redukcnich stupnu")))
      break;
  }
  return err.substr(at);
}

// The sweep of the README: the long-haul tractor for codes 11 to 14 and three axle ratios.
inline const std::string kTractorSweep = "tahac-16s.dat -c 11 -c 12 -c 13 -c 14 --vary UIK=3.7,4.11,4.56";

}  // namespace vorta::calc::cli_test
