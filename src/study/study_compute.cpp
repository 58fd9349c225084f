#include "study/study_compute.hpp"

#include <algorithm>
#include <memory>

#include "study/computation_step.hpp"

namespace vorta::study {

std::string parse_shard(const std::string& text, Shard& shard) {
  const std::string wanted = "--shard " + text + ": ocekavano K/N, cela cisla 1 <= K <= N";
  const auto slash = text.find('/');
  if (slash == std::string::npos) return wanted;
  auto whole = [](const std::string& part, std::size_t& value) {
    if (part.empty() || part.size() > 9 || part.find_first_not_of("0123456789") != std::string::npos) return false;
    value = static_cast<std::size_t>(std::stoul(part));
    return true;
  };
  Shard s;
  if (!whole(text.substr(0, slash), s.index) || !whole(text.substr(slash + 1), s.count) || s.index < 1 ||
      s.index > s.count)
    return wanted;
  shard = s;
  return {};
}

std::pair<std::size_t, std::size_t> shard_range(std::size_t total, const Shard& shard) {
  return {total * (shard.index - 1) / shard.count, total * shard.index / shard.count};
}

namespace {

// A computation on its way from the thread that computed it to its delivery: the planned
// computation it was made from stays where `done.planned` points while it moves.
struct Step {
  std::unique_ptr<const Planned> planned;
  Done done;
};

}  // namespace

void compute_in_order(const StudyPlan& study, std::size_t first, std::size_t last, unsigned threads,
                      unsigned recording_threads, const std::function<void(Done&)>& finish,
                      const std::function<void(Done&)>& deliver, const Progress& progress,
                      const std::function<bool()>& stopped) {
  // More threads than computations would only wait; the threads left over count a recording.
  const auto computing =
      static_cast<unsigned>(std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(last - first, 1)));
  const unsigned per_computation = recording_threads > 0 ? recording_threads : std::max(threads / computing, 1u);
  const std::function<Step(std::size_t)> make = [&](std::size_t k) {
    Planned planned = study.computation(first + k);
    planned.recording_threads = per_computation;
    Step step{std::make_unique<const Planned>(std::move(planned)), {}};
    step.done = compute_planned(*step.planned);
    if (finish) finish(step.done);
    return step;
  };
  const std::function<void(Step&)> consume = [&](Step& step) { deliver(step.done); };
  run_in_order(last - first, computing, make, consume, progress, stopped);
}

}  // namespace vorta::study
