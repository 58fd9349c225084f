#include "record/basic_data.hpp"

#include <algorithm>

namespace vorta {

void derive_splitter_count(BasicData& data) {
  data.NS = 1;
  if (data.UIS[1] > 0.0f) data.NS = 2;
  if (data.UIS[2] > 0.0f) data.NS = 3;
}

void derive_ratio_count(BasicData& data) {
  // Counts from a hand-made file may be anything: the sum saturates instead of wrapping, so
  // the size checks still see a count that is too large.
  int sum = data.NP + data.NC + data.NZ;
  data.NR = static_cast<std::int16_t>(std::clamp(sum, -32768, 32767));
}

void clear_basic_data(BasicData& data) { data = BasicData{}; }

bool valid_engine_kind(char kind) { return kind == 'V' || kind == 'Z' || kind == 'v' || kind == 'z'; }

}  // namespace vorta
