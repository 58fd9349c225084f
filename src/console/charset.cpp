#include "console/charset.hpp"

#include <iconv.h>

#include <cerrno>

namespace vorta {

namespace {

// One iconv conversion descriptor for the life of the process per direction.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  /// Converts one character's bytes; false when the target has no such character.
  bool convert(std::string_view in, std::string& out) {
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    char buffer[16];
    char* dst = buffer;
    size_t dst_left = sizeof buffer;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd_, &src, &src_left, &dst, &dst_left) == static_cast<size_t>(-1)) return false;
    out.append(buffer, static_cast<size_t>(dst - buffer));
    return true;
  }

 private:
  iconv_t cd_;
};

// Length of the UTF-8 sequence that starts with byte b, 0 when b cannot start one.
size_t utf8_length(unsigned char b) {
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

bool ascii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

std::string utf8_to_cp1250(std::string_view text) {
  // Plain ASCII is the same in both; the converter is loaded only for other letters.
  if (ascii(text)) return std::string(text);
  static Converter converter("CP1250", "UTF-8");
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    size_t n = utf8_length(b);
    bool complete = n > 0 && i + n <= text.size();
    for (size_t k = 1; complete && k < n; ++k)
      complete = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (!complete) {
      out += '?';
      ++i;
      continue;
    }
    if (!converter.ok() || !converter.convert(text.substr(i, n), out)) out += '?';
    i += n;
  }
  return out;
}

std::string cp1250_to_utf8(std::string_view text) {
  if (ascii(text)) return std::string(text);
  static Converter converter("UTF-8", "CP1250");
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x80) {
      out += c;
    } else if (!converter.ok() || !converter.convert(std::string_view(&c, 1), out)) {
      out += '?';
    }
  }
  return out;
}

}  // namespace vorta
