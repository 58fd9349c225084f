#include "format/layout.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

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

// The powers of ten below 2^64 and how many bits each takes.
constexpr int kSmallPowerCount = 20;
constexpr std::array<int, kSmallPowerCount> kSmallPowerBits = [] {
  std::array<int, kSmallPowerCount> bits{};
  for (std::size_t k = 0; k < bits.size(); ++k)
    bits[k] = static_cast<int>(std::bit_width(static_cast<std::uint64_t>(kPowersOfTen[k])));
  return bits;
}();

// Room a real field may need beyond its width while the library's conversion is put into
// the field's form: the digits before the point of a value below 10^30, a sign and a point.
constexpr std::size_t kWorkRoom = 34;

// Blanks a field before its characters are written from the right. Every field has room
// behind it (kWorkRoom), so short fields are blanked in whole pieces of 16 characters.
void blank(char* out, int width) {
  static constexpr char kBlanks[] = "                ";
  for (char* p = out; p < out + width; p += 16) std::memcpy(p, kBlanks, 16);
}

char* fill(char* first, char* last, char c) {
  while (first != last) *first++ = c;
  return last;
}

// A field too narrow for its value.
[[gnu::noinline, gnu::cold]] char* asterisks(char* out, int width) { return fill(out, out + width, '*'); }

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

char* copy(char* out, const char* first, const char* last) {
  while (first != last) *out++ = *first++;
  return out;
}

char* copy(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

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
  if (mantissa == 0) {
    result = 0;
    return true;
  }
  // Trailing zero bits of the mantissa carry nothing (a single-precision real has at most 24
  // significant bits), and without them the product mostly stays within 64 bits.
  const int zeros = std::countr_zero(mantissa);
  mantissa >>= zeros;
  exponent += zeros;
  // Most fields: the product and its rounding fit in 64 bits.
  if (decimals < kSmallPowerCount && exponent > -64 &&
      static_cast<int>(std::bit_width(mantissa)) + kSmallPowerBits[static_cast<std::size_t>(decimals)] +
              std::max(exponent, 0) <=
          64) {
    const std::uint64_t product =
        mantissa * static_cast<std::uint64_t>(kPowersOfTen[static_cast<std::size_t>(decimals)]);
    if (exponent >= 0) {
      result = product << exponent;
      return true;
    }
    const int shift = -exponent;
    std::uint64_t quotient = product >> shift;
    const std::uint64_t remainder = product & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (remainder > half || (remainder == half && (quotient & 1) != 0)) ++quotient;
    result = quotient;
    return true;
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
// conversion, written where the field stands (with kWorkRoom behind it) and put into the
// field's form there.
[[gnu::noinline, gnu::cold]] char* put_real_by_library(char* out, double value, int width, int decimals) {
  char* const end = out + width;
  char* last = std::to_chars(out, end + kWorkRoom, value, std::chars_format::fixed, decimals).ptr;
  const std::string_view s(out, static_cast<std::size_t>(last - out));
  // A value that rounds to zero is written without a minus sign.
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string_view::npos) last = copy(out, out + 1, last);
  if (decimals == 0) *last++ = '.';
  if (last - out > width && decimals > 0) {
    // The leading zero of "0.xx" is optional: drop it when the field has no room for it.
    if (out[0] == '0' && out[1] == '.')
      last = copy(out, out + 1, last);
    else if (out[0] == '-' && out[1] == '0' && out[2] == '.')
      last = copy(out + 1, out + 2, last);
  }
  if (last - out > width) return fill(out, end, '*');
  std::copy_backward(out, last, end);
  fill(out, end - (last - out), ' ');
  return end;
}

// A rounded value of 64 bits or more: its digits are gathered first, then put in the field.
[[gnu::noinline, gnu::cold]] char* put_wide_real(char* out, Wide scaled, bool negative, int width, int decimals) {
  char* const end = out + width;
  char buffer[48];
  char* const digits_end = buffer + sizeof buffer;
  char* digits = write_digits(digits_end, scaled);
  while (digits_end - digits < decimals + 1) *--digits = '0';
  char* const point = digits_end - decimals;
  auto length = (negative ? 1 : 0) + (digits_end - digits) + 1;
  // The zero before the point is dropped when the field has no room for it.
  if (length > width && decimals > 0 && point - digits == 1 && digits[0] == '0') {
    ++digits;
    --length;
  }
  if (length > width) return fill(out, end, '*');
  char* p = fill(out, end - length, ' ');
  if (negative) *p++ = '-';
  p = copy(p, digits, point);
  *p++ = '.';
  return copy(p, point, digits_end);
}

// Fw.d: the value rounded to d decimals (d < w), right-aligned; w asterisks when it does not fit.
char* put_real(char* out, double value, int width, int decimals) {
  char* const end = out + width;
  if (!std::isfinite(value)) {
    ++g_nonfinite;
    return asterisks(out, width);
  }
  if (std::fabs(value) >= kTooLarge) return asterisks(out, width);
  Wide scaled = 0;
  if (!scaled_magnitude(value, decimals, scaled)) return put_real_by_library(out, value, width, decimals);
  // A value that rounds to zero is written without a minus sign.
  const bool negative = std::signbit(value) && scaled != 0;
  if (scaled > ~0ull) return put_wide_real(out, scaled, negative, width, decimals);

  // Written from the right: the decimals, the point, the digits before it.
  auto n = static_cast<unsigned long long>(scaled);
  blank(out, width);
  char* p = end;
  int k = decimals;
  for (; k >= 2; k -= 2, n /= 100) {
    const char* pair = kDigitPairs + 2 * (n % 100);
    *--p = pair[1];
    *--p = pair[0];
  }
  if (k == 1) {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
  }
  *--p = '.';
  const int sign = negative ? 1 : 0;
  if (n == 0) {
    // The zero before the point is dropped when the field has no room for it.
    if (p - out >= sign + 1)
      *--p = '0';
    else if (decimals == 0 || p - out < sign)
      return asterisks(out, width);
  }
  for (; n >= 10; n /= 100) {
    if (p - out < 2) return asterisks(out, width);
    const char* pair = kDigitPairs + 2 * (n % 100);
    *--p = pair[1];
    *--p = pair[0];
  }
  if (n != 0) {
    if (p == out) return asterisks(out, width);
    *--p = static_cast<char>('0' + n);
  }
  if (negative) {
    if (p == out) return asterisks(out, width);
    *--p = '-';
  }
  return end;
}

char* put_integer(char* out, long long value, int width) {
  char* const end = out + width;
  char buffer[24];
  char* const digits_end = buffer + sizeof buffer;
  const bool negative = value < 0;
  const auto magnitude =
      negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  char* digits = write_digits(digits_end, magnitude);
  if (negative) *--digits = '-';
  if (digits_end - digits > width) return fill(out, end, '*');
  blank(out, width);
  copy(end - (digits_end - digits), digits, digits_end);
  return end;
}

// A text fills its field from the left when it is long enough; a shorter one stands at the right.
char* put_text(char* out, std::string_view value, int width) {
  const auto w = static_cast<std::size_t>(width);
  if (value.size() >= w) return copy(out, value.substr(0, w));
  blank(out, width);
  return copy(out + (w - value.size()), value);
}

}  // namespace

