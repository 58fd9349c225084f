#include "format/charset.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vorta {
namespace {

constexpr unsigned char kUnassigned[] = {0x81, 0x83, 0x88, 0x90, 0x98};

bool unassigned(int byte) {
  for (unsigned char b : kUnassigned)
    if (b == byte) return true;
  return false;
}

// Every assigned byte of the upper half shows as a character of its own on the terminal and
// is typed back as the same byte; the unassigned ones show as "?".
TEST(CodePage1250, EveryAssignedByteComesBackFromUtf8) {
  std::string shown_all;
  for (int b = 0x80; b <= 0xFF; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const std::string shown = cp1250_to_utf8(byte);
    SCOPED_TRACE(b);
    if (unassigned(b)) {
      EXPECT_EQ(shown, "?");
      continue;
    }
    EXPECT_GE(shown.size(), 2u);
    EXPECT_EQ(shown.find('?'), std::string::npos);
    EXPECT_EQ(utf8_to_cp1250(shown), byte);
    EXPECT_EQ(shown_all.find(shown), std::string::npos) << "two bytes show the same character";
    shown_all += shown;
  }
  std::string ascii;
  for (int b = 0; b < 0x80; ++b) ascii += static_cast<char>(b);
  EXPECT_EQ(cp1250_to_utf8(ascii), ascii);
  EXPECT_EQ(utf8_to_cp1250(ascii), ascii);
}

TEST(CodePage1250, TypedTextBecomesOneBytePerCharacter) {
  const struct {
    const char* utf8;
    std::string cp1250;
  } cases[] = {
      {"Tatra \u0160koda \u010C\u0158\u017D", "Tatra \x8Akoda \xC8\xD8\x8E"},
      {"\u011B\u0161\u010D\u0159\u017E\u00FD\u00E1\u00ED\u00E9\u00FA\u016F \u010F\u0165\u0148\u00F3",
       "\xEC\x9A\xE8\xF8\x9E\xFD\xE1\xED\xE9\xFA\xF9 \xEF\x9D\xF2\xF3"},
      {"\u010E\u0164\u0147\u00D3\u00DA\u016E\u00C9\u011A", "\xCF\x8D\xD2\xD3\xDA\xD9\xC9\xCC"},
      {"\u20AC 100 \u2013 \u201Etext\u201C", "\x80 100 \x96 \x84text\x93"},
      // Characters that the page lacks: a Spanish letter, a Chinese one, a four-byte emoji.
      {"Espa\u00F1a \u4E2D \U0001F600!", "Espa?a ? ?!"},
      // Not UTF-8: a lone continuation byte, a cut sequence, a byte that starts none.
      {"A\x80"
       "B",
       "A?B"},
      {"A\xC5", "A?"},
      {"A\xC5"
       "B",
       "A?B"},
      {"\xE2\x82"
       "X",
       "??X"},
      {"\xC0\xAF\xFF", "???"},
      // Whole sequences that are no character: an overlong form, a surrogate, beyond Unicode.
      {"\xE0\x80\xAF|\xED\xA0\x80|\xF4\x90\x80\x80", "?|?|?"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_to_cp1250(c.utf8), c.cp1250) << c.utf8;
  EXPECT_EQ(cp1250_to_utf8("Tatra \x8Akoda \xC8\xD8\x8E"), "Tatra \u0160koda \u010C\u0158\u017D");
}

TEST(TerminalCharacterSet, TheFirstLocaleVariableSetDecides) {
  const struct {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    bool utf8;
  } cases[] = {
      {nullptr, nullptr, "C.UTF-8", true},
      {nullptr, nullptr, "cs_CZ.utf8", true},
      {nullptr, nullptr, "cs_CZ.UTF8@euro", true},
      {nullptr, nullptr, "en_US.Utf-8", true},
      {nullptr, nullptr, "cs_CZ.ISO-8859-2", false},
      {nullptr, nullptr, "cs_CZ", false},
      {nullptr, nullptr, "C", false},
      {nullptr, nullptr, "POSIX", false},
      {nullptr, nullptr, nullptr, false},
      {"", "", "C.UTF-8", true},  // empty values do not count
      {"C", nullptr, "C.UTF-8", false},
      {nullptr, "cs_CZ.CP1250", "C.UTF-8", false},
      {nullptr, "C.UTF-8", "C", true},
      {"C.UTF-8", "C", "C", true},
      {nullptr, nullptr, "xx.UTF-16", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(utf8_locale(c.lc_all, c.lc_ctype, c.lang), c.utf8)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-") << " " << (c.lang ? c.lang : "-");
}

}  // namespace
}  // namespace vorta
