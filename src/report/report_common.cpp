#include "report/report_common.hpp"

#include <algorithm>

#include "console/answers.hpp"

namespace vorta::report {

std::string chosen_aggregate_name(const State& state) {
  for (size_t k = 0; k < state.aggregate_wanted.size(); ++k)
    if (state.aggregate_wanted[k] == 1) return pad_text(state.aggregate_names[k + 1], kAggregateNameWidth);
  return pad_text("", kAggregateNameWidth);
}

float free_model_figure(const std::array<float, 6>& figures, int road_class, float P) {
  if (road_class < 1 || road_class > 6 || !class_admitted(road_class, P)) return 0.0f;
  return figures[static_cast<size_t>(road_class - 1)];
}

Values free_model_values(const State& state) {
  const Conditions& c = state.conditions;
  Values values;
  for (const auto* figures : {&c.BETA, &c.GAMA, &c.DELTA})
    for (int i = 1; i <= 6; ++i) values.emplace_back(free_model_figure(*figures, i, state.P));
  return values;
}

void append_fixed(Values& values, std::string_view text, int width) { append_chars(values, pad_text(text, width)); }

int stage_rows(const RunResults& run) { return std::clamp<int>(run.NR, 0, kMaxStages); }

std::array<float, kLevels> level_torques() {
  std::array<float, kLevels> torques{};
  float torque = 0.0f;
  for (float& t : torques) {
    torque += 0.1f;
    t = torque;
  }
  return torques;
}

float overall_ratio(const State& state, const RunResults& run, int stage) {
  const size_t r = state.stages.KRED == kRoadTerrain && run.run == 2 ? 1 : 0;
  return state.stages.UC[static_cast<size_t>(stage)][r];
}

float ratio_range(const BasicData& data) {
  const int slowest = data.NP + data.NC;
  if (slowest < 1 || slowest > kMaxRatios || data.UIG[0] == 0.0f) return 0.0f;
  return data.UIG[static_cast<size_t>(slowest - 1)] / data.UIG[0];
}

}  // namespace vorta::report
