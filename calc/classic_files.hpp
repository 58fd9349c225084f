// The classic print and result files of a computation as the dialogue writes them, and the
// names of the files a study writes.
#pragma once

#include <string>
#include <vector>

#include "computation_text.hpp"
#include "study.hpp"

namespace vorta::calc {

/// A file name with {vehicle}, {conditions}, {aggregate} and {n} replaced for one computation.
std::string expand_name(const std::string& pattern, const Planned& planned);

/// The print file and/or the result file of one computation (an empty name: not wanted), as
/// the dialogue writes them for the same answers. The message of a file fault, or empty.
std::string write_classic_files(const Done& done, const std::string& print_name, const std::string& result_name);

}  // namespace vorta::calc
