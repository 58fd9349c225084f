// The comparison page: several variants (vehicles, uses, aggregates or trips) side by side —
// their total spectra on one chart, the utilization of their stages grouped by variant, a table
// of equivalent torques, cycles, trip and component lives with the differences to the first
// variant, and the input data that differ between them.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "report/result_reader.hpp"

namespace vorta::graf {

struct Variant {
  std::string letter;  ///< "A", "B", ...
  std::string source;  ///< the input file, and the computation of a study: "uik.json #2"
  ResultFile file;
};

/// The input data that differ between the variants: each item with its value per variant,
/// "UIK" {"3.42", "3.73", "4.11"}.
struct ChangedItem {
  std::string name;
  std::vector<std::string> values;
};
std::vector<ChangedItem> changed_inputs(const std::vector<Variant>& variants);
std::vector<ChangedItem> changed_inputs(const std::vector<const Variant*>& variants);

/// An input item a comparison names when it differs, with its text for a computation (HTML).
struct InputItem {
  std::string name;
  std::function<std::string(const ResultFile&)> text;
};
const std::vector<InputItem>& input_items();

/// A group of variants compared within itself: its keys (item and value, outermost first) and
/// its members, indexes into the variants in the order of the study. The first member is the
/// group's reference, the variant the differences in percent are taken against.
struct VariantGroup {
  std::vector<std::pair<std::string, std::string>> keys;
  std::vector<std::size_t> members;
};

/// Above this many variants a group's spectra are drawn as small multiples on shared axes, one
/// chart per variant with the group's reference beside it, instead of one chart of them all.
inline constexpr std::size_t kOverlayLimit = 8;

/// The most variants a page is written for, and why (the program's message says it). A page
/// takes about 5.4 kB a variant and headless Chromium opens the page of 1000 variants in 3 to
/// 4 s, that of 1850 in 8 s (the page of 12 in 1 s), and scrolls it with a stutter: beyond 1500
/// variants (8 MB, over 5 s) the browser struggles.
inline constexpr std::size_t kMostVariants = 1500;
inline constexpr const char* kWhyMostVariants = "stranka by mela pres 8 MB a prohlizec by ji otviral dele nez 5 s";

/// The comparison page of every variant as one group.
std::string render_comparison(const std::vector<Variant>& variants);

/// The comparison page of the variants in `groups`, grouped by `grouped_by` (canonical item
/// names; empty: one group, laid out as the page of every variant).
std::string render_comparison(const std::vector<Variant>& variants, const std::vector<VariantGroup>& groups,
                              const std::vector<std::string>& grouped_by);

}  // namespace vorta::graf
