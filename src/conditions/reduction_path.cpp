#include "conditions/reduction_path.hpp"

#include "compute/vehicle_rules.hpp"
#include "console/answers.hpp"

namespace vorta {

namespace {

constexpr auto kNotice = "/ ' VORTA: redukce typu silnice-teren'"_layout;
constexpr auto kPrompt = "/ ' VORTA? DRAHOVE VYUZITI RED. STUPNU' '  LAMD(1), LAMD(2): ' $"_layout;
// The list builder's own records begin directly with the V of the program's name.
constexpr auto kListPrompt = "'VORTA? DRAHOVE VYUZITI RED. STUPNU  LAMD(1), LAMD(2): ' $"_layout;
constexpr auto kListSum = "'VORTA:  SOUCET VYUZITI RED. STUPNU NENI = 1'"_layout;

// Reads the two shares; false at the end of input. An unreadable answer asks again.
bool read_shares(Console& console, const Layout& prompt, std::array<float, 2>& LAMD) {
  return ask_numbers_until(console, prompt, {}, {LAMD[0], LAMD[1]}, {});
}

}  // namespace

std::int16_t ask_road_terrain_shares(Console& console, std::array<float, 2>& LAMD) {
  for (;;) {
    console.write(kTerminal, kNotice);
    if (!read_shares(console, kPrompt, LAMD)) return kEndOfInput;
    if (shares_sum_to_one(LAMD, kPromptSharesTolerance)) return kOk;
    console.notice("VORTA:  SOUCET VYUZITI RED. STUPNU NENI = 1");
  }
}

std::int16_t confirm_road_terrain_shares(Console& console, std::array<float, 2>& LAMD, SharesPrompt prompt) {
  if (prompt == SharesPrompt::None) return kOk;
  // Shares given before that miss 1 are announced first.
  if (prompt == SharesPrompt::Supplied) console.write(kTerminal, kListSum);
  for (;;) {
    console.notice("VORTA: redukce typu silnice-teren ");
    if (!read_shares(console, kListPrompt, LAMD)) return kEndOfInput;
    if (shares_sum_to_one(LAMD, kPromptSharesTolerance)) return kOk;
    console.write(kTerminal, kListSum);
  }
}

}  // namespace vorta
