#include "compute/use_mix.hpp"

#include <algorithm>
#include <cmath>

#include "compute/equivalent_torques.hpp"
#include "compute/load_spectrum.hpp"
#include "compute/stored_real.hpp"

namespace vorta {

namespace {

const RunResults* reported_run(const Computation& c, int r) {
  for (const RunResults& run : c.runs)
    if (run.run == r && run.reported) return &run;
  return nullptr;
}

// The value of the largest magnitude, with its sign.
float largest(float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; }

// Mixes run r of every use; the uses' runs are known to match.
RunResults mix_run(std::span<const MixedUse> uses, std::span<const RunResults* const> runs, bool gearbox_input) {
  const RunResults& first = *runs[0];
  const Computation& c = *uses[0].computation;
  RunResults m;
  m.run = first.run;
  m.computed = m.reported = true;
  m.NR = first.NR;
  m.labels = first.labels;
  m.CYKLOVY = first.CYKLOVY;
  m.MOMENTOVY = first.MOMENTOVY;
  const int rows = std::clamp<int>(first.NR, 0, kMaxStages);

  // Driving time of each use in each stage [h], for the time-weighted means.
  for (int I = 1; I <= rows; ++I) {
    const auto i = static_cast<std::size_t>(I - 1);
    double tau = 0.0, lam = 0.0, raz = 0.0, nraz = 0.0, time = 0.0, ny = 0.0, psi = 0.0;
    float dzeta = 0.0f;
    for (std::size_t u = 0; u < uses.size(); ++u) {
      const RunResults& run = *runs[u];
      const double w = uses[u].weight;
      tau += w * run.TAU[i];
      lam += w * run.LAM[i];
      raz += w * run.RAZ[i];
      nraz += w * run.NRAZ[i];
      const double t = w * run.time_h * run.TAU[i];
      time += t;
      ny += t * run.NYR[i];
      psi += t * run.PSI[i];
      dzeta = largest(dzeta, run.DZETA[i]);
      for (std::size_t L = 0; L < kLevels; ++L)
        m.cycles[static_cast<std::size_t>(I)][L] = stored(m.cycles[static_cast<std::size_t>(I)][L] +
                                                          w * std::fabs(run.cycles[static_cast<std::size_t>(I)][L]));
    }
    m.TAU[i] = stored(tau);
    m.LAM[i] = stored(lam);
    m.RAZ[i] = stored(raz);
    m.NRAZ[i] = static_cast<std::int16_t>(std::clamp(std::lround(nraz), -32768L, 32767L));
    m.NYR[i] = time > 0.0 ? stored(ny / time) : 0.0f;
    m.PSI[i] = time > 0.0 ? stored(psi / time) : 0.0f;
    m.DZETA[i] = dzeta;
  }

  double tauc = 0.0, lamc = 0.0, pdr = 0.0, etac = 0.0, eps = 0.0, time = 0.0, nyc = 0.0, nye = 0.0;
  double dist = 0.0, hours = 0.0, seconds = 0.0, stime = 0.0;
  float dzetc = 0.0f;
  for (std::size_t u = 0; u < uses.size(); ++u) {
    const RunResults& run = *runs[u];
    const double w = uses[u].weight;
    tauc += w * run.TAUC;
    lamc += w * run.LAMC;
    pdr += w * run.PDR;
    etac += w * run.ETAC;
    eps += w * run.EPSLC;
    stime += w * run.STIME;
    const double t = w * run.time_h;
    time += t;
    nyc += t * run.NYC;
    nye += t * run.NYC_engine;
    dzetc = largest(dzetc, run.DZETC);
    dist += w * run.distance_km;
    hours += w * run.time_h;
    seconds += w * run.time_s;
  }
  m.TAUC = stored(tauc);
  m.LAMC = stored(lamc);
  m.PDR = stored(pdr);
  m.ETAC = stored(etac);
  m.EPSLC = stored(eps);
  m.STIME = stored(stime);
  // The shifts of the whole run are those of its stages, as in any run, so that the summary
  // row adds up; each stage's count is the weighted mean, rounded.
  long shifts = 0;
  for (int I = 1; I <= rows; ++I) shifts += m.NRAZ[static_cast<std::size_t>(I - 1)];
  m.NRAZC = static_cast<std::int16_t>(std::clamp(shifts, -32768L, 32767L));
  m.NYC = time > 0.0 ? stored(nyc / time) : 0.0f;
  m.NYC_engine = time > 0.0 ? stored(nye / time) : 0.0f;
  m.DZETC = dzetc;
  m.distance_km = stored(dist);
  m.time_h = stored(hours);
  m.time_s = stored(seconds);
  m.speed_kmh = hours > 0.0 ? stored(dist / hours) : 0.0f;

  // The figures of the mixed spectrum, as for any run: cycles at the aggregate, equivalent
  // torques, the total row, percentages, and the sign of reverse stages behind the gearbox.
  equivalent_torques(m, c.special.W);
  percent_spectrum(m);
  if (m.NT != 0.0f && !gearbox_input) reverse_signs(m, c.data.NZ);
  return m;
}

}  // namespace

MixedRuns mix_uses(std::span<const MixedUse> uses, bool gearbox_input) {
  MixedRuns mixed;
  if (uses.empty()) {
    mixed.fault = MixFault::NoUses;
    return mixed;
  }
  const Computation& first = *uses[0].computation;
  for (const RunResults& run : first.runs) {
    if (!run.reported) continue;
    std::vector<const RunResults*> runs;
    for (const MixedUse& use : uses) {
      const RunResults* other = reported_run(*use.computation, run.run);
      if (other == nullptr) {
        mixed.fault = MixFault::DifferentRuns;
        return mixed;
      }
      if (other->NR != run.NR || other->labels != run.labels) {
        mixed.fault = MixFault::DifferentStages;
        return mixed;
      }
      runs.push_back(other);
    }
    mixed.runs.push_back(mix_run(uses, runs, gearbox_input));
  }
  // A use with a run the first one lacks cannot be mixed either.
  for (const MixedUse& use : uses)
    for (const RunResults& run : use.computation->runs)
      if (run.reported && reported_run(first, run.run) == nullptr) {
        mixed.fault = MixFault::DifferentRuns;
        return mixed;
      }
  double tsum = 0.0;
  for (const MixedUse& use : uses) tsum += use.weight * use.computation->TSUM;
  mixed.TSUM = stored(tsum);
  mixed.combined = std::ranges::all_of(uses, [](const MixedUse& use) { return use.computation->combined; });
  return mixed;
}

}  // namespace vorta
