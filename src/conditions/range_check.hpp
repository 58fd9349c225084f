// The range checks of the condition dialogues: a typed value held against a range of the
// request rules, so that the dialogue and a program without one refuse the same values with
// the same words.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "compute/vehicle_rules.hpp"
#include "console/answers.hpp"

namespace vorta {

/// A check of one typed value against its range, refused under the item's name as its prompt
/// shows it ("ETA(4)", "BETA(2)").
inline Check range_check(const ValueRange& range, const float& value, std::string item) {
  return [&range, &value, item = std::move(item)]() -> std::optional<Refusal> {
    if (range.admits(value)) return std::nullopt;
    return Refusal{item, range.text};
  };
}

}  // namespace vorta
