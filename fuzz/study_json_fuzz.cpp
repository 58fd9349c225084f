// The reader of vorta-calc's JSON document in vorta-graf on arbitrary text: a document that
// reads is drawn as pages and CSV tables.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "graf_outputs.hpp"
#include "study_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)vorta::graf::looks_like_json(text);
  const vorta::graf::StudyOutcome study = vorta::graf::parse_study_text(text);
  if (!study.ok) {
    if (study.error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  if (study.computations.empty()) std::abort();
  vorta::fuzz::make_outputs(study.computations);
  return 0;
}
