// The figures of a component's S-N line (exponent, torque_Nm, cycles, knee_cycles) as a job gives
// them: a number, or an expression of the computation's items evaluated for each computation, so
// that a variant of a sweep (another axle ratio) gets its own line. The expressions are read by
// muparser; their names are the basic data items and the special requirements of the computation.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "compute/component_life.hpp"
#include "compute/computation.hpp"

namespace vorta::study {

/// A figure of the S-N line, in the order of the outputs.
enum class Figure { Exponent, Torque, Cycles, Knee };
inline constexpr std::array<const char*, 4> kFigureNames{"exponent", "torque_Nm", "cycles", "knee_cycles"};

/// The range within which a figure keeps the damage and the lives finite numbers.
struct FigureRange {
  double low, high;
  const char* text;  ///< "1 .. 1e7"
};
FigureRange figure_range(Figure figure);

/// The expressions of a component's figures, as written in the job; empty where a number is given.
using FigureExpressions = std::array<std::string, 4>;

/// The names an expression may use, as the messages list them.
const char* expression_names();

/// Why an expression cannot be evaluated (a malformed expression, with its position, or a name
/// not allowed), or empty.
std::string check_expression(const std::string& text);

/// The component with its figures evaluated for `request` (the figures given as numbers kept),
/// or the message of a figure that cannot be evaluated or is out of its range; the message
/// starts with the field's name ("torque_Nm: ...").
std::string evaluate_figures(const Component& declared, const FigureExpressions& expressions, const Request& request,
                             Component& evaluated);

}  // namespace vorta::study
