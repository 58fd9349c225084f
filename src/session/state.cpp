#include "session/state.hpp"

namespace vorta {

void initialise_state(State& state) {
  state = State{};
  clear_basic_data(state.data);
}

}  // namespace vorta
