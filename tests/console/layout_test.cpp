#include "console/layout.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace vorta {
namespace {

std::string one_line(const char* notation, std::initializer_list<Value> values) {
  Layout layout(notation);
  EXPECT_TRUE(layout.ok()) << notation << ": " << layout.error();
  Values v(values);
  Rendered r = render(layout, v);
  std::string joined;
  for (size_t k = 0; k < r.lines.size(); ++k) joined += (k ? "|" : "") + r.lines[k];
  return joined;
}

struct FieldCase {
  const char* notation;
  double value;
  const char* expected;
};

// Each row: a field, a value, and the exact text it must give.
const FieldCase kRealCases[] = {
    {"F6.3", 12.3456, "12.346"},
    {"F6.3", -0.5, "-0.500"},
    {"F6.3", 1000, "******"},
    {"F6.3", 0.5, " 0.500"},
    {"F4.3", 0.5, ".500"},        // no room for the leading zero
    {"F5.2", 0.5, " 0.50"},
    {"F4.2", 0.5, "0.50"},
    {"F4.2", -0.5, "-.50"},       // the zero gives way to the sign
    {"F12.0", 123456.7, "     123457."},
    {"F8.0", 1234.4, "   1234."},
    {"F8.0", 0, "      0."},
    {"F6.3", 123.4, "******"},
    {"F5.2", -0.001, " 0.00"},    // a value that rounds to zero has no sign
    {"F9.0", 1e9, "*********"},
    {"F7.3", -12.5, "-12.500"},
    {"F7.3", -123.5, "*******"},
};

TEST(RealField, RendersExactly) {
  for (const auto& c : kRealCases)
    EXPECT_EQ(one_line(c.notation, {c.value}), c.expected) << c.notation << " of " << c.value;
}

TEST(RealField, NonFiniteValuesPrintAsAsterisks) {
  EXPECT_EQ(format_real(std::numeric_limits<double>::quiet_NaN(), 6, 2), "******");
  EXPECT_EQ(format_real(std::numeric_limits<double>::infinity(), 4, 0), "****");
}

TEST(IntegerField, RendersExactly) {
  EXPECT_EQ(one_line("I4", {-5}), "  -5");
  EXPECT_EQ(one_line("I1", {12}), "*");
  EXPECT_EQ(one_line("I2", {100}), "**");
  EXPECT_EQ(one_line("I3", {-99}), "-99");
  EXPECT_EQ(one_line("I2", {-10}), "**");
}

TEST(Layout, LiteralsGroupsBlanksAndLines) {
  EXPECT_EQ(one_line("'PRIP.'' ROVNY'", {}), "PRIP.' ROVNY");
  EXPECT_EQ(one_line("X3 'a' 3X 'b'", {}), "   a   b");
  EXPECT_EQ(one_line("2( I2 '-' ) I4", {1, 2, 2026}), " 1- 2-2026");
  EXPECT_EQ(one_line("X1 5( '-' )", {}), " -----");
  EXPECT_EQ(one_line("3F4.1", {1.0, 2.0, 3.0}), " 1.0 2.0 3.0");
  EXPECT_EQ(one_line("2( X1 2A1 )", {"a", "b", "c", "d"}), " ab cd");
  EXPECT_EQ(one_line("/ 'a'", {}), "|a");         // a leading / gives an empty line
  EXPECT_EQ(one_line("/ / 'a'", {}), "||a");
  EXPECT_EQ(one_line("'a' /", {}), "a|");         // a trailing / ends with an empty line
  EXPECT_EQ(one_line("A4 '!'", {"ab"}), "  ab!");  // a short text stands right
  EXPECT_EQ(one_line("A2", {"abcd"}), "ab");
}

TEST(Layout, WritingStopsAtTheFirstDataItemWithoutAValue) {
  // The literals before the missing value are still written.
  EXPECT_EQ(one_line("' !' 3( F4.1 ' !' )", {1.0, 2.0}), " ! 1.0 ! 2.0 !");
  EXPECT_EQ(one_line("X3 20F6.2", {}), "   ");
  EXPECT_EQ(one_line("'a' I2 / 'b' I2", {1}), "a 1|b");
  Layout prompt("'$x' I2 $");
  Values none;
  EXPECT_FALSE(render(prompt, none).open);  // stopped before the $: the line is ended
  Values one{5};
  EXPECT_TRUE(render(prompt, one).open);
}

TEST(Layout, RefusesMalformedNotation) {
  for (const char* bad : {"'open", "F6", "F6.", "I", "2( I2", "I2 )", "'a' $ 'b'", "Q3", "F3.3", "X"}) {
    Layout layout(bad);
    EXPECT_FALSE(layout.ok()) << bad;
  }
}

// Every layout the program holds parses: a typo in a layout fails here, not in a user's run.
TEST(Layout, EveryLayoutOfTheProgramParses) {
  ASSERT_GT(Layout::registry().size(), 20u);
  for (const Layout* layout : Layout::registry())
    EXPECT_TRUE(layout->ok()) << layout->notation() << ": " << layout->error();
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
  for (int k = 0; k < 3000; ++k) values.push_back(uniform(random) * std::pow(10.0f, static_cast<float>(exponent(random))) / 1000.0f);
  for (float v : {0.5f, 0.125f, 2.5f, 1234.5f, 0.0f, 999.9995f, 99.995f}) values.push_back(v);
  struct Field { int w, d; } fields[] = {{6, 3}, {8, 0}, {7, 2}, {4, 2}, {12, 0}, {9, 2}, {5, 3}, {6, 2}};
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
  for (size_t k = 0; k < std::size(fields); ++k) program << (k ? ",'|',": "") << "F" << fields[k].w << "." << fields[k].d;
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
