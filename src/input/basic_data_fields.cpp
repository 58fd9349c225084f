/*
 * Judges whether a typed real fits its field of the basic data file by printing it as the file
 * would and inspecting that text. It also states the admitted range for a refusal, lists the
 * record's reals in file order, and compares two records value by value as printed. entry_check
 * holds the value by reference, so the float must outlive the check.
 */
#include "input/basic_data_fields.hpp"

#include <algorithm>
#include <utility>

namespace vorta {

namespace {

// A value as its field prints it, blanks and all.
std::string printed(float value, const LayoutItem& field) {
  return format_real(static_cast<double>(value), field.width, field.decimals);
}

// The digits before the point that the field leaves for an unsigned value: its width less the
// separating blank, the point and the decimals.
int integer_digits(const LayoutItem& field) { return field.width - 2 - field.decimals; }

std::string nines(int integer, int decimals) {
  std::string text(static_cast<size_t>(std::max(integer, 0)), '9');
  // Without integer digits a lone "0" stands before the point: nines(0, 2) is "0.99".
  if (text.empty()) text.assign(1, '0');
  if (decimals > 0) text.append(1, '.').append(static_cast<size_t>(decimals), '9');
  return text;
}

}  // namespace

bool entry_admits(const EntryLimit& limit, float value) {
  // The negated comparisons also refuse NaN.
  if (limit.sign == Sign::Positive && !(value > 0.0f)) return false;
  if (limit.sign == Sign::NotNegative && !(value >= 0.0f)) return false;
  const std::string text = printed(value, limit.field);
  // A text not starting with a blank would touch the previous value, and asterisks mean it
  // overflowed the field.
  if (text.empty() || text[0] != ' ' || text.find('*') != std::string::npos) return false;
  if (limit.sign == Sign::Positive) {
    // It must not read back as zero.
    float back = 0.0f;
    const std::string digits = text.substr(text.find_first_not_of(' '));
    // For F9.2, 0.004 prints as "0.00" and reads back as 0, so a Positive item refuses it.
    if (!parse_real(digits, back) || !(back > 0.0f)) return false;
  }
  return true;
}

std::string entry_range(const EntryLimit& limit) {
  const int decimals = limit.field.decimals;
  const std::string largest = nines(integer_digits(limit.field), decimals);
  std::string smallest;
  switch (limit.sign) {
    case Sign::Positive:
      smallest = "1";
      // With 3 decimals, "0.00" is put before "1" to give "0.001"; with none the smallest is "1".
      if (decimals > 0) smallest.insert(0, std::string("0.").append(static_cast<size_t>(decimals - 1), '0'));
      break;
    case Sign::NotNegative: smallest = "0"; break;
    case Sign::Any:
      // The minus sign takes one integer place: F8.3 leaves 3 digits, so the smallest value is
      // -99.999.
      smallest = nines(integer_digits(limit.field) - 1, decimals);
      smallest.insert(smallest.begin(), '-');
      break;
  }
  return smallest + " .. " + largest;
}

Check entry_check(const EntryLimit& limit, const float& value, std::string item) {
  // The value is read when the check runs, not when it is made.
  return [limit, &value, item = std::move(item)]() -> std::optional<Refusal> {
    if (entry_admits(limit, value)) return std::nullopt;
    return Refusal{item, entry_range(limit)};
  };
}

std::vector<RecordReal> record_reals(const BasicData& d) {
  auto indexed = [](const char* name, int index) { return std::string(name) + "(" + std::to_string(index) + ")"; };
  std::vector<RecordReal> reals{{"MM", d.MM, entry::kMM}, {"NM", d.NM, entry::kNM}, {"LW", d.LW, entry::kLW},
                                {"NL", d.NL, entry::kNL}, {"GP", d.GP, entry::kGP}, {"GN", d.GN, entry::kGN},
                                {"MS", d.MS, entry::kMS}};
  for (int k = 0; k < 3; ++k) reals.push_back({indexed("UIS", k + 1), d.UIS[static_cast<size_t>(k)], entry::kUIS});
  // Clamping keeps bad counts from indexing past UIG.
  const int ratios = std::clamp(d.NP + d.NZ + d.NC, 0, kMaxRatios);
  for (int k = 0; k < ratios; ++k) reals.push_back({indexed("UIG", k + 1), d.UIG[static_cast<size_t>(k)], entry::kUIG});
  reals.insert(reals.end(), {{"UID(1)", d.UID[0], entry::kUID1},
                             {"UID(2)", d.UID[1], entry::kUID2},
                             {"DMD", d.DMD, entry::kDMD},
                             {"UIK", d.UIK, entry::kUIK},
                             {"DND", d.DND, entry::kDND},
                             {"UIR", d.UIR, entry::kUIR},
                             {"RD", d.RD, entry::kRD},
                             {"GK", d.GK, entry::kGK}});
  return reals;
}

std::optional<std::string> first_difference(const BasicData& a, const BasicData& b) {
  if (a.VOZIDLO != b.VOZIDLO) return "VOZIDLO";
  if (a.MOTOR != b.MOTOR) return "MOTOR";
  if (a.PREVODOVKA != b.PREVODOVKA) return "PREVODOVKA";
  if (a.DRUH_MOTORU != b.DRUH_MOTORU) return "DRUH MOTORU";
  if (a.NP != b.NP) return "NP";
  if (a.NZ != b.NZ) return "NZ";
  if (a.NC != b.NC) return "NC";
  const std::vector<RecordReal> written = record_reals(a), read = record_reals(b);
  // The lists are paired by position, so both must keep the file's order. Their lengths can differ
  // only with different counts, which return earlier.
  for (size_t k = 0; k < written.size() && k < read.size(); ++k)
    if (printed(written[k].value, written[k].limit.field) != printed(read[k].value, read[k].limit.field))
      return written[k].item;
  return std::nullopt;
}

}  // namespace vorta
