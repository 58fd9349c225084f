// The lives of each component under each use of a mix and under the mix, side by side: which use
// wears a component most.
#pragma once

#include <string>

#include "report/records.hpp"

namespace vorta::graf {

/// A table of components (rows) by uses and the mix (columns) with the life in km, the shortest
/// life among the uses marked; nothing for a computation without a mix of several uses.
void component_use_table(std::string& h, const ResultFile& file);

}  // namespace vorta::graf
