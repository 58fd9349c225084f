/*
 * Turns a float into the shortest decimal text that reads back as the same value, never in
 * exponent form, with a chosen character for the decimal point. write_shortest fills a caller's
 * buffer of kMaxNumberText characters and returns the end of the text; shortest wraps it in a
 * string using the header's default point.
 */
#include "number_text.hpp"

#include <charconv>
#include <cmath>

namespace vorta::calc {

char* write_shortest(char* out, float value, char point) {
  char* const limit = out + kMaxNumberText;
  if (value == 0.0f) {
    *out = '0';
    return out + 1;
  }
  // Whole numbers below 2^24 are exact and need every digit: the common case of cycle counts.
  if (std::fabs(value) < 16777216.0f && value == std::trunc(value))
    return std::to_chars(out, limit, static_cast<long>(value)).ptr;
  // Any other value goes through to_chars, which may give an exponent; the loop swaps its '.' for
  // `point` and stops at an 'e'.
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
  // point_at is the count of digits before the point once the exponent is applied: 1.5e-07 gives
  // digits 15 and point_at 1-7 = -6, written 0, point, six zeros, 15; 2.5e+30 gives point_at 31,
  // written 25 and 29 zeros.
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

std::string shortest(float value) {
  char buffer[kMaxNumberText];
  return std::string(buffer, write_shortest(buffer, value));
}

}  // namespace vorta::calc
