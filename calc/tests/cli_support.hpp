// Running vorta-calc as an engineer runs it, for the tests of its command line and jobs: a fresh
// work folder holding the sample vehicles and the test fixtures, the binary run in it, and files
// read and written whole.
#pragma once

#include <filesystem>
#include <regex>
#include <string>

#include "support/files.hpp"
#include "support/paths.hpp"
#include "support/run.hpp"

namespace vorta::calc::cli_test {

namespace fs = std::filesystem;

inline const fs::path kExamples = test::examples();
inline const fs::path kTestData = test::calc_test_data();

using test::Outcome;
using test::read_text;
using test::run_in;
using test::write_text;

// A fresh folder holding copies of the sample vehicles and the test fixtures.
inline fs::path work_folder(const std::string& name) {
  const fs::path dir = test::fresh_folder("vorta-calc-test-" + name);
  for (const auto& folder : {kExamples, kTestData}) test::copy_files(folder, dir);
  return dir;
}

inline Outcome calc(const fs::path& dir, const std::string& arguments) {
  return run_in(dir, std::string("'") + test::calc_binary() + "' " + arguments);
}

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
