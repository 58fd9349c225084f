// The records of the basic data file, and what each real of the basic data record may hold at
// entry: the sign its meaning allows, and what its field of the file can hold, so that every
// record the dialogues accept is saved in a file that reads back as it was typed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "format/free_form.hpp"
#include "format/layout.hpp"
#include "record/basic_data.hpp"

namespace vorta {

// --- the records of the basic data file, in the order of the file ----------------------------
inline constexpr auto kDesignationLine = "20A1"_layout;         // VOZIDLO, MOTOR, PREVODOVKA
inline constexpr auto kEngineKindLine = "X1 A1"_layout;         // DRUH MOTORU
inline constexpr auto kEngineLine = "4F9.2 2F9.0 F9.2"_layout;  // MM NM LW NL GP GN MS
inline constexpr auto kSplitterLine = "3F8.3"_layout;           // UIS(1..3)
inline constexpr auto kCountsLine = "3I3"_layout;               // NP NZ NC
inline constexpr auto kRatioLine = "F8.3"_layout;               // UIG(i), one ratio per line
inline constexpr auto kAxleLine = "7F8.3 F9.0"_layout;          // UID(1..2) DMD UIK DND UIR RD GK

/// The data item k (0 the first) of a compiled layout; asking for one it lacks stops the build.
template <class Compiled>
consteval LayoutItem data_item(const Compiled& layout, int k) {
  for (const LayoutItem& item : layout.items)
    if (item.kind != LayoutItem::Kind::Literal && item.kind != LayoutItem::Kind::Slash && k-- == 0) return item;
  throw "the layout has no such data item";
}

/// The sign a real of the record may have at entry.
enum class Sign : std::uint8_t { Positive, NotNegative, Any };

/// What entry admits for one real of the record: its sign, and its field of the basic data
/// file. A value must print in the field with a blank before it, so that it never runs into
/// the value before it (a minus sign takes a place too); a value that must be positive must
/// not print as zero.
struct EntryLimit {
  Sign sign;
  LayoutItem field;
};

namespace entry {
inline constexpr EntryLimit kMM{Sign::Positive, data_item(kEngineLine, 0)};
inline constexpr EntryLimit kNM{Sign::Positive, data_item(kEngineLine, 1)};
inline constexpr EntryLimit kLW{Sign::Positive, data_item(kEngineLine, 2)};
inline constexpr EntryLimit kNL{Sign::Positive, data_item(kEngineLine, 3)};
inline constexpr EntryLimit kGP{Sign::Positive, data_item(kEngineLine, 4)};
inline constexpr EntryLimit kGN{Sign::NotNegative, data_item(kEngineLine, 5)};
inline constexpr EntryLimit kMS{Sign::NotNegative, data_item(kEngineLine, 6)};
inline constexpr EntryLimit kUIS{Sign::NotNegative, data_item(kSplitterLine, 0)};  ///< each of the three
inline constexpr EntryLimit kUIG{Sign::Any, data_item(kRatioLine, 0)};             ///< reverse ratios may be negative
inline constexpr EntryLimit kUID1{Sign::NotNegative, data_item(kAxleLine, 0)};
inline constexpr EntryLimit kUID2{Sign::Any, data_item(kAxleLine, 1)};  ///< negative: the Fuller kind
inline constexpr EntryLimit kDMD{Sign::NotNegative, data_item(kAxleLine, 2)};
inline constexpr EntryLimit kUIK{Sign::NotNegative, data_item(kAxleLine, 3)};
inline constexpr EntryLimit kDND{Sign::NotNegative, data_item(kAxleLine, 4)};
inline constexpr EntryLimit kUIR{Sign::NotNegative, data_item(kAxleLine, 5)};
inline constexpr EntryLimit kRD{Sign::Positive, data_item(kAxleLine, 6)};
inline constexpr EntryLimit kGK{Sign::Positive, data_item(kAxleLine, 7)};
}  // namespace entry

/// Does entry admit the value: the right sign, and room in its field of the file?
bool entry_admits(const EntryLimit& limit, float value);
/// The admitted range as a refusal states it, from the smallest to the largest value the
/// field prints: "0.01 .. 99999.99", "0 .. 9999999", "-99.999 .. 999.999".
std::string entry_range(const EntryLimit& limit);
/// A check for the dialogues: nothing when entry admits the value, else a refusal naming the
/// item and its range.
Check entry_check(const EntryLimit& limit, const float& value, std::string item);

/// One real of the record as the basic data file holds it.
struct RecordReal {
  std::string item;  ///< "MM", "UIS(2)", "UIG(7)" (by its place in UIG), "GK"
  float value;
  EntryLimit limit;
};
/// Every real of the record that the file holds, in the order of the file.
std::vector<RecordReal> record_reals(const BasicData& data);

/// Compares a record with the one read back from its file: the designations, the engine kind
/// and the counts exactly, every real as its field prints it. Nothing when they agree, else
/// the item of the first difference.
std::optional<std::string> first_difference(const BasicData& written, const BasicData& read);

}  // namespace vorta
