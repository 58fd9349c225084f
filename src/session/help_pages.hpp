// The four help pages of the help menu: basic data, interactive data, special requirements
// on spectra, output values. Each page is a fixed Czech text without values from the record.
#pragma once

#include "console/console.hpp"

namespace vorta {

/// Writes the help page of group 1 to 4 on the terminal, in one piece with no pausing.
/// Any other group writes nothing.
void show_help_page(Console& console, int group);

}  // namespace vorta
