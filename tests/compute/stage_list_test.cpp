/*
 * Checks how build_stage_list turns a gearbox description into the list of stages. It reorders and
 * duplicates the speeds through splitter and reduction ranges, and rewrites NR, NP, NZ and UIG in
 * the vehicle. It also moves the special requirements with their stages and sets the reduction
 * kind KRED, the notices and a fault code KOD. build() runs the steps in the order the list needs:
 * special defaults, traced TR values, LAMD shares, the gearbox labels, then the list itself.
 */
#include "compute/stage_list.hpp"

#include "compute/vehicle_rules.hpp"
#include "support/test_vehicles.hpp"

#include <gtest/gtest.h>

namespace vorta {
namespace {

using testing::gearbox_vehicle;

// Holds copies of the vehicle, the requirements and the list, so the test can read what
// build_stage_list changed in each. labels() reads NR after the build, so it joins the built
// stages, not the gearbox speeds.
struct Built {
  BasicData d;
  SpecialRequirements s;
  StageList l;
  StageListOutcome out;
  std::string labels() const {
    std::string all;
    for (int i = 0; i < d.NR; ++i) all += (i ? "|" : "") + l.labels[static_cast<size_t>(i)];
    return all;
  }
};

Built build(BasicData d, std::array<float, 2> lamd = {0, 0}) {
  Built b{d, {}, {}, {}};
  set_special_defaults(b.s, b.d);
  // Stage i gets TR i + 1, so after reordering TR shows each stage's origin. In the six-speed
  // splitter case TR 7.0 on the last stage marks the reverse speed, the seventh place.
  for (int i = 0; i < b.d.NR; ++i) b.s.TR[static_cast<size_t>(i)] = static_cast<float>(i + 1);  // traces copies
  // Zero shares mean none were supplied. Any nonzero pair makes a two-stage reduction
  // road-terrain, as RoadTerrain shows.
  b.s.LAMD = lamd;
  // The gearbox speeds are labelled first, and build_stage_list derives the stage labels from
  // these.
  label_gearbox_speeds(b.d, b.l.labels);
  b.out = build_stage_list(b.d, b.s, b.l);
  return b;
}

// Steps of about 1.4 and a span of 5.4.
const std::vector<float> kSix{1.0f, 1.4f, 1.96f, 2.75f, 3.85f, 5.4f};
// Eight speeds with steps of about 1.18 and a span of 3.19.
const std::vector<float> kEight{1.0f, 1.18f, 1.39f, 1.64f, 1.94f, 2.29f, 2.7f, 3.19f};

TEST(GearboxLabels, NumberedFromTheSlowestWithCreeperAndReverse) {
  BasicData d = gearbox_vehicle({.forward = {1, 2, 3, 4, 5}, .creeper = {7}, .reverse = {6, 6.5f}});
  StageLabels labels;
  label_gearbox_speeds(d, labels);
  std::string all;
  for (int i = 0; i < d.NR; ++i) all += labels[static_cast<size_t>(i)] + "|";
  // The creeper takes speed 1, so the five forward speeds are numbered 2 to 6, fastest first. The
  // reverse with the larger ratio, 6.5, is -1.
  EXPECT_EQ(all, "  6 |  5 |  4 |  3 |  2 | C1 | -2 | -1 |");
}

TEST(StageList, TwoRatioSplitter) {
  Built b = build(gearbox_vehicle({.forward = kSix, .reverse = {5.0f}, .splitter = {1.0f, 1.2f, 0}}));
  ASSERT_EQ(b.out.KOD, 0);
  EXPECT_EQ(b.d.NR, 14);
  EXPECT_EQ(b.d.NP, 12);
  EXPECT_EQ(b.d.NZ, 2);
  // 6 forward and 1 reverse speeds, each split into S and L, give 12 forward stages (NP) and 2
  // reverse ones (NZ), 14 in all.
  EXPECT_EQ(b.labels(), "S 6 |L 6 |S 5 |L 5 |S 4 |L 4 |S 3 |L 3 |S 2 |L 2 |S 1 |L 1 |S-1 |L-1 ");
  EXPECT_FLOAT_EQ(b.d.UIG[1], 1.2f);
  // The reverse ratio 5.0 times the splitter's 1.2.
  EXPECT_FLOAT_EQ(b.d.UIG[13], 6.0f);
  EXPECT_FLOAT_EQ(b.s.TR[13], 7.0f);  // the reverse stage's own special requirements travel with it
  EXPECT_EQ(b.out.notices, (std::vector<std::string>{" VORTA: pulici delic (split)", " VORTA: bez redukce"}));
  EXPECT_EQ(b.l.KRED, kNoReduction);
  EXPECT_FLOAT_EQ(b.l.UZ[0], 4.0f);  // UID(1) 0 and UIR 0 count as 1
  // The slowest forward stage times the overall reduction 4.0.
  EXPECT_FLOAT_EQ(b.l.UC[11][0], 5.4f * 1.2f * 4.0f);
  // With no shares given, LAMD is set to the whole use in the first range.
  EXPECT_EQ(b.s.LAMD, (std::array<float, 2>{1.0f, 0.0f}));
}

TEST(StageList, RangeGroup) {
  // An auxiliary ratio of 3.5, above the span of 3.19, makes the ranges follow one another without
  // overlap.
  Built b = build(gearbox_vehicle({.forward = kEight, .reverse = {3.3f}, .auxiliary = {1.0f, 3.5f}}));
  ASSERT_EQ(b.out.KOD, 0);
  EXPECT_EQ(b.l.KRED, kRangeGroup);
  EXPECT_EQ(b.d.NP, 16);
  EXPECT_EQ(b.d.NR, 17);
  EXPECT_EQ(b.labels(), "  8H|  7H|  6H|  5H|  4H|  3H|  2H|  1H|  8D|  7D|  6D|  5D|  4D|  3D|  2D|  1D| -1D");
  EXPECT_FLOAT_EQ(b.d.UIG[8], 3.5f);
  // IRD gives the range of each stage: 1 for high, 2 for low. The single reverse stage lies only
  // in the low range.
  EXPECT_EQ(b.l.IRD[7], 1);
  EXPECT_EQ(b.l.IRD[16], 2);
  EXPECT_FLOAT_EQ(b.l.UZ[0], 4.0f);  // the auxiliary ratio is already in UIG
  EXPECT_EQ(b.out.notices.back(), " VORTA: rozsahova redukce (range)");
}

TEST(StageList, HalfStepSplitter) {
  // 1.13, below the step of about 1.18, places each low-range stage between two speeds, so H and D
  // alternate.
  Built b = build(gearbox_vehicle({.forward = kEight, .reverse = {3.3f}, .auxiliary = {1.0f, 1.13f}}));
  ASSERT_EQ(b.out.KOD, 0);
  EXPECT_EQ(b.l.KRED, kHalfStep);
  EXPECT_EQ(b.d.NP, 16);
  EXPECT_EQ(b.labels(), "  8H|  8D|  7H|  7D|  6H|  6D|  5H|  5D|  4H|  4D|  3H|  3D|  2H|  2D|  1H|  1D| -1D");
  EXPECT_FLOAT_EQ(b.d.UIG[16], 3.3f * 1.13f);
  EXPECT_EQ(b.out.notices.back(), " VORTA: pulici redukce (split)");
}

TEST(StageList, FullerKind) {
  // No splitter: the extra notice; every speed gets a low-range stage.
  Built plain = build(gearbox_vehicle({.forward = {1, 1.4f, 2, 2.8f}, .reverse = {3.5f}, .auxiliary = {1.0f, -3.0f}}));
  ASSERT_EQ(plain.out.KOD, 0);
  EXPECT_EQ(plain.l.KRED, kFuller);
  EXPECT_EQ(plain.out.notices,
            (std::vector<std::string>{" VORTA: redukce typu Fuller", " *** POZOR: redukce typu Fuller nema split"}));
  EXPECT_EQ(plain.labels(), "  4H|  3H|  2H|  1H|L 4D|L 3D|L 2D|L 1D|L-1D");
  // With a two-ratio splitter the split stages form the high range.
  Built split = build(gearbox_vehicle(
      {.forward = {1, 1.4f, 2}, .reverse = {3.0f}, .splitter = {1.0f, 1.2f, 0}, .auxiliary = {1.0f, -3.0f}}));
  ASSERT_EQ(split.out.KOD, 0);
  EXPECT_EQ(split.d.NP, 9);
  EXPECT_EQ(split.d.NZ, 1);
  EXPECT_EQ(split.labels(), "S 3H|L 3H|S 2H|L 2H|S 1H|L 1H|L 3D|L 2D|L 1D|L-1D");
  // The reverse ratio 3.0 times the splitter's 1.2 times the Fuller reduction's 3.0. Its TR of 4.0
  // shows it came from the fourth place, after the three forward speeds.
  EXPECT_FLOAT_EQ(split.d.UIG[9], 3.0f * 1.2f * 3.0f);
  EXPECT_FLOAT_EQ(split.s.TR[9], 4.0f);
}

TEST(StageList, RoadTerrain) {
  // Overlapping rows: recognised by the ratios, the shares are asked.
  Built byRatios =
      build(gearbox_vehicle({.forward = {1, 1.6f, 2.5f, 4, 6}, .reverse = {5.0f}, .auxiliary = {1.0f, 2.0f}}));
  ASSERT_EQ(byRatios.out.KOD, 0);
  EXPECT_EQ(byRatios.l.KRED, kRoadTerrain);
  EXPECT_EQ(byRatios.l.NRED, 2);
  EXPECT_EQ(byRatios.out.prompt, SharesPrompt::ByRatios);
  // 4.0 times the second range's 2.0. The slowest speed, 6, in that range gives 6 x 8 = 48.
  EXPECT_FLOAT_EQ(byRatios.l.UZ[1], 8.0f);
  EXPECT_FLOAT_EQ(byRatios.l.UC[4][1], 48.0f);
  // Shares given make any two-stage reduction road-terrain.
  Built supplied =
      build(gearbox_vehicle({.forward = kEight, .reverse = {3.3f}, .auxiliary = {1.0f, 3.5f}}), {0.4f, 0.6f});
  EXPECT_EQ(supplied.l.KRED, kRoadTerrain);
  EXPECT_EQ(supplied.out.prompt, SharesPrompt::Supplied);
  EXPECT_EQ(supplied.out.notices.back(), " VORTA: zadane vyuziti redukcnich stupnu");
  // 8 forward and 1 reverse stages: with supplied shares the speeds are not repeated per range.
  EXPECT_EQ(supplied.d.NR, 9);
  EXPECT_EQ(supplied.s.LAMD, (std::array<float, 2>{0.4f, 0.6f}));
}

TEST(StageList, FaultsOfTheList) {
  struct Case {
    const char* what;
    BasicData d;
    std::int16_t KOD;
  } cases[] = {
      {"eleven speeds, two-ratio splitter",
       gearbox_vehicle({.forward = std::vector<float>(11, 1.0f), .splitter = {1.0f, 1.2f, 0}}), 10},
      {"three ratios and a creeper: NP 6",
       gearbox_vehicle({.forward = {1, 2, 3, 4, 5, 6}, .creeper = {8}, .splitter = {1, 1.1f, 1.2f}}), 10},
      {"two reverse speeds with a splitter",
       gearbox_vehicle({.forward = {1, 2, 3}, .reverse = {4, 5}, .splitter = {1, 1.1f, 0}}), 10},
      {"splitter ratios not rising",
       gearbox_vehicle({.forward = {1, 2, 3}, .reverse = {4}, .splitter = {1.2f, 1.0f, 0}}), 9},
      {"UIS(3) without UIS(2)", gearbox_vehicle({.forward = {1, 2, 3}, .reverse = {4}, .splitter = {1.0f, 0, 1.2f}}),
       9},
      {"gear ratios not rising", gearbox_vehicle({.forward = {1, 3, 2}, .reverse = {4}}), 9},
      {"reverse ratios falling", gearbox_vehicle({.forward = {1, 2, 3}, .reverse = {5, 4}}), 9},
      {"range group past 20 places",
       gearbox_vehicle({.forward = {1, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f, 1.7f, 1.8f, 1.9f, 2.0f, 2.1f},
                        .reverse = {3, 3},
                        .auxiliary = {1, 5}}),
       10},
      {"Fuller past 20 places",
       gearbox_vehicle({.forward = {1, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f, 1.7f, 1.8f, 1.9f, 2.0f},
                        .reverse = {3},
                        .auxiliary = {1, -3}}),
       10},
      {"half-step with too many speeds",
       gearbox_vehicle({.forward = {1, 1.2f, 1.4f, 1.6f, 1.8f, 2.0f, 2.2f, 2.4f, 2.6f, 2.8f},
                        .reverse = {3},
                        .auxiliary = {1, 1.03f}}),
       10},
      {"a zero ratio", gearbox_vehicle({.forward = {0, 2, 3}, .reverse = {4}}), kUnusableStageList},
      {"one forward stage", gearbox_vehicle({.forward = {2}, .reverse = {4}}), kUnusableStageList},
  };
  // Only KOD is compared. 9 marks ratios out of order, 10 a list past its places, and
  // kUnusableStageList a zero ratio or a single forward speed.
  for (auto& c : cases) EXPECT_EQ(build(c.d).out.KOD, c.KOD) << c.what;
  // The three-ratio splitter with a creeper takes NP 5.
  EXPECT_EQ(build(gearbox_vehicle({.forward = {1, 2, 3, 4, 5}, .creeper = {8}, .splitter = {1, 1.1f, 1.2f}})).out.KOD,
            0);
}

}  // namespace
}  // namespace vorta
