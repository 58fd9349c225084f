// The plausibility warnings of a study, said once each after the study with the computations
// they concern: "vorta-calc: x.dat: varovani: ... (vypocty 1 .. 4, 7)".
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vorta::calc {

class WarningRuns {
 public:
  /// Computation `n` gives the warning `message`; computations come in the order of their numbers.
  void add(const std::string& message, int n);

  /// Each warning in the order first given, with its computations as runs of numbers: one
  /// computation "(vypocet 3)", more "(vypocty 1 .. 4, 6, 8, 9)" (two in a row are listed).
  std::vector<std::string> lines() const;

 private:
  struct Warned {
    std::string message;
    std::vector<std::pair<int, int>> runs;  ///< first and last computation of each run
  };
  std::vector<Warned> warned_;
  std::unordered_map<std::string, std::size_t> index_;  ///< message -> its place in warned_
};

}  // namespace vorta::calc
