// The nesting of a job file, measured before the parser follows it: dots of keys and table
// headers, arrays and inline tables count, the insides of strings and comments do not.
#include "toml_nesting.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using vorta::calc::TextPlace;
using vorta::calc::too_deep;

// Concatenates `count` copies of `text`, so repeated(".a", 3) is ".a.a.a"; a count of zero or
// below gives an empty string.
std::string repeated(const std::string& text, int count) {
  std::string all;
  for (int k = 0; k < count; ++k) all += text;
  return all;
}

TEST(TomlNesting, LevelsOfKeysHeadersArraysAndTablesAddUp) {
  const struct {
    const char* what;
    std::string text;
    std::optional<TextPlace> deepest;  // where the 65th level opens
  } cases[] = {
      {"a key of 64 dots", "a" + repeated(".a", 64) + " = 1\n", std::nullopt},
      {"a key of 65 dots", "a" + repeated(".a", 65) + " = 1\n", TextPlace{1, 130}},
      {"a key under a table header", "[[computation]]\na" + repeated(".a", 64) + " = 1\n", TextPlace{2, 128}},
      {"a table header", "[" + repeated("a.", 64) + "a]\n", TextPlace{1, 129}},
      {"header, key and arrays together", "[a.b]\nc.d = " + repeated("[", 62) + "\n", TextPlace{2, 68}},
      {"an inline table's keys", "x = { " + repeated("a.", 64) + "a = 1 }\n", TextPlace{1, 134}},
      {"closed arrays give their level back", "x = [" + repeated("[[]], ", 200) + "]\n", std::nullopt},
      {"a new line starts from its table", repeated("a" + repeated(".a", 40) + " = 1\n", 3), std::nullopt},
      {"numbers are no keys", "x = [" + repeated("1.5, ", 100) + "]\n", std::nullopt},
      {"dots of a quoted key", "\"" + repeated("a.", 100) + "\" = 1\n", std::nullopt},
      {"brackets in strings", "x = \"" + repeated("[{", 100) + "\"\ny = '" + repeated("[{", 100) + "'\n", std::nullopt},
      {"an escaped quote does not end a string", "x = \"\\\"" + repeated("[", 100) + "\"\n", std::nullopt},
      {"brackets in a comment", "x = 1 # " + repeated("[", 100) + "\n", std::nullopt},
      {"multi-line strings", "x = \"\"\"\n" + repeated("[", 100) + "\n\"\"\"\ny = '''\n" + repeated("{", 100) + "'''\n",
       std::nullopt},
      {"a multi-line string ending in quotes, then lines",
       "x = \"\"\"a\"\"\"\"\"\n\ny = \"\"\"\n\n\"\"\"\nz = " + repeated("[", 65) + "\n", TextPlace{6, 69}},
  };
  // ASSERT_EQ on presence ends the whole test at the first mismatch, so both optionals are
  // dereferenced only when each holds a place; the cases after a mismatch then do not run.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // An absent result means no level above kMaxNesting was found, which is what std::nullopt in
    // deepest expects.
    const std::optional<TextPlace> at = too_deep(c.text);
    ASSERT_EQ(at.has_value(), c.deepest.has_value());
    if (at) {
      EXPECT_EQ(at->line, c.deepest->line);
      EXPECT_EQ(at->column, c.deepest->column);
    }
  }
}

}  // namespace
