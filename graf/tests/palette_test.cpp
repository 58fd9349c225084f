// The colours of the curves stay apart for readers with a colour-vision deficiency. Each colour
// is seen as a protanope, a deuteranope and a tritanope would see it, by the simulation of
// Machado, Oliveira and Fernandes (2009, severity 1: linear sRGB times a 3 x 3 matrix), and
// every two colours must differ by CIEDE2000 at least:
//   15 for normal vision and 10 under each deficiency.
// About 2.3 is a just noticeable difference between large patches; a line two pixels wide needs
// several times that to be told apart, and 10 is where two curves are named apart without
// hesitation. The threshold is also what twelve colours can hold under all three deficiencies:
// a search over the sRGB cube found none whose closest pair stays much above 11. Each colour
// must also stand apart from the white page (30) and from the black total curve (25).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "charts.hpp"
#include "palette.hpp"

namespace vorta::graf {
namespace {

using Lab = std::array<double, 3>;
using Matrix = std::array<std::array<double, 3>, 3>;

constexpr double kPi = 3.14159265358979323846;

double radians(double degrees) { return degrees * kPi / 180.0; }
double degrees(double radians) { return radians * 180.0 / kPi; }

// CIEDE2000 (CIE 142-2001), after Sharma, Wu and Dalal, "The CIEDE2000 color-difference formula:
// implementation notes" (2005).
double ciede2000(const Lab& one, const Lab& two) {
  const auto [L1, a1, b1] = one;
  const auto [L2, a2, b2] = two;
  const double C_mean = (std::hypot(a1, b1) + std::hypot(a2, b2)) / 2;
  const double G = 0.5 * (1 - std::sqrt(std::pow(C_mean, 7) / (std::pow(C_mean, 7) + std::pow(25.0, 7))));
  const double a1p = (1 + G) * a1, a2p = (1 + G) * a2;
  const double C1p = std::hypot(a1p, b1), C2p = std::hypot(a2p, b2);
  auto hue = [](double b, double a) {
    if (a == 0 && b == 0) return 0.0;
    const double h = degrees(std::atan2(b, a));
    return h < 0 ? h + 360 : h;
  };
  const double h1 = hue(b1, a1p), h2 = hue(b2, a2p);
  const double dL = L2 - L1, dC = C2p - C1p;
  double dh = 0;
  if (C1p * C2p != 0) {
    dh = h2 - h1;
    if (dh > 180) dh -= 360;
    if (dh < -180) dh += 360;
  }
  const double dH = 2 * std::sqrt(C1p * C2p) * std::sin(radians(dh / 2));
  const double L_mean = (L1 + L2) / 2, Cp_mean = (C1p + C2p) / 2;
  double h_mean = h1 + h2;
  if (C1p * C2p != 0) {
    if (std::fabs(h1 - h2) <= 180)
      h_mean = (h1 + h2) / 2;
    else
      h_mean = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
  }
  const double T = 1 - 0.17 * std::cos(radians(h_mean - 30)) + 0.24 * std::cos(radians(2 * h_mean)) +
                   0.32 * std::cos(radians(3 * h_mean + 6)) - 0.20 * std::cos(radians(4 * h_mean - 63));
  const double d_theta = 30 * std::exp(-std::pow((h_mean - 275) / 25, 2));
  const double R_C = 2 * std::sqrt(std::pow(Cp_mean, 7) / (std::pow(Cp_mean, 7) + std::pow(25.0, 7)));
  const double S_L = 1 + 0.015 * std::pow(L_mean - 50, 2) / std::sqrt(20 + std::pow(L_mean - 50, 2));
  const double S_C = 1 + 0.045 * Cp_mean, S_H = 1 + 0.015 * Cp_mean * T;
  const double R_T = -std::sin(radians(2 * d_theta)) * R_C;
  return std::sqrt(std::pow(dL / S_L, 2) + std::pow(dC / S_C, 2) + std::pow(dH / S_H, 2) +
                   R_T * (dC / S_C) * (dH / S_H));
}

// Deficiencies of full severity, on linear sRGB (Machado, Oliveira, Fernandes 2009).
const Matrix kProtanopia{
    {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};
const Matrix kDeuteranopia{
    {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}};
const Matrix kTritanopia{
    {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}};
const Matrix kNormal{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// An sRGB colour "#rrggbb" as CIELAB (D65), as a viewer with `vision` sees it.
Lab seen(const std::string& hex, const Matrix& vision) {
  std::array<double, 3> linear{};
  for (std::size_t i = 0; i < 3; ++i) {
    const double c = std::stoi(hex.substr(1 + 2 * i, 2), nullptr, 16) / 255.0;
    linear[i] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  }
  std::array<double, 3> rgb{};
  for (std::size_t i = 0; i < 3; ++i)
    rgb[i] = std::clamp(vision[i][0] * linear[0] + vision[i][1] * linear[1] + vision[i][2] * linear[2], 0.0, 1.0);
  const double X = 0.4124564 * rgb[0] + 0.3575761 * rgb[1] + 0.1804375 * rgb[2];
  const double Y = 0.2126729 * rgb[0] + 0.7151522 * rgb[1] + 0.0721750 * rgb[2];
  const double Z = 0.0193339 * rgb[0] + 0.1191920 * rgb[1] + 0.9503041 * rgb[2];
  auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
  const double fx = f(X / 0.95047), fy = f(Y), fz = f(Z / 1.08883);
  return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

struct Vision {
  const char* name;
  const Matrix* matrix;
  double least;  // the least CIEDE2000 between two colours of the palette
};
const std::array<Vision, 4> kVisions{{{"normal", &kNormal, 15},
                                      {"protanopia", &kProtanopia, 10},
                                      {"deuteranopia", &kDeuteranopia, 10},
                                      {"tritanopia", &kTritanopia, 10}}};

// The closest two colours of `palette` as `vision` sees them, and how far apart they are.
std::pair<double, std::string> closest_pair(const std::vector<std::string>& palette, const Matrix& vision) {
  std::pair<double, std::string> closest{1e9, ""};
  for (std::size_t i = 0; i < palette.size(); ++i)
    for (std::size_t j = i + 1; j < palette.size(); ++j) {
      const double d = ciede2000(seen(palette[i], vision), seen(palette[j], vision));
      if (d < closest.first) closest = {d, palette[i] + " / " + palette[j]};
    }
  return closest;
}

TEST(GrafPalette, ColourDifferenceAgreesWithThePublishedTestPairs) {
  // Pairs of the test data of Sharma, Wu and Dalal (2005), with their CIEDE2000.
  const struct {
    Lab one, two;
    double difference;
  } pairs[] = {
      {{50.0000, 2.6772, -79.7751}, {50.0000, 0.0000, -82.7485}, 2.0425},
      {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0009}, 7.1792},
      {{50.0000, 2.5000, 0.0000}, {73.0000, 25.0000, -18.0000}, 27.1492},
      {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
      {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
  };
  for (const auto& p : pairs) {
    EXPECT_NEAR(ciede2000(p.one, p.two), p.difference, 5e-5);
    EXPECT_NEAR(ciede2000(p.two, p.one), p.difference, 5e-5);
  }
  // The conversion: sRGB white is L* 100 with no colour, and red as a protanope sees it has
  // lost most of its redness.
  const Lab white = seen("#ffffff", kNormal);
  EXPECT_NEAR(white[0], 100, 0.01);
  EXPECT_NEAR(std::hypot(white[1], white[2]), 0, 0.01);
  EXPECT_LT(seen("#ff0000", kProtanopia)[1], seen("#ff0000", kNormal)[1] / 4);
}

TEST(GrafPalette, TwelveColoursStayApartForEachColourVisionDeficiency) {
  const std::vector<std::string> palette(kPalette.begin(), kPalette.end());
  ASSERT_GE(palette.size(), 12u);
  for (const Vision& v : kVisions) {
    SCOPED_TRACE(v.name);
    const auto [least, pair] = closest_pair(palette, *v.matrix);
    EXPECT_GE(least, v.least) << pair;
    for (const std::string& c : palette) {
      EXPECT_GE(ciede2000(seen(c, *v.matrix), {100, 0, 0}), 30) << c << " on the white page";
      EXPECT_GE(ciede2000(seen(c, *v.matrix), {0, 0, 0}), 25) << c << " against the black total";
    }
  }
  // The check tells a palette that fails: the ten colours the charts had before put orange and
  // green next to each other for a protanope.
  const std::vector<std::string> before{"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd",
                                        "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"};
  EXPECT_LT(closest_pair(before, kProtanopia).first, 5);
  EXPECT_LT(closest_pair(before, kDeuteranopia).first, 5);
}

TEST(GrafPalette, NoTwoOfTheFirstFortyEightCurvesShareColourAndDash) {
  std::set<std::pair<std::string, std::string>> looks;
  for (std::size_t k = 0; k < 48; ++k) {
    EXPECT_TRUE(looks.emplace(curve_colour(k), curve_dash(k)).second) << k;
    EXPECT_EQ(colour(k), curve_colour(k));  // the comparison page's colours are the palette's
  }
  // The first twelve are solid: a chart of few curves tells them apart by colour alone.
  for (std::size_t k = 0; k < 12; ++k) EXPECT_EQ(curve_dash(k), "") << k;
}

}  // namespace
}  // namespace vorta::graf
