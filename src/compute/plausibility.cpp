#include "compute/plausibility.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "compute/stage_list.hpp"
#include "compute/vehicle_rules.hpp"

namespace vorta {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A figure as typed in a vehicle file, without an exponent and without trailing zeros:
// "0.492", "11500", "2200".
std::string typed(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.3f", value);
  std::string text = buffer;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

// A computed figure with a fixed number of decimals: "4950.3".
std::string fixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

// An outer bound: "20", "200", "3".
std::string bound(double value) { return typed(value); }

}  // namespace

double top_speed_kmh(const BasicData& data, const std::array<float, 2>& LAMD) {
  BasicData d = data;
  derive_splitter_count(d);
  derive_ratio_count(d);
  SpecialRequirements special;
  special.LAMD = LAMD;
  StageList list;
  label_gearbox_speeds(d, list.labels);
  if (build_stage_list(d, special, list).KOD != kOk) return 0.0;
  // The fastest forward stage is the smallest overall ratio engine to wheels of any run.
  double smallest = 0.0;
  for (int i = 0; i < d.NP && i < kMaxStages; ++i)
    for (float ratio : list.UC[static_cast<std::size_t>(i)])
      if (ratio > 0.0f && (smallest == 0.0 || ratio < smallest)) smallest = ratio;
  if (smallest == 0.0) return 0.0;
  // 0.12 x pi x NL x RD is the speed in km/h of a wheel of radius RD turning at NL 1/min.
  return 0.12 * kPi * static_cast<double>(d.NL) * static_cast<double>(d.RD) / smallest;
}

std::vector<PlausibilityWarning> plausibility_warnings(const BasicData& data, const std::array<float, 2>& LAMD,
                                                       const std::vector<TripSpeed>& trips) {
  std::vector<PlausibilityWarning> warnings;
  const double MM = data.MM, NM = data.NM, LW = data.LW, NL = data.NL;

  // Trucks and buses are built for at most 80 to 100 km/h, and their axle ratios put that speed
  // well below the rated engine speed; vans and cars (3500 kg or less) have overdrive top gears
  // in which the rated engine speed lies far beyond the speed their drag allows.
  const double top = top_speed_kmh(data, LAMD);
  const double top_high = passenger_car(data) ? kLightTopSpeedHigh : kTopSpeedHigh;
  if (top > 0.0 && (top < kTopSpeedLow || top > top_high)) {
    std::string text = "nejvyssi rychlost " + fixed(top, 1) + " km/h (NL " + typed(NL) +
                       " 1/min v nejvyssim stupni) je mimo meze " + bound(kTopSpeedLow) + " az " + bound(top_high) +
                       " km/h";
    // No driven wheel of a road vehicle has a radius of 2 m: a radius in millimetres.
    if (top > top_high && data.RD > 2.0f) text += "; je RD v metrech?";
    warnings.push_back({PlausibilityItem::TopSpeed, top, "km/h", kTopSpeedLow, top_high, std::move(text)});
  }

  // The driven wheels carry part of the vehicle's mass at most.
  const double mass = static_cast<double>(data.GP) + static_cast<double>(data.GN);
  if (static_cast<double>(data.GK) > mass)
    warnings.push_back({PlausibilityItem::WheelLoad, data.GK, "kg", 0.0, mass,
                        "zatizeni hnacich kol GK " + typed(data.GK) + " kg je vetsi nez celkova hmotnost GP + GN " +
                            typed(mass) + " kg"});

  // Power is torque times angular speed: the torque at the rated speed cannot much exceed the
  // maximum torque, nor the power at the maximum-torque speed the maximum power.
  if (NL > 0.0) {
    const double rated_torque = 1000.0 * LW / (2.0 * kPi * NL / 60.0), limit = (1.0 + kEngineTolerance) * MM;
    if (rated_torque > limit)
      warnings.push_back({PlausibilityItem::RatedTorque, rated_torque, "N.m", 0.0, limit,
                          "moment pri otackach max. vykonu LW / (2 pi NL/60) " + fixed(rated_torque, 0) +
                              " N.m je o vic nez 5 % vetsi nez MM " + typed(MM) + " N.m (mez " + fixed(limit, 0) +
                              " N.m)"});
  }
  const double power_at_torque = MM * 2.0 * kPi * NM / 60.0 / 1000.0, power_limit = (1.0 + kEngineTolerance) * LW;
  if (power_at_torque > power_limit)
    warnings.push_back({PlausibilityItem::PowerAtTorque, power_at_torque, "kW", 0.0, power_limit,
                        "vykon pri otackach max. momentu MM x 2 pi NM/60 " + fixed(power_at_torque, 1) +
                            " kW je o vic nez 5 % vetsi nez LW " + typed(LW) + " kW (mez " + fixed(power_limit, 1) +
                            " kW)"});

  // A trip slower than walking pace or faster than any legal road speed of a truck or bus.
  // A speed of 0 is a trip of no time (LC 0), not a slow one.
  for (const TripSpeed& trip : trips) {
    const double speed = trip.speed_kmh;
    if (speed == 0.0) continue;
    if (speed < kAverageSpeedLow || speed > kAverageSpeedHigh)
      warnings.push_back({PlausibilityItem::AverageSpeed, speed, "km/h", kAverageSpeedLow, kAverageSpeedHigh,
                          "prumerna rychlost " + fixed(speed, 1) + " km/h (" + trip.what + ") je mimo meze " +
                              bound(kAverageSpeedLow) + " az " + bound(kAverageSpeedHigh) + " km/h"});
  }
  return warnings;
}

}  // namespace vorta
