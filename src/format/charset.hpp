// Code page 1250 in the program and its files, UTF-8 on a UTF-8 terminal.
//
// The conversion uses the program's own table of the code page, so that it behaves the same on
// every machine and needs no converter modules of the system at run time.
#pragma once

#include <string>
#include <string_view>

namespace vorta {

/// The code point that stands for a byte code page 1250 leaves unassigned.
inline constexpr char32_t kNoCharacter = 0xFFFD;

/// The Unicode code point of a code page 1250 byte: bytes below 0x80 are ASCII, the five
/// unassigned bytes give kNoCharacter.
char32_t cp1250_code_point(unsigned char byte);

/// Appends the UTF-8 form of a code point of the Basic Multilingual Plane.
void append_utf8(std::string& out, char32_t code_point);

/// Converts UTF-8 text to code page 1250, one byte per character; a character that code page
/// 1250 lacks, and any byte that is not valid UTF-8, becomes "?".
std::string utf8_to_cp1250(std::string_view text);

/// Converts code page 1250 text to UTF-8; the few unassigned bytes become "?".
std::string cp1250_to_utf8(std::string_view text);

/// Whether the terminal speaks UTF-8, from the values of the locale variables LC_ALL, LC_CTYPE
/// and LANG (null when unset): the first one set and not empty names the locale, and the
/// terminal speaks UTF-8 when the codeset of that name (language_territory.codeset@modifier)
/// is UTF-8 or utf8, in any case. The locale itself is not loaded.
bool utf8_locale(const char* lc_all, const char* lc_ctype, const char* lang);

}  // namespace vorta
