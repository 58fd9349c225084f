/*
 * Groups the variants of a study by the values of chosen items, and parses the --select option
 * that picks values. An item is one of vehicle, conditions or aggregate, a setting a study wrote
 * into a computation, or an input item of the comparison page. item_value reads an item's value,
 * value_matches compares it with typed text, and group_variants keys the groups by the values of
 * all items in turn.
 */
#include "groups.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <cmath>
#include <map>

#include "page_text.hpp"

namespace vorta::graf {

namespace {

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  // Only blanks are stripped; tabs and other whitespace stay in the text.
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::optional<double> number_of(const std::string& text) {
  const std::string t = trimmed(text);
  double v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // The whole trimmed text must parse, so "3.42x" or an empty text is not a number.
  if (ec != std::errc() || end != t.data() + t.size() || t.empty()) return std::nullopt;
  return v;
}

// The value a study set for `item` in a computation, whatever the case of its name.
std::optional<std::string> setting(const std::string& settings, const std::string& item) {
  // Names are compared upper-cased, and the first matching setting wins.
  for (const auto& [name, value] : settings_of(settings))
    if (upper(name) == upper(item)) return value;
  return std::nullopt;
}

}  // namespace

// A list is written without blanks ([2,3]), so ", " parts the items.
std::vector<std::pair<std::string, std::string>> settings_of(const std::string& settings) {
  std::vector<std::pair<std::string, std::string>> items;
  std::size_t at = 0;
  while (at < settings.size()) {
    std::size_t end = settings.find(", ", at);
    if (end == std::string::npos) end = settings.size();
    const std::string part = settings.substr(at, end - at);
    // A part without '=' becomes a name with an empty value.
    const std::size_t eq = part.find('=');
    items.emplace_back(part.substr(0, eq), eq == std::string::npos ? std::string() : part.substr(eq + 1));
    // Skips the two-character separator. For example, "UIK=3.42, N=[2,3]" gives (UIK, 3.42) and
    // (N, [2,3]); after the last part, at passes the end and the loop stops.
    at = end + 2;
  }
  return items;
}

// A file with a mix shows as smes followed by its mix text instead of its own conditions.
std::string conditions_of(const ResultFile& f) { return f.mix_text.empty() ? f.conditions : "smes " + f.mix_text; }

std::string item_name(const std::string& typed) {
  // Typed names match in any case and with surrounding blanks; the English and Czech names of the
  // three built-in items map to one lower-case name, and any other name stays upper-cased.
  const std::string t = upper(trimmed(typed));
  if (t == "VEHICLE" || t == "VOZIDLO") return "vehicle";
  if (t == "CONDITIONS" || t == "PODMINKY") return "conditions";
  if (t == "AGGREGATE" || t == "AGREGAT") return "aggregate";
  return t;
}

std::string item_label(const std::string& item) {
  if (item == "vehicle") return "vozidlo";
  if (item == "conditions") return "podminky";
  if (item == "aggregate") return "agregat";
  return item;
}

std::optional<std::string> item_value(const ResultFile& file, const std::string& item) {
  // The built-in items are checked first, then a study setting, then the comparison input items.
  // Those are matched against item as item_name returns it, upper-cased.
  if (item == "vehicle") return unpadded(file.input.vehicle);
  if (item == "conditions") return conditions_of(file);
  if (item == "aggregate") return unpadded(file.input.aggregate_name);
  if (std::optional<std::string> set = setting(file.settings, item)) return set;
  for (const InputItem& input : input_items())
    if (upper(input.name) == item) {
      const std::string text = input.text(file);
      // A text of *** counts as no value.
      if (text == "***") return std::nullopt;
      return text;
    }
  return std::nullopt;
}

bool value_matches(const ResultFile& file, const std::string& item, const std::string& value,
                   const std::string& typed) {
  const std::optional<double> a = number_of(value), b = number_of(typed);
  // Two numbers match when they are equal or within a relative 1e-6 of each other; for example,
  // 3.42 and 3.4200001 differ by 1e-7, which is under 3.42e-6.
  if (a && b) return *a == *b || std::fabs(*a - *b) <= 1e-6 * std::max(std::fabs(*a), std::fabs(*b));
  const std::string want = upper(trimmed(typed));
  if (upper(trimmed(value)) == want) return true;
  // Conditions also match the file's own conditions, so a file with a mix is found both by them
  // and by its smes text.
  if (item == "conditions") return upper(file.conditions) == want;
  // A vehicle also matches the source file's name, with or without its extension.
  if (item == "vehicle" && !file.source.empty()) {
    const std::string name = upper(std::filesystem::path(file.source).filename().string());
    const std::string stem = upper(std::filesystem::path(file.source).stem().string());
    return name == want || stem == want;
  }
  return false;
}

std::string parse_selection(const std::string& text, Selection& selection) {
  const std::size_t eq = text.find('=');
  // The text needs a non-blank item before its first '='.
  if (eq == std::string::npos || eq == 0 || trimmed(text.substr(0, eq)).empty())
    return "--select " + text + ": ocekavano POLOZKA=H1,H2,...";
  selection.item = item_name(text.substr(0, eq));
  selection.values.clear();
  const std::string list = text.substr(eq + 1);
  std::size_t at = 0;
  // The <= makes an empty list or a trailing comma yield an empty last value, which is refused:
  // both "UIK=" and "UIK=3.42," fail.
  while (at <= list.size()) {
    std::size_t end = list.find(',', at);
    if (end == std::string::npos) end = list.size();
    const std::string value = trimmed(list.substr(at, end - at));
    if (value.empty()) return "--select " + text + ": prazdna hodnota";
    selection.values.push_back(value);
    at = end + 1;
  }
  return {};
}

std::vector<VariantGroup> group_variants(const std::vector<Variant>& variants, const std::vector<std::string>& items) {
  std::vector<VariantGroup> groups;
  std::map<std::vector<std::string>, std::size_t> index;
  for (std::size_t k = 0; k < variants.size(); ++k) {
    std::vector<std::string> values;
    values.reserve(items.size());
    // An absent value is keyed as "-", so all variants that lack the item fall into one group.
    for (const std::string& item : items) values.push_back(item_value(variants[k].file, item).value_or("-"));
    // Groups stay in the order of their first member, and members stay in study order, so each
    // group's reference is its earliest variant.
    const auto [place, fresh] = index.try_emplace(values, groups.size());
    if (fresh) {
      VariantGroup group;
      for (std::size_t i = 0; i < items.size(); ++i) group.keys.emplace_back(items[i], values[i]);
      groups.push_back(std::move(group));
    }
    groups[place->second].members.push_back(k);
  }
  return groups;
}

bool several_vehicles(const std::vector<ResultFile>& study) {
  // True when any file's vehicle differs from the first file's; an empty study gives false.
  return std::any_of(study.begin(), study.end(),
                     [&study](const ResultFile& f) { return f.input.vehicle != study.front().input.vehicle; });
}

std::string unknown_item(const std::vector<Variant>& variants, const std::vector<std::string>& items) {
  // Returns the first item that no variant has a value for; an empty result means every item is
  // found somewhere.
  for (const std::string& item : items)
    if (std::none_of(variants.begin(), variants.end(),
                     [&item](const Variant& v) { return item_value(v.file, item).has_value(); }))
      return item;
  return {};
}

std::string group_title(const VariantGroup& group) {
  std::string title;
  for (const auto& [item, value] : group.keys)
    title += (title.empty() ? "" : ", ") + item_label(item) + " <b>" + html_text(value) + "</b>";
  return title;
}

}  // namespace vorta::graf
