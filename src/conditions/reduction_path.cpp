#include "conditions/reduction_path.hpp"

#include <cmath>

#include "console/answers.hpp"

namespace vorta {

namespace {

constexpr auto kNotice = "/ ' VORTA: redukce typu silnice-teren'"_layout;
constexpr auto kPrompt = "/ ' VORTA? DRAHOVE VYUZITI RED. STUPNU' '  LAMD(1), LAMD(2): ' $"_layout;
// The list builder's own records begin directly with the V of the program's name.
constexpr auto kListPrompt = "'VORTA? DRAHOVE VYUZITI RED. STUPNU  LAMD(1), LAMD(2): ' $"_layout;
constexpr auto kListSum = "'VORTA:  SOUCET VYUZITI RED. STUPNU NENI = 1'"_layout;

constexpr std::int16_t kEndOfInput = 30;

bool sums_to_one(const std::array<float, 2>& LAMD, float tolerance) {
  return std::fabs(LAMD[0] + LAMD[1] - 1.0f) < tolerance;
}

// Reads the two shares; false at the end of input. An unreadable answer asks again.
bool read_shares(Console& console, const Layout& prompt, std::array<float, 2>& LAMD) {
  return ask_numbers_until(console, prompt, {}, {LAMD[0], LAMD[1]}, {});
}

}  // namespace

SplitterSpan splitter_span(const BasicData& d) {
  const auto& u = d.UIS;
  if (u[0] > 0.0f && u[1] == 0.0f && u[2] == 0.0f) return {u[0], u[0]};
  if (u[0] > 0.0f && u[1] > 0.0f && u[2] == 0.0f) return {u[0], u[1]};
  if (u[0] > 0.0f && u[1] > 0.0f && u[2] > 0.0f) return {u[0], u[2]};
  return {};
}

bool road_terrain_prompt_needed(const BasicData& d, const std::array<float, 2>& LAMD) {
  if (d.UID[1] == 0.0f || sums_to_one(LAMD, 0.0001f)) return false;
  if (d.NP < 1 || d.NP > kMaxRatios) return false;
  const SplitterSpan span = splitter_span(d);
  const double uid1 = d.UID[0], uid2 = d.UID[1];
  auto uig = [&](int i) { return static_cast<double>(d.UIG[static_cast<size_t>(i - 1)]); };
  // The slow row lies wholly above the fast one: a range change.
  if (std::fabs(uid2) * uig(1) * span.F1 > uid1 * uig(d.NP) * span.F2) return false;
  for (int i = 1; i <= d.NP - 1; ++i)
    if (uid2 * uig(i) * span.F2 >= uid1 * uig(i + 1) * span.F1) return true;
  return false;  // a half-step split, or the Fuller kind
}

std::int16_t ask_road_terrain_shares(Console& console, std::array<float, 2>& LAMD) {
  for (;;) {
    console.write(kTerminal, kNotice);
    if (!read_shares(console, kPrompt, LAMD)) return kEndOfInput;
    if (sums_to_one(LAMD, 0.000001f)) return 0;
    console.notice("VORTA:  SOUCET VYUZITI RED. STUPNU NENI = 1");
  }
}

std::int16_t confirm_road_terrain_shares(Console& console, std::array<float, 2>& LAMD, bool supplied) {
  if (supplied) {
    if (sums_to_one(LAMD, 0.000001f)) return 0;
    console.write(kTerminal, kListSum);
  }
  for (;;) {
    console.notice("VORTA: redukce typu silnice-teren ");
    if (!read_shares(console, kListPrompt, LAMD)) return kEndOfInput;
    if (sums_to_one(LAMD, 0.000001f)) return 0;
    console.write(kTerminal, kListSum);
  }
}

}  // namespace vorta
