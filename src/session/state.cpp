#include "session/state.hpp"

#include "console/answers.hpp"

namespace vorta {

namespace {

constexpr const char* kAggregateNames[5] = {"SPOJKY", "PREVODOVKY", "PRIDAVNE PREVODOVKY", "ROZVODOVKY",
                                            "REDUKCE V KOLECH"};

constexpr const char* kConditionNames[16] = {
    " Dalnice, rovinata silnice",
    " Kopcovita silnice",
    " Polni a lesni cesty",
    " Lehky teren",
    " Teren",
    " Tezky teren",
    " Mistni komunikace",
    " Mesto",
    " Zvlastni pozadavky na druh provozu",
    " Smiseny a mestsky provoz",
    " Dalkovy provoz",
    " Provoz na kratke a stredni vzdalenosti",
    " Lehky smiseny provoz",
    " Tezky smiseny provoz, specialni provoz",
    " Terenni preprava",
    " Tezka terenni preprava",
};

}  // namespace

void initialise_state(State& state) {
  state = State{};
  for (size_t k = 0; k < state.aggregate_names.size(); ++k)
    state.aggregate_names[k] = pad_text(kAggregateNames[k], kAggregateNameWidth);
  state.condition_names[0] = pad_text("", kConditionNameWidth);
  for (size_t k = 0; k < 16; ++k) state.condition_names[k + 1] = pad_text(kConditionNames[k], kConditionNameWidth);
  state.condition_names[17] = pad_text("", kConditionNameWidth);
  state.condition_names[18] = pad_text("", kConditionNameWidth);
  clear_basic_data(state.data);
  for (auto& label : state.stages.labels) label = pad_text("", kStageLabelWidth);
}

}  // namespace vorta
