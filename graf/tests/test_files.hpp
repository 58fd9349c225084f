// Result files the tests read: those the scenario sessions of the program leave (whatever the
// sessions are at the time), and in tests/data copies of four of them taken when the reader
// was written, whose values the tests name, and a hand-made one with asterisk fields.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/files.hpp"
#include "support/paths.hpp"
#include "support/run.hpp"

namespace vorta::graf::testing {

inline const std::filesystem::path kSessions = test::scenario_sessions();
inline const std::filesystem::path kData = test::graf_test_data();

using test::read_text;
using test::run_command;
using test::shell_quoted;
using test::write_text;

/// Every result file that a scenario session leaves.
inline std::vector<std::filesystem::path> scenario_results() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(kSessions))
    if (std::filesystem::exists(entry.path() / "expected" / "VORTA.TXT"))
      files.push_back(entry.path() / "expected" / "VORTA.TXT");
  std::sort(files.begin(), files.end());
  return files;
}

/// A result file of tests/data: typical, free_model, road_terrain, road_terrain_second_only
/// (copies of the scenario sessions' files) or asterisks.
// How often `piece` stands in `text`, overlapping occurrences counted.
inline std::size_t occurrences(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

inline std::filesystem::path data_file(const std::string& name) { return kData / (name + ".txt"); }

/// An empty folder of the test's own under the system's temporary folder.
inline std::filesystem::path fresh_folder(const std::string& name) { return test::fresh_folder("vorta-graf-" + name); }

/// A fresh folder holding copies of the sample vehicles and job files of examples/.
inline std::filesystem::path with_samples(const std::string& name) {
  const std::filesystem::path folder = fresh_folder(name);
  test::copy_files(test::examples(), folder);
  return folder;
}

/// Headless Chromium of the machine's packages.
inline const std::filesystem::path kChromium = "/usr/bin/chromium";

/// The command that opens `page` in Chromium without a window, network, sync or first-run pages,
/// in a profile of its own, doing `action` (--dump-dom, --screenshot=...), stopped after
/// `seconds` whatever happens.
inline std::string chromium(const std::filesystem::path& profile, const std::string& action,
                            const std::filesystem::path& page, int seconds = 60) {
  return "timeout " + std::to_string(seconds) + " " + kChromium.string() +
         " --headless --no-sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking"
         " --disable-component-update --disable-sync --user-data-dir=" +
         shell_quoted(profile.string()) + " " + action + " " + shell_quoted("file://" + page.string());
}

}  // namespace vorta::graf::testing
