// The planner makes each computation of a study from its index, in the order of the product of
// vehicles, swept values, condition sets and mixes; the ordered pool hands results over in the
// order of their items, whatever order the threads finish in, and holds only a few ahead.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "study/ordered_pool.hpp"
#include "study/planner.hpp"
#include "support/paths.hpp"

namespace {

namespace fs = std::filesystem;
using namespace vorta::study;

const fs::path kExamples = vorta::test::examples();

// Every computation of a part with two vehicles (one of them with -c all), two sweeps and a mix
// is the one the nested loops of the product give, with its items applied.
TEST(CalcPlanner, TheKthComputationIsTheKthOfTheProduct) {
  Options options;
  options.vehicles = {(kExamples / "dodavka.dat").string(), (kExamples / "autobus.dat").string()};
  options.conditions = {"13", "all"};
  options.mixes = {"11:0.25,12:0.75"};
  options.settings = {"FI=0.7"};
  options.sweeps = {"LC=100,250", "UIK=3.7,4.1,4.5"};
  const Plan plan = plan_study(options);
  ASSERT_EQ(plan.errors, std::vector<std::string>{});

  struct Expected {
    std::size_t vehicle;
    std::string lc, uik, conditions;
  };
  const std::vector<std::vector<std::string>> sets = {
      {"13", "1", "2", "3", "4", "11", "12", "13"},
      {"13", "1", "2", "3", "4", "5", "6", "11", "12", "13", "14", "15", "16"}};
  std::vector<Expected> expected;
  for (std::size_t v = 0; v < 2; ++v)
    for (const char* lc : {"100", "250"})
      for (const char* uik : {"3.7", "4.1", "4.5"}) {
        for (const std::string& set : sets[v]) expected.push_back({v, lc, uik, set});
        expected.push_back({v, lc, uik, "mix"});
      }
  ASSERT_EQ(plan.part.size(), expected.size());
  EXPECT_EQ(plan.part.vehicle_files(), options.vehicles);

  for (std::size_t k = 0; k < expected.size(); ++k) {
    const Expected& e = expected[k];
    SCOPED_TRACE("computation " + std::to_string(k));
    const Planned p = plan.part.computation(k, static_cast<int>(k) + 10);
    EXPECT_EQ(p.n, static_cast<int>(k) + 10);
    EXPECT_EQ(p.vehicle_file, options.vehicles[e.vehicle]);
    EXPECT_EQ(p.conditions_text, e.conditions);
    EXPECT_EQ(p.settings, (std::vector<std::pair<std::string, std::string>>{{"FI", "0.7"}, {"LC", e.lc}}));
    EXPECT_EQ(p.data, (std::vector<std::pair<std::string, std::string>>{{"UIK", e.uik}}));
    EXPECT_EQ(p.request.special.LC, std::stof(e.lc));
    EXPECT_EQ(p.request.special.FI, 0.7f);
    EXPECT_EQ(p.request.data.UIK, std::stof(e.uik));
    EXPECT_EQ(p.request.aggregate[0], 1);
    if (e.conditions == "mix") {
      EXPECT_EQ(p.mix_text, "11:0.25,12:0.75");
      ASSERT_EQ(p.uses.size(), 2u);
      EXPECT_EQ(p.uses[1].conditions_text, "12");
      EXPECT_EQ(p.uses[1].weight, 0.75);
      EXPECT_EQ(p.uses[1].request.conditions.S[0], 12);
      EXPECT_EQ(p.uses[1].request.data.UIK, std::stof(e.uik));
      EXPECT_EQ(p.request.conditions.S[0], 11);
    } else {
      EXPECT_TRUE(p.uses.empty());
      EXPECT_EQ(p.request.conditions.S[0], std::stoi(e.conditions));
      EXPECT_EQ(p.request.conditions.S[1], std::stoi(e.conditions));
    }
  }

  // A study of two parts numbers its computations through both.
  Options second;
  second.vehicles = {(kExamples / "terenni-6x6.dat").string()};
  second.conditions = {"12/16"};
  second.path_shares = std::array<float, 2>{0.7f, 0.3f};
  second.aggregate = "wheel";
  Plan later = plan_study(second);
  ASSERT_EQ(later.errors, std::vector<std::string>{});
  StudyPlan study;
  study.add(plan.part);
  study.add(std::move(later.part));
  ASSERT_EQ(study.size(), expected.size() + 1);
  EXPECT_EQ(study.part_of(expected.size() - 1), 0u);
  EXPECT_EQ(study.part_of(expected.size()), 1u);
  const Planned last = study.computation(expected.size());
  EXPECT_EQ(last.n, static_cast<int>(expected.size()) + 1);
  EXPECT_EQ(last.conditions_text, "12/16");
  EXPECT_EQ(last.request.conditions.S[1], 16);
  EXPECT_EQ(last.request.special.LAMD[0], 0.7f);
  EXPECT_EQ(last.request.aggregate[3], 1);
}

// The values of one sweep's items (NP, NZ) each pass alone, but the counts of stages they give
// together are too many: the combination is refused as the dialogue refuses it.
TEST(CalcPlanner, ACombinationOfValuesFineAloneIsRefused) {
  Options options;
  options.vehicles = {(kExamples / "dodavka.dat").string()};
  options.conditions = {"11"};
  for (const auto& sweeps : std::vector<std::vector<std::string>>{{"NP=6,15", "NZ=1"}, {"NP=6", "NZ=1,6"}}) {
    options.sweeps = sweeps;
    EXPECT_EQ(plan_study(options).errors, std::vector<std::string>{});
  }
  options.sweeps = {"NP=6,15", "NZ=1,6"};
  EXPECT_EQ(plan_study(options).errors,
            std::vector<std::string>{"vorta-calc: " + options.vehicles[0] +
                                     ": NP, NZ, NC: chybny pocet stupnu ((NP + NC + NZ) x NS <= 20, NP >= 1)"});
}

// A study of ten million computations is planned by checking the values of its self-contained
// items once each: only the combinations of the axle ratios with one trip length and one
// reverse share are checked. Values out of range are still said, once, in the product's order.
TEST(CalcPlanner, SelfContainedValuesAreCheckedOnceEach) {
  auto values = [](int count, double first, double step) {
    std::string text;
    for (int k = 0; k < count; ++k) text += (k ? "," : "") + std::to_string(first + k * step);
    return text;
  };
  Options options;
  options.vehicles = {(kExamples / "tahac-16s.dat").string()};
  options.conditions = {"11"};
  options.sweeps = {"LC=" + values(1000, 1000, 1), "UIK=" + values(100, 3, 0.01), "ZPAT=" + values(100, 0, 0.01)};
  std::size_t asked = 0;
  Plan plan = plan_study(options, [&] { return ++asked, false; });
  EXPECT_EQ(plan.errors, std::vector<std::string>{});
  EXPECT_EQ(plan.part.size(), 10'000'000u);
  EXPECT_EQ(asked, 100u);
  EXPECT_EQ(plan.part.computation(9'999'999, 1).request.special.LC, 1999.0f);

  options.sweeps = {"LC=" + values(1000, 1000, 1) + ",-1,-2", "UIK=3.5,x,-1,y", "ZPAT=" + values(100, 0, 0.01) + ",q"};
  asked = 0;
  plan = plan_study(options, [&] { return ++asked, false; });
  const std::string at = "vorta-calc: " + options.vehicles[0] + ": ";
  EXPECT_EQ(plan.errors, (std::vector<std::string>{
                             at + "--vary ZPAT: hodnota 'q' neni cislo", at + "--vary UIK: hodnota 'x' neni cislo",
                             at + "--vary UIK mimo povoleny rozsah (>= 0)", at + "--vary UIK: hodnota 'y' neni cislo",
                             at + "LC mimo povoleny rozsah (>= 0)"}));
  // Trip lengths within and out of range, four axle ratios, reverse shares and a fault.
  EXPECT_EQ(asked, 2u * 4u * 2u);
}

// A planning that must walk a long product (three coupled ratios, a million combinations) ends
// as soon as it is asked to stop, and leaves nothing to compute.
TEST(CalcPlanner, AStoppedPlanningEndsAtOnce) {
  auto values = [](int count) {
    std::string text;
    for (int k = 0; k < count; ++k) text += (k ? "," : "") + std::to_string(3.0 + k * 0.01);
    return text;
  };
  Options options;
  options.vehicles = {(kExamples / "tahac-16s.dat").string()};
  options.conditions = {"11"};
  options.sweeps = {"UIK=" + values(100), "UIR=" + values(100), "GK=" + values(100)};
  std::size_t asked = 0;
  const Plan plan = plan_study(options, [&] { return ++asked == 5; });
  EXPECT_TRUE(plan.stopped);
  EXPECT_EQ(asked, 5u);
  EXPECT_EQ(plan.part.size(), 0u);
}

// Items made in threads at uneven speeds are consumed in their order, never more than a
// window of them ahead; once stopped, nothing further is consumed.
TEST(CalcOrderedPool, ResultsComeInTheirOrderWithFewAhead) {
  for (unsigned threads : {1u, 3u}) {
    SCOPED_TRACE(threads);
    const std::size_t count = 600;
    std::atomic<std::size_t> consumed{0}, most_ahead{0};
    std::vector<std::size_t> order;
    const std::function<std::size_t(std::size_t)> make = [&](std::size_t k) {
      std::size_t ahead = k - std::min(k, consumed.load());
      for (std::size_t seen = most_ahead.load(); ahead > seen && !most_ahead.compare_exchange_weak(seen, ahead);) {
      }
      if (k % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
      return k * k;
    };
    const std::function<void(std::size_t&)> consume = [&](std::size_t& result) {
      order.push_back(result);
      ++consumed;
    };
    run_in_order(count, threads, make, consume);
    ASSERT_EQ(order.size(), count);
    for (std::size_t k = 0; k < count; ++k) ASSERT_EQ(order[k], k * k) << k;
    EXPECT_LE(most_ahead.load(), kResultsAheadPerThread * threads + 1);

    order.clear();
    consumed = 0;
    run_in_order(count, threads, make, consume, {}, [&] { return consumed.load() >= 50; });
    EXPECT_EQ(order.size(), 50u);
  }
}

// An item whose making throws ends the pool as one loop would: the items before it are consumed
// in their order, all of them, none after it, and the exception reaches the caller after the
// threads ended. A later item throwing too (at once, so often earlier in time) does not take
// its place. Random delays per item let the threads finish out of order.
TEST(CalcOrderedPool, AnItemThatThrowsEndsThePoolAndReachesTheCaller) {
  const std::size_t count = 300;
  for (unsigned threads : {1u, 2u, 4u, 8u})
    for (std::size_t throwing : {std::size_t{0}, std::size_t{1}, std::size_t{37}, count - 1}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, item " + std::to_string(throwing) + " throws");
      std::mt19937 random(static_cast<unsigned>(threads * 1000 + throwing));
      std::vector<int> delay_us(count);
      for (int& d : delay_us) d = std::uniform_int_distribution<int>(0, 300)(random);
      std::atomic<int> running{0};
      std::atomic<std::size_t> begun{0};
      std::vector<std::size_t> order;
      const std::function<std::size_t(std::size_t)> make = [&](std::size_t k) {
        ++running;
        ++begun;
        struct Leaving {
          std::atomic<int>& running;
          ~Leaving() { --running; }
        } leaving{running};
        if (k == throwing + 2) throw std::runtime_error("item " + std::to_string(k));
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us[k]));
        if (k == throwing) throw std::runtime_error("item " + std::to_string(k));
        return k * k;
      };
      const std::function<void(std::size_t&)> consume = [&](std::size_t& result) { order.push_back(result); };
      try {
        run_in_order(count, threads, make, consume);
        ADD_FAILURE() << "no exception";
      } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "item " + std::to_string(throwing));
      }
      EXPECT_EQ(running.load(), 0);
      ASSERT_EQ(order.size(), throwing);
      for (std::size_t k = 0; k < throwing; ++k) ASSERT_EQ(order[k], k * k) << k;
      EXPECT_LE(begun.load(), std::min(count, throwing + kResultsAheadPerThread * threads + 1));
    }
}

// An exception of the consumer ends the pool alike: nothing is consumed after it, the threads
// end and the caller gets it.
TEST(CalcOrderedPool, AConsumerThatThrowsEndsThePool) {
  const std::size_t count = 200, throwing = 23;
  for (unsigned threads : {1u, 3u, 8u}) {
    SCOPED_TRACE(threads);
    std::mt19937 random(threads);
    std::atomic<int> running{0};
    std::vector<std::size_t> order;
    const std::function<std::size_t(std::size_t)> make = [&](std::size_t k) {
      ++running;
      std::this_thread::sleep_for(std::chrono::microseconds(k % 5 * 40));
      --running;
      return k;
    };
    const std::function<void(std::size_t&)> consume = [&](std::size_t& k) {
      if (k == throwing) throw std::invalid_argument("consumer");
      order.push_back(k);
    };
    EXPECT_THROW(run_in_order(count, threads, make, consume), std::invalid_argument);
    EXPECT_EQ(running.load(), 0);
    ASSERT_EQ(order.size(), throwing);
    for (std::size_t k = 0; k < throwing; ++k) EXPECT_EQ(order[k], k);
  }
}

}  // namespace
