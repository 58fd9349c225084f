// Code page 1250 in the program and its files, UTF-8 on a UTF-8 terminal.
#pragma once

#include <string>
#include <string_view>

namespace vorta {

/// Converts UTF-8 text to code page 1250, one byte per character; a character that code page
/// 1250 lacks, and any byte that is not valid UTF-8, becomes "?".
std::string utf8_to_cp1250(std::string_view text);

/// Converts code page 1250 text to UTF-8; the few unassigned bytes become "?".
std::string cp1250_to_utf8(std::string_view text);

}  // namespace vorta
