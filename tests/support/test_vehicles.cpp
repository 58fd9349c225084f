/*
 * Builds the test vehicles as BasicData values, each one returned fresh. Every vehicle starts from
 * base_vehicle, which sets only the engine kind and the derived counts. The figures that define
 * the vehicle are then set over it. set_gearbox places the forward, creeper and reverse ratios one
 * after another in UIG. It copies the splitter and auxiliary ratios and derives the counts again
 * from them.
 */
#include "support/test_vehicles.hpp"

#include "format/free_form.hpp"

namespace vorta::testing {

BasicData base_vehicle() {
  BasicData d;
  d.DRUH_MOTORU = 'V';
  derive_splitter_count(d);
  derive_ratio_count(d);
  return d;
}

void set_gearbox(BasicData& d, const Gearbox& gearbox) {
  d.NP = static_cast<std::int16_t>(gearbox.forward.size());
  d.NC = static_cast<std::int16_t>(gearbox.creeper.size());
  d.NZ = static_cast<std::int16_t>(gearbox.reverse.size());
  // Clearing UIG keeps ratios of an earlier gearbox from staying behind the new ones.
  d.UIG = {};
  size_t k = 0;
  // The order is forward, creeper, then reverse. For terrain_truck, UIG(0..4) holds the five
  // forward ratios, UIG(5) the creeper 9.5 and UIG(6) the reverse 7.0. at() throws if the ratios
  // outnumber UIG.
  for (const auto* ratios : {&gearbox.forward, &gearbox.creeper, &gearbox.reverse})
    for (float ratio : *ratios) d.UIG.at(k++) = ratio;
  d.UIS = gearbox.splitter;
  d.UID = gearbox.auxiliary;
  // The counts are derived only after UIS and UID are set, so they match the new ratios.
  derive_splitter_count(d);
  derive_ratio_count(d);
}

BasicData gearbox_vehicle(const Gearbox& gearbox) {
  BasicData d = base_vehicle();
  d.GP = 8000;
  d.GN = 10000;
  set_gearbox(d, gearbox);
  d.DMD = 1;
  d.UIK = 4.0f;
  d.DND = 1;
  return d;
}

BasicData splitter_tractor() {
  BasicData d = base_vehicle();
  d.MM = 2100;
  d.NM = 1100;
  d.LW = 353;
  d.NL = 1900;
  d.GP = 7500;
  d.GN = 32500;
  d.MS = 3000;
  // Six forward ratios with the splitter ratios 1.0 and 1.2 make the twelve speeds.
  set_gearbox(d, {.forward = {1.0f, 1.4f, 1.96f, 2.75f, 3.85f, 5.4f},
                  .reverse = {5.0f},
                  .splitter = {1.0f, 1.2f, 0},
                  .auxiliary = {1.0f, 0}});
  d.DMD = 1;
  d.UIK = 3.7f;
  d.DND = 1;
  d.UIR = 1;
  d.RD = 0.52f;
  d.GK = 11500;
  return d;
}

BasicData terrain_truck() {
  BasicData d = base_vehicle();
  d.MM = 1200;
  d.NM = 1300;
  d.LW = 240;
  d.NL = 2100;
  d.GP = 11000;
  d.GN = 10000;
  d.MS = 1800;
  set_gearbox(
      d, {.forward = {1.0f, 1.6f, 2.5f, 4.0f, 6.0f}, .creeper = {9.5f}, .reverse = {7.0f}, .auxiliary = {1.0f, 2.0f}});
  d.DMD = 0.5f;
  d.UIK = 4.1f;
  d.DND = 0.5f;
  d.UIR = 1.6f;
  d.RD = 0.55f;
  d.GK = 7000;
  return d;
}

BasicData wide_two_speed_truck() {
  BasicData d = base_vehicle();
  d.MM = 1000;
  d.NM = 1200;
  d.LW = 200;
  d.NL = 2000;
  d.GP = 10000;
  d.GN = 15000;
  d.MS = 1200;
  // A top ratio of 1.0 and a bottom ratio of 30.0 are what make this gearbox's speeds so far
  // apart.
  set_gearbox(d, {.forward = {1.0f, 30.0f}});
  d.UIK = 4.0f;
  d.RD = 0.5f;
  d.GK = 10000;
  return d;
}

BasicData five_speed_truck() {
  BasicData d = base_vehicle();
  d.MM = 2000;
  d.NM = 1200;
  d.LW = 400;
  d.NL = 1900;
  d.GP = 15000;
  d.GN = 25000;
  d.MS = 2500;
  set_gearbox(d, {.forward = {1.0f, 1.5f, 2.2f, 3.3f, 5.0f}, .reverse = {4.8f}});
  d.UIK = 4.1f;
  d.RD = 0.5f;
  d.GK = 11000;
  return d;
}

BasicData six_speed_tractor() {
  BasicData d = base_vehicle();
  // The designations are padded to the record's fixed width.
  d.VOZIDLO = pad_text("TAHAC 6X6 A", kDesignationWidth);
  d.MOTOR = pad_text("V8 DIESEL", kDesignationWidth);
  d.PREVODOVKA = pad_text("10+1 SPL", kDesignationWidth);
  d.MM = 1950;
  d.NM = 1300;
  d.LW = 300;
  d.NL = 2200;
  d.GP = 8500;
  d.GN = 31500;
  d.MS = 2500;
  set_gearbox(d, {.forward = {1.0f, 1.4f, 2.1f, 3.3f, 5.2f, 8.5f},
                  .reverse = {8.0f},
                  .splitter = {1.0f, 0, 0},
                  .auxiliary = {1.0f, 0}});
  d.DMD = 1;
  d.UIK = 4.5f;
  d.DND = 0.5f;
  d.UIR = 1;
  d.RD = 0.52f;
  d.GK = 12000;
  return d;
}

}  // namespace vorta::testing
