// Times a study of vorta-calc inside one process, on one thread: the seven sample vehicles x
// every condition code each admits x four axle ratios (the study of sweep_benchmark.sh), computed
// alone, computed and written as JSON and CSV, and the JSON and CSV texts alone. The rate is in
// computations per second ("items_per_second").
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "study/computation_step.hpp"
#include "study/computation_text.hpp"
#include "study/planner.hpp"
#include "study/study.hpp"

namespace {

using namespace vorta::study;

// The computations of the sweep, planned once; each computation refers to its planned request.
const std::vector<Planned>& sweep() {
  static const Options options = [] {
    std::filesystem::current_path(VORTA_EXAMPLES);
    Options o;
    o.vehicles = {"autobus.dat",   "dodavka.dat",      "nakladni-pulici.dat", "sklapec-8x4.dat",
                  "tahac-16s.dat", "tahac-fuller.dat", "terenni-6x6.dat"};
    o.conditions = {"all"};
    o.sweeps = {"UIK=3.5,4,4.5,5"};
    o.path_shares = std::array<float, 2>{0.7f, 0.3f};
    return o;
  }();
  static const std::vector<Planned> computations = [] {
    const Plan plan = plan_study(options);
    std::vector<Planned> all;
    for (std::size_t k = 0; k < plan.part.size(); ++k) all.push_back(plan.part.computation(k, static_cast<int>(k) + 1));
    return all;
  }();
  return computations;
}

void Computation(benchmark::State& state) {
  const std::vector<Planned>& computations = sweep();
  for (auto _ : state)
    for (const Planned& p : computations) {
      Done d = compute_planned(p);
      benchmark::DoNotOptimize(d.computation.TSUM);
    }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(computations.size()));
}
BENCHMARK(Computation)->Unit(benchmark::kMillisecond);

void ComputationWithJsonAndCsv(benchmark::State& state) {
  const std::vector<Planned>& computations = sweep();
  const vorta::CsvStyle style;
  for (auto _ : state)
    for (const Planned& p : computations) {
      Done d = compute_planned(p);
      if (d.error.empty()) render_texts(d, true, true, style);
      benchmark::DoNotOptimize(d.texts.spectrum.size());
    }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(computations.size()));
}
BENCHMARK(ComputationWithJsonAndCsv)->Unit(benchmark::kMillisecond);

// The texts alone, of computations done once: JSON and CSV (0), with a decimal comma (1), JSON
// alone (2), CSV alone (3).
void TextsAlone(benchmark::State& state) {
  const std::vector<Planned>& computations = sweep();
  std::vector<Done> done;
  for (const Planned& p : computations)
    if (Done d = compute_planned(p); d.error.empty()) done.push_back(std::move(d));
  vorta::CsvStyle style;
  if (state.range(0) == 1) style = {';', ','};
  for (auto _ : state)
    for (Done& d : done) {
      d.texts = {};
      render_texts(d, state.range(0) != 3, state.range(0) != 2, style);
      benchmark::DoNotOptimize(d.texts.spectrum.size());
    }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(done.size()));
}
BENCHMARK(TextsAlone)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace

// The calibration of the operating conditions on the synthetic recording of the long-haul tractor
// (examples/tahac-16s-zaznam-synteticky.csv), counted once: the whole computation with
// --measured --calibrate, of which the fit is nearly all.
void CalibrationOnTheTractorsRecording(benchmark::State& state) {
  std::filesystem::current_path(VORTA_EXAMPLES);
  Options o;
  o.vehicles = {"tahac-16s.dat"};
  o.conditions = {"11"};
  o.measured = "tahac-16s-zaznam-synteticky.csv";
  o.calibrate = true;
  const Plan plan = plan_study(o);
  const Planned planned = plan.part.computation(0, 1);
  int evaluations = 0;
  for (auto _ : state) {
    Done done = compute_planned(planned);
    if (!done.calibration) state.SkipWithError(done.error.c_str());
    if (done.calibration) evaluations = done.calibration->evaluations;
    benchmark::DoNotOptimize(done);
  }
  state.counters["model_evaluations"] = evaluations;
}
BENCHMARK(CalibrationOnTheTractorsRecording)->Unit(benchmark::kMillisecond)->Iterations(3);
