#include "compute/utilization.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "compute/condition_catalogue.hpp"
#include "compute/equivalent_torques.hpp"
#include "compute/load_spectrum.hpp"
#include "compute/model_tables.hpp"
#include "compute/stored_real.hpp"
#include "compute/trip_values.hpp"
#include "compute/vehicle_rules.hpp"

namespace vorta {

namespace {

using model::kGravity;

// A real turned into a 16-bit count saturates instead of wrapping.
std::int16_t to_count(double value) {
  if (!(value > -32768.0)) return std::numeric_limits<std::int16_t>::min();
  if (!(value < 32767.0)) return std::numeric_limits<std::int16_t>::max();
  return static_cast<std::int16_t>(value);
}

float to_float(double value) { return stored(value); }

double quotient(double a, double b) { return b != 0.0 ? a / b : 0.0; }

// The road class whose resistance distribution a vehicle meets in class IS: a weakly powered
// vehicle feels every road as a harder one.
int equivalent_class(int road_class, float P) {
  int isv = road_class;
  if (P <= 17.5f)
    isv += 3;
  else if (P <= 35.0f)
    isv += 2;
  else if (P <= 70.0f)
    isv += 1;
  return std::clamp(isv, 1, 6);
}

// Engine revolutions per revolution, and the torque ratio, from the engine to the input of the
// chosen aggregate. False when no aggregate was chosen.
bool aggregate_ratios(RunResults& run, const RunInputs& in, int r) {
  const BasicData& d = in.data;
  const std::int16_t kred = in.stages.KRED;
  for (int I = 1; I <= run.NR; ++I) {
    auto i = static_cast<size_t>(I - 1);
    const double uig = d.UIG[i];
    double u = uig;
    if (kred == kNoReduction) u = uig * d.UID[0];
    if (kred == kRoadTerrain) u = uig * std::fabs(static_cast<double>(d.UID[static_cast<size_t>(r - 1)]));
    double cyk = 0.0, mom = 0.0;
    if (in.aggregate[3] != 0) {
      cyk = to_float(u * d.UIK);
      mom = static_cast<double>(d.DMD) * d.DND * cyk;
    } else if (in.aggregate[2] != 0) {
      cyk = to_float(u);
      mom = d.DMD * cyk;
    } else if (in.aggregate[1] != 0) {
      if (kred == kNoReduction || kred == kRoadTerrain) {
        cyk = mom = uig;
      } else {
        const int ird = std::clamp<int>(in.stages.IRD[i], 1, 2);
        cyk = mom = uig / std::fabs(static_cast<double>(d.UID[static_cast<size_t>(ird - 1)]));
      }
    } else if (in.aggregate[0] != 0) {
      cyk = mom = 1.0;
    } else {
      return false;
    }
    run.CYKLOVY[i] = to_float(cyk);
    run.MOMENTOVY[i] = to_float(mom);
  }
  return true;
}

// What every class pass of a run shares, worked out once.
struct RunConstants {
  int r = 1;
  double LAMR = 0.0;  // path share of the run
  double GC = 0.0;    // total mass [kg]
  float P = 0.0f;     // specific mass [kg/kW]
  double MM = 0.0, RD = 0.0, LC = 0.0;
  double m = 0.0;     // clutch slip torque relative to MM
  StageValues UC{};   // overall ratios of the run
  StageValues PSI{};  // specific tractive force, with the full mass
};

// exp(-6.25 PSI / GREL) of every forward stage for one relative mass. The passes of a run meet
// only a few distinct masses (loaded, loaded with part of the payload, empty): each is worked
// out once.
struct ShockDecay {
  double GREL = 0.0;
  std::array<double, kMaxStages> e;
};

// Accumulators of a run over its class passes.
struct RunSums {
  StageValues TAUNY{};
  SpectrumSums spectrum;
  double EPSLC = 0.0;
  std::array<ShockDecay, 4> decays;
  size_t decay_count = 0;
  bool spread_out_of_range = false;  // a default engine-speed utilization came out at 0 or below
};

const std::array<double, kMaxStages>& shock_decay(RunSums& sums, const RunConstants& k, size_t np, double GREL) {
  for (size_t j = 0; j < sums.decay_count; ++j)
    if (sums.decays[j].GREL == GREL) return sums.decays[j].e;
  ShockDecay& d = sums.decays[sums.decay_count < sums.decays.size() ? sums.decay_count++ : sums.decays.size() - 1];
  d.GREL = GREL;
  for (size_t i = 0; i < np; ++i) d.e[i] = std::exp(-6.25 * k.PSI[i] / GREL);
  return d.e;
}

// One pass of one road class: loaded (GREL of the loaded mass) or empty, with the pass weight
// w. Accumulates the time and distance shares, the shocks, the shifts and the cycles.
void class_pass(RunResults& run, RunInputs& in, const RunConstants& k, RunSums& sums, int ISV, double EPSK,
                double NYMAX, double GREL, double beta, double delta) {
  const BasicData& d = in.data;
  SpecialRequirements& s = in.special;
  const int NP = d.NP;
  const auto isv = static_cast<size_t>(ISV - 1);
  const double w = beta * delta * k.LAMR;
  auto UC = [&](size_t i) { return static_cast<double>(k.UC[i]); };
  auto ETA = [&](size_t i) { return static_cast<double>(s.ETA[i]); };
  const auto np = static_cast<size_t>(NP);

  // Time shares from the road-resistance distribution: FD(I) is the share of the time on
  // which the road asks more than stage I can give.
  StageValues FD{}, TAUP{};
  for (size_t i = 0; i < np; ++i) {
    const double X = 100.0 * k.PSI[i] / (GREL * ETA(i) * model::kA[isv]);
    FD[i] = X <= 1.0 ? 1.0f
                     : to_float(std::pow(10.0, 2.0 - model::kC[isv] * std::pow(std::log10(X), model::kB[isv])) / 100.0);
  }
  double Q = 0.0;
  const double base = static_cast<double>(d.NM) / d.NL;
  for (size_t i = 0; i < np; ++i) {
    if (i == 0)
      TAUP[i] = to_float(1.0 - FD[0]);
    else if (i + 1 < np)
      TAUP[i] = to_float(static_cast<double>(FD[i - 1]) - FD[i]);
    else
      TAUP[i] = FD[i - 1];
    // An engine-speed utilization not given is worked out where the stage is first met, and
    // kept for the later classes, passes and runs of the computation.
    if (s.NY[i] == 0.0f) {
      s.NY[i] = to_float(std::exp(-8.0 * k.PSI[i] / GREL) * (NYMAX - base) + base);
      // A gear spread too wide for the model (few stages far apart) drives the default below
      // zero, and every share and cycle computed from it would be meaningless.
      if (!(s.NY[i] > 0.0f)) {
        sums.spread_out_of_range = true;
        return;
      }
    }
    Q += static_cast<double>(TAUP[i]) * s.NY[i] / UC(i);
  }

  // Distance shares and the distance driven in each stage.
  StageValues LAMP{}, LCI{};
  double Q2 = 0.0, sum_taup = 0.0, sum_lamp = 0.0;
  for (size_t i = 0; i < np; ++i) {
    LAMP[i] = to_float(quotient(static_cast<double>(TAUP[i]) * s.NY[i], Q * UC(i)));
    LCI[i] = to_float((1.0 - EPSK) * w * LAMP[i] * k.LC);
    Q2 += quotient(LAMP[i] * UC(i), s.NY[i]);
    sum_taup += TAUP[i];
    sum_lamp += LAMP[i];
  }
  for (size_t i = 0; i < np; ++i) {
    run.TAU[i] = to_float(run.TAU[i] + w * TAUP[i]);
    run.LAM[i] = to_float(run.LAM[i] + w * LAMP[i]);
    sums.TAUNY[i] = to_float(sums.TAUNY[i] + w * TAUP[i] * s.NY[i]);
  }
  run.STAUF = to_float(run.STAUF + w * sum_taup);
  run.SLAMF = to_float(run.SLAMF + w * sum_lamp);
  run.STIME = to_float(run.STIME + w * Q2);

  // Shock factors, limited by the clutch and by adhesion, and the steady-traction cycles.
  StageValues DZP{};
  std::array<int, kMaxStages> KDZ{};
  const auto& decay = shock_decay(sums, k, np, GREL);
  for (size_t i = 0; i < np; ++i) {
    const double H = GREL * d.GK * s.FI * kGravity * k.RD / (k.MM * UC(i) * ETA(i));
    double z = to_float(0.65 * k.m * decay[i] + 0.6 * k.m);
    z = std::min(z, static_cast<double>(to_float(k.m)));
    z = std::min(z, static_cast<double>(to_float(H)));
    if (static_cast<double>(to_float(z)) > 2.4) z = 2.39999;
    if (run.TAU[i] == 0.0f) z = 0.0;
    DZP[i] = to_float(z);
    KDZ[i] = to_count(std::trunc(10.0 * DZP[i] + 1.0));

    const double cycles = TAUP[i] == 0.0f ? 0.0 : LCI[i] * 1000.0 * UC(i) / (2.0 * in.PI * k.RD);
    const double q = k.PSI[i] / (GREL * ETA(i));
    add_steady_cycles(run.cycles, sums.spectrum, static_cast<int>(i) + 1, cycles, q, KDZ[i]);
  }

  // Shifts and their shocks.
  run.PDR = 0.3f;
  const bool car = k.GC <= 3500.0;
  const double c1 = car ? 0.2 : 1.13, c2 = car ? 0.68 : 1.36;
  const double T = NP < 7 ? model::kShiftBaseFew[isv] : model::kShiftBaseMany[isv];
  const double FRAZ = to_float(std::pow(T * k.GC / (c2 * 1000.0 * GREL * d.LW), c1));
  for (size_t i = 0; i < np; ++i) {
    run.RAZ[i] = to_float(run.RAZ[i] + beta * 100.0 * delta * k.LAMR * LAMP[i] * FRAZ);
    const double h = run.TAU[i] == 0.0f ? 0.0 : FRAZ * LCI[i] * run.PDR * s.TR[i] * s.NY[i] * d.NL / 60.0;
    add_shift_shocks(run.cycles, sums.spectrum, static_cast<int>(i) + 1, h, DZP[i], KDZ[i]);
    DZP[i] = to_float(static_cast<double>(DZP[i]) * run.CYKLOVY[i]);
    run.DZETA[i] = std::max(run.DZETA[i], DZP[i]);
  }
}

// Every road class of the run's condition code, loaded and, when part of its distance is
// driven empty, empty.
void road_classes(RunResults& run, RunInputs& in, const RunConstants& k, RunSums& sums) {
  const BasicData& d = in.data;
  const std::int16_t code = in.conditions.S[static_cast<size_t>(k.r - 1)];
  for (int IS = 1; IS <= kRoadClasses; ++IS) {
    const ClassWeights cw = class_weights(code, IS, in.conditions, k.P);
    if (cw.delta == 0.0) continue;
    const int ISV = equivalent_class(IS, k.P);
    const double EPSK = in.special.respect_unloaded != 0 ? 0.5285 * std::exp(-0.278 * ISV) : 0.0;
    sums.EPSLC = to_float(sums.EPSLC + cw.delta * k.LAMR * EPSK);
    const int power = 1 / (d.NP - 1);  // integer quotient: 1 for two stages, else 0
    const double NYMAX =
        0.9 - 0.05 * std::sqrt(static_cast<double>(ISV)) *
                  std::pow(static_cast<double>(d.UIG[static_cast<size_t>(d.NP - 1)]) / d.UIG[0], power);
    class_pass(run, in, k, sums, ISV, EPSK, NYMAX, (cw.gama * d.GN + d.GP) / k.GC, cw.beta, cw.delta);
    if (sums.spread_out_of_range) return;
    const double empty = 1.0 - cw.beta;
    if (empty != 0.0) class_pass(run, in, k, sums, ISV, EPSK, NYMAX, d.GP / k.GC, empty, cw.delta);
    if (sums.spread_out_of_range) return;
  }
}

// Derives the reverse and creeper stages from the slowest forward stages: the first derived
// stage from the slowest forward stage, the next from the one before it.
void derive_stages(RunResults& run, const RunInputs& in, const RunConstants& k, int count, int last_stage,
                   double factor, float& stau, float& slam) {
  for (int j = 1; j <= count; ++j) {
    const int R = last_stage - j + 1;
    const int F = in.data.NP - j + 1;
    if (F < 1) break;
    auto ri = static_cast<size_t>(R - 1), fi = static_cast<size_t>(F - 1);
    const double g = quotient(k.UC[ri], k.UC[fi]);
    run.LAM[ri] = to_float(factor * run.LAM[fi]);
    run.TAU[ri] = to_float(factor * run.TAU[fi] * g / 0.8);
    run.NYR[ri] = to_float(0.8 * run.NYR[fi]);
    run.RAZ[ri] = to_float(factor * run.RAZ[fi]);
    stau = to_float(stau + run.TAU[ri]);
    slam = to_float(slam + run.LAM[ri]);
    const int top = derive_row(run.cycles, R, F, factor, g);
    run.DZETA[ri] = to_float((0.1 * top + 0.05) * run.CYKLOVY[ri]);
  }
}

// Rounds the shares to three decimals; the largest stage takes what the rounding lost, so the
// rounded shares add up exactly to the run's total.
void round_shares(StageValues& shares, int NR, float total) {
  double sum = 0.0;
  int largest = 0;
  for (int I = 0; I < NR; ++I) {
    auto i = static_cast<size_t>(I);
    shares[i] = to_float(std::trunc(1000.0 * shares[i] + 0.5) / 1000.0);
    sum += shares[i];
    if (shares[i] > shares[static_cast<size_t>(largest)]) largest = I;
  }
  if (NR > 0) {
    auto l = static_cast<size_t>(largest);
    shares[l] = to_float(shares[l] + (total - sum));
  }
}

// The summary row; the engine-speed utilizations become those at the aggregate input.
void summary_row(RunResults& run, const SpecialRequirements& s) {
  double tauc = 0.0, lamc = 0.0, e = 0.0, ny = 0.0, ny_engine = 0.0, dzetc = 0.0;
  long nrazc = 0;
  for (size_t i = 0; i < static_cast<size_t>(run.NR); ++i) {
    tauc += run.TAU[i];
    lamc += run.LAM[i];
    e += static_cast<double>(run.LAM[i]) * s.ETA[i];
    if (run.NYR[i] != 0.0f) {
      ny_engine += static_cast<double>(run.TAU[i]) * run.NYR[i];
      ny += static_cast<double>(run.TAU[i]) * run.NYR[i] / run.CYKLOVY[i];
      run.NYR[i] = to_float(run.NYR[i] / run.CYKLOVY[i]);
    }
    run.NRAZ[i] = to_count(std::trunc(run.RAZ[i] + 0.5));
    nrazc += run.NRAZ[i];
    dzetc = std::max(dzetc, static_cast<double>(run.DZETA[i]));
  }
  run.TAUC = to_float(tauc);
  run.LAMC = to_float(lamc);
  run.NRAZC = to_count(static_cast<double>(nrazc));
  run.DZETC = to_float(dzetc);
  run.NYC = to_float(quotient(ny, run.TAUC));
  run.NYC_engine = to_float(quotient(ny_engine, run.TAUC));
  run.ETAC = to_float(quotient(e, run.LAMC));
}

}  // namespace

RunResults compute_run(int r, RunInputs& in) {
  const BasicData& d = in.data;
  SpecialRequirements& s = in.special;
  RunResults run;
  run.run = r;
  run.NR = d.NR;
  run.labels = in.stages.labels;
  const int NP = d.NP, NR = d.NR;
  const auto rr = static_cast<size_t>(r - 1);
  RunConstants k;
  k.r = r;
  k.LAMR = s.LAMD[rr];
  if (in.stages.KRED == kRoadTerrain && k.LAMR == 0.0) return run;  // a road-terrain run without path share
  if (NP < 2 || NR > kMaxStages) return run;
  if (!aggregate_ratios(run, in, r)) return run;
  run.computed = true;

  k.GC = static_cast<double>(d.GP) + d.GN;
  k.P = specific_mass(d);
  k.MM = d.MM;
  k.RD = d.RD;
  k.LC = s.LC;
  k.m = d.MS / k.MM;
  for (size_t i = 0; i < static_cast<size_t>(NR); ++i) k.UC[i] = in.stages.UC[i][rr];
  for (size_t i = 0; i < static_cast<size_t>(NP); ++i)
    k.PSI[i] = to_float(k.MM * k.UC[i] * s.ETA[i] / (k.RD * kGravity * k.GC));

  RunSums sums;
  road_classes(run, in, k, sums);
  if (sums.spread_out_of_range) {
    run.computed = false;
    run.spread_out_of_range = true;
    return run;
  }
  run.EPSLC = to_float(sums.EPSLC);
  for (size_t i = 0; i < static_cast<size_t>(NP); ++i) run.PSI[i] = k.PSI[i];

  // Forward results: a stage with no time has no distance, no engine speed and no spectrum.
  for (int I = 1; I <= NP; ++I) {
    auto i = static_cast<size_t>(I - 1);
    const bool has_time = run.TAU[i] != 0.0f;
    run.NYR[i] = has_time ? to_float(static_cast<double>(sums.TAUNY[i]) / run.TAU[i]) : 0.0f;
    if (!has_time) run.LAM[i] = 0.0f;
    finish_forward_row(run.cycles, sums.spectrum, I, has_time);
  }

  // Reverse stages, then the creeper stages.
  derive_stages(run, in, k, d.NZ, NR, s.ZPAT, run.STAUZ, run.SLAMZ);
  derive_stages(run, in, k, d.NC, NP + d.NC, s.PLIZ, run.STAUC, run.SLAMC);

  // Normalisation and rounding.
  const double f = quotient(run.STAUF, static_cast<double>(run.STAUF) + run.STAUZ + run.STAUC);
  const double g = quotient(run.SLAMF, static_cast<double>(run.SLAMF) + run.SLAMZ + run.SLAMC);
  for (size_t i = 0; i < static_cast<size_t>(NR); ++i) {
    run.TAU[i] = to_float(run.TAU[i] * f);
    run.LAM[i] = to_float(run.LAM[i] * g);
  }
  round_shares(run.TAU, NR, run.STAUF);
  round_shares(run.LAM, NR, run.SLAMF);

  normalise_spectrum(run.cycles, NP, NR);
  summary_row(run, s);
  equivalent_torques(run, s.W);
  compute_trip(run, d, s.LC, in.PI);
  percent_spectrum(run);
  if (run.NT != 0.0f && in.aggregate[0] == 0) reverse_signs(run, d.NZ);
  return run;
}

}  // namespace vorta
