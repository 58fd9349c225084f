// Storing a computed value as a single-precision real.
#pragma once

#include <cfloat>
#include <cmath>

namespace vorta {

/// A value computed in double precision, stored as a float. Extreme but accepted data (an
/// enormous trip length, say) can exceed the range of a float: the value then stays at the
/// largest float, which every report field prints as asterisks, instead of becoming infinite
/// and spoiling every figure computed from it.
inline float stored(double value) {
  if (value > FLT_MAX) return FLT_MAX;
  if (value < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(value);
}

}  // namespace vorta
