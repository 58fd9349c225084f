// The command line of vorta-calc: its options with their help texts, CLI11's refusals said in
// the program's language, and the checks of what was typed before a study is made of it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "job.hpp"
#include "study/study.hpp"
#include "study/study_compute.hpp"

namespace vorta::calc {

/// How a study is run, whether from the command line or from a job.
struct RunSettings {
  study::Shard shard;
  std::string shard_text;          ///< --shard as typed; empty: the whole study
  int threads = 1;                 ///< computing threads, at most the processors
  unsigned recording_threads = 0;  ///< threads counting a recording; 0: those of the computation
  std::string job_file;            ///< --job; empty: the study is the command line's
  bool replace_read_only = false;  ///< --replace-read-only: outputs nobody may write are replaced
};

/// What was typed.
struct CommandLine {
  study::Options options;                ///< the study's options, but for its path shares
  std::vector<std::string> path_shares;  ///< --path-shares as typed, "[VEHICLE.dat=]L1,L2"
  Outputs outputs;
  bool aggregate_given = false;  ///< -a was typed (its default is a value too)
  RunSettings run;
  std::string recover;  ///< --recover: the folder whose killed studies are put right, instead of a study

  /// Was anything typed that a job file says instead?
  bool names_a_study() const;
};

/// Reads the command line into `typed`, and checks --shard and -j. The exit status when the
/// program ends here: after the help or the version, or with the message of a refusal said.
std::optional<int> read_command_line(int argc, char** argv, CommandLine& typed);

/// The study the command line types, its path shares read, as the one part of a study; the
/// message of a fault, or empty.
std::string command_line_part(CommandLine& typed, std::vector<Part>& parts);

/// Says a refused command line and where help is, on standard error; the exit status, 2.
int usage_error(const std::string& message);

}  // namespace vorta::calc
