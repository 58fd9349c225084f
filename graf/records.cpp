/*
 * Reads a stage label: a '-' as the second character marks a reverse stage, and the name is the
 * label with its outer blanks removed.
 */
#include "records.hpp"

namespace vorta::graf {

bool is_reverse(const StageRow& stage) { return stage.label.size() >= 2 && stage.label[1] == '-'; }

std::string stage_name(const StageRow& stage) {
  const size_t first = stage.label.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  const size_t last = stage.label.find_last_not_of(' ');
  return stage.label.substr(first, last - first + 1);
}

}  // namespace vorta::graf
