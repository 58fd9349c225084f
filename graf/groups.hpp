// The variants of a study in groups, each group compared within itself: by vehicle, conditions,
// aggregate or an item the study set or swept (UIK, LC, ...), nested when several are given; and
// the choice of the variants a page shows (--select UIK=3.7,4.11).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "comparison.hpp"

namespace vorta::graf {

/// What a study set for a computation, item by item: "UIK=3.73, LC=1000" as {UIK, 3.73}, {LC, 1000}.
std::vector<std::pair<std::string, std::string>> settings_of(const std::string& settings);

/// A computation's condition codes, or its mix of uses: "11", "smes 11:0.5,12:0.5".
std::string conditions_of(const ResultFile& f);

/// An item of a variant the page groups or selects by. `vehicle`, `conditions` and `aggregate`
/// (also their Czech names vozidlo, podminky, agregat) name the keys of a computation; any other
/// name is an item the study set or swept ("UIK", "LC", "UIG(3)"), or failing that an item of
/// the basic data of the computation.
std::string item_name(const std::string& typed);  ///< the canonical name ("vehicle", "UIK")

/// The value of `item` (canonical) for a computation as the page shows it; none when the
/// computation has no such item.
std::optional<std::string> item_value(const ResultFile& file, const std::string& item);

/// Does a value of a variant match a value the engineer typed? Numbers match by value
/// (3.7 = 3.70), texts without regard to case or padding; a vehicle matches its designation or
/// the name of its vehicle file with or without the extension.
bool value_matches(const ResultFile& file, const std::string& item, const std::string& value,
                   const std::string& typed);

/// --select ITEM=V1,V2: the variants whose ITEM is one of the values.
struct Selection {
  std::string item;  ///< canonical
  std::vector<std::string> values;
};

/// Reads "ITEM=V1,V2"; an empty string when sound, else what is wrong with it.
std::string parse_selection(const std::string& text, Selection& selection);

/// The variants in groups by `items` (canonical names, outermost first), each group in the order
/// its first variant comes in the study; no items: one group of every variant. A variant without
/// an item has the value "-" for it.
std::vector<VariantGroup> group_variants(const std::vector<Variant>& variants, const std::vector<std::string>& items);

/// Does a study (the computations of one input) hold several vehicles? Its page is grouped by
/// vehicle when nothing else was asked; files named side by side are compared as they are.
bool several_vehicles(const std::vector<ResultFile>& study);

/// An item that no variant has, of those asked for: its name, or empty when every item is known.
std::string unknown_item(const std::vector<Variant>& variants, const std::vector<std::string>& items);

/// The Czech name of an item for headings: "vozidlo", "podminky", "agregat" or the item itself.
std::string item_label(const std::string& item);

/// A group's heading: "vozidlo TAHAC 4X2 16S, UIK 3.7" (HTML).
std::string group_title(const VariantGroup& group);

}  // namespace vorta::graf
