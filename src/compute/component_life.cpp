/*
 * Computes the fatigue damage and life of a component from the cycle spectra of computed runs,
 * using linear damage accumulation along a torque S-N line. component_life walks each run's stage
 * rows, turns every level into a torque with level_torque and into allowed cycles with
 * allowed_cycles, which uses knee_torque when a knee is set. It then sums the damage per stage and
 * over the trip. against_required rescales that trip result to a required distance or driving
 * time.
 */
#include "compute/component_life.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorta {

std::string_view trimmed_stage_label(std::string_view label) {
  const auto first = label.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  // A non-blank exists here, so the last one lies at or after first: "  1 " gives first 2, last 2,
  // length 1, "1".
  return label.substr(first, label.find_last_not_of(' ') - first + 1);
}

double level_torque(int L, ClassTorque class_torque) {
  // For example L = 3 gives 0.3 with Upper and 0.25 with Middle.
  return (class_torque == ClassTorque::Middle ? L - 0.5 : L) / 10.0;
}

std::optional<double> knee_torque(const Component& c) {
  if (!c.knee_cycles) return std::nullopt;
  // For example 1000 Nm for 1e6 cycles with a knee at 1e7 and k = 5 gives 1000 x 0.1^0.2, about
  // 631 Nm.
  return c.torque_Nm * std::pow(c.cycles / *c.knee_cycles, 1.0 / c.exponent);
}

double allowed_cycles(const Component& c, double torque) {
  // An infinite allowance makes the level's damage n / N exactly 0.
  if (torque <= 0.0) return std::numeric_limits<double>::infinity();
  const double k = c.exponent;
  if (c.knee_cycles) {
    // The knee torque: the line's torque at the knee's number of cycles.
    const double knee = *knee_torque(c);
    if (torque < knee) {
      switch (c.rule) {
        // Falls through to the unbroken line below.
        case DamageRule::Elementary: break;
        case DamageRule::Haibach: return *c.knee_cycles * std::pow(knee / torque, 2.0 * k - 1.0);
        case DamageRule::Original: return std::numeric_limits<double>::infinity();
      }
    }
  }
  return c.cycles * std::pow(c.torque_Nm / torque, k);
}

ComponentLife component_life(const Component& component, std::span<const RunResults> spectra,
                             std::span<const RunResults> factors, float MM, float LC, double trip_h) {
  ComponentLife life;
  double cycles_sum = 0.0, power_sum = 0.0;
  // Powers of torques far from the line's point are taken relative to it, so that a large
  // exponent stays within the range of doubles.
  const double reference = component.torque_Nm;
  for (std::size_t r = 0; r < spectra.size() && r < factors.size(); ++r) {
    const RunResults& run = spectra[r];
    const RunResults& at = factors[r];
    const int rows = std::clamp<int>(run.NR, 0, kMaxStages);
    for (int I = 1; I <= rows; ++I) {
      const auto i = static_cast<std::size_t>(I - 1);
      const std::string label = stage_name(run.labels[i]);
      // An entry matches only if it equals the trimmed label exactly.
      if (!component.stages.empty() && std::ranges::find(component.stages, label) == component.stages.end()) continue;
      double damage = 0.0;
      const double momentovy = at.MOMENTOVY[i], cyklovy = at.CYKLOVY[i];
      // A stage failing this test still gets a per-stage entry, with damage 0.
      if (momentovy > 0.0 && cyklovy != 0.0) {
        for (int L = 1; L <= kLevels; ++L) {
          const double n =
              std::fabs(run.cycles[static_cast<std::size_t>(I)][static_cast<std::size_t>(L - 1)]) / std::fabs(cyklovy);
          if (n == 0.0) continue;
          const double torque = level_torque(L, component.class_torque) * MM * momentovy;
          damage += n / allowed_cycles(component, torque);
          cycles_sum += n;
          power_sum += n * std::pow(torque / reference, component.exponent);
        }
      }
      // A label met again in a later run adds to its first entry, so the list keeps the order in
      // which labels first appear.
      auto same = std::ranges::find(life.per_stage, label, &StageDamage::label);
      if (same == life.per_stage.end())
        life.per_stage.push_back({label, damage});
      else
        same->damage += damage;
      life.damage += damage;
    }
  }
  double most = 0.0;
  for (const StageDamage& s : life.per_stage)
    if (s.damage > most) {
      most = s.damage;
      life.governing_stage = s.label;
    }
  if (life.damage > 0.0) {
    life.life_km = LC / life.damage;
    life.life_h = trip_h / life.damage;
  }
  if (cycles_sum > 0.0)
    life.equivalent_torque_Nm = reference * std::pow(power_sum / cycles_sum, 1.0 / component.exponent);
  return life;
}

LifeAgainstRequired against_required(const ComponentLife& life, const RequiredLife& required, float LC,
                                     double trip_h) {
  // The damage grows in proportion to the distance (and to the driving time) of the trip.
  const double trip = required.in_hours ? trip_h : static_cast<double>(LC);
  LifeAgainstRequired result;
  // For example damage 0.002 over LC = 100 km, required 200000 km: 0.002 x 200000 / 100 = 4.
  result.damage = trip > 0.0 ? life.damage * required.value / trip : 0.0;
  const std::optional<double> reached = required.in_hours ? life.life_h : life.life_km;
  if (reached) {
    // With the same figures life_km = 100 / 0.002 = 50000, so the reserve is 0.25, which is 1 /
    // the scaled damage, and met is false.
    result.reserve = *reached / required.value;
    result.met = *result.reserve >= 1.0;
  }
  return result;
}

}  // namespace vorta
