#include "study/number_text.hpp"

#include <algorithm>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

// {fmt}, in its header-only form so that the statically linked program needs no library of it.
#include <fmt/compile.h>
#include <fmt/format.h>

namespace vorta::study {

namespace {

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

int digit_count(std::uint64_t v) {
  int n = 1;
  for (std::uint64_t p = 10; n < 20 && v >= p; p *= 10) ++n;
  return n;
}

int digit_count(std::uint32_t v) {
  static constexpr std::uint32_t kPowers[] = {1,      10,      100,      1000,      10000,
                                              100000, 1000000, 10000000, 100000000, 1000000000};
  // log10 from log2 (1233 / 4096 is about log10(2)), then one step of correction.
  const int estimate = (std::bit_width(v | 1u) * 1233) >> 12;
  return estimate + (v >= kPowers[estimate] ? 1 : 0);
}

// Writes the decimal digits of `v` so that they end at `end`.
void digits_before(char* end, std::uint64_t v) {
  while (v >= 100) {
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * (v % 100), 2);
    v /= 100;
  }
  if (v >= 10) {
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * v, 2);
  } else {
    *--end = static_cast<char>('0' + v);
  }
}

// The general way, through std::to_chars: for magnitudes of 2^24 and more (all whole, written
// with every digit where the plain form is the shorter) and for values that are not finite.
char* write_by_to_chars(char* out, float value, char point) {
  char* const limit = out + kMaxNumberText;
  char* end = std::to_chars(out, limit, value).ptr;
  char* e = nullptr;
  for (char* p = out; p != end; ++p) {
    if (*p == 'e') {
      e = p;
      break;
    }
    if (*p == '.') *p = point;
  }
  if (e == nullptr) return end;
  // Written out without the exponent: the significant digits, and where the point stands
  // among them.
  int exponent = 0;
  const char* x = e + 1;
  if (*x == '+') ++x;
  std::from_chars(x, end, exponent);
  char* mantissa = out;
  if (*mantissa == '-') ++mantissa;
  char digits[16];
  int count = 0, point_at = -1;
  for (const char* p = mantissa; p != e && count < 16; ++p) {
    if (*p == point)
      point_at = count;
    else
      digits[count++] = *p;
  }
  if (point_at < 0) point_at = count;
  point_at += exponent;
  char* w = mantissa;
  auto put = [&](char c) {
    if (w < limit) *w++ = c;
  };
  if (point_at <= 0) {
    put('0');
    put(point);
    for (int k = 0; k < -point_at; ++k) put('0');
    for (int k = 0; k < count; ++k) put(digits[k]);
  } else if (point_at >= count) {
    for (int k = 0; k < count; ++k) put(digits[k]);
    for (int k = count; k < point_at; ++k) put('0');
  } else {
    for (int k = 0; k < count; ++k) {
      if (k == point_at) put(point);
      put(digits[k]);
    }
  }
  return w;
}

}  // namespace

char* write_integer(char* out, long value) {
  auto magnitude = static_cast<std::uint64_t>(value);
  if (value < 0) {
    *out++ = '-';
    magnitude = ~magnitude + 1;
  }
  const int n = digit_count(magnitude);
  digits_before(out + n, magnitude);
  return out + n;
}

char* write_shortest(char* out, float value, char point) {
  if (value == 0.0f) {
    *out = '0';
    return out + 1;
  }
  const float magnitude = std::fabs(value);
  if (!(magnitude < 16777216.0f)) return write_by_to_chars(out, value, point);
  if (value < 0.0f) *out++ = '-';
  // Whole numbers below 2^24 are exact and need every digit: the common case of cycle counts.
  if (magnitude == std::trunc(magnitude)) {
    const auto whole = static_cast<std::uint32_t>(magnitude);
    const int n = digit_count(whole);
    digits_before(out + n, whole);
    return out + n;
  }
  // Below 2^24 a value with a fraction has a fraction in its shortest digits too (every whole
  // number there is a float of its own). {fmt} writes them plainly down to 0.0001, and below
  // that with an exponent, which the general way writes out.
  if (magnitude < 1e-4f) return write_by_to_chars(out, magnitude, point);
  char* const end = fmt::format_to(out, FMT_COMPILE("{}"), magnitude);
  if (point != '.') *static_cast<char*>(std::memchr(out, '.', static_cast<std::size_t>(end - out))) = point;
  return end;
}

std::string shortest(float value) {
  char buffer[kMaxNumberText];
  return std::string(buffer, write_shortest(buffer, value));
}

char* write_shortest(char* out, double value, char point) {
  if (value == 0.0) {
    *out = '0';
    return out + 1;
  }
  // The shortest digits in scientific form, d.ddde±x, then written out around the point.
  char scientific[40];
  const char* end = std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific).ptr;
  const char* at = scientific;
  if (*at == '-') *out++ = *at++;
  char digits[24];
  std::size_t count = 0;
  for (; at != end && *at != 'e'; ++at)
    if (*at != '.') digits[count++] = *at;
  int exponent = 0;
  if (at != end) std::from_chars(at + (at[1] == '+' ? 2 : 1), end, exponent);
  const int before_point = exponent + 1;  // digits before the decimal point
  const int n = static_cast<int>(count);
  if (before_point <= 0) {
    *out++ = '0';
    *out++ = point;
    for (int k = 0; k < -before_point; ++k) *out++ = '0';
    for (int k = 0; k < n; ++k) *out++ = digits[k];
  } else {
    for (int k = 0; k < std::max(n, before_point); ++k) {
      if (k == before_point) *out++ = point;
      *out++ = k < n ? digits[k] : '0';
    }
  }
  return out;
}

}  // namespace vorta::study
