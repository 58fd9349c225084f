// The values of a job file as both of its readers take them: numbers as the command line would
// type them, and what the components are held to ([defaults] for all of them, or each
// [[component]] for itself). Only the readers of the job include this; it knows the TOML parser.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "study/study.hpp"
#include "toml_parser.hpp"

namespace vorta::calc {

/// A fault of a field: its name ("required_life_km") and the message.
using FieldFault = std::function<void(const std::string& field, const std::string& message)>;

/// A number of the job as the command line would type it: integers without a point, others in
/// their shortest form; none for anything else.
std::optional<std::string> number_text(const toml::node& node);

/// A number, or an array of numbers, as "V1,V2,..."; `count` asks for exactly that many.
std::optional<std::string> numbers_text(const toml::node& node, std::size_t count = 0);

/// What [defaults] gives every [[component]] that does not say it itself.
struct ComponentDefaults {
  std::optional<RequiredLife> required;
  ClassTorque class_torque = ClassTorque::Upper;
};

/// The required life (required_life_km or required_life_h) of a table, or none.
std::optional<RequiredLife> read_required_life(const toml::table& table, const FieldFault& fault);

/// class_torque = "upper" | "middle" into `target`; false on a fault (reported).
bool read_class_torque(const toml::node& node, ClassTorque& target, const FieldFault& fault);

/// A text or a key of the job with its NUL characters written as TOML writes them: "a\u0000b".
std::string nul_shown(std::string_view text);

}  // namespace vorta::calc
