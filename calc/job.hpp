// A job file: a whole study described in TOML instead of on the command line. Its [defaults]
// table and each [[computation]] table hold the command line's options by name; file names are
// read relative to the job file's folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "study/study.hpp"

namespace vorta::calc {

/// Where the computations of one part of a study are written.
struct Outputs {
  std::string print, result, json, csv;
  std::string csv_separator;  ///< as typed; empty: ',' (';' with a decimal comma)
  bool decimal_comma = false;
  bool any() const { return !print.empty() || !result.empty() || !json.empty() || !csv.empty(); }
};

/// One part of a study: the command line, or one [[computation]] table of a job.
struct Part {
  study::Options options;
  Outputs outputs;
  /// What messages about this part start with after the program's name: empty for the
  /// command line, "JOB.toml: [[computation]] 2: " for a job.
  std::string where;
};

/// The parts of a job file, or the messages of every fault found in it.
struct Job {
  std::vector<Part> parts;
  std::vector<std::string> errors;
};

Job read_job(const std::string& file);

/// The keys a [defaults] or [[computation]] table may hold, in the order the message of an
/// unknown key names them (those only [defaults] may hold last).
std::vector<std::string_view> job_keys();
/// The keys a [[component]] table may hold, in the order they are read.
std::vector<std::string_view> component_keys();

}  // namespace vorta::calc
