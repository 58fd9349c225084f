// Reader of the JSON document of vorta-calc: every computation of a study as the same model the
// result file is read into, with every value complete, and what a study adds (the mix of uses,
// component lives, what the study varied).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "report/result_reader.hpp"

namespace vorta::graf {

struct StudyOutcome {
  bool ok = false;
  std::vector<ResultFile> computations;
  std::string error;  // what is wrong, with the place in the document
};

/// Reads the text of a JSON document of vorta-calc.
StudyOutcome parse_study_text(std::string_view text);

/// Does the text look like a JSON document (rather than a result file)?
bool looks_like_json(std::string_view text);

/// The computations of an input file, told apart by content: a JSON document of vorta-calc
/// (every computation of it) or a result file (one).
struct InputOutcome {
  bool ok = false;
  std::vector<ResultFile> computations;
  ReadError error;
};
InputOutcome read_input(const std::filesystem::path& path);

}  // namespace vorta::graf
