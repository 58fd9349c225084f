// Times the shortest texts of the outputs' numbers: floats with a fraction (the relative torques,
// shares and equivalent torques of every table), a mix as a computation's texts hold it (whole
// cycle counts, fractions, large sums), and doubles (damage and lives). The rate is in numbers per
// second ("items_per_second").
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "study/number_text.hpp"

namespace {

using vorta::study::write_shortest;

// 4096 floats: 0 with a fraction below 2^24 (0.001 .. 100000), 1 a mix of whole counts, fractions
// and large sums.
std::vector<float> floats(int kind) {
  std::mt19937 random(7);
  std::vector<float> values;
  for (int k = 0; k < 4096; ++k) {
    const double fraction = std::exp(std::uniform_real_distribution<double>(std::log(0.001), std::log(1e5))(random));
    float v = static_cast<float>(fraction);
    if (kind == 1 && k % 3 == 0) v = static_cast<float>(std::uniform_int_distribution<int>(0, 5000000)(random));
    if (kind == 1 && k % 3 == 1 && k % 9 == 1) v = v * 1e9f;
    values.push_back(k % 5 == 0 ? -v : v);
  }
  return values;
}

void ShortestFloat(benchmark::State& state) {
  const std::vector<float> values = floats(static_cast<int>(state.range(0)));
  char text[vorta::study::kMaxNumberText];
  for (auto _ : state)
    for (float v : values) {
      benchmark::DoNotOptimize(write_shortest(text, v));
      benchmark::ClobberMemory();
    }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(ShortestFloat)->DenseRange(0, 1);

// Doubles of every magnitude a damage or a life takes (1e-12 .. 1e12).
void ShortestDouble(benchmark::State& state) {
  std::mt19937 random(11);
  std::vector<double> values;
  for (int k = 0; k < 4096; ++k)
    values.push_back(std::exp(std::uniform_real_distribution<double>(std::log(1e-12), std::log(1e12))(random)));
  char text[vorta::study::kMaxDoubleText];
  for (auto _ : state)
    for (double v : values) {
      benchmark::DoNotOptimize(write_shortest(text, v));
      benchmark::ClobberMemory();
    }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(ShortestDouble);

}  // namespace
