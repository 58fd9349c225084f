#include "console/layout.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>

namespace vorta {

namespace {

__extension__ typedef unsigned __int128 Wide;

long long g_nonfinite = 0;

// Values far beyond any field are not worth printing digit by digit.
constexpr double kTooLarge = 1e30;
// The largest power of ten that, times a 53-bit mantissa, still fits below 2^127.
constexpr int kMaxExactDecimals = 22;

constexpr std::array<Wide, kMaxExactDecimals + 1> kPowersOfTen = [] {
  std::array<Wide, kMaxExactDecimals + 1> p{};
  p[0] = 1;
  for (std::size_t k = 1; k < p.size(); ++k) p[k] = p[k - 1] * 10;
  return p;
}();

void append_asterisks(std::string& line, int width) { line.append(static_cast<std::size_t>(width), '*'); }

void append_blanks(std::string& line, int count) {
  if (count > 0) line.append(static_cast<std::size_t>(count), ' ');
}

// Writes the decimal digits of n so that they end at `end`; returns where they begin.
char* write_digits(char* end, unsigned long long n) {
  do {
    *--end = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  return end;
}

char* write_digits(char* end, Wide n) {
  constexpr unsigned long long kTenToThe19 = 10'000'000'000'000'000'000ull;
  if (n <= ~0ull) return write_digits(end, static_cast<unsigned long long>(n));
  // Nineteen low digits first, zeros included, then the rest.
  auto low = static_cast<unsigned long long>(n % kTenToThe19);
  char* begin = end - 19;
  for (char* p = end; p != begin; low /= 10) *--p = static_cast<char>('0' + low % 10);
  return write_digits(begin, n / kTenToThe19);
}

int bit_width(Wide n) {
  const auto high = static_cast<std::uint64_t>(n >> 64);
  return static_cast<int>(high != 0 ? 64 + std::bit_width(high) : std::bit_width(static_cast<std::uint64_t>(n)));
}

// round(|value| * 10^decimals), ties to even, computed exactly from the binary value. False
// when the result might not fit in 127 bits (then the caller takes the general way).
bool scaled_magnitude(double value, int decimals, Wide& result) {
  if (decimals > kMaxExactDecimals) return false;
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const auto biased_exponent = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  int exponent = -1074;  // |value| = mantissa * 2^exponent
  if (biased_exponent != 0) {
    mantissa |= std::uint64_t{1} << 52;
    exponent = biased_exponent - 1075;
  }
  const Wide scaled = Wide{mantissa} * kPowersOfTen[static_cast<std::size_t>(decimals)];
  if (exponent >= 0) {
    if (bit_width(scaled) + exponent > 127) return false;
    result = scaled << exponent;
    return true;
  }
  const int shift = -exponent;
  if (shift >= 128) {  // below half a unit of the last decimal
    result = 0;
    return true;
  }
  Wide quotient = scaled >> shift;
  const Wide remainder = scaled & ((Wide{1} << shift) - 1);
  const Wide half = Wide{1} << (shift - 1);
  if (remainder > half || (remainder == half && (quotient & 1) != 0)) ++quotient;
  result = quotient;
  return true;
}

// The general way for fields the exact integer arithmetic cannot hold: the library's exact
// conversion, written into the line and put into the field's form there.
void append_real_by_library(std::string& line, double value, int width, int decimals) {
  const std::size_t start = line.size();
  line.resize(start + 34 + static_cast<std::size_t>(decimals));
  char* first = line.data() + start;
  const auto result =
      std::to_chars(first, line.data() + line.size(), value, std::chars_format::fixed, decimals);
  line.resize(static_cast<std::size_t>(result.ptr - line.data()));
  std::string_view s(line.data() + start, line.size() - start);
  // A value that rounds to zero is written without a minus sign.
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string_view::npos) line.erase(start, 1);
  if (decimals == 0) line += '.';
  auto length = static_cast<int>(line.size() - start);
  if (length > width && decimals > 0) {
    s = std::string_view(line.data() + start, line.size() - start);
    // The leading zero of "0.xx" is optional: drop it when the field has no room for it.
    if (s.starts_with("0.")) {
      line.erase(start, 1);
    } else if (s.starts_with("-0.")) {
      line.erase(start + 1, 1);
    }
    length = static_cast<int>(line.size() - start);
  }
  if (length > width) {
    line.resize(start);
    append_asterisks(line, width);
  } else {
    line.insert(start, static_cast<std::size_t>(width - length), ' ');
  }
}

}  // namespace

void append_chars(Values& values, std::string_view text) {
  values.reserve(values.size() + text.size());
  for (char c : text) values.push_back(Value::character(c));
}

long long nonfinite_values_formatted() { return g_nonfinite; }

void append_integer(std::string& line, long long value, int width) {
  char buffer[24];
  char* end = buffer + sizeof buffer;
  const bool negative = value < 0;
  const auto magnitude =
      negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  char* begin = write_digits(end, magnitude);
  if (negative) *--begin = '-';
  const auto length = static_cast<int>(end - begin);
  if (length > width) return append_asterisks(line, width);
  append_blanks(line, width - length);
  line.append(begin, end);
}

void append_real(std::string& line, double value, int width, int decimals) {
  if (!std::isfinite(value)) {
    ++g_nonfinite;
    return append_asterisks(line, width);
  }
  if (std::fabs(value) >= kTooLarge) return append_asterisks(line, width);
  Wide scaled = 0;
  if (!scaled_magnitude(value, decimals, scaled)) return append_real_by_library(line, value, width, decimals);

  // The digits of the rounded value, at least one before the point.
  char buffer[48];
  char* end = buffer + sizeof buffer;
  char* digits = write_digits(end, scaled);
  while (end - digits < decimals + 1) *--digits = '0';
  const auto count = static_cast<int>(end - digits);
  const int whole = count - decimals;  // digits before the point
  // A value that rounds to zero is written without a minus sign.
  const bool negative = std::signbit(value) && scaled != 0;
  int length = (negative ? 1 : 0) + count + 1;
  // The leading zero of "0.xx" is optional: dropped when the field has no room for it.
  const bool drop_zero = length > width && decimals > 0 && whole == 1 && digits[0] == '0';
  if (drop_zero) --length;
  if (length > width) return append_asterisks(line, width);
  append_blanks(line, width - length);
  if (negative) line += '-';
  if (!drop_zero) line.append(digits, static_cast<std::size_t>(whole));
  line += '.';
  line.append(digits + whole, static_cast<std::size_t>(decimals));
}

void append_text(std::string& line, std::string_view value, int width) {
  const auto w = static_cast<std::size_t>(width);
  if (value.size() >= w) {
    line.append(value.substr(0, w));
    return;
  }
  // A shorter text stands at the right of its field.
  line.append(w - value.size(), ' ');
  line.append(value);
}

std::string format_real(double value, int width, int decimals) {
  std::string s;
  append_real(s, value, width, decimals);
  return s;
}

void render(Layout layout, std::span<const Value> values, RenderedText& out) {
  std::string& text = out.text;
  text.clear();
  out.line_ends.clear();
  std::size_t next = 0;
  bool stopped = false;
  for (const LayoutItem& item : layout.items()) {
    if (item.kind == LayoutItem::Kind::Literal) {
      text.append(layout.text(item));
      continue;
    }
    if (item.kind == LayoutItem::Kind::Slash) {
      out.line_ends.push_back(text.size());
      text += '\n';
      continue;
    }
    if (next >= values.size()) {
      stopped = true;
      break;
    }
    const Value& v = values[next++];
    switch (item.kind) {
      case LayoutItem::Kind::Integer:
        if (v.kind == Value::Kind::Integer)
          append_integer(text, v.i, item.width);
        else
          append_asterisks(text, item.width);
        break;
      case LayoutItem::Kind::Real:
        if (v.kind == Value::Kind::Real)
          append_real(text, v.r, item.width, item.decimals);
        else if (v.kind == Value::Kind::Integer)
          append_real(text, static_cast<double>(v.i), item.width, item.decimals);
        else
          append_asterisks(text, item.width);
        break;
      case LayoutItem::Kind::Text:
        if (v.kind == Value::Kind::Text)
          append_text(text, v.s, item.width);
        else if (v.kind == Value::Kind::Character)
          append_text(text, std::string_view(&v.c, 1), item.width);
        else
          append_asterisks(text, item.width);
        break;
      default:
        break;
    }
  }
  out.line_ends.push_back(text.size());
  out.open = layout.open() && !stopped;
  if (!out.open) text += '\n';
}

}  // namespace vorta
