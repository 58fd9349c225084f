/*
 * Turns an English error description from the TOML parser into the Czech text shown for a job
 * file. toml_error_text splits off the "Error while parsing SCOPE: " lead and translates SCOPE
 * through kScopes. detail_text translates the rest: the "expected X, saw Y" form, the sentences of
 * kSentences, and two sentences that start with a quoted value. A description it cannot translate
 * stays in English after a Czech lead-in giving line and column. Finally, comma_value looks in the
 * faulty line for a number written with a decimal comma, and any hint decimal_comma_hint gives for
 * it is appended.
 */
#include "toml_wording.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <utility>

#include "study/vehicle_file.hpp"

namespace vorta::calc {

using study::decimal_comma_hint;

namespace {

using Pair = std::pair<std::string_view, std::string_view>;

// Where the parser was: "Error while parsing SCOPE: ...".
constexpr std::array<Pair, 17> kScopes{{
    {"table header", "zahlavi tabulky"},
    {"key-value pair", "polozka"},
    {"root table", ""},
    {"array", "pole [ ]"},
    {"inline table", "vnorena tabulka { }"},
    {"value", "hodnota"},
    {"key", "nazev polozky"},
    {"string", "text"},
    {"literal string", "text"},
    {"unicode scalar sequence", "text"},
    {"comment", "komentar"},
    {"boolean", "hodnota true/false"},
    {"floating-point", "cislo"},
    {"decimal integer", "cislo"},
    {"date", "datum"},
    {"time", "cas"},
    {"date-time", "datum a cas"},
}};

// What the parser expected: "expected WHAT, saw ...".
constexpr std::array<Pair, 21> kExpected{{
    {"a comment or whitespace", "konec radku nebo komentar #"},
    {"keys, tables, whitespace or comments", "polozka, tabulka nebo komentar #"},
    {"comma or closing ']'", "carka nebo ']'"},
    {"value or closing ']'", "hodnota nebo ']'"},
    {"key-value pair or closing '}'", "polozka nebo '}'"},
    {"key-value pair", "polozka"},
    {"comma or closing '}'", "carka nebo '}'"},
    {"key or closing '}'", "nazev polozky nebo '}'"},
    {"value", "hodnota"},
    {"bare key starting character or string delimiter",
     "nazev polozky (pismena bez diakritiky, cislice, _ a -) nebo uvozovky"},
    {"value-terminator", "konec hodnoty"},
    {"decimal digit", "cislice"},
    {"decimal digit or '.'", "cislice nebo '.'"},
    {"decimal digit or exponent", "cislice nebo exponent"},
    {"exponent decimal digit or sign", "cislice nebo znamenko exponentu"},
    {"exponent digit", "cislice exponentu"},
    {"digit", "cislice"},
    {"hex digit", "sestnactkova cislice"},
    {"space or tab", "mezera"},
    {"'\\n' after '\\r'", "konec radku po CR"},
    {"'='", "'='"},
}};

// Whole descriptions, or their beginnings (a quoted part of the job follows).
constexpr std::array<Pair, 16> kSentences{{
    {"encountered end-of-file", "soubor konci uprostred zapisu"},
    {"could not determine value type",
     "nerozpoznana hodnota (text patri do uvozovek \"...\", cislo se pise s desetinnou teckou, dale true, false, "
     "pole [ ] a tabulka { })"},
    {"leading zeroes are prohibited", "cislo nesmi zacinat nulou"},
    {"unescaped control characters other than TAB (U+0009) are explicitly prohibited",
     "ridici znak nebo konec radku v textu (chybi koncove uvozovky?)"},
    {"control characters other than TAB (U+0009) are explicitly prohibited", "nepovoleny ridici znak"},
    {"unexpected control character", "nepovoleny ridici znak"},
    {"unknown escape sequence",
     "neznama sekvence se zpetnym lomitkem v textu (lomitko zdvojte \\\\ "
     "nebo text uzavrete do apostrofu '...')"},
    {"cannot redefine existing table", "tabulka % je uz definovana"},
    {"cannot redefine existing", "polozka % je uz zadana"},
    {"cannot insert", "do hotove vnorene tabulky { } nelze pridat %"},
    {"tables with blank bare keys are explicitly prohibited", "tabulka bez nazvu"},
    {"[[array-of-table]] brackets must be contiguous", "zavorky [[ a ]] musi stat tesne u sebe: [[computation]]"},
    {"underscores may only follow digits", "podtrzitko smi stat jen mezi cislicemi"},
    {"underscores must be followed by digits", "podtrzitko smi stat jen mezi cislicemi"},
    {"values may not begin with underscores", "podtrzitko smi stat jen mezi cislicemi"},
    {"exceeded maximum nested value depth", "prilis hluboko vnorene hodnoty"},
}};

// A linear search for an exact match. found tells a missing entry apart from one whose Czech is
// empty, such as "root table", which then adds no scope.
std::string_view look_up(std::span<const Pair> table, std::string_view english, bool* found) {
  for (const auto& [en, cz] : table)
    if (en == english) {
      *found = true;
      return cz;
    }
  *found = false;
  return {};
}

// What the parser saw: "'\n'", "EOF", "comma", "'x'".
std::string seen_text(std::string_view seen) {
  // The parser writes a line end as a quoted backslash escape; both CR and LF are reported as a
  // line end.
  if (seen == "'\\n'" || seen == "'\\r'") return "konec radku";
  if (seen == "EOF") return "konec souboru";
  if (seen == "comma") return "carka";
  if (seen.starts_with("closing '}'")) return "'}' po carce";
  std::string text(seen);
  // A word the parser read to the line's end ("'tru\n'") is shown without the line end.
  if (const auto end = text.find('\n'); end != std::string::npos) text = text.substr(0, end) + "'";
  return text;
}

// A number written with a comma as the value of a key whose '=' stands before `column` (1 the
// first) of the line: "3,73" of "LC = 3,73" or of "special = { LC = 3,73 }", which TOML cannot read. A comma
// between the values of an array ("[1,2]") is no such number.
std::string comma_value(std::string_view line, std::size_t column) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  // Only '=' signs before the error column count, and the bound is clamped to the line's length.
  // For "special = { LC = 3,73 }" at column 23, the first '=' is followed by '{' and skipped, and
  // the second yields 3,73.
  const std::size_t end = std::min(line.size(), column);
  for (std::size_t eq = line.find('='); eq != std::string_view::npos && eq < end; eq = line.find('=', eq + 1)) {
    std::size_t i = eq + 1;
    while (i < line.size() && line[i] == ' ') ++i;
    const std::size_t first = i;
    // An optional sign is kept in the result, so "= -2,5" gives -2,5.
    if (i < line.size() && (line[i] == '-' || line[i] == '+')) ++i;
    const std::size_t integer = i;
    while (i < line.size() && digit(line[i])) ++i;
    // A value needs at least one digit with a comma right after it. "x = [1,2]" fails at once
    // because '[' is no digit, and the next '=' is tried.
    if (i == integer || i >= line.size() || line[i] != ',') continue;
    const std::size_t fraction = ++i;
    while (i < line.size() && digit(line[i])) ++i;
    // Digits must follow the comma directly, so "1, 2" with a space is not taken.
    if (i > fraction) return std::string(line.substr(first, i - first));
  }
  return {};
}

// The description without the parser's scope, in Czech; empty when it is not known.
std::string detail_text(std::string_view detail) {
  bool found = false;
  // 9 and 6 are the lengths of "expected " and ", saw "; without ", saw " the description is
  // treated as unknown.
  if (detail.starts_with("expected ")) {
    const auto saw = detail.find(", saw ");
    if (saw == std::string_view::npos) return {};
    std::string_view what = detail.substr(9, saw - 9);
    const std::string seen = seen_text(detail.substr(saw + 6));
    std::string expected(look_up(kExpected, what, &found));
    // A quoted word the parser expected ("'true'") stays as it is.
    if (!found && what.size() >= 2 && what.front() == '\'' && what.back() == '\'') expected = what, found = true;
    if (!found) return {};
    return "ocekavano " + expected + ", nalezeno " + seen;
  }
  // Entries match by prefix and the first match wins, so "cannot redefine existing table" must
  // stay before the shorter "cannot redefine existing".
  for (const auto& [en, cz] : kSentences)
    if (detail.starts_with(en)) {
      std::string text(cz);
      // The name the parser quotes: "cannot redefine existing table 'defaults'".
      if (const auto mark = text.find('%'); mark != std::string::npos) {
        const auto open = detail.find('\'');
        const auto close = open == std::string_view::npos ? open : detail.find('\'', open + 1);
        if (close == std::string_view::npos)
          text.erase(mark, 2);
        else
          text.replace(mark, 1, detail.substr(open, close - open + 1));
      }
      return text;
    }
  // Two sentences begin with the quoted value itself, and the rest of the description must then
  // match exactly.
  if (detail.starts_with("'")) {
    const auto close = detail.find('\'', 1);
    if (close != std::string_view::npos && detail.substr(close + 1) == " could not be interpreted as a value")
      return std::string(detail.substr(0, close + 1)) + " neni hodnota";
    if (close != std::string_view::npos && detail.substr(close + 1) == " is not representable in 64 bits")
      return "cislo " + std::string(detail.substr(0, close + 1)) + " je prilis velke";
  }
  // Empty tells toml_error_text to fall back to the parser's own words.
  return {};
}

}  // namespace

