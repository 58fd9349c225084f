#include "format/layout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

namespace vorta {
namespace {

// The lines of one write, joined with "|".
std::string one_line(Layout layout, std::initializer_list<Value> values) {
  Values v(values);
  RenderedText r;
  render(layout, v, r);
  std::string joined;
  std::size_t start = 0;
  for (std::size_t end : r.line_ends) {
    joined += (start ? "|" : "") + r.text.substr(start, end - start);
    start = end + 1;
  }
  return joined;
}

// A compiled layout with static storage, so that a table can hold a view of it.
template <Notation N>
constexpr auto kCompiled = layout_compiler::compile<N>();

struct FieldCase {
  Layout layout;
  double value;
  const char* expected;
};

// Each row: a field, a value, and the exact text it must give.
const FieldCase kRealCases[] = {
    {kCompiled<"F6.3">, 12.3456, "12.346"},
    {kCompiled<"F6.3">, -0.5, "-0.500"},
    {kCompiled<"F6.3">, 1000, "******"},
    {kCompiled<"F6.3">, 0.5, " 0.500"},
    {kCompiled<"F4.3">, 0.5, ".500"},  // no room for the leading zero
    {kCompiled<"F5.2">, 0.5, " 0.50"},
    {kCompiled<"F4.2">, 0.5, "0.50"},
    {kCompiled<"F4.2">, -0.5, "-.50"},  // the zero gives way to the sign
    {kCompiled<"F12.0">, 123456.7, "     123457."},
    {kCompiled<"F8.0">, 1234.4, "   1234."},
    {kCompiled<"F8.0">, 0, "      0."},
    {kCompiled<"F6.3">, 123.4, "******"},
    {kCompiled<"F5.2">, -0.001, " 0.00"},  // a value that rounds to zero has no sign
    {kCompiled<"F9.0">, 1e9, "*********"},
    {kCompiled<"F7.3">, -12.5, "-12.500"},
    {kCompiled<"F7.3">, -123.5, "*******"},
};

TEST(RealField, RendersExactly) {
  for (const auto& c : kRealCases) {
    const LayoutItem& field = c.layout.items()[0];
    EXPECT_EQ(one_line(c.layout, {c.value}), c.expected)
        << "F" << field.width << "." << field.decimals << " of " << c.value;
  }
}

TEST(RealField, NonFiniteValuesPrintAsAsterisks) {
  EXPECT_EQ(format_real(std::numeric_limits<double>::quiet_NaN(), 6, 2), "******");
  EXPECT_EQ(format_real(std::numeric_limits<double>::infinity(), 4, 0), "****");
}

TEST(IntegerField, RendersExactly) {
  EXPECT_EQ(one_line("I4"_layout, {-5}), "  -5");
  EXPECT_EQ(one_line("I1"_layout, {12}), "*");
  EXPECT_EQ(one_line("I2"_layout, {100}), "**");
  EXPECT_EQ(one_line("I3"_layout, {-99}), "-99");
  EXPECT_EQ(one_line("I2"_layout, {-10}), "**");
}

TEST(Layout, LiteralsGroupsBlanksAndLines) {
  EXPECT_EQ(one_line("'PRIP.'' ROVNY'"_layout, {}), "PRIP.' ROVNY");
  EXPECT_EQ(one_line("X3 'a' 3X 'b'"_layout, {}), "   a   b");
  EXPECT_EQ(one_line("2( I2 '-' ) I4"_layout, {1, 2, 2026}), " 1- 2-2026");
  EXPECT_EQ(one_line("X1 5( '-' )"_layout, {}), " -----");
  EXPECT_EQ(one_line("3F4.1"_layout, {1.0, 2.0, 3.0}), " 1.0 2.0 3.0");
  EXPECT_EQ(one_line("2( X1 2A1 )"_layout, {"a", "b", "c", "d"}), " ab cd");
  EXPECT_EQ(one_line("/ 'a'"_layout, {}), "|a");  // a leading / gives an empty line
  EXPECT_EQ(one_line("/ / 'a'"_layout, {}), "||a");
  EXPECT_EQ(one_line("'a' /"_layout, {}), "a|");          // a trailing / ends with an empty line
  EXPECT_EQ(one_line("A4 '!'"_layout, {"ab"}), "  ab!");  // a short text stands right
  EXPECT_EQ(one_line("A2"_layout, {"abcd"}), "ab");
}

TEST(Layout, WritingStopsAtTheFirstDataItemWithoutAValue) {
  // The literals before the missing value are still written.
  EXPECT_EQ(one_line("' !' 3( F4.1 ' !' )"_layout, {1.0, 2.0}), " ! 1.0 ! 2.0 !");
  EXPECT_EQ(one_line("X3 20F6.2"_layout, {}), "   ");
  EXPECT_EQ(one_line("'a' I2 / 'b' I2"_layout, {1}), "a 1|b");
  constexpr auto prompt = "'$x' I2 $"_layout;
  RenderedText r;
  Values none;
  render(prompt, none, r);
  EXPECT_FALSE(r.open);  // stopped before the $: the line is ended
  Values one{5};
  render(prompt, one, r);
  EXPECT_TRUE(r.open);
}

// What the compiler makes of a notation: neighbouring literals, blanks and written-out groups
// are one item; repeated fields are separate items.
constexpr auto kRule = "X1 134( '-' )"_layout;
static_assert(kRule.items.size() == 1 && kRule.items[0].width == 135 && kRule.characters[134] == '-');
constexpr auto kRow = "' !' 4A1 '!' 2( F5.2 ' !' ) X2 $"_layout;
static_assert(kRow.items.size() == 10 && kRow.characters.size() == 9 && kRow.open);
static_assert(kRow.items[6].kind == LayoutItem::Kind::Real && kRow.items[6].width == 5 && kRow.items[6].decimals == 2);
static_assert(kRow.items[9].kind == LayoutItem::Kind::Literal && kRow.items[9].width == 4);  // " !" and X2

TEST(IntegerField, ExtremesOfTheRange) {
  EXPECT_EQ(one_line("I20 I19"_layout, {std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max()}),
            "-92233720368547758089223372036854775807");
  EXPECT_EQ(one_line("I19"_layout, {std::numeric_limits<long long>::min()}), std::string(19, '*'));
  EXPECT_EQ(one_line("I1 I3"_layout, {0, -0}), "0  0");
}

TEST(TextField, CharactersOfATextFillSingleColumnFields) {
  Values v;
  append_chars(v, "T 8x");
  v.emplace_back(std::string("dlouhy text"));
  v.emplace_back(7);
  RenderedText r;
  render("'!' 4A1 '!' A6 '!' A2 '!'"_layout, v, r);
  EXPECT_EQ(r.text, "!T 8x!dlouhy!**!\n");  // a number handed to a text field
}

// Values hold their own texts: rows built from temporaries, grown, copied and reassigned still
// render what was handed over.
TEST(TextField, ValuesOwnTheirTexts) {
  Values row;
  for (int k = 0; k < 40; ++k) row.emplace_back(std::string(30, static_cast<char>('a' + k % 26)) + std::to_string(k));
  row.emplace_back(std::string_view("x"));
  Values copy = row;
  Values assigned{1.5};
  assigned = copy;
  row.clear();
  row.shrink_to_fit();
  copy[0] = copy[39];
  copy[1] = Value(2);
  RenderedText r;
  render("A3 A3 A32 A1 A2"_layout, assigned, r);
  EXPECT_EQ(r.text, "aaabbb " + std::string(30, 'c') + "2dee\n");
  render("A32 I2 A3"_layout, copy, r);
  EXPECT_EQ(r.text, std::string(30, 'n') + "39 2ccc\n");
}

// The field as the C library's printf writes the exact value, put into the field's form.
std::string reference_real(double value, int width, int decimals) {
  if (!std::isfinite(value) || std::fabs(value) >= 1e30) return std::string(static_cast<size_t>(width), '*');
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::string s = buffer;
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  if (decimals == 0) s += '.';
  if (static_cast<int>(s.size()) > width && decimals > 0) {
    if (s.rfind("0.", 0) == 0)
      s.erase(0, 1);
    else if (s.rfind("-0.", 0) == 0)
      s.erase(1, 1);
  }
  if (static_cast<int>(s.size()) > width) return std::string(static_cast<size_t>(width), '*');
  return std::string(static_cast<size_t>(width) - s.size(), ' ') + s;
}

// Doubles of every magnitude, halfway cases and many decimals: the exact binary value is
// rounded to the field's decimals, ties to even, as printf does.
TEST(RealField, AgreesWithPrintfForDoubles) {
  const double cases[][3] = {
      {0.125, 6, 2},
      {0.375, 6, 2},
      {2.5, 4, 0},
      {3.5, 4, 0},
      {-2.5, 4, 0},
      {0.35, 5, 1},
      {1e-310, 6, 3},
      {-1e-310, 6, 3},
      {-0.0, 5, 2},
      {5e-324, 30, 22},
      {0.1, 40, 30},
      {1e29, 40, 8},
      {9.999999999999999e29, 40, 0},
      {1e30, 40, 0},
      {123456789012345678.0, 30, 3},
      {0.5, 3, 0},
      {999.9995, 8, 3},
      {99.995, 6, 2},
      {-0.05, 4, 1},
      {0.05, 3, 1},
      {0.5, 23, 22},
      {-0.5, 24, 22},
      {0.5, 24, 22},
      {-0.5, 25, 22},
      {0.5, 24, 23},
      {-0.5, 25, 23},
      {1e-3, 5, 4},
      {-1e-3, 6, 4},
  };
  for (const auto& c : cases) {
    const int w = static_cast<int>(c[1]), d = static_cast<int>(c[2]);
    EXPECT_EQ(format_real(c[0], w, d), reference_real(c[0], w, d)) << "F" << w << "." << d << " of " << c[0];
  }
  std::mt19937_64 random(2024);
  std::uniform_int_distribution<int> exponent(-40, 40), decimals(0, 26), room(1, 30);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  for (int k = 0; k < 20000; ++k) {
    const double v = mantissa(random) * std::pow(10.0, exponent(random));
    const int d = k % 3 == 0 ? decimals(random) : k % 5;
    const int w = d + room(random);
    ASSERT_EQ(format_real(v, w, d), reference_real(v, w, d)) << "F" << w << "." << d << " of " << v;
  }
}

// An independent reference: the Fortran compiler's own formatted output of the same REAL*4
// values. Values that round to zero are left out (we write them without a minus sign).
TEST(RealField, AgreesWithFortranFormattedOutput) {
  ASSERT_EQ(std::system("command -v gfortran > /dev/null 2>&1"), 0)
      << "gfortran is not installed (bash scripts/setup.sh --test installs it)";
  std::mt19937 random(1234);
  std::vector<float> values;
  std::uniform_real_distribution<float> uniform(-2000.0f, 2000.0f);
  std::uniform_int_distribution<int> exponent(-4, 7);
  for (int k = 0; k < 3000; ++k)
    values.push_back(uniform(random) * std::pow(10.0f, static_cast<float>(exponent(random))) / 1000.0f);
  for (float v : {0.5f, 0.125f, 2.5f, 1234.5f, 0.0f, 999.9995f, 99.995f}) values.push_back(v);
  struct Field {
    int w, d;
  } fields[] = {{6, 3}, {8, 0}, {7, 2}, {4, 2}, {12, 0}, {9, 2}, {5, 3}, {6, 2}};
  std::string dir = ::testing::TempDir();
  {
    std::ofstream data(dir + "/values.txt");
    data << values.size() << "\n";
    for (float v : values) {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "%.9g\n", v);
      data << buffer;
    }
  }
  std::ostringstream program;
  program << "program p\n  integer :: n, i\n  real :: x\n  open(1, file='" << dir << "/values.txt')\n"
          << "  read(1,*) n\n  do i = 1, n\n    read(1,*) x\n    write(*,\"(";
  for (size_t k = 0; k < std::size(fields); ++k)
    program << (k ? ",'|'," : "") << "F" << fields[k].w << "." << fields[k].d;
  program << ")\") ";
  for (size_t k = 0; k < std::size(fields); ++k) program << (k ? ", " : "") << "x";
  program << "\n  end do\nend program\n";
  std::ofstream(dir + "/p.f90") << program.str();
  std::string command = "cd '" + dir + "' && gfortran p.f90 -o p && ./p > out.txt";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream out(dir + "/out.txt");
  std::string line;
  size_t compared = 0;
  for (float v : values) {
    ASSERT_TRUE(std::getline(out, line));
    std::istringstream fields_of_line(line);
    for (const auto& f : fields) {
      std::string reference;
      std::getline(fields_of_line, reference, '|');
      std::string ours = format_real(v, f.w, f.d);
      if (reference.find_first_of("123456789*") == std::string::npos) continue;  // rounds to zero
      EXPECT_EQ(ours, reference) << "F" << f.w << "." << f.d << " of " << v;
      ++compared;
    }
  }
  EXPECT_GT(compared, 15000u);
}

}  // namespace
}  // namespace vorta
