// Times the computation alone: one reduction run of a 20-stage list, and a whole two-run
// road-terrain computation through the entry point (list and both runs).
#include <benchmark/benchmark.h>

#include "compute/computation.hpp"
#include "compute/stage_list.hpp"
#include "compute/utilization.hpp"
#include "compute/vehicle_rules.hpp"

namespace {

using namespace vorta;

BasicData truck(std::int16_t np, std::array<float, 3> uis, std::array<float, 2> uid, std::int16_t nc, std::int16_t nz) {
  BasicData d;
  d.DRUH_MOTORU = 'V';
  d.MM = 2100;
  d.NM = 1100;
  d.LW = 353;
  d.NL = 1900;
  d.GP = 11000;
  d.GN = 25000;
  d.MS = 3000;
  d.UIS = uis;
  d.NP = np;
  d.NC = nc;
  d.NZ = nz;
  float ratio = 1.0f;
  for (int i = 0; i < np; ++i, ratio *= 1.3f) d.UIG[static_cast<size_t>(i)] = ratio;
  for (int i = np; i < np + nc + nz; ++i) d.UIG[static_cast<size_t>(i)] = ratio * 1.1f;
  d.UID = uid;
  d.DMD = 0.5f;
  d.UIK = 4.1f;
  d.DND = 0.5f;
  d.UIR = 1.7f;
  d.RD = 0.55f;
  d.GK = 9000;
  derive_splitter_count(d);
  derive_ratio_count(d);
  return d;
}

struct Prepared {
  BasicData d;
  SpecialRequirements s;
  Conditions c;
  StageList l;
};

Prepared prepare(BasicData d, std::int16_t code, std::array<float, 2> lamd) {
  Prepared p{d, {}, {}, {}};
  set_special_defaults(p.s, p.d);
  p.s.LAMD = lamd;
  p.c.S = {code, code};
  label_gearbox_speeds(p.d, p.l.labels);
  build_stage_list(p.d, p.s, p.l);
  return p;
}

void OneRunOfTwentyStages(benchmark::State& state) {
  // Ten speeds and a two-ratio splitter: 20 forward stages; transport model 14 runs five
  // classes, three of them loaded and empty.
  const Prepared base = prepare(truck(10, {1.0f, 1.15f, 0}, {0, 0}, 0, 0), 14, {0, 0});
  for (auto _ : state) {
    Prepared p = base;
    RunInputs in{p.d, p.s, p.c, p.l, {0, 0, 1, 0}};
    RunResults run = compute_run(1, in);
    benchmark::DoNotOptimize(run.CC);
  }
}
BENCHMARK(OneRunOfTwentyStages);

void TwoRunRoadTerrainComputation(benchmark::State& state) {
  // The whole computation through its entry point: the list and both runs.
  Request request;
  request.data = truck(6, {0, 0, 0}, {1.0f, 2.2f}, 1, 1);
  set_special_defaults(request.special, request.data);
  request.special.LAMD = {0.4f, 0.6f};
  request.conditions.S = {15, 15};
  request.aggregate = {0, 0, 0, 1};
  for (auto _ : state) {
    Computation c = compute(request);
    benchmark::DoNotOptimize(c.TSUM);
  }
}
BENCHMARK(TwoRunRoadTerrainComputation);

}  // namespace

BENCHMARK_MAIN();
