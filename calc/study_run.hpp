// A study from its parts to its files: planned and checked whole, its outputs locked and opened,
// this shard's slice computed, and each computation written where its part asks.
#pragma once

#include <atomic>
#include <vector>

#include "command_line.hpp"
#include "job.hpp"

namespace vorta::calc {

/// Runs the study of `parts`; the exit status: 0 all computed, 1 some refused (the others
/// written), 2 a fault of the input or of a file (nothing written), 128 + the signal that
/// interrupted it. `interruption` holds the signal that asks the study to stop between
/// computations, 0 while none has come.
int run_study(const std::vector<Part>& parts, const RunSettings& run, const std::atomic<int>& interruption);

}  // namespace vorta::calc
