#include "compute/load_spectrum.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace vorta {
namespace {

// Level shares in percent of a distribution given by its exceedance values.
std::vector<double> shares(const double* exceedance, size_t count) {
  std::vector<double> out;
  for (size_t k = 1; k < count; ++k) out.push_back(exceedance[k - 1] - exceedance[k]);
  return out;
}

void expect_shares(const std::vector<double>& got, const std::vector<double>& expected, const char* what) {
  ASSERT_EQ(got.size(), expected.size()) << what;
  for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], expected[k], 0.006) << what << " level " << k + 1;
}

// The steady-traction curves: the shares of the worked examples of the method, to the two
// decimals they are quoted with.
TEST(LoadSpectrum, SteadyTractionShares) {
  auto q20 = steady_exceedance(0.2, 25);
  expect_shares(shares(q20.data(), 11), {21.71, 6.11, 6.11, 6.78, 10.18, 14.93, 16.72, 10.59, 5.73, 1.15}, "q 0.2");
  auto q05 = steady_exceedance(0.05, 25);
  expect_shares(shares(q05.data(), 11), {3.04, 0.85, 0.85, 0.95, 1.42, 2.09, 4.05, 5.84, 20.11, 60.79}, "q 0.05");
  auto top5 = steady_exceedance(0.2, 5);
  expect_shares(shares(top5.data(), 6), {21.71, 6.11, 6.11, 6.78, 59.29}, "q 0.2, KDZ 5");
  // The reserve is limited to 0.5.
  EXPECT_EQ(steady_exceedance(0.9, 25), steady_exceedance(0.5, 25));
}

TEST(LoadSpectrum, ShockShares) {
  auto z15 = shock_exceedance(1.5, 16);
  // Levels 10 to 16.
  expect_shares(shares(z15.data(), 8), {17.41, 29.48, 22.36, 15.24, 8.12, 7.39, 0.0}, "z 1.5");

  SpectrumTable n{};
  SpectrumSums sums;
  add_shift_shocks(n, sums, 3, 200.0, 0.93, 10);
  EXPECT_FLOAT_EQ(n[3][8], 200.0f);  // level 9
  EXPECT_DOUBLE_EQ(sums.shock[3], 200.0);
  // z exactly 1: all on level 10, never a division of zero by zero.
  add_shift_shocks(n, sums, 4, 50.0, 1.0, 11);
  EXPECT_FLOAT_EQ(n[4][9], 50.0f);
  // A clutch without slip torque (z 0) still counts on level 1.
  add_shift_shocks(n, sums, 5, 7.0, 0.0, 1);
  EXPECT_FLOAT_EQ(n[5][0], 7.0f);
  for (const auto& row : n)
    for (float v : row) EXPECT_TRUE(std::isfinite(v));
}

TEST(LoadSpectrum, DerivedRowsHalveTheLevels) {
  SpectrumTable n{};
  n[2][6] = 100.0f;  // forward stage 2, level 7
  n[2][0] = 10.0f;   // level 1
  n[2][1] = 20.0f;   // level 2
  int top = derive_row(n, 4, 2, 0.5, 1.2);
  EXPECT_FLOAT_EQ(n[4][3], 60.0f);  // level 7 -> level 4, x 0.5 x 1.2
  EXPECT_FLOAT_EQ(n[4][0], 18.0f);  // levels 1 and 2 -> level 1
  EXPECT_EQ(top, 4);
  SpectrumTable empty{};
  EXPECT_EQ(derive_row(empty, 3, 2, 1.0, 1.0), 1);
}

TEST(LoadSpectrum, NormalisationKeepsTheForwardTotal) {
  SpectrumTable n{};
  n[1][0] = 30.0f;
  n[2][5] = 70.0f;
  n[3][2] = 25.0f;  // a reverse stage
  normalise_spectrum(n, 2, 3);
  EXPECT_FLOAT_EQ(n[1][0] + n[2][5] + n[3][2], 100.0f);
  EXPECT_FLOAT_EQ(n[3][2], 20.0f);
  SpectrumTable zero{};
  normalise_spectrum(zero, 2, 3);  // a trip of no length: zeros, not NaN
  EXPECT_EQ(zero[1][0], 0.0f);
}

}  // namespace
}  // namespace vorta
