// One computation of vorta-calc's JSON document, read into the same model the result file is
// read into, with every value complete, and what a study adds (the mix of uses, component
// lives, what the study varied, a recording counted beside it).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "json_value.hpp"
#include "report/records.hpp"

namespace vorta::graf {

struct ComputationOutcome {
  std::optional<ResultFile> file;  ///< the computation; none when it cannot be read
  std::string fault;               ///< what is wrong, with the place: "computations[0].runs[1].TAUC: chybi"
};

/// Reads the element `index` of the document's list `computations`.
ComputationOutcome read_computation(const JsonValue& computation, std::size_t index);

}  // namespace vorta::graf
