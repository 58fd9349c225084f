#include "compute/utilization.hpp"

#include <algorithm>
#include <cmath>

#include "compute/stored_real.hpp"
#include <limits>

#include "compute/equivalent_torques.hpp"
#include "compute/load_spectrum.hpp"
#include "compute/model_tables.hpp"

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

struct ClassWeights {
  double beta = 0.0, gama = 0.0, delta = 0.0;
};

ClassWeights class_weights(std::int16_t code, int road_class, const Conditions& c, float P) {
  auto k = static_cast<size_t>(road_class - 1);
  if (code >= 1 && code <= 6) return road_class == code ? ClassWeights{1.0, 1.0, 1.0} : ClassWeights{};
  if (code == 0) {
    // A class the free model did not ask for this vehicle takes no part.
    if (!class_admitted(road_class, P)) return {};
    return {c.BETA[k], c.GAMA[k], c.DELTA[k]};
  }
  if (code >= 11 && code <= 16)
    return {model::kModelBeta[k], model::kModelGama[k], model::kModelDelta[static_cast<size_t>(code - 11)][k]};
  return {};
}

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

// Derives the reverse and creeper stages from the slowest forward stages: the first derived
// stage from the slowest forward stage, the next from the one before it.
void derive_stages(RunResults& run, const RunInputs& in, int r, SpectrumTable& n, int count, int last_stage,
                   double factor, float& stau, float& slam) {
  const BasicData& d = in.data;
  for (int k = 1; k <= count; ++k) {
    const int R = last_stage - k + 1;
    const int F = d.NP - k + 1;
    if (F < 1) break;
    auto ri = static_cast<size_t>(R - 1), fi = static_cast<size_t>(F - 1);
    const double g = quotient(in.stages.UC[ri][static_cast<size_t>(r - 1)], in.stages.UC[fi][static_cast<size_t>(r - 1)]);
    run.LAM[ri] = to_float(factor * run.LAM[fi]);
    run.TAU[ri] = to_float(factor * run.TAU[fi] * g / 0.8);
    run.NYR[ri] = to_float(0.8 * run.NYR[fi]);
    run.RAZ[ri] = to_float(factor * run.RAZ[fi]);
    stau = to_float(stau + run.TAU[ri]);
    slam = to_float(slam + run.LAM[ri]);
    const int top = derive_row(n, R, F, factor, g);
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

}  // namespace

RunResults compute_run(int r, RunInputs& in) {
  const BasicData& d = in.data;
  SpecialRequirements& s = in.special;
  const StageList& list = in.stages;
  RunResults run;
  run.run = r;
  run.NR = d.NR;
  const int NP = d.NP, NR = d.NR;
  const auto rr = static_cast<size_t>(r - 1);
  const double LAMR = s.LAMD[rr];
  if (list.KRED == kRoadTerrain && LAMR == 0.0) return run;  // a road-terrain run without path share
  if (NP < 2 || NR > kMaxStages) return run;
  if (!aggregate_ratios(run, in, r)) {
    run.no_output = true;
    return run;
  }
  run.computed = true;

  const double GC = static_cast<double>(d.GP) + d.GN;
  const float P = to_float(GC / d.LW);
  const double MM = d.MM, RD = d.RD, LC = s.LC;
  const double m = d.MS / MM;
  const std::int16_t code = in.conditions.S[rr];
  auto UC = [&](int I) { return static_cast<double>(list.UC[static_cast<size_t>(I - 1)][rr]); };
  auto ETA = [&](int I) { return static_cast<double>(s.ETA[static_cast<size_t>(I - 1)]); };

  SpectrumTable& n = run.cycles;
  SpectrumSums sums;
  StageValues TAUNY{}, PSI{};
  double epslc = 0.0;

  for (int IS = 1; IS <= 6; ++IS) {
    const ClassWeights cw = class_weights(code, IS, in.conditions, P);
    if (cw.delta == 0.0) continue;
    double GREL = (cw.gama * d.GN + d.GP) / GC;
    const int ISV = equivalent_class(IS, P);
    const auto isv = static_cast<size_t>(ISV - 1);
    const double EPSK = s.respect_unloaded != 0 ? 0.5285 * std::exp(-0.278 * ISV) : 0.0;
    epslc = to_float(epslc + cw.delta * LAMR * EPSK);
    const int k = 1 / (NP - 1);  // integer quotient: 1 for two stages, else 0
    const double NYMAX = 0.9 - 0.05 * std::sqrt(static_cast<double>(ISV)) *
                                   std::pow(static_cast<double>(d.UIG[static_cast<size_t>(NP - 1)]) / d.UIG[0], k);

    double beta = cw.beta;
    for (int pass = 1; pass <= 2; ++pass) {
      if (pass == 2) {
        beta = 1.0 - beta;  // the empty pass
        if (beta == 0.0) break;
        GREL = d.GP / GC;
      }
      const double w = beta * cw.delta * LAMR;

      // Time shares from the road-resistance distribution.
      StageValues FD{}, TAUP{};
      for (int I = 1; I <= NP; ++I) {
        auto i = static_cast<size_t>(I - 1);
        PSI[i] = to_float(MM * UC(I) * ETA(I) / (RD * kGravity * GC));
        const double X = 100.0 * PSI[i] / (GREL * ETA(I) * model::kA[isv]);
        FD[i] = X <= 1.0 ? 1.0f
                         : to_float(std::pow(10.0, 2.0 - model::kC[isv] * std::pow(std::log10(X), model::kB[isv])) / 100.0);
      }
      double Q = 0.0;
      for (int I = 1; I <= NP; ++I) {
        auto i = static_cast<size_t>(I - 1);
        if (I == 1)
          TAUP[i] = to_float(1.0 - FD[0]);
        else if (I < NP)
          TAUP[i] = to_float(static_cast<double>(FD[i - 1]) - FD[i]);
        else
          TAUP[i] = FD[i - 1];
        if (s.NY[i] == 0.0f) {
          const double base = static_cast<double>(d.NM) / d.NL;
          s.NY[i] = to_float(std::exp(-8.0 * PSI[i] / GREL) * (NYMAX - base) + base);
        }
        Q += static_cast<double>(TAUP[i]) * s.NY[i] / UC(I);
      }

      // Distance shares and the distance driven in each stage.
      StageValues LAMP{}, LCI{};
      double Q2 = 0.0, sum_taup = 0.0, sum_lamp = 0.0;
      for (int I = 1; I <= NP; ++I) {
        auto i = static_cast<size_t>(I - 1);
        LAMP[i] = to_float(quotient(static_cast<double>(TAUP[i]) * s.NY[i], Q * UC(I)));
        LCI[i] = to_float((1.0 - EPSK) * w * LAMP[i] * LC);
        Q2 += quotient(LAMP[i] * UC(I), s.NY[i]);
        sum_taup += TAUP[i];
        sum_lamp += LAMP[i];
      }

      // Accumulation.
      for (int I = 1; I <= NP; ++I) {
        auto i = static_cast<size_t>(I - 1);
        run.TAU[i] = to_float(run.TAU[i] + w * TAUP[i]);
        run.LAM[i] = to_float(run.LAM[i] + w * LAMP[i]);
        TAUNY[i] = to_float(TAUNY[i] + w * TAUP[i] * s.NY[i]);
      }
      run.STAUF = to_float(run.STAUF + w * sum_taup);
      run.SLAMF = to_float(run.SLAMF + w * sum_lamp);
      run.STIME = to_float(run.STIME + w * Q2);

      // Shock factors and steady-traction cycles.
      StageValues DZP{};
      std::array<int, kMaxStages> KDZ{};
      for (int I = 1; I <= NP; ++I) {
        auto i = static_cast<size_t>(I - 1);
        const double H = GREL * d.GK * s.FI * kGravity * RD / (MM * UC(I) * ETA(I));
        double z = to_float(0.65 * m * std::exp(-6.25 * PSI[i] / GREL) + 0.6 * m);
        z = std::min(z, static_cast<double>(to_float(m)));
        z = std::min(z, static_cast<double>(to_float(H)));
        if (static_cast<double>(to_float(z)) > 2.4) z = 2.39999;
        if (run.TAU[i] == 0.0f) z = 0.0;
        DZP[i] = to_float(z);
        KDZ[i] = to_count(std::trunc(10.0 * DZP[i] + 1.0));

        const double cycles = TAUP[i] == 0.0f ? 0.0 : LCI[i] * 1000.0 * UC(I) / (2.0 * in.PI * RD);
        const double q = PSI[i] / (GREL * ETA(I));
        add_steady_cycles(n, sums, I, cycles, q, KDZ[i]);
      }

      // Shifts and their shocks.
      run.PDR = 0.3f;
      const bool car = GC <= 3500.0;
      const double c1 = car ? 0.2 : 1.13, c2 = car ? 0.68 : 1.36;
      const double T = NP < 7 ? model::kShiftBaseFew[isv] : model::kShiftBaseMany[isv];
      const double FRAZ = to_float(std::pow(T * GC / (c2 * 1000.0 * GREL * d.LW), c1));
      for (int I = 1; I <= NP; ++I) {
        auto i = static_cast<size_t>(I - 1);
        run.RAZ[i] = to_float(run.RAZ[i] + beta * 100.0 * cw.delta * LAMR * LAMP[i] * FRAZ);
        const double h = run.TAU[i] == 0.0f
                             ? 0.0
                             : FRAZ * LCI[i] * run.PDR * s.TR[i] * s.NY[i] * d.NL / 60.0;
        add_shift_shocks(n, sums, I, h, DZP[i], KDZ[i]);
        DZP[i] = to_float(static_cast<double>(DZP[i]) * run.CYKLOVY[i]);
        run.DZETA[i] = std::max(run.DZETA[i], DZP[i]);
      }
    }
  }
  run.EPSLC = to_float(epslc);
  for (int I = 1; I <= NP; ++I) run.PSI[static_cast<size_t>(I - 1)] = PSI[static_cast<size_t>(I - 1)];

  // Forward results.
  for (int I = 1; I <= NP; ++I) {
    auto i = static_cast<size_t>(I - 1);
    const bool has_time = run.TAU[i] != 0.0f;
    if (!has_time) {
      run.LAM[i] = 0.0f;
      run.NYR[i] = 0.0f;
    } else {
      run.NYR[i] = to_float(static_cast<double>(TAUNY[i]) / run.TAU[i]);
    }
    finish_forward_row(n, sums, I, has_time);
  }

  // Reverse stages, then the creeper stages.
  derive_stages(run, in, r, n, d.NZ, NR, s.ZPAT, run.STAUZ, run.SLAMZ);
  derive_stages(run, in, r, n, d.NC, NP + d.NC, s.PLIZ, run.STAUC, run.SLAMC);

  // Normalisation and rounding.
  const double f = quotient(run.STAUF, static_cast<double>(run.STAUF) + run.STAUZ + run.STAUC);
  const double g = quotient(run.SLAMF, static_cast<double>(run.SLAMF) + run.SLAMZ + run.SLAMC);
  for (int I = 1; I <= NR; ++I) {
    auto i = static_cast<size_t>(I - 1);
    run.TAU[i] = to_float(run.TAU[i] * f);
    run.LAM[i] = to_float(run.LAM[i] * g);
  }
  round_shares(run.TAU, NR, run.STAUF);
  round_shares(run.LAM, NR, run.SLAMF);

  normalise_spectrum(n, NP, NR);
  stage_equivalent_torques(run, s.W);

  // Summary row.
  double tauc = 0.0, lamc = 0.0, e = 0.0, ny = 0.0, ny_engine = 0.0, dzetc = 0.0;
  long nrazc = 0;
  for (int I = 1; I <= NR; ++I) {
    auto i = static_cast<size_t>(I - 1);
    tauc += run.TAU[i];
    lamc += run.LAM[i];
    e += static_cast<double>(run.LAM[i]) * ETA(I);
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
  run_equivalent_torques(run, s.W);

  // Trip values, then the percent spectrum and the sign of reverse stages behind the gearbox.
  compute_trip(run, d, s.LC, in.PI);
  const double loaded = 100.0 * (1.0 - run.EPSLC);
  for (int I = 0; I <= NR; ++I) {
    const double base = I == 0 ? run.NT : run.NCYC[static_cast<size_t>(I - 1)];
    for (int L = 0; L < kLevels; ++L) {
      float& p = run.percent[static_cast<size_t>(I)][static_cast<size_t>(L)];
      p = base != 0.0 ? to_float(loaded * run.cycles[static_cast<size_t>(I)][static_cast<size_t>(L)] / base) : 0.0f;
    }
  }
  if (run.NT != 0.0f && in.aggregate[0] == 0) {
    for (int j = 1; j <= d.NZ; ++j) {
      const int R = NR - j + 1;
      for (int L = 0; L < kLevels; ++L) {
        float& c = run.cycles[static_cast<size_t>(R)][static_cast<size_t>(L)];
        float& p = run.percent[static_cast<size_t>(R)][static_cast<size_t>(L)];
        if (c != 0.0f) c = -c;
        if (p != 0.0f) p = -p;
      }
      run.C[static_cast<size_t>(R - 1)] = -run.C[static_cast<size_t>(R - 1)];
    }
  }
  return run;
}

void compute_trip(RunResults& run, const BasicData& d, float LC, float PI) {
  run.distance_km = to_float(static_cast<double>(run.LAMC) * LC);
  // The driving time follows from the engine speed at the engine, whatever aggregate the
  // results are referred to.
  const double speed_factor = static_cast<double>(PI) * 0.12 * run.NYC_engine * d.NL * d.RD;
  run.time_h = to_float(quotient(static_cast<double>(LC) * run.STIME, speed_factor));
  run.time_s = to_float(3600.0 * run.time_h);
  run.speed_kmh = to_float(quotient(static_cast<double>(run.LAMC) * LC, run.time_h));
}

}  // namespace vorta
