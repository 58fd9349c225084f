// A small pool of threads for numbered items: the threads make the results of items 0, 1, 2, ...
// in whatever order they finish, and the calling thread consumes them in the order of their
// numbers. Only a window of a few results per thread waits for its turn, so the memory does not
// grow with the number of items. An item whose making throws ends the pool as a single loop
// would end: the items before it are consumed, none after it, and its exception reaches the
// caller.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vorta::study {

/// The results per thread that may be made ahead of the one consumed next.
inline constexpr std::size_t kResultsAheadPerThread = 8;

/// Called about ten times a second while the items are made: items done, their number, time
/// since the start.
using Progress = std::function<void(std::size_t, std::size_t, std::chrono::steady_clock::duration)>;

/// Makes the results of items 0 .. count-1 with `make` in `threads` threads (one: in the calling
/// thread) and gives each to `consume` on the calling thread in the order of the items.
/// `stopped`, when given, is asked between items: once it says yes no further item is begun or
/// consumed, and the function returns when the running ones end.
/// An exception of `make` or `consume` stops the pool: no further item is begun, the running
/// ones end and the threads are joined, and it is thrown again on the calling thread. Of the
/// items whose making threw, the first in the items' order is the one: every item before it is
/// consumed first, just as a loop over the items in one thread would consume them.
template <class Result>
void run_in_order(std::size_t count, unsigned threads, const std::function<Result(std::size_t)>& make,
                  const std::function<void(Result&)>& consume, const Progress& progress = {},
                  const std::function<bool()>& stopped = {}) {
  const auto start = std::chrono::steady_clock::now();
  auto stop = [&stopped] { return stopped && stopped(); };
  if (threads <= 1) {
    auto shown = start;
    for (std::size_t k = 0; k < count; ++k) {
      if (stop()) return;
      Result result = make(k);
      consume(result);
      if (progress) {
        const auto now = std::chrono::steady_clock::now();
        if (now - shown >= std::chrono::milliseconds(100)) {
          progress(k + 1, count, now - start);
          shown = now;
        }
      }
    }
    return;
  }
  // Each worker takes the next item not yet taken, as long as it is within a window of the next
  // one to consume, and puts its result in its place of the window.
  const std::size_t window = kResultsAheadPerThread * static_cast<std::size_t>(threads);
  std::vector<Result> slots(window);
  std::vector<std::exception_ptr> faults(window);  // an item whose making threw
  std::vector<char> ready(window, 0);
  std::size_t next = 0, consumed = 0;
  bool ended = false;  // stopped: the workers take no further item
  std::mutex mutex;
  std::condition_variable room, arrived;
  auto work = [&] {
    for (;;) {
      std::size_t k = 0;
      {
        std::unique_lock lock(mutex);
        room.wait(lock, [&] { return ended || next >= count || next < consumed + window; });
        if (ended || next >= count) return;
        k = next++;
      }
      Result result{};
      std::exception_ptr fault;
      try {
        result = make(k);
      } catch (...) {
        fault = std::current_exception();
      }
      {
        const std::lock_guard lock(mutex);
        slots[k % window] = std::move(result);
        faults[k % window] = fault;
        ready[k % window] = 1;
        // No item after a fault is begun: the ones before it are all begun already.
        if (fault) ended = true;
      }
      arrived.notify_one();
      if (fault) room.notify_all();
    }
  };
  std::vector<std::jthread> workers;
  const std::size_t started = std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(count, 1));
  for (std::size_t t = 0; t < started; ++t) workers.emplace_back(work);
  auto end_early = [&] {
    {
      const std::lock_guard lock(mutex);
      ended = true;
    }
    room.notify_all();
  };
  auto shown = start;
  for (std::size_t k = 0; k < count; ++k) {
    Result result;
    {
      std::unique_lock lock(mutex);
      while (!ready[k % window]) {
        if (stop()) {
          lock.unlock();
          end_early();
          return;
        }
        arrived.wait_for(lock, std::chrono::milliseconds(100));
        const auto now = std::chrono::steady_clock::now();
        if (progress && now - shown >= std::chrono::milliseconds(100)) {
          progress(k, count, now - start);
          shown = now;
        }
      }
      if (std::exception_ptr fault = faults[k % window]) {
        // The workers end their items and are joined as `workers` goes, before the throw leaves.
        lock.unlock();
        end_early();
        std::rethrow_exception(fault);
      }
      result = std::move(slots[k % window]);
      ready[k % window] = 0;
      consumed = k + 1;
    }
    room.notify_all();
    if (stop()) {
      end_early();
      return;
    }
    try {
      consume(result);
    } catch (...) {
      // The workers waiting for room are let go, so that they can be joined.
      end_early();
      throw;
    }
  }
}

}  // namespace vorta::study
