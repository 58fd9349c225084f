// The vehicles of the tests. Every one is the base vehicle with the figures that make it what it
// is set over it, and its gearbox set from its ratios with the counts derived as the entry
// derives them. The expected figures of the tests follow from these values: a test that needs
// a different vehicle changes a copy, never the vehicle here.
#pragma once

#include <array>
#include <vector>

#include "record/basic_data.hpp"

namespace vorta::testing {

/// The gearbox of a vehicle: the main gearbox's ratios, its splitter and its auxiliary gearbox.
struct Gearbox {
  std::vector<float> forward;        ///< forward ratios, fastest first
  std::vector<float> creeper = {};   ///< creeper ratios
  std::vector<float> reverse = {};   ///< reverse ratios
  std::array<float, 3> splitter{};   ///< UIS; 0 or 1 alone means no splitter
  std::array<float, 2> auxiliary{};  ///< UID; UID(2) < 0 is the Fuller kind
};

/// The base of every test vehicle: a diesel engine, every figure still to be given (0), no gear.
BasicData base_vehicle();

/// Sets the gearbox's ratios (UIG, UIS, UID) and counts (NP, NC, NZ, and NS and NR derived).
void set_gearbox(BasicData& vehicle, const Gearbox& gearbox);

/// A vehicle that is only its gearbox, for the tests of the stage list: a 18 t diesel truck
/// with an axle ratio of 4, the whole power through both differentials.
BasicData gearbox_vehicle(const Gearbox& gearbox);

/// A 40 t tractor: 12 speeds from a 6-speed gearbox and a two-ratio splitter, one reverse.
BasicData splitter_tractor();

/// A 6x6 terrain truck: 5 speeds, a creeper, a reverse, a road-terrain reduction 1 / 2, power
/// shared by both differentials and a wheel-hub reduction.
BasicData terrain_truck();

/// A 25 t truck with two speeds far apart: the default engine-speed utilization falls below 0.
BasicData wide_two_speed_truck();

/// A 40 t truck of 100 kg/kW: 5 speeds and a reverse, no auxiliary gearbox.
BasicData five_speed_truck();

/// A 6x6 tractor with its designations: 6 speeds and a reverse, no splitter, half the power
/// behind the axle differential.
BasicData six_speed_tractor();

}  // namespace vorta::testing
