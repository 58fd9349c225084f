/*
 * Helpers on the drawn records: recognising a reverse stage and trimming fixed-width labels.
 */
#include "report/records.hpp"

namespace vorta::graf {

// A label shorter than two characters never counts as reverse.
bool is_reverse(const StageRow& stage) { return stage.label.size() >= 2 && stage.label[1] == '-'; }

std::string unpadded(std::string_view padded) {
  const size_t first = padded.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  return std::string(padded.substr(first, padded.find_last_not_of(' ') - first + 1));
}

std::string stage_name(const StageRow& stage) { return unpadded(stage.label); }

}  // namespace vorta::graf
