// The computing stage of a study: the computations of the whole study, or of one shard's slice
// of it, made from the plan and computed in threads, and delivered in the order of the study.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>

#include "study/ordered_pool.hpp"
#include "study/planner.hpp"
#include "study/study.hpp"

namespace vorta::study {

/// One job's part of a study: the K-th of N consecutive slices of equal size (they differ by
/// one computation at most). The computations keep their numbers in the whole study.
struct Shard {
  std::size_t index = 1;  ///< K, 1 .. N
  std::size_t count = 1;  ///< N
};

/// Reads "K/N"; the message of a text not understood, or empty.
std::string parse_shard(const std::string& text, Shard& shard);

/// The positions [first, last) of a shard's computations in a study of `total`.
std::pair<std::size_t, std::size_t> shard_range(std::size_t total, const Shard& shard);

/// Computes the computations [first, last) of the study in `threads` threads (at least one; no
/// more than computations), each made from the plan by the thread that computes it. A
/// computation's recording is counted in `recording_threads`; 0: in the threads the
/// computations leave over, at least one. `finish` runs in the computing
/// thread right after each computation; `deliver` gets each on the calling thread in the order
/// of the study, whatever the order the threads finish in. Only a few computations per thread
/// wait for their turn, so a study of any size needs little memory.
/// `stopped`, when given, is asked between computations: once it says yes no further
/// computation is begun or delivered, and the function returns when the running ones end.
void compute_in_order(const StudyPlan& study, std::size_t first, std::size_t last, unsigned threads,
                      unsigned recording_threads, const std::function<void(Done&)>& finish,
                      const std::function<void(Done&)>& deliver, const Progress& progress = {},
                      const std::function<bool()>& stopped = {});

}  // namespace vorta::study
