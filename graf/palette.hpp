// The colours and line dashes that tell the curves of a chart apart.
//
// Twelve colours, chosen so that any two stay apart for the common colour-vision deficiencies
// as well as for normal vision (graf/tests/palette_test.cpp computes the distances), combined
// with four dash patterns: the k-th curve of a chart takes colour k mod 12 and dash k / 12, so
// that no two of the first 48 curves share both. The first colours are the ones furthest apart,
// for the many charts with few curves.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace vorta::graf {

/// The colours of curves and variants, as #rrggbb, in the order they are given out.
inline constexpr std::array<const char*, 12> kPalette{"#0066ee", "#996600", "#660077", "#22cc00", "#007766", "#883311",
                                                      "#1199bb", "#cc3366", "#dd7766", "#665588", "#0000ff", "#dd77ff"};

/// The dash patterns (stroke-dasharray; empty: a solid line), in the order they are given out:
/// solid, dashed, dotted, dash-dotted.
inline constexpr std::array<const char*, 4> kDashes{"", "9 4", "2 3", "12 3 3 3"};

/// The colour and the dash of the k-th curve of a chart.
const std::string& curve_colour(std::size_t k);
const std::string& curve_dash(std::size_t k);

}  // namespace vorta::graf
