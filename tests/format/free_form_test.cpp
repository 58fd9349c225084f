// The number reading shared by the keyboard answers and the basic data file.
#include "format/free_form.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace vorta {
namespace {

TEST(FreeFormAnswer, CountsMustBeWholeSixteenBitNumbers) {
  struct Case {
    const char* token;
    bool ok;
    std::int16_t value;
  } cases[] = {{"12", true, 12},    {"-32768", true, -32768}, {"32767", true, 32767}, {"70000", false, 0},
               {"2.5", false, 0},   {"1e2", false, 0},        {"+3", true, 3},        {"-", false, 0},
               {"32768", false, 0}, {"0x10", false, 0}};
  for (const auto& c : cases) {
    std::int16_t v = 0;
    EXPECT_EQ(parse_count(c.token, v), c.ok) << c.token;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.token;
    }
  }
}

}  // namespace
}  // namespace vorta
