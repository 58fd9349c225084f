// Plausibility of a vehicle and its trip: each typing fault of a vehicle file that the model
// computes without objection is warned of with its figure and bounds, and a sound vehicle is not.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "compute/plausibility.hpp"
#include "support/test_vehicles.hpp"

namespace {

using vorta::BasicData;
using vorta::PlausibilityItem;
using vorta::TripSpeed;
namespace tv = vorta::testing;

// Top speeds in km/h come from NL in 1/min and RD in metres as NL x 2 pi RD x 60 / 1000 / ratio,
// which is 0.12 pi NL RD / ratio.
constexpr double kPi = 3.14159265358979323846;

// A van of 3400 kg whose rated engine speed in top gear is 263 km/h: an overdrive, as vans have.
BasicData fast_van() {
  // The case list expects no warning for this van, although 0.12 pi x 5500 x 0.343 / 2.7 is about
  // 263 km/h, above the 200 km/h quoted for the tractor. Raising GN to 2600 does bring a TopSpeed
  // warning, so the upper bound moves with GP + GN.
  BasicData d = tv::five_speed_truck();
  d.MM = 300;
  d.NM = 2500;
  d.LW = 110;
  d.NL = 5500;
  d.GP = 2000;
  d.GN = 1400;
  d.GK = 1800;
  d.UIK = 2.7f;
  d.RD = 0.343f;
  return d;
}

// `items` lists the expected warnings in the order they are given. `texts` is compared only when
// it is not empty, so a case can check just the kinds of warning.
struct Case {
  std::string name;
  std::function<BasicData()> vehicle;
  std::vector<TripSpeed> trips;
  std::vector<PlausibilityItem> items;
  std::vector<std::string> texts;  // the texts of the warnings, when the case states them
};

TEST(Plausibility, EachFaultIsWarnedWithItsFigureAndBoundsAndSoundVehiclesAreNot) {
  // 55 km/h lies inside the 3 to 130 km/h bounds of the average speed, so this trip adds no
  // warning of its own.
  const std::vector<TripSpeed> usual = {{"beh 1", 55.0f}};
  const std::vector<Case> cases = {
      {"sound tractor", tv::splitter_tractor, usual, {}, {}},
      {"sound road-terrain truck", tv::terrain_truck, {{"beh 1", 40}, {"beh 2", 12}, {"cela jizda", 25}}, {}, {}},
      {"sound five-speed truck", tv::five_speed_truck, usual, {}, {}},
      {"sound 6x6 tractor", tv::six_speed_tractor, usual, {}, {}},
      {"van in overdrive", fast_van, usual, {}, {}},
      {"truck geared as the van",
       [] {
         // The total mass grows from 3400 to 4600 kg with the same gearing, and the van's top
         // speed becomes a fault.
         BasicData d = fast_van();
         d.GN = 2600;
         return d;
       },
       usual,
       {PlausibilityItem::TopSpeed},
       {}},
      {"rolling radius in millimetres",
       [] {
         // With RD 492 the top speed comes out 492 / RD times too high, 95246.3 km/h. Only a
         // figure this far above the bound gets the question about metres appended.
         BasicData d = tv::splitter_tractor();
         d.RD = 492;
         return d;
       },
       usual,
       {PlausibilityItem::TopSpeed},
       {"nejvyssi rychlost 95246.3 km/h (NL 1900 1/min v nejvyssim stupni) je mimo meze 20 az 200 km/h; je RD v "
        "metrech?"}},
      {"axle ratio ten times too high",
       [] {
         // At about ten times the tractor's axle ratio of 3.7, the top speed falls to 9.3 km/h,
         // below the 20 km/h bound.
         BasicData d = tv::splitter_tractor();
         d.UIK = 40;
         return d;
       },
       usual,
       {PlausibilityItem::TopSpeed},
       {"nejvyssi rychlost 9.3 km/h (NL 1900 1/min v nejvyssim stupni) je mimo meze 20 az 200 km/h"}},
      {"driven-wheel load above the total mass",
       [] {
         BasicData d = tv::splitter_tractor();
         d.GK = 41500;
         return d;
       },
       usual,
       {PlausibilityItem::WheelLoad},
       {"zatizeni hnacich kol GK 41500 kg je vetsi nez celkova hmotnost GP + GN 40000 kg"}},
      {"driven-wheel load equal to the total mass",
       [] {
         // A wheel load equal to GP + GN is not warned of, because only a GK strictly above the
         // total counts.
         BasicData d = tv::terrain_truck();
         d.GK = d.GP + d.GN;
         return d;
       },
       usual,
       {},
       {}},
      {"power too high for the torque",
       [] {
         // At 1900 1/min, 500 kW is 500000 / (2 pi x 1900 / 60) = 2513 N.m, above 1.05 x 2100 =
         // 2205 N.m.
         BasicData d = tv::splitter_tractor();
         d.LW = 500;
         return d;
       },
       usual,
       {PlausibilityItem::RatedTorque},
       {"moment pri otackach max. vykonu LW / (2 pi NL/60) 2513 N.m je o vic nez 5 % vetsi nez MM 2100 N.m (mez 2205 "
        "N.m)"}},
      {"maximum torque at too high a speed",
       [] {
         // 2100 N.m at 1800 1/min is 2100 x 2 pi x 1800 / 60 = 395.8 kW, above 1.05 x 353 = 370.7
         // kW.
         BasicData d = tv::splitter_tractor();
         d.NM = 1800;
         return d;
       },
       usual,
       {PlausibilityItem::PowerAtTorque},
       {"vykon pri otackach max. momentu MM x 2 pi NM/60 395.8 kW je o vic nez 5 % vetsi nez LW 353 kW (mez 370.7 kW)"}},
      {"trip speeds outside their range", tv::terrain_truck,
       {{"beh 1", 131}, {"beh 2", 2.5f}, {"cela jizda", 0}},
       {PlausibilityItem::AverageSpeed, PlausibilityItem::AverageSpeed},
       {"prumerna rychlost 131.0 km/h (beh 1) je mimo meze 3 az 130 km/h",
        "prumerna rychlost 2.5 km/h (beh 2) je mimo meze 3 az 130 km/h"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The trip list is checked alongside the vehicle. In the last case the whole trip's speed of 0
    // km/h draws no warning, while 131 and 2.5 km/h each draw one.
    const auto warnings = vorta::plausibility_warnings(c.vehicle(), {}, c.trips);
    std::vector<PlausibilityItem> items;
    std::vector<std::string> texts;
    for (const auto& w : warnings) {
      items.push_back(w.item);
      texts.push_back(w.text);
      // Each warning must carry a figure outside its own bounds, so the test also catches a
      // warning raised for a figure that the bounds accept.
      EXPECT_TRUE(w.figure < w.low || w.figure > w.high) << w.text;
    }
    EXPECT_EQ(items, c.items);
    if (!c.texts.empty()) {
      EXPECT_EQ(texts, c.texts);
    }
  }
}

// The top speed is that of the fastest stage of the list the computation builds: splitter,
// auxiliary gearbox, axle and wheel-hub reduction all in the overall ratio.
TEST(Plausibility, TopSpeedTakesTheOverallRatioOfTheFastestStage) {
  struct Speed {
    std::string name;
    BasicData vehicle;
    double overall_ratio;
  };
  const std::vector<Speed> speeds = {
      {"splitter tractor", tv::splitter_tractor(), 1.0 * 1.0 * 3.7},
      {"road-terrain truck, fast range", tv::terrain_truck(), 1.0 * 1.0 * 4.1 * 1.6},
      {"range group", tv::gearbox_vehicle({.forward = {1.0f, 1.4f, 2.0f}, .auxiliary = {1.2f, 4.0f}}), 1.2 * 4.0},
  };
  for (const Speed& s : speeds) {
    SCOPED_TRACE(s.name);
    BasicData d = s.vehicle;
    // NL and RD are fixed, so only the overall ratio changes the speed. For the splitter tractor
    // this gives 0.12 pi x 2000 x 0.5 / 3.7, about 101.9 km/h.
    d.NL = 2000;
    d.RD = 0.5f;
    EXPECT_NEAR(vorta::top_speed_kmh(d), 0.12 * kPi * 2000 * 0.5 / s.overall_ratio, 1e-3);
  }
}

}  // namespace
