// The outputs of a study: the classic print and result files as the dialogue writes them, one
// JSON document, and tidy CSV tables. Every file is written to a temporary file beside it and
// renamed when complete, so that no half-written file is ever left.
#pragma once

#include <string>
#include <vector>

#include "study.hpp"

namespace vorta::calc {

/// A file name with {vehicle}, {conditions}, {aggregate} and {n} replaced for one computation.
std::string expand_name(const std::string& pattern, const Planned& planned);
/// Does the name hold a placeholder that tells computations apart?
bool names_each_computation(const std::string& pattern);

/// The print file and/or the result file of one computation (an empty name: not wanted), as
/// the dialogue writes them for the same answers. The message of a file fault, or empty.
std::string write_classic_files(const Done& done, const std::string& print_name, const std::string& result_name);

/// The whole study as one JSON document.
std::string study_json(const std::vector<const Done*>& computed);

/// runs.csv, stages.csv and spectrum.csv of the study in a folder (created when missing). The
/// message of a file fault, or empty.
std::string write_csv_files(const std::vector<const Done*>& computed, const std::string& folder);

/// Writes text to a file through a temporary file and a rename ("-": standard output). The
/// message of a fault, or empty.
std::string write_whole_file(const std::string& name, const std::string& text);

/// A single-precision value in its shortest form that reads back as the same value, without an
/// exponent.
std::string shortest(float value);

}  // namespace vorta::calc
