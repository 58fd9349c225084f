#include "session/state.hpp"

namespace vorta {

void initialise_state(State& state) {
  // Member by member rather than by assigning a new State: GCC 12 at -O3 warns falsely that
  // the strings of a moved temporary record may be used uninitialised.
  State fresh;
  std::swap(state, fresh);
}

}  // namespace vorta
