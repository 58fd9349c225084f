/*
 * Gathers each warning's computation numbers into runs of consecutive numbers and writes each
 * warning as one line. A run only grows when `add` gets one past its last number.
 */
#include "warning_runs.hpp"

namespace vorta::calc {

void WarningRuns::add(const std::string& message, int n) {
  // The first time a message is given it takes the next place in `warned_`; a repeated message
  // reuses that place.
  const auto [at, added] = index_.try_emplace(message, warned_.size());
  if (added) warned_.push_back({message, {}});
  std::vector<std::pair<int, int>>& runs = warned_[at->second].runs;
  // Numbers 1, 2, 3 then 5 give the runs (1,3) and (5,5).
  if (!runs.empty() && runs.back().second + 1 == n)
    runs.back().second = n;
  else
    runs.emplace_back(n, n);
}

std::vector<std::string> WarningRuns::lines() const {
  std::vector<std::string> lines;
  for (const Warned& w : warned_) {
    std::string numbers;
    // A run of two such as (8,9) is written "8, 9"; a longer one such as (1,4) is written "1 ..
    // 4".
    for (const auto& [from, to] : w.runs)
      numbers += (numbers.empty() ? "" : ", ") + std::to_string(from) +
                 (to == from ? "" : (to == from + 1 ? ", " : " .. ") + std::to_string(to));
    const bool one = w.runs.size() == 1 && w.runs.front().first == w.runs.front().second;
    lines.push_back(w.message + " (" + (one ? "vypocet " : "vypocty ") + numbers + ")");
  }
  return lines;
}

}  // namespace vorta::calc
