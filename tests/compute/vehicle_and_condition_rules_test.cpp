// The rules a request must meet without a dialogue: each broken rule is named by its item and
// the range the dialogue would have demanded.
#include "compute/request_check.hpp"
#include "compute/vehicle_rules.hpp"
#include "support/test_vehicles.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vorta {
namespace {

// The 40 t truck of 100 kg/kW under model 11, at the gearbox.
Request truck() {
  Request r;
  r.data = testing::five_speed_truck();
  // The defaults come from the vehicle data before the conditions and aggregate are set. The base
  // request therefore raises no problem, as the first check of the test below demands.
  set_special_defaults(r.special, r.data);
  r.conditions.S = {11, 11};
  r.aggregate = {1, 0, 0, 0};
  return r;
}

std::string items(const std::vector<RequestProblem>& problems) {
  std::string all;
  // Joins each problem as its item followed by its range in brackets, with one space between
  // problems and none in front. An empty list gives "", so each case can compare the whole text,
  // in order, with a single string.
  for (const auto& p : problems) all += (all.empty() ? "" : " ") + p.item + " [" + p.range + "]";
  return all;
}

TEST(RequestRules, ABrokenRuleIsNamedWithItsRange) {
  // The unchanged request must pass, so each case's expected text comes from its one change alone.
  EXPECT_EQ(items(check_request(truck())), "");
  struct Case {
    const char* what;
    std::function<void(Request&)> change;
    const char* problems;
  } cases[] = {
      {"negative trip", [](Request& r) { r.special.LC = -1; }, "LC [>= 0]"},
      {"shares not summing to 1",
       [](Request& r) {
         r.special.LAMD = {0.5f, 0.4f};
       },
       "LAMD [0 0, nebo LAMD(1) + LAMD(2) = 1]"},
      {"a share above 1",
       [](Request& r) {
         // These two shares do sum to 1, yet each is outside 0 .. 1. The expected text lists both
         // per-share ranges and then the sum rule as well.
         r.special.LAMD = {1.5f, -0.5f};
       },
       "LAMD(1) [0 .. 1] LAMD(2) [0 .. 1] LAMD [0 0, nebo LAMD(1) + LAMD(2) = 1]"},
      {"efficiency of the third stage", [](Request& r) { r.special.ETA[2] = 0; }, "ETA(3) [> 0]"},
      {"stages beyond the record are not asked", [](Request& r) { r.special.ETA[6] = 0; }, ""},
      {"a Wohler exponent", [](Request& r) { r.special.W[2] = 0; }, "W(3) [> 0]"},
      {"the switch", [](Request& r) { r.special.respect_unloaded = 2; }, "EPSLC [0 nebo 1]"},
      {"an unknown code",
       [](Request& r) {
         r.conditions.S = {7, 7};
       },
       "S(1) [0, 1 .. 6, 11 .. 16]"},
      {"a code the specific mass does not admit",
       [](Request& r) {
         // The range quoted for S(1) narrows with the mass: 6 and 16 drop out of the list that an
         // unknown code gets.
         r.data.LW = 1000;  // P = 40
         r.conditions.S = {16, 16};
       },
       "S(1) [0, 1 .. 5, 11 .. 15]"},
      {"free model summing to 0.9",
       [](Request& r) {
         r.conditions.S = {0, 0};
         r.conditions.BETA = {1, 1, 1, 1, 1, 1};
         r.conditions.GAMA = {1, 1, 1, 1, 1, 1};
         // 0.5 + 0.4 leaves the DELTA sum at 0.9, short of 1.
         r.conditions.DELTA = {0.5f, 0.4f, 0, 0, 0, 0};
       },
       "DELTA [soucet 1]"},
      {"no aggregate",
       [](Request& r) {
         r.aggregate = {0, 0, 0, 0};
       },
       "agregat [jeden z agregatu vozidla]"},
      {"an aggregate the vehicle lacks",
       [](Request& r) {
         r.aggregate = {0, 0, 0, 1};
       },
       "agregat [jeden z agregatu vozidla]"},
      {"two aggregates",
       [](Request& r) {
         r.aggregate = {1, 0, 1, 0};
       },
       "agregat [jeden z agregatu vozidla]"},
  };
  // Each case starts from a fresh base request, so changes never carry over from one case to the
  // next.
  for (const Case& c : cases) {
    Request r = truck();
    c.change(r);
    EXPECT_EQ(items(check_request(r)), c.problems) << c.what;
  }
}

TEST(RequestRules, RoadTerrainRunsTakeTheirOwnCodes) {
  Request r = truck();
  // With two auxiliary ratios and both shares given, each run is checked against its own code.
  r.data.UID = {1.0f, 2.0f};
  r.special.LAMD = {0.4f, 0.6f};
  r.conditions.S = {12, 15};
  EXPECT_EQ(items(check_request(r)), "");
  // The free model is for one condition set only.
  r.conditions.S = {0, 15};
  // The range quoted here leaves out 0, unlike the message for a single condition set.
  EXPECT_EQ(items(check_request(r)), "S(1) [1 .. 6, 11 .. 16]");
  // A run without a path share is not driven, whatever its code.
  r.special.LAMD = {0.0f, 1.0f};
  // S(1) is still 0, but run 1 now has share 0, so no problem is reported.
  EXPECT_EQ(items(check_request(r)), "");
}

}  // namespace
}  // namespace vorta
