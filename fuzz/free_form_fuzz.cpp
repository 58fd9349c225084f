// The free-form answer reader on arbitrary keyboard bytes: it must end at the end of input,
// fill only finite values, and never read past its input.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "console/answers.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream keyboard(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream screen;
  vorta::Console console(keyboard, screen);
  float a = 1.0f, b = 2.0f;
  std::int16_t n = 3;
  // Each question consumes at least one line: the number of questions is bounded by the input.
  for (std::size_t asked = 0; asked <= size + 1; ++asked) {
    vorta::Answer answer = vorta::ask_numbers(console, {a, n, b});
    if (!std::isfinite(a) || !std::isfinite(b)) std::abort();
    if (answer == vorta::Answer::EndOfInput) return 0;
  }
  std::abort();  // more questions than lines: the reader did not end
}