Value::Value(std::string_view v)
    : kind_(Kind::Text), size_(static_cast<std::uint32_t>(v.size())), payload_{.text = new char[v.size()]} {
  std::memcpy(payload_.text, v.data(), v.size());
}

Value::Value(const Value& other)
    : kind_(other.kind_), character_(other.character_), size_(other.size_), payload_(other.payload_) {
  if (kind_ != Kind::Text) return;
  payload_.text = new char[size_];
  std::memcpy(payload_.text, other.payload_.text, size_);
}

Value Value::character(char c) {
  Value value(0);
  value.kind_ = Kind::Character;
  value.character_ = c;
  return value;
}

void append_chars(Values& values, std::string_view text) {
  // The characters usually open a table row whose figures follow: room for a whole row at once.
  constexpr std::size_t kRow = 32;
  const std::size_t needed = values.size() + text.size();
  if (needed > values.capacity()) values.reserve(std::max({needed, 2 * values.capacity(), kRow}));
  for (char c : text) values.push_back(Value::character(c));
}

long long nonfinite_values_formatted() { return g_nonfinite; }

std::string format_real(double value, int width, int decimals) {
  std::string s(static_cast<std::size_t>(width) + kWorkRoom, ' ');
  s.resize(static_cast<std::size_t>(put_real(s.data(), value, width, decimals) - s.data()));
  return s;
}

void render(Layout layout, std::span<const Value> values, RenderedText& out) {
  // Every item writes exactly its width, so the text is written into room measured beforehand.
  std::string& text = out.text;
  text.resize(layout.longest_text() + kWorkRoom);
  char* const begin = text.data();
  char* p = begin;
  out.line_ends.clear();
  std::size_t next = 0;
  bool stopped = false;
  for (const LayoutItem& item : layout.items()) {
    if (item.kind == LayoutItem::Kind::Literal) {
      p = copy(p, layout.text(item));
      continue;
    }
    if (item.kind == LayoutItem::Kind::Slash) {
      out.line_ends.push_back(static_cast<std::size_t>(p - begin));
      *p++ = '\n';
      continue;
    }
    if (next >= values.size()) {
      stopped = true;
      break;
    }
    const Value& v = values[next++];
    switch (item.kind) {
      case LayoutItem::Kind::Integer:
        p = v.kind() == Value::Kind::Integer ? put_integer(p, v.integer(), item.width) : fill(p, p + item.width, '*');
        break;
      case LayoutItem::Kind::Real:
        if (v.kind() == Value::Kind::Real)
          p = put_real(p, v.real(), item.width, item.decimals);
        else if (v.kind() == Value::Kind::Integer)
          p = put_real(p, static_cast<double>(v.integer()), item.width, item.decimals);
        else
          p = fill(p, p + item.width, '*');
        break;
      case LayoutItem::Kind::Text:
        if (v.kind() == Value::Kind::Text || v.kind() == Value::Kind::Character)
          p = put_text(p, v.text(), item.width);
        else
          p = fill(p, p + item.width, '*');
        break;
      default: break;
    }
  }
  out.line_ends.push_back(static_cast<std::size_t>(p - begin));
  out.open = layout.open() && !stopped;
  if (!out.open) *p++ = '\n';
  text.resize(static_cast<std::size_t>(p - begin));
}

}  // namespace vorta
