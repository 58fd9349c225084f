/*
 * Checks a whole request in the order the dialogues ask for it: special-requirement ranges, path
 * shares, per-stage entries, condition codes, the free model's figures, then the aggregate choice.
 * Every failure is collected as an item name and a range text, so checking continues past the
 * first problem. All checks go through need; the range checks take their item names and texts from
 * the ValueRange table. The condition checks depend on the specific mass and on how many condition
 * questions the basic data and LAMD call for.
 */
#include "compute/request_check.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "compute/condition_catalogue.hpp"
#include "compute/model_tables.hpp"
#include "compute/vehicle_rules.hpp"

namespace vorta {

std::vector<RequestProblem> check_request(const Request& r) {
  std::vector<RequestProblem> problems;
  auto need = [&](bool ok, std::string item, std::string range) {
    if (!ok) problems.push_back({std::move(item), std::move(range)});
  };
  auto indexed = [](const char* name, int index) { return std::string(name) + "(" + std::to_string(index) + ")"; };
  const BasicData& d = r.data;
  const SpecialRequirements& s = r.special;

  auto in_range = [&](const ValueRange& range, float value, std::string item) {
    need(range.admits(value), std::move(item), range.text);
  };
  auto indexed_range = [&](const ValueRange& range, float value, int index) {
    in_range(range, value, indexed(range.item, index));
  };

  in_range(kTripLengthRange, s.LC, kTripLengthRange.item);
  indexed_range(kPathShareRange, s.LAMD[0], 1);
  indexed_range(kPathShareRange, s.LAMD[1], 2);
  need(path_shares_acceptable(s.LAMD), "LAMD", "0 0, nebo LAMD(1) + LAMD(2) = 1");
  in_range(kReverseShareRange, s.ZPAT, kReverseShareRange.item);
  in_range(kCreeperShareRange, s.PLIZ, kCreeperShareRange.item);
  // The stage count is clamped, so a negative or oversized NP + NC + NZ never indexes past the
  // stage arrays; a larger sum is checked only up to kMaxStages.
  const int stages = std::clamp<int>(d.NP + d.NC + d.NZ, 0, kMaxStages);
  for (int i = 1; i <= stages; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    indexed_range(kEngineSpeedRange, s.NY[k], i);
    indexed_range(kShiftTimeRange, s.TR[k], i);
    indexed_range(kEfficiencyRange, s.ETA[k], i);
  }
  in_range(kAdhesionRange, s.FI, kAdhesionRange.item);
  for (int k = 1; k <= kExponents; ++k) indexed_range(kWohlerRange, s.W[static_cast<std::size_t>(k - 1)], k);
  need(s.respect_unloaded == 0 || s.respect_unloaded == 1, "EPSLC", "0 nebo 1");

  const float P = specific_mass(d);
  // questions is 2 only with a nonzero second auxiliary ratio UID(2) and path shares summing to 1;
  // S(1) and S(2) are then checked separately.
  const int questions = condition_questions(d, s.LAMD);
  for (int stage = 1; stage <= questions; ++stage) {
    const std::int16_t code = r.conditions.S[static_cast<std::size_t>(stage - 1)];
    // A road-terrain run without a path share is not driven: its code does not matter.
    if (questions == 2 && s.LAMD[static_cast<std::size_t>(stage - 1)] == 0.0f) continue;
    // code_admitted accepts the free model 0 at any P, so with two questions it is refused here
    // explicitly, as admitted_codes_text lists 0 only for one question.
    need(code_admitted(code, P) && !(code == 0 && questions == 2), indexed("S", stage),
         admitted_codes_text(P, questions));
  }
  // The free model's figures are checked only when it is in use, and only for the classes admitted
  // at this P; at P = 20 kg/kW that is classes 1..4.
  if (questions == 1 && r.conditions.S[0] == 0) {
    for (int i = 1; i <= kRoadClasses; ++i) {
      if (!class_admitted(i, P)) continue;
      const auto k = static_cast<std::size_t>(i - 1);
      indexed_range(kLoadedShareRange, r.conditions.BETA[k], i);
      indexed_range(kPayloadUseRange, r.conditions.GAMA[k], i);
      indexed_range(kClassShareRange, r.conditions.DELTA[k], i);
    }
    need(free_model_complete(r.conditions, P), "DELTA", "soucet 1");
  }

  const AggregateFlags offered = offered_aggregates(d);
  int chosen = 0;
  bool all_offered = true;
  // Any nonzero entry counts as chosen, but a value other than 1 or a flag the vehicle does not
  // offer fails all_offered. For example, {1, 0, 1, 0} gives chosen 2 and is refused.
  for (std::size_t k = 0; k < r.aggregate.size(); ++k) {
    if (r.aggregate[k] == 0) continue;
    ++chosen;
    all_offered = all_offered && r.aggregate[k] == 1 && offered[k] == 1;
  }
  need(chosen == 1 && all_offered, "agregat", "jeden z agregatu vozidla");
  return problems;
}

}  // namespace vorta
