#include "compute/stage_list.hpp"

#include <cmath>
#include <cstdlib>

#include "compute/stored_real.hpp"

namespace vorta {

namespace {

// One stage of the list with everything that travels with it.
struct Stage {
  float ratio = 0.0f;
  float NY = 0.0f, TR = 0.0f, ETA = 0.0f;
  std::string label = "    ";
  std::int16_t IRD = 0;
};

Stage stage_at(const BasicData& d, const SpecialRequirements& s, const StageList& l, int i) {
  auto k = static_cast<size_t>(i - 1);
  return {d.UIG[k], s.NY[k], s.TR[k], s.ETA[k], l.labels[k], l.IRD[k]};
}

void put_stage(BasicData& d, SpecialRequirements& s, StageList& l, int i, const Stage& st) {
  auto k = static_cast<size_t>(i - 1);
  d.UIG[k] = st.ratio;
  s.NY[k] = st.NY;
  s.TR[k] = st.TR;
  s.ETA[k] = st.ETA;
  l.labels[k] = st.label;
  l.IRD[k] = st.IRD;
}

void recount(BasicData& d) { d.NR = static_cast<std::int16_t>(d.NP + d.NC + d.NZ); }

float product(float a, float b) { return stored(static_cast<double>(a) * b); }

}  // namespace

void label_gearbox_speeds(const BasicData& d, StageLabels& labels) {
  for (auto& label : labels) label = "    ";
  const int nr = std::min<int>(d.NR, kMaxStages);
  const int numbered = std::min<int>(d.NP + d.NC, kMaxStages);
  for (int n = 1; n <= numbered; ++n) {
    int stage = d.NP + d.NC - n + 1;
    if (stage < 1 || stage > kMaxStages) continue;
    std::string& label = labels[static_cast<size_t>(stage - 1)];
    label[1] = n >= 10 ? static_cast<char>('0' + n / 10) : ' ';
    label[2] = static_cast<char>('0' + n % 10);
  }
  if (d.NC == 1 && d.NP + 1 <= kMaxStages && d.NP >= 0) labels[static_cast<size_t>(d.NP)][1] = 'C';
  for (int j = 1; j <= d.NZ && j <= 9; ++j) {
    int stage = nr - j + 1;
    if (stage < 1) break;
    std::string& label = labels[static_cast<size_t>(stage - 1)];
    label[1] = '-';
    label[2] = static_cast<char>('0' + j);
  }
}

namespace {

// The splitter: every speed of the file once per splitter ratio (S, M, L), or the one ratio
// multiplied in when there is no splitter: kOk or the status of a list that cannot be built.
std::int16_t expand_splitter(BasicData& d, SpecialRequirements& s, StageList& l, StageListOutcome& out) {
  const auto& u = d.UIS;
  if (u[2] == 0.0f && u[0] > 0.0f && u[1] == 0.0f) {
    for (int i = 0; i < d.NR; ++i) d.UIG[static_cast<size_t>(i)] = product(d.UIG[static_cast<size_t>(i)], u[0]);
    return kOk;
  }
  int limit = 0;
  std::int16_t ns = 0;
  if (u[2] == 0.0f && u[0] > 0.0f && u[1] > u[0]) {
    out.notices.push_back(" VORTA: pulici delic (split)");
    limit = 10 - d.NZ - d.NC;
    ns = 2;
  } else if (u[2] > u[1] && u[1] > u[0] && u[0] > 0.0f) {
    out.notices.push_back(" VORTA: trojnasobny delic (split)");
    limit = 6 - d.NZ - d.NC;
    ns = 3;
  } else {
    return kRatiosNotRising;
  }
  if (limit < d.NP || d.NZ >= 2) return kTooManyStages;
  static constexpr char kLetters[] = "SML";
  for (int y = d.NR; y >= 1; --y) {
    const Stage source = stage_at(d, s, l, y);
    for (int k = 1; k <= ns; ++k) {
      Stage st = source;
      st.ratio = product(source.ratio, u[static_cast<size_t>(k - 1)]);
      st.label[0] = k == ns ? 'L' : kLetters[k - 1];
      put_stage(d, s, l, ns * (y - 1) + k, st);
    }
  }
  d.NS = ns;
  d.NP = static_cast<std::int16_t>(d.NP * ns);
  d.NZ = static_cast<std::int16_t>(d.NZ * ns);
  d.NC = static_cast<std::int16_t>(d.NC * ns);
  recount(d);
  return kOk;
}

// Fuller kind: the split stages form the high range; one low-range stage per unsplit speed.
std::int16_t fuller_low_range(BasicData& d, SpecialRequirements& s, StageList& l) {
  const float uid1 = d.UID[0], uid2 = d.UID[1];
  l.KRED = kFuller;
  const int ns = d.NS;
  const int unsplit = d.NR / ns;
  if (d.NP + unsplit > kMaxStages) return kTooManyStages;
  for (int i = 1; i <= d.NR; ++i) l.IRD[static_cast<size_t>(i - 1)] = 1;
  // The low-range stages are built from a copy of the split list, whose positions they reuse.
  std::vector<Stage> split;
  for (int i = 1; i <= d.NR; ++i) split.push_back(stage_at(d, s, l, i));
  for (int m = unsplit; m >= 1; --m) {
    Stage st = split[static_cast<size_t>(ns * m - 1)];
    st.ratio = stored(std::fabs(static_cast<double>(uid2)) * st.ratio / uid1);
    st.IRD = 2;
    st.label[0] = 'L';
    st.label[3] = 'D';
    put_stage(d, s, l, d.NP + m, st);
  }
  for (int i = 1; i <= d.NP; ++i) l.labels[static_cast<size_t>(i - 1)][3] = 'H';
  d.NP = static_cast<std::int16_t>((ns + 1) * d.NP / ns);
  d.NC = static_cast<std::int16_t>(d.NC / ns);
  d.NZ = static_cast<std::int16_t>(d.NZ / ns);
  recount(d);
  return kOk;
}

// Range group: the whole list once in the high range (H) and once in the low range (D).
std::int16_t range_group(BasicData& d, SpecialRequirements& s, StageList& l) {
  const float uid1 = d.UID[0], uid2 = d.UID[1];
  l.KRED = kRangeGroup;
  if (d.NP + d.NR > kMaxStages) return kTooManyStages;
  for (int m = d.NR; m >= 1; --m) {
    Stage st = stage_at(d, s, l, m);
    st.ratio = product(st.ratio, uid2);
    st.IRD = 2;
    st.label[3] = 'D';
    put_stage(d, s, l, d.NP + m, st);
  }
  for (int m = d.NP; m >= 1; --m) {
    auto k = static_cast<size_t>(m - 1);
    d.UIG[k] = product(d.UIG[k], uid1);
    l.IRD[k] = 1;
    l.labels[k][3] = 'H';
  }
  d.NP = static_cast<std::int16_t>(2 * d.NP);
  recount(d);
  return kOk;
}

// Half-step auxiliary gearbox: each forward speed in the fast (H) and the slow (D) ratio in turn,
// the creeper and reverse speeds in the slow one.
std::int16_t half_step(BasicData& d, SpecialRequirements& s, StageList& l) {
  const float uid1 = d.UID[0], uid2 = d.UID[1];
  l.KRED = kHalfStep;
  if ((20 - d.NC - d.NZ) / 2 < d.NP) return kTooManyStages;
  for (int h = d.NR; h >= 1; --h) {
    const Stage source = stage_at(d, s, l, h);
    if (h <= d.NP) {
      Stage fast = source, slow = source;
      fast.ratio = product(source.ratio, uid1);
      fast.IRD = 1;
      fast.label[3] = 'H';
      slow.ratio = stored(std::fabs(static_cast<double>(uid2)) * source.ratio);
      slow.IRD = 2;
      slow.label[3] = 'D';
      put_stage(d, s, l, 2 * h, slow);
      put_stage(d, s, l, 2 * h - 1, fast);
    } else {
      Stage st = source;
      st.ratio = stored(std::fabs(static_cast<double>(uid2)) * source.ratio);
      st.IRD = 2;
      st.label[3] = 'D';
      put_stage(d, s, l, h + d.NP, st);
    }
  }
  d.NP = static_cast<std::int16_t>(2 * d.NP);
  recount(d);
  return kOk;
}

// The auxiliary gearbox: which kind its ratios (or the path shares given) make it, and its
// stages: kOk or the status of a list that cannot be built.
std::int16_t auxiliary_gearbox(BasicData& d, SpecialRequirements& s, StageList& l, StageListOutcome& out,
                               bool no_auxiliary) {
  const auto& u = d.UIS;
  const float uid1 = d.UID[0], uid2 = d.UID[1];
  auto uig = [&](int i) { return d.UIG[static_cast<size_t>(i - 1)]; };
  if (uid2 == 0.0f) {
    out.notices.push_back(no_auxiliary ? " VORTA: bez redukce" : " VORTA: jednostupnova redukce");
    return kOk;
  }
  if (std::fabs(s.LAMD[1]) + s.LAMD[0] > 0.001f) {
    l.KRED = kRoadTerrain;
    l.NRED = 2;
    out.notices.push_back(" VORTA: zadane vyuziti redukcnich stupnu");
    out.prompt = SharesPrompt::Supplied;
    return kOk;
  }
  if (uid2 < 0.0f) {
    out.notices.push_back(" VORTA: redukce typu Fuller");
    if (u[1] == 0.0f) out.notices.push_back(" *** POZOR: redukce typu Fuller nema split");
    return fuller_low_range(d, s, l);
  }
  if (static_cast<double>(uig(d.NP)) * uid1 < std::fabs(static_cast<double>(uid2)) * uig(1)) {
    out.notices.push_back(" VORTA: rozsahova redukce (range)");
    return range_group(d, s, l);
  }
  bool overlap = false;
  for (int i = 1; i <= d.NP - 1 && !overlap; ++i)
    overlap = static_cast<double>(uid1) * uig(i + 1) <= static_cast<double>(uid2) * uig(i);
  if (overlap) {
    l.KRED = kRoadTerrain;
    l.NRED = 2;
    out.prompt = SharesPrompt::ByRatios;
    return kOk;
  }
  out.notices.push_back(" VORTA: pulici redukce (split)");
  return half_step(d, s, l);
}

// The checks on the built list: its length, forward ratios rising, reverse ratios not falling,
// every ratio above zero and at least two forward stages: kOk or the status of the fault.
std::int16_t check_built_list(const BasicData& d) {
  auto uig = [&](int i) { return d.UIG[static_cast<size_t>(i - 1)]; };
  if (d.NR >= 21) return kTooManyStages;
  for (int i = 2; i <= d.NP + d.NC; ++i)
    if (!(uig(i - 1) < uig(i))) return kRatiosNotRising;
  if (d.NZ >= 2)
    for (int i = d.NP + d.NC + 2; i <= d.NR; ++i)
      if (uig(i) < uig(i - 1)) return kRatiosNotRising;
  // A zero ratio, or a single forward stage, would divide by zero in the computation.
  for (int i = 1; i <= d.NR; ++i)
    if (!(uig(i) > 0.0f)) return kUnusableStageList;
  if (d.NP < 2) return kUnusableStageList;
  return kOk;
}

// The ratio behind the gearbox per run, and the overall ratio of every stage in each run.
void overall_ratios(const BasicData& d, SpecialRequirements& s, StageList& l) {
  const float uid1 = d.UID[0], uid2 = d.UID[1];
  l.UZ = {0.0f, 0.0f};
  if (l.KRED == kRoadTerrain) {
    l.UZ[0] = stored(static_cast<double>(uid1) * d.UIK * d.UIR);
    l.UZ[1] = stored(std::fabs(static_cast<double>(uid2)) * d.UIK * d.UIR);
  } else {
    l.UZ[0] = l.KRED == kNoReduction ? stored(static_cast<double>(uid1) * d.UIK * d.UIR) : product(d.UIK, d.UIR);
    s.LAMD = {1.0f, 0.0f};
  }
  for (auto& uc : l.UC) uc = {0.0f, 0.0f};
  for (int i = 1; i <= d.NR; ++i)
    for (size_t r = 0; r < 2; ++r)
      if (l.UZ[r] != 0.0f) l.UC[static_cast<size_t>(i - 1)][r] = product(d.UIG[static_cast<size_t>(i - 1)], l.UZ[r]);
}

}  // namespace

StageListOutcome build_stage_list(BasicData& d, SpecialRequirements& s, StageList& l) {
  StageListOutcome out;
  auto& u = d.UIS;
  const bool no_auxiliary = d.UID[0] == 0.0f;
  for (float* field : {&u[0], &d.UID[0], &d.UIR, &d.UIK, &d.DMD, &d.DND})
    if (*field == 0.0f) *field = 1.0f;
  recount(d);
  if (d.NR < 1 || d.NR > kMaxStages || d.NP < 1) {
    out.KOD = d.NR > kMaxStages ? kTooManyStages : kUnusableStageList;
    return out;
  }
  for (int i = 0; i < d.NR; ++i) d.UIG[static_cast<size_t>(i)] = std::fabs(d.UIG[static_cast<size_t>(i)]);
  if ((out.KOD = expand_splitter(d, s, l, out)) != kOk) return out;
  for (auto& ird : l.IRD) ird = 0;
  l.KRED = kNoReduction;
  l.NRED = 1;
  if ((out.KOD = auxiliary_gearbox(d, s, l, out, no_auxiliary)) != kOk) return out;
  if ((out.KOD = check_built_list(d)) != kOk) return out;
  overall_ratios(d, s, l);
  return out;
}

}  // namespace vorta
