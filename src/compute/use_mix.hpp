// A vehicle's life as a mix of uses: the computations of several condition sets of one vehicle,
// each over the whole trip LC, summed with distance weights that add up to 1.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "compute/computation.hpp"

namespace vorta {

/// One use of the mix: its computation and its share of the distance.
struct MixedUse {
  const Computation* computation = nullptr;
  double weight = 0.0;
};

enum class MixFault {
  None,
  NoUses,           ///< nothing to mix
  DifferentRuns,    ///< the uses do not give the same reduction runs
  DifferentStages,  ///< the uses do not have the same gear-stage list
};

struct MixedRuns {
  MixFault fault = MixFault::None;
  /// Run r of the mix sums run r of every use; only runs reported by every use.
  std::vector<RunResults> runs;
  float TSUM = 0.0f;      ///< the mixed driving time of all runs [h]
  bool combined = false;  ///< two runs with combined trip totals, as the uses have
};

/// The mix of the uses' runs:
/// - the cycle spectra n(I, L) add up with the weights, stage by stage and run by run, and NCYC,
///   C, CC, NT, MI and MIS follow from the mixed spectra as for any run;
/// - time and distance shares, shifts per 100 km, the share without traction, PDR, ETAC and the
///   trip time and distance mix with the same weights (NRAZC is the sum of the stages' NRAZ, as in
///   any run);
/// - the engine-speed utilizations NY, NYC and the tractive forces PSI are time-weighted means;
/// - the shock factors DZETA and DZETC are the largest of the uses.
/// `gearbox_input`: the results are referred to the gearbox input (reverse stages then keep
/// their positive sign).
MixedRuns mix_uses(std::span<const MixedUse> uses, bool gearbox_input);

}  // namespace vorta
