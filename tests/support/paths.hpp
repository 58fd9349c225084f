// Where the tests find the programs and the files they read. The places depend on the folder
// the repository and its build are in, so they are written into one source that the build
// generates (paths.cpp.in), and every other test source compiles the same in any folder.
#pragma once

#include <filesystem>
#include <string>

namespace vorta::test {

/// The built programs, as their paths stand in a command line.
std::string vorta_binary();
std::string calc_binary();
std::string graf_binary();

/// examples/: the sample vehicles with their keyboard answers, the sample jobs.
std::filesystem::path examples();
/// tests/scenarios/sessions: whole sessions of the program with what they leave.
std::filesystem::path scenario_sessions();
/// tests/data: the basic data files the tests of the program read.
std::filesystem::path test_data();
/// calc/tests/data: the fixtures of vorta-calc's tests.
std::filesystem::path calc_test_data();
/// graf/tests/data: result files for vorta-graf's tests.
std::filesystem::path graf_test_data();
/// The build folder's graf-artifacts: pages and screenshots kept for a look after a test run.
std::filesystem::path graf_artifacts();

}  // namespace vorta::test
