#include "format/charset.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

namespace vorta {

namespace {

// Code page 1250, bytes 0x80..0xFF, as Unicode code points (kNoCharacter where the page has
// none).
constexpr std::array<char32_t, 128> kUpperHalf{
    0x20AC, 0xFFFD, 0x201A, 0xFFFD, 0x201E, 0x2026, 0x2020, 0x2021, 0xFFFD, 0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

struct Encoding {
  char32_t code_point;
  unsigned char byte;
};

constexpr bool assigned(char32_t code_point) { return code_point != kNoCharacter; }

constexpr auto kAssigned = static_cast<std::size_t>(std::count_if(kUpperHalf.begin(), kUpperHalf.end(), assigned));

// The assigned bytes of the upper half by code point, for the way from UTF-8 back to the page.
constexpr std::array<Encoding, kAssigned> reverse_table() {
  std::array<Encoding, kAssigned> table{};
  std::size_t n = 0;
  for (std::size_t i = 0; i < kUpperHalf.size(); ++i)
    if (assigned(kUpperHalf[i])) table[n++] = {kUpperHalf[i], static_cast<unsigned char>(0x80 + i)};
  std::sort(table.begin(), table.end(),
            [](const Encoding& a, const Encoding& b) { return a.code_point < b.code_point; });
  return table;
}

constexpr std::array<Encoding, kAssigned> kByCodePoint = reverse_table();

// The page's byte of a code point at or above 0x80, '?' when the page lacks it.
char cp1250_byte(char32_t code_point) {
  const auto* found = std::lower_bound(kByCodePoint.begin(), kByCodePoint.end(), code_point,
                                       [](const Encoding& e, char32_t c) { return e.code_point < c; });
  if (found == kByCodePoint.end() || found->code_point != code_point) return '?';
  return static_cast<char>(found->byte);
}

// Length of the UTF-8 sequence that starts with byte b, 0 when b cannot start one.
std::size_t utf8_length(unsigned char b) {
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

// The smallest code point that needs a sequence of n bytes: anything below is an overlong form.
constexpr std::array<char32_t, 5> kShortest{0, 0, 0x80, 0x800, 0x10000};

}  // namespace

char32_t cp1250_code_point(unsigned char byte) { return byte < 0x80 ? byte : kUpperHalf[byte - 0x80u]; }

void append_utf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

std::string utf8_to_cp1250(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    const std::size_t n = utf8_length(lead);
    bool complete = n > 0 && i + n <= text.size();
    char32_t code_point = lead & (0x7Fu >> n);
    for (std::size_t k = 1; complete && k < n; ++k) {
      const auto b = static_cast<unsigned char>(text[i + k]);
      complete = (b & 0xC0) == 0x80;
      code_point = (code_point << 6) | (b & 0x3Fu);
    }
    if (!complete) {
      out += '?';
      ++i;
      continue;
    }
    // A whole sequence stands for one character, even when it is an overlong form, a surrogate
    // or beyond Unicode: one "?" for it.
    const bool valid =
        code_point >= kShortest[n] && code_point <= 0x10FFFF && (code_point < 0xD800 || code_point > 0xDFFF);
    out += valid ? cp1250_byte(code_point) : '?';
    i += n;
  }
  return out;
}

std::string cp1250_to_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const char32_t code_point = cp1250_code_point(static_cast<unsigned char>(c));
    if (code_point == kNoCharacter)
      out += '?';
    else
      append_utf8(out, code_point);
  }
  return out;
}

bool utf8_locale(const char* lc_all, const char* lc_ctype, const char* lang) {
  std::string_view name;
  for (const char* value : {lc_all, lc_ctype, lang}) {
    if (value != nullptr && *value != '\0') {
      name = value;
      break;
    }
  }
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view codeset = name.substr(dot + 1);
  codeset = codeset.substr(0, codeset.find('@'));
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  auto same = [&](std::string_view a, std::string_view lower_case) {
    return a.size() == lower_case.size() &&
           std::equal(a.begin(), a.end(), lower_case.begin(), [&](char x, char y) { return lower(x) == y; });
  };
  return same(codeset, "utf-8") || same(codeset, "utf8");
}

}  // namespace vorta
