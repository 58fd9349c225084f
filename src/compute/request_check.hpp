// The check of a whole request, for front ends without a dialogue: everything the dialogues
// would not have let through.
#pragma once

#include <string>
#include <vector>

#include "compute/computation.hpp"

namespace vorta {

// --- the whole request ---------------------------------------------------------------------

/// One item of a request outside what entry admits.
struct RequestProblem {
  std::string item;   ///< the item as the dialogue names it: "LC", "ETA(2)", "W(3)", "S(1)", "DELTA(4)"
  std::string range;  ///< what it must be: "> 0", ">= 0", "0 .. 1", ...
};

/// Everything in a request that the dialogues would not have let through: the special
/// requirements' ranges (per stage for the NR gearbox speeds of the record), the path shares, the
/// condition codes admitted for the vehicle's specific mass, the free model's figures and their
/// sum, and one offered aggregate. Empty when the request is sound. The basic data record itself
/// is checked as a basic data file is (check_basic_data).
std::vector<RequestProblem> check_request(const Request& request);

}  // namespace vorta
