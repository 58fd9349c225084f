/*
 * Maps a curve's index to its colour and dash: k = 13 gives colour 1 and dash 1; past 48 curves
 * the pairs repeat.
 */
#include "palette.hpp"

#include <vector>

namespace vorta::graf {

const std::string& curve_colour(std::size_t k) {
  static const std::vector<std::string> colours(kPalette.begin(), kPalette.end());
  return colours[k % colours.size()];
}

const std::string& curve_dash(std::size_t k) {
  static const std::vector<std::string> dashes(kDashes.begin(), kDashes.end());
  return dashes[(k / kPalette.size()) % dashes.size()];
}

}  // namespace vorta::graf
