// The inputs of a study: vehicle files and job files, read only when they are regular files of
// a sane size, so that a FIFO never holds the study and /dev/zero is never read without end.
#pragma once

#include <cstdint>
#include <string>

#include "files/input_file.hpp"
#include "files/output_file.hpp"

namespace vorta::study {

/// A vehicle file is a few hundred bytes (eight lines and one line per gearbox ratio).
inline constexpr std::uint64_t kVehicleFileLimit = 64 * 1024;
/// A job file is a few kilobytes; its parser holds it in memory many times over.
inline constexpr std::uint64_t kJobFileLimit = 1024 * 1024;

/// Reads the whole input file into `text`. Empty when it was read; "" is never the answer to a
/// fault. A fault gives "soubor WHAT nelze cist (reason)", the reason being the system's
/// ("No such file or directory") or the kind of file or the limit.
std::string read_input(const std::string& path, std::uint64_t limit, const char* what, std::string& text);

}  // namespace vorta::study
