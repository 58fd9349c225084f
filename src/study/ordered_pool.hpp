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

namespace detail {

// The items in one thread, the calling one.
template <class Result>
void run_in_one_thread(std::size_t count, const std::function<Result(std::size_t)>& make,
                       const std::function<void(Result&)>& consume, const Progress& progress,
                       const std::function<bool()>& stopped) {
  const auto start = std::chrono::steady_clock::now();
  auto shown = start;
  for (std::size_t k = 0; k < count; ++k) {
    if (stopped && stopped()) return;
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
}

// The items in worker threads. Each worker takes the next item not yet taken, as long as it is
// within a window of the next one to consume, and puts its result (or the exception its making
// threw) in its place of the window; the calling thread takes them from there in order.
template <class Result>
class OrderedPool {
 public:
  OrderedPool(std::size_t count, unsigned threads, const std::function<Result(std::size_t)>& make)
      : count_(count),
        window_(kResultsAheadPerThread * threads),
        make_(make),
        slots_(window_),
        faults_(window_),
        ready_(window_, 0) {}

  // Consumes the items in order on the calling thread; the workers are joined before it returns
  // or throws.
  void run(unsigned threads, const std::function<void(Result&)>& consume, const Progress& progress,
           const std::function<bool()>& stopped) {
    std::vector<std::jthread> workers;
    const std::size_t started = std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(count_, 1));
    for (std::size_t t = 0; t < started; ++t) workers.emplace_back([this] { work(); });
    try {
      consume_in_order(consume, progress, stopped);
    } catch (...) {
      // The workers waiting for room are let go, so that they can be joined.
      end();
      throw;
    }
    end();
  }

 private:
  void work() {
    for (;;) {
      std::size_t k = 0;
      {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return ended_ || next_ >= count_ || next_ < consumed_ + window_; });
        if (ended_ || next_ >= count_) return;
        k = next_++;
      }
      Result result{};
      std::exception_ptr fault;
      try {
        result = make_(k);
      } catch (...) {
        fault = std::current_exception();
      }
      {
        const std::lock_guard lock(mutex_);
        slots_[k % window_] = std::move(result);
        faults_[k % window_] = fault;
        ready_[k % window_] = 1;
        // No item after a fault is begun: the ones before it are all begun already.
        if (fault) ended_ = true;
      }
      arrived_.notify_one();
      if (fault) room_.notify_all();
    }
  }

  // Takes the results in the order of the items and consumes them, until the last or a stop.
  void consume_in_order(const std::function<void(Result&)>& consume, const Progress& progress,
                        const std::function<bool()>& stopped) {
    const auto start = std::chrono::steady_clock::now();
    auto shown = start;
    auto stop = [&stopped] { return stopped && stopped(); };
    for (std::size_t k = 0; k < count_; ++k) {
      Result result;
      {
        std::unique_lock lock(mutex_);
        while (!ready_[k % window_]) {
          if (stop()) return;
          arrived_.wait_for(lock, std::chrono::milliseconds(100));
          const auto now = std::chrono::steady_clock::now();
          if (progress && now - shown >= std::chrono::milliseconds(100)) {
            progress(k, count_, now - start);
            shown = now;
          }
        }
        if (std::exception_ptr fault = faults_[k % window_]) std::rethrow_exception(fault);
        result = std::move(slots_[k % window_]);
        ready_[k % window_] = 0;
        consumed_ = k + 1;
      }
      room_.notify_all();
      if (stop()) return;
      consume(result);
    }
  }

  // No further item is begun; the workers end the ones under way.
  void end() {
    {
      const std::lock_guard lock(mutex_);
      ended_ = true;
    }
    room_.notify_all();
  }

  const std::size_t count_, window_;
  const std::function<Result(std::size_t)>& make_;
  std::vector<Result> slots_;
  std::vector<std::exception_ptr> faults_;  // an item whose making threw
  std::vector<char> ready_;
  std::size_t next_ = 0, consumed_ = 0;
  bool ended_ = false;  // stopped: the workers take no further item
  std::mutex mutex_;
  std::condition_variable room_, arrived_;
};

}  // namespace detail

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
  if (threads <= 1) return detail::run_in_one_thread(count, make, consume, progress, stopped);
  detail::OrderedPool<Result>(count, threads, make).run(threads, consume, progress, stopped);
}

}  // namespace vorta::study
