// Plausibility of a vehicle: figures that follow from its basic data and its trip, checked
// against the ranges in which trucks, buses and vans lie. A figure outside its range computes
// all the same (the model has no objection to it), but it usually means a typing fault in the
// vehicle file: a rolling radius in millimetres, a total mass below the axle load, an engine
// whose power and torque cannot both be true. The front ends without a dialogue state each as a
// warning; the dialogue shows none.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "record/basic_data.hpp"

namespace vorta {

/// Which figure a warning is about.
enum class PlausibilityItem {
  TopSpeed,       ///< speed at the rated engine speed NL in the fastest forward stage [km/h]
  WheelLoad,      ///< driven-wheel load GK against the total mass GP + GN [kg]
  AverageSpeed,   ///< average speed of a run or of the whole trip [km/h]
  RatedTorque,    ///< torque at the rated speed, LW / (2 pi NL / 60), against MM [N.m]
  PowerAtTorque,  ///< power at the maximum-torque speed, MM x 2 pi NM / 60, against LW [kW]
};

/// One figure outside its range: the figure, its unit, the range it should lie in and the
/// warning's text (Czech without diacritics, naming the figure, its value and the bounds).
struct PlausibilityWarning {
  PlausibilityItem item = PlausibilityItem::TopSpeed;
  double figure = 0.0;
  const char* unit = "";
  double low = 0.0, high = 0.0;
  std::string text;
};

/// An average speed of the trip and what it is of ("beh 1", "cela jizda", ...).
struct TripSpeed {
  std::string what;
  float speed_kmh = 0.0f;
};

/// The bounds of the checks.
inline constexpr double kTopSpeedLow = 20.0;          ///< km/h
inline constexpr double kTopSpeedHigh = 200.0;        ///< km/h, a vehicle above 3500 kg
inline constexpr double kLightTopSpeedHigh = 300.0;   ///< km/h, a vehicle of 3500 kg or less
inline constexpr double kAverageSpeedLow = 3.0;       ///< km/h
inline constexpr double kAverageSpeedHigh = 130.0;    ///< km/h
inline constexpr double kEngineTolerance = 0.05;      ///< MM and LW agree within 5 %

/// Speed [km/h] at the rated engine speed NL in the fastest forward stage of the gear-stage list
/// the computation builds from `data` with the path shares `LAMD`; 0 when that list cannot be
/// built.
double top_speed_kmh(const BasicData& data, const std::array<float, 2>& LAMD = {});

/// The warnings of a vehicle (its basic data as read, with the path shares of its request) and
/// of its trip's average speeds, in the order top speed, wheel load, engine, average speeds.
std::vector<PlausibilityWarning> plausibility_warnings(const BasicData& data, const std::array<float, 2>& LAMD,
                                                       const std::vector<TripSpeed>& trips);

}  // namespace vorta
