// The reader of the result file in vorta-graf on arbitrary text: a file that reads is drawn as
// a page and CSV tables.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "graf_outputs.hpp"
#include "report/result_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const vorta::graf::ReadOutcome read =
      vorta::graf::parse_result_text(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!read.ok) {
    if (read.error.message.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  if (read.file.runs.empty()) std::abort();  // a file ending before its first run is refused
  vorta::fuzz::make_outputs({read.file});
  return 0;
}
