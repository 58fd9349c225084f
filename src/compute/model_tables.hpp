// Constant tables of the utilization model and the load spectrum.
#pragma once

#include <array>

namespace vorta::model {

/// Road-resistance distribution by equivalent class ISV = 1..6 (index ISV - 1): scale A,
/// exponent B and coefficient C of FD = 10^(2 - C (log10 X)^B) / 100.
inline constexpr std::array<double, 6> kA{0.93, 1.5, 2.41, 3.87, 6.22, 10.0};
inline constexpr std::array<double, 6> kB{2.0, 1.83, 1.72, 1.64, 1.6, 1.57};
inline constexpr std::array<double, 6> kC{1.93, 1.9, 1.84, 1.74, 1.5, 1.1};

/// Shift base by ISV, for fewer than 7 forward stages and for 7 or more.
inline constexpr std::array<double, 6> kShiftBaseFew{5.5, 5.5, 10.1, 24.0, 24.0, 54.0};
inline constexpr std::array<double, 6> kShiftBaseMany{7.6, 7.6, 16.4, 36.5, 36.5, 78.0};

/// Class weights of the transport-use models 11..16 by road class 1..6.
inline constexpr std::array<double, 6> kModelBeta{1.0, 1.0, 0.5, 0.5, 0.5, 0.5};
inline constexpr std::array<double, 6> kModelGama{0.7, 0.7, 1.0, 1.0, 1.0, 1.0};
inline constexpr std::array<std::array<double, 6>, 6> kModelDelta{{
    {0.6, 0.4, 0.0, 0.0, 0.0, 0.0},       // 11 long-distance operation
    {0.45, 0.45, 0.1, 0.0, 0.0, 0.0},     // 12 short and medium distance
    {0.25, 0.25, 0.3, 0.2, 0.0, 0.0},     // 13 light mixed operation
    {0.15, 0.15, 0.28, 0.28, 0.14, 0.0},  // 14 heavy mixed and special operation
    {0.0, 0.0, 0.4, 0.4, 0.2, 0.0},       // 15 terrain transport
    {0.0, 0.0, 0.0, 0.4, 0.4, 0.2},       // 16 heavy terrain transport
}};

/// Steady-traction exceedance curves by level L = 1..10 (index L - 1):
/// H(L) = k1 ((1 - q)^k2 + k3 q e^(-k4 q^k5)) + k6, q the tractive reserve; k2 and k5 are whole.
struct SteadyCurveRow {
  double k1, k2, k3, k4, k5, k6;
};
inline constexpr std::array<SteadyCurveRow, 10> kSteadyCurves{{
    {32, 6, 4, 65, 2, 68},
    {41, 6, 4, 65, 2, 59},
    {50, 6, 4, 65, 2, 50},
    {60, 6, 4, 65, 2, 40},
    {75, 6, 4, 65, 2, 25},
    {97, 6, 4, 65, 2, 3},
    {100, 8, 4.4, 605, 3, 0},
    {100, 12, 6.25, 1210, 3, 0},
    {100, 20, 11.1, 320, 2, 0},
    {0, 0, 0, 0, 0, 0},
}};

/// Shock distribution G = 100 (1 - 1.83 y + 0.89 y^2).
inline constexpr double kShockLinear = 1.83;
inline constexpr double kShockSquare = 0.89;

inline constexpr double kGravity = 9.80665;  ///< [m/s2]

}  // namespace vorta::model
