/*
 * Values shared by the report pages and the result file. It covers the free-model figures, padded
 * character lists, and the row count of a run. It also gives the torque levels and the gearbox,
 * overall and range ratios taken from the computation's stage list and basic data.
 */
#include "report/report_common.hpp"

#include <algorithm>
#include <cmath>

#include "compute/condition_catalogue.hpp"
#include "compute/vehicle_rules.hpp"
#include "format/free_form.hpp"

namespace vorta::report {

Values free_model_values(const Request& request) {
  const Conditions& c = request.conditions;
  const float P = specific_mass(request.data);
  Values values;
  // The 18 values go BETA first, then GAMA, then DELTA, each over classes 1..kRoadClasses,
  // matching 6F7.3 three times.
  for (const auto* figures : {&c.BETA, &c.GAMA, &c.DELTA})
    for (int i = 1; i <= kRoadClasses; ++i) values.emplace_back(free_model_figure(*figures, i, P));
  return values;
}

void append_fixed(Values& values, std::string_view text, int width) { append_chars(values, pad_text(text, width)); }

// A negative or oversized NR is held to 0..kMaxStages so that loops over the rows stay inside the
// tables.
int stage_rows(const RunResults& run) { return std::clamp<int>(run.NR, 0, kMaxStages); }

std::array<float, kLevels> level_torques() {
  std::array<float, kLevels> torques{};
  float torque = 0.0f;
  for (float& t : torques) {
    // The repeated additions of 0.1f can leave a level slightly off the exact L/10.
    torque += 0.1f;
    t = torque;
  }
  return torques;
}

float overall_ratio(const Computation& computation, const RunResults& run, int stage) {
  // Only the second run of a road-terrain reduction reads the second column of UC; every other run
  // reads the first.
  const size_t r = computation.stages.KRED == kRoadTerrain && run.run == 2 ? 1 : 0;
  return computation.stages.UC[static_cast<size_t>(stage)][r];
}

float gearbox_ratio(const Computation& computation, const RunResults& run, int stage) {
  const float uig = computation.data.UIG[static_cast<size_t>(stage)];
  const std::int16_t kred = computation.stages.KRED;
  if (kred != kHalfStep && kred != kRangeGroup && kred != kFuller) return uig;
  const float uid = std::fabs(computation.data.UID[run.run == 2 ? 1 : 0]);
  // For run 2 the magnitude of UID(2) is used, so a negative Fuller-kind value still divides: UIG
  // 10 with UID -2 shows 5. A zero UID gives 0 instead of dividing.
  return uid != 0.0f ? uig / uid : 0.0f;
}

float ratio_range(const BasicData& data) {
  const int slowest = data.NP + data.NC;
  // NP 8 and NC 1 take UIG(9) over UIG(1). A count outside 1..kMaxRatios, or a zero fastest ratio,
  // gives 0.
  if (slowest < 1 || slowest > kMaxRatios || data.UIG[0] == 0.0f) return 0.0f;
  return data.UIG[static_cast<size_t>(slowest - 1)] / data.UIG[0];
}

}  // namespace vorta::report
