// Single-precision values as the JSON and CSV outputs write them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "study/number_text.hpp"

namespace {

// Each expected text is the fewest digits that read back to the same float, spelled out without an
// exponent.
TEST(CalcNumbers, SinglePrecisionValuesInTheirShortestExactForm) {
  EXPECT_EQ(vorta::study::shortest(0.1f), "0.1");
  // Eight significant digits are enough for a float; a double of the same quotient would need
  // more.
  EXPECT_EQ(vorta::study::shortest(10.0f / 3.0f), "3.3333333");
  EXPECT_EQ(vorta::study::shortest(4.5363e11f), "453630000000");
  EXPECT_EQ(vorta::study::shortest(-12.933f), "-12.933");
  EXPECT_EQ(vorta::study::shortest(-1.5e-7f), "-0.00000015");
  EXPECT_EQ(vorta::study::shortest(1.25e7f), "12500000");
  // The sign of negative zero is dropped.
  EXPECT_EQ(vorta::study::shortest(-0.0f), "0");
  EXPECT_EQ(vorta::study::shortest(1.0e-45f), "0.000000000000000000000000000000000000000000001");
  // The largest float keeps its eight significant digits, and the remaining 31 places are zeros.
  EXPECT_EQ(vorta::study::shortest(3.4028235e38f), "340282350000000000000000000000000000000");
  // Every value reads back as itself.
  std::uint32_t bits = 0x3f800000u;
  for (int k = 0; k < 20000; ++k) {
    // This is a linear congruential step over 32-bit patterns, so the values it yields spread
    // across signs, exponents and subnormals.
    bits = bits * 1664525u + 1013904223u;
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    // NaNs and infinities are skipped, since the round trip is only checked for finite values.
    if (!std::isfinite(value)) continue;
    // For either zero the expected value is 0.0f, matching the "0" written for negative zero.
    EXPECT_EQ(std::strtof(vorta::study::shortest(value).c_str(), nullptr), value == 0.0f ? 0.0f : value);
  }
}

// Doubles (damage, lives) as written: shortest digits, never an exponent, reading back exactly.
TEST(CalcNumbers, DoublesWithoutAnExponent) {
  auto text = [](double v, char point = '.') {
    char buffer[vorta::study::kMaxDoubleText];
    return std::string(buffer, vorta::study::write_shortest(buffer, v, point));
  };
  EXPECT_EQ(text(3.720382795912466e-05), "0.00003720382795912466");
  EXPECT_EQ(text(2331000.0), "2331000");
  EXPECT_EQ(text(-1.5e-7), "-0.00000015");
  EXPECT_EQ(text(0.25, ','), "0,25");
  EXPECT_EQ(text(-0.0), "0");
  EXPECT_EQ(text(1e21), "1000000000000000000000");
  EXPECT_EQ(text(123.456), "123.456");
  // 1.7976931348623157e308 has 17 significant digits followed by 292 zeros, 309 characters in all.
  EXPECT_EQ(text(1.7976931348623157e308).size(), 309u);
  std::uint64_t bits = 0x3ff0000000000000u;
  for (int k = 0; k < 20000; ++k) {
    bits = bits * 6364136223846793005u + 1442695040888963407u;
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) continue;
    const std::string written = text(value);
    // This holds however large or small the value is.
    EXPECT_EQ(written.find_first_of("eE"), std::string::npos) << written;
    EXPECT_EQ(std::strtod(written.c_str(), nullptr), value == 0.0 ? 0.0 : value) << written;
  }
}

}  // namespace
