// The life of a gear, shaft or bearing under a synthesised load spectrum: linear damage
// accumulation (Palmgren-Miner) over the torque levels of the chosen gear stages, with the S-N
// line in torque terms, N(T) = cycles x (torque / T)^k.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "compute/computation.hpp"

namespace vorta {

/// What happens below the knee of the S-N line.
enum class DamageRule {
  Elementary,  ///< the same line continues
  Haibach,     ///< the line continues with the slope 2k - 1
  Original,    ///< no damage below the knee torque
};

/// The torque a cycle counted at level L is taken at. Level L holds the cycles whose relative
/// torque lies above (L - 1)/10 and up to L/10 (the steady traction's exceedance curves give the
/// share above each L/10).
enum class ClassTorque {
  Upper,   ///< L/10 x MM, the top of the interval, as the equivalent torques take it
  Middle,  ///< (L - 0.5)/10 x MM, the middle of the interval
};

/// A component as its designer declares it.
struct Component {
  std::string name;
  std::vector<std::string> stages;  ///< stage labels (blanks at the ends ignored); empty: all
  double exponent = 0.0;            ///< k of N ~ T^-k
  double torque_Nm = 0.0;           ///< a point of the line: this torque ...
  double cycles = 0.0;              ///< ... is withstood for this many cycles
  std::optional<double> knee_cycles;
  DamageRule rule = DamageRule::Elementary;
  ClassTorque class_torque = ClassTorque::Upper;
};

struct StageDamage {
  std::string label;  ///< without the blanks at its ends
  double damage = 0.0;
};

struct ComponentLife {
  double damage = 0.0;                 ///< over the trip LC
  std::vector<StageDamage> per_stage;  ///< every chosen stage, in the order of the runs
  std::optional<double> life_km;       ///< LC / damage; none without damage
  std::optional<double> life_h;        ///< hours of driving: trip time / damage
  std::string governing_stage;         ///< the stage with the most damage ("" without damage)
  double equivalent_torque_Nm = 0.0;   ///< (sum n T^k / sum n)^(1/k) at the component
};

/// The torque of a level at the component's aggregate, the number of cycles the S-N line allows
/// at a torque, and the damage of the runs' spectra over the trip LC.
/// `spectra`: the runs whose cycle spectra n(I, L) count (engine revolutions, either sign);
/// `factors`: the same runs referred to the component's aggregate, for MOMENTOVY and CYKLOVY.
/// `trip_h`: the driving time of the trip LC.
ComponentLife component_life(const Component& component, std::span<const RunResults> spectra,
                             std::span<const RunResults> factors, float MM, float LC, double trip_h);

/// The life a component is required to reach: in kilometres, or in hours of driving.
struct RequiredLife {
  double value = 0.0;
  bool in_hours = false;
};

/// A life set against the required life.
struct LifeAgainstRequired {
  double damage = 0.0;             ///< the damage accumulated over the required life
  std::optional<double> reserve;   ///< life / required life; none without damage
  bool met = true;                 ///< reserve >= 1; a component without damage meets any requirement
};

/// `life` (over the trip LC driven in `trip_h` hours) against `required`.
LifeAgainstRequired against_required(const ComponentLife& life, const RequiredLife& required, float LC,
                                     double trip_h);

/// The relative torque (x MM) a cycle counted at level L stands for.
double level_torque(int L, ClassTorque class_torque);

/// The knee torque T_D = torque_Nm x (cycles / knee_cycles)^(1/k); none without a knee.
std::optional<double> knee_torque(const Component& component);

/// N(T) of the component's S-N line and rule (infinite where it does no damage).
double allowed_cycles(const Component& component, double torque_Nm);

/// A stage label without the blanks that pad it to its four places ("S 4H", "1", "-1"), as a
/// view into `label`.
std::string_view trimmed_stage_label(std::string_view label);

/// Blanks at both ends of a stage label removed.
inline std::string stage_name(const std::string& label) { return std::string(trimmed_stage_label(label)); }

}  // namespace vorta
