// The classic print and result files of a computation as the dialogue writes them, and the
// names of the files a study writes.
#pragma once

#include <string>
#include <vector>

#include "study/computation_text.hpp"
#include "study/study.hpp"

namespace vorta::study {

/// A file name with {vehicle}, {conditions}, {aggregate} and {n} replaced for one computation.
std::string expand_name(const std::string& pattern, const Planned& planned);

/// The texts of the print file and the result file of one computation.
struct ClassicTexts {
  std::string print, result;
};

/// The print file and/or the result file of one computation, as the dialogue writes them for
/// the same answers (a file not wanted stays empty).
ClassicTexts classic_texts(const Done& done, bool print, bool result);

}  // namespace vorta::study