// Scope and detail are translated separately and joined as "scope: detail"; an unknown scope, or
// one whose Czech is empty, leaves the detail alone.
std::string toml_error_text(std::string_view description, std::string_view line_text, std::size_t line,
                            std::size_t column) {
  std::string_view detail = description;
  std::string scope;
  constexpr std::string_view kLead = "Error while parsing ";
  if (detail.starts_with(kLead)) {
    const auto colon = detail.find(": ");
    if (colon != std::string_view::npos) {
      const std::string_view english = detail.substr(kLead.size(), colon - kLead.size());
      bool found = false;
      // Exact names come first. The checks after it match unlisted kinds by suffix or prefix, so
      // "hexadecimal integer" becomes cislo.
      scope = look_up(kScopes, english, &found);
      // Integers are "decimal integer", "hexadecimal integer", ...; times are "date-time offset".
      if (!found && english.ends_with("integer")) scope = "cislo";
      if (!found && english.starts_with("date-time")) scope = "datum a cas";
      if (!found && english.ends_with("floating-point")) scope = "cislo";
      // Only the part after ": " goes to detail_text; description keeps the full English for the
      // fallback.
      detail = detail.substr(colon + 2);
    }
  }
  std::string text = detail_text(detail);
  // The fallback quotes the whole description, lead included, and takes no scope, as the unknown
  // date case shows.
  if (text.empty())
    text = "chyba na radku " + std::to_string(line) + ", sloupci " + std::to_string(column) +
           " (popis parseru TOML, anglicky: " + std::string(description) + ")";
  else if (!scope.empty())
    text = scope + ": " + text;
  // Whatever the parser made of it, a decimal comma is the likely cause.
  if (std::string hint = decimal_comma_hint(comma_value(line_text, column)); !hint.empty()) text += "; " + hint;
  return text;
}

}  // namespace vorta::calc
