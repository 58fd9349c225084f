// Typing in and correcting the basic data record on the terminal.
#pragma once

#include <cstdint>

#include "console/console.hpp"
#include "record/basic_data.hpp"

namespace vorta {

/// The creation dialogue: asks for every field once, with the presets. Returns 0, or 30 when
/// the input ended.
std::int16_t create_basic_data(Console& console, BasicData& data);

/// The correction dialogue: shows every field, "/" keeps it. Ends after its last question or
/// at the end of the input, with the fields answered so far changed.
void correct_basic_data(Console& console, BasicData& data);

}  // namespace vorta
