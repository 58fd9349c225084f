// A study's vehicle: its basic data file read and checked as the dialogue reads it, and every
// fault said with its place: the line, the item and its columns, and the text found there.
#pragma once

#include <string>

#include "record/basic_data.hpp"

namespace vorta::study {

/// Reads and checks the basic data file's text; the message of a fault (what follows
/// "vorta-calc: FILE: "), or empty. Beyond the dialogue's checks, a decimal written with a comma
/// ("2500,00", which the file's reading takes as two values) is refused with its place.
std::string vehicle_fault(const std::string& text, BasicData& data);

/// Reads and checks one basic data file; the message of a fault, or empty.
std::string read_vehicle_file(const std::string& file, BasicData& data);

/// The hint for a decimal written with a comma, as the dialogue gives it: "desetinna mista se
/// pisi s teckou: 3.73 (carka oddeluje hodnoty)". Empty unless `text` is such a decimal.
std::string decimal_comma_hint(const std::string& text);

}  // namespace vorta::study
